// OLE drag and drop of file lists. `TDropSource` is a drag source and data object with a table
// of offered clipboard formats; `TDropFileSource` offers a list of file names as CF_HDROP, the
// shell's ID-list array and its preferred drop effect. `TDropTarget` makes one window control a
// drop target; `TDropFileTarget` takes the file names out of a dropped data object.
//
// The components are owned like any other (TInterfacedComponent); the COM objects they show to
// the system are small separate objects with their own reference count. When a component goes,
// its COM object is disconnected from the system and loses its link to the component; whoever
// still holds a reference gets polite failures until the last release frees it.
#pragma once

#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Classes.h"
#include "Platform/Controls.h"
#include "Platform/StringList.h"

enum TDragType : uint8_t { dtCopy, dtMove, dtLink };
// A set of drag types: bit i for member i, so the bits line up with the drop effects
// copy (1), move (2) and link (4).
using TDragTypes = uint32_t;
constexpr TDragTypes DragTypeSet(TDragType t) { return 1u << t; }
constexpr TDragTypes AllDragTypes = 7;

enum class TDragResult : uint8_t { drCopy, drMove, drLink, drCancel, drOutMemory, drUnknown };

namespace DragDrop {
// Initialises OLE for the calling (user-interface) thread once and registers the shell's
// formats; the components call it when they are made. OLE is uninitialised again when the
// program ends.
void Start();
CLIPFORMAT ShellIdListFormat();        // "Shell IDList Array"
CLIPFORMAT PreferredDropEffectFormat();  // "Preferred DropEffect"
// Where registration failures and other quiet troubles are written (default: debugger output).
using TLogSink = std::function<void(const std::string&)>;
TLogSink SetLogSink(TLogSink sink);
void Log(const std::string& line);
// COM objects of this unit alive now (sources, targets and format enumerators).
long LiveObjects();
// The allowed effects of a set of drag types, and the outcome of a modal drag.
DWORD EffectsOf(TDragTypes types);
TDragResult ResultOf(HRESULT hr, DWORD effect, DWORD allowed);
// The system's registration calls a target makes; replaceable, for answers the system gives
// rarely. Returns the calls that were in place.
struct TSystemCalls {
    HRESULT(WINAPI* registerDragDrop)(HWND, IDropTarget*) = &::RegisterDragDrop;
    HRESULT(WINAPI* revokeDragDrop)(HWND) = &::RevokeDragDrop;
};
TSystemCalls SetSystemCalls(const TSystemCalls& calls);
}  // namespace DragDrop

class TComponentFace;

// A component that the system reaches through reference-counted interfaces. They are served by
// the component's face, whose 32-bit count changes with interlocked operations and whose last
// release frees it; an interface the face does not serve is answered E_NOINTERFACE. The
// component holds one reference from its construction, so it lives until its owner frees it,
// whatever the system does with its references; then the face is disconnected and forgets it.
class TInterfacedComponent : public TComponent {
public:
    ~TInterfacedComponent() override;
    // References to the face: 1 while only the component holds it.
    ULONG RefCount() const;

protected:
    explicit TInterfacedComponent(TComponent* owner) : TComponent(owner) {}
    // The face a derived constructor made; its first reference becomes the component's.
    void SetFace(TComponentFace* face) { face_ = face; }
    // Disconnects the face from the system and lets go of it; derived destructors call it while
    // they are still whole (the base destructor does when they did not).
    void ReleaseFace();

private:
    TComponentFace* face_ = nullptr;
};

using TDropEvent = std::function<void(TObject* sender, TDragType dragType, bool& continueDrop)>;
using TFeedbackEvent = std::function<void(TObject* sender, DWORD effect, bool& useDefaultCursors)>;

class TDropSource : public TInterfacedComponent {
public:
    static constexpr int MaxFormats = 20;

    explicit TDropSource(TComponent* owner);
    ~TDropSource() override;

    TDragTypes Dragtypes = DragTypeSet(dtCopy);
    TDropEvent OnDrop;
    TFeedbackEvent OnFeedback;

    // Appends one format to the table; with the table full it does nothing.
    void AddFormatEtc(CLIPFORMAT format, DVTARGETDEVICE* targetDevice, DWORD aspect, LONG index,
                      DWORD mediumMask);
    int FormatCount() const { return static_cast<int>(formats_.size()); }
    const FORMATETC& Format(int index) const { return formats_.at(static_cast<size_t>(index)); }
    // The last effect reported to GiveFeedback.
    DWORD LastEffect() const { return lastEffect_; }

    // Runs a modal OLE drag with this object as data object and drop source.
    TDragResult Execute();
    virtual bool CopyToClipboard() { return false; }

    // The faces shown to the system (no reference is added).
    IDataObject* DataObject();
    IDropSource* DropSource();

    // Fills `medium` for a request; answers an HRESULT.
    virtual HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) = 0;

private:
    class TCom;
    friend class TCom;
    TCom* com_ = nullptr;
    std::vector<FORMATETC> formats_;
    DWORD lastEffect_ = 0;
};

class TDropFileSource : public TDropSource {
public:
    explicit TDropFileSource(TComponent* owner);

    TStringList& Files() { return files_; }
    void SetFiles(const TStringList& files) { files_.Assign(files); }

    HRESULT GetData(const FORMATETC& format, STGMEDIUM& medium) override;
    bool CopyToClipboard() override;

private:
    TStringList files_;
};

using TTargetOnEnterEvent = std::function<void(TObject* sender, POINT pt)>;
using TTargetOnDropEvent = std::function<void(TObject* sender, TDragType dragType, POINT pt)>;
using TGetDropEffectEvent = std::function<void(TObject* sender, DWORD keyState, DWORD& effect)>;

class TDropTarget : public TInterfacedComponent {
public:
    explicit TDropTarget(TComponent* owner);
    ~TDropTarget() override;

    TDragTypes Dragtypes = AllDragTypes;
    bool GetDataOnEnter = false;
    TTargetOnEnterEvent OnEnter;
    TTargetOnEnterEvent OnDragOver;
    TNotifyEvent OnLeave;
    TTargetOnDropEvent OnDrop;
    TGetDropEffectEvent OnGetDropEffect;

    // Makes this the drop target of the control's window, also of each window the control makes
    // later. The same control again does nothing; another one is first let go (Unregister). A
    // window that already has a target keeps it (the refusal passes quietly) and other refusals
    // are logged; only the system's answer -1 raises "Failed to Register " + the control's Name.
    void Register(TWinControl* control);
    // Lets the control go; the system's answer -1 raises "Failed to Unregister " + its Name
    // after everything is let go.
    void Unregister();
    bool Registered() const { return registered_; }
    TWinControl* RegisteredControl() const { return control_; }

    IDropTarget* DropTarget();

    // Keys (MK_SHIFT, MK_CONTROL) to a drop effect allowed by Dragtypes.
    virtual DWORD GetValidDropEffect(DWORD keyState);

protected:
    virtual bool DoGetData() = 0;
    virtual void ClearData() = 0;
    virtual bool HasValidFormats() = 0;
    // The data object of the drag in progress (none outside a drag).
    IDataObject* DragData() const { return data_; }
    void Notification(TComponent* component, TOperation operation) override;

private:
    class TCom;
    friend class TCom;
    struct THookState;
    struct THook;
    HRESULT Enter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT Over(DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT Leave();
    HRESULT Dropped(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    // The drop itself; false when it delivered nothing (no names, no effect).
    bool DropData(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    void ReleaseData();
    HRESULT SystemRegister();
    HRESULT SystemRevoke();
    void Hook();
    void Unhook();
    // Unregister without raising; the control's Name when the system answered -1, else empty.
    std::string Detach();

    TCom* com_ = nullptr;
    // The wrapper of the control's window procedure that follows its windows (one per
    // registration, taken out of the control's chain again when it ends).
    std::shared_ptr<THookState> hook_;
    bool registered_ = false;
    bool systemRegistered_ = false;  // RegisterDragDrop took our object (so we revoke it)
    TWinControl* control_ = nullptr;
    HWND registeredWindow_ = nullptr;
    IDataObject* data_ = nullptr;
};

class TDropFileTarget : public TDropTarget {
public:
    explicit TDropFileTarget(TComponent* owner);

    // The names of the last data object read (UTF-8).
    TStringList& Files() { return files_; }

protected:
    bool DoGetData() override;
    void ClearData() override;
    bool HasValidFormats() override;

private:
    TStringList files_;
};
