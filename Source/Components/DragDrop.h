// OLE drag and drop of file lists. `TDropSource` is a drag source and data object with a table
// of offered clipboard formats; `TDropFileSource` offers a list of file names as CF_HDROP, the
// shell's ID-list array and its preferred drop effect. `TDropTarget` makes one window control a
// drop target; `TDropFileTarget` takes the file names out of a dropped data object.
//
// The components are owned like any other; the COM objects they show to the system are small
// separate objects with their own reference count. When a component goes, its COM object is
// disconnected from the system and loses its link to the component; whoever still holds a
// reference gets polite failures until the last release frees it.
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
// formats; the components call it when they are made.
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
}  // namespace DragDrop

using TDropEvent = std::function<void(TObject* sender, TDragType dragType, bool& continueDrop)>;
using TFeedbackEvent = std::function<void(TObject* sender, DWORD effect, bool& useDefaultCursors)>;

class TDropSource : public TComponent {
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

class TDropTarget : public TComponent {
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

    // Makes this the drop target of the control's window. A window that already has a target
    // keeps it (the refusal passes quietly); other failures are logged, never raised.
    void Register(TWinControl* control);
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
    HRESULT Enter(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT Over(DWORD keyState, POINTL pt, DWORD* effect);
    HRESULT Leave();
    HRESULT Dropped(IDataObject* data, DWORD keyState, POINTL pt, DWORD* effect);
    void ReleaseData();
    void SystemRegister();
    void SystemRevoke();

    TCom* com_ = nullptr;
    std::shared_ptr<TDropTarget*> hook_;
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
