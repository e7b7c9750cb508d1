// Docks along the edges of a form holding rows of tool windows, the tool windows themselves
// (docked with a drag handle, or floating in a small-caption window of their own) and the
// modal drag that moves them between docks.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Components/TBLayout.h"
#include "Platform/Forms.h"

enum TDockPosition { dpTop, dpBottom, dpLeft, dpRight };
using TDockableTo = unsigned;  // bit (1 << TDockPosition)
constexpr TDockableTo DockableToAll = 0xF;

class TCustomToolWindow;
class TFloatingWindowParent;

// Saved positions, one section per tool window named by its Name.
using TPositionReadInt = std::function<int(const std::string& section, const std::string& name, int def)>;
using TPositionReadString =
    std::function<std::string(const std::string& section, const std::string& name, const std::string& def)>;
using TPositionWriteInt = std::function<void(const std::string& section, const std::string& name, int value)>;
using TPositionWriteString =
    std::function<void(const std::string& section, const std::string& name, const std::string& value)>;

class TDock : public TCustomControl {
public:
    explicit TDock(TComponent* owner);
    ~TDock() override;

    TDockPosition Position() const { return position_; }
    // Raises when the dock already holds controls.
    void SetPosition(TDockPosition p);
    bool LeftRight() const { return position_ == dpLeft || position_ == dpRight; }
    // A dock lies on a form or a plain container, never in a tool window or another dock.
    void SetParent(TWinControl* parent) override;
    bool AllowDrag() const { return allowDrag_; }
    void SetAllowDrag(bool v);
    bool LimitToOneRow() const { return limitToOneRow_; }
    void SetLimitToOneRow(bool v);
    bool FixAlign() const { return fixAlign_; }
    void SetFixAlign(bool v);
    // A picture tiled over the dock (and its toolbars) from the parent's client origin, so the
    // pattern stays fixed to the form; used when at least 1 x 1. A transparent background shows
    // the dock's colour where the picture has the colour of its bottom-left pixel.
    const TBitmap& Background() const { return background_; }
    void SetBackground(const TBitmap& b);
    bool BackgroundTransparent() const { return backgroundTransparent_; }
    void SetBackgroundTransparent(bool v);
    bool BackgroundOnToolbars() const { return backgroundOnToolbars_; }
    void SetBackgroundOnToolbars(bool v);
    bool UsesBackground() const { return background_.Width() >= 1 && background_.Height() >= 1; }
    // Tiles the background over `area` of `dc`, whose origin lies at `origin` in the dock's
    // parent's client coordinates.
    void TileBackground(HDC dc, const RECT& area, POINT origin);
    // 1-pixel lines inside the dock's edges: bit (1 << TDockPosition) per edge.
    unsigned BoundLines() const { return boundLines_; }
    void SetBoundLines(unsigned lines);

    void ArrangeToolbars();
    void BeginArrange() { ++arrangeDisabled_; }
    void EndArrange();
    int GetHighestRow() const;
    int GetRowOf(int pos, bool& before) const;
    void InsertRowBefore(int row);
    const std::vector<int>& RowSizes() const { return rowSizes_; }
    const std::vector<TCustomToolWindow*>& DockList() const { return dockList_; }
    // The dock's client length along the rows.
    int ClientLength() const;

    std::function<void(TObject* sender, bool inserting, TCustomToolWindow* bar)> OnInsertRemoveBar;
    std::function<void(TObject* sender, TCustomToolWindow* bar, bool& accept)> OnRequestDock;

protected:
    void WndProc(TMessage& m) override;
    void Paint() override;

private:
    friend class TCustomToolWindow;
    void AddBar(TCustomToolWindow* bar);
    void RemoveBar(TCustomToolWindow* bar);

    TDockPosition position_ = dpTop;
    void BackgroundChanged(bool dropCache);
    void ColorChanged() override;

    bool allowDrag_ = true, limitToOneRow_ = false, fixAlign_ = false;
    unsigned boundLines_ = 0;
    TBitmap background_;
    TBitmap cachedBackground_;  // the transparent variant, made on first need
    bool backgroundTransparent_ = false, backgroundOnToolbars_ = true;
    std::vector<TCustomToolWindow*> dockList_;
    std::vector<int> rowSizes_;
    int arrangeDisabled_ = 0;
    bool arrangeNeeded_ = false;
    bool arranging_ = false;
};

class TCustomToolWindow : public TCustomControl {
public:
    explicit TCustomToolWindow(TComponent* owner);
    ~TCustomToolWindow() override;

    // A dock docks the window; a form floats it in a small window of its own over that form.
    void SetParent(TWinControl* parent) override;

    int DockRow() const { return dockRow_; }
    void SetDockRow(int v);
    int DockPos() const { return dockPos_; }
    void SetDockPos(int v);
    TDock* DockedTo() const { return dockedTo_; }
    // None floats the window on its form.
    void SetDockedTo(TDock* dock);
    TDock* DefaultDock() const { return defaultDock_; }
    void SetDefaultDock(TDock* dock) { defaultDock_ = dock; }
    TDockableTo DockableTo() const { return dockableTo_; }
    void SetDockableTo(TDockableTo v) { dockableTo_ = v; }
    bool CloseButton() const { return closeButton_; }
    void SetCloseButton(bool v);
    bool DragHandle() const { return dragHandle_; }
    void SetDragHandle(bool v);
    bool FullSize() const { return fullSize_; }
    void SetFullSize(bool v);
    bool HideWhenInactive() const { return hideWhenInactive_; }
    void SetHideWhenInactive(bool v);
    bool ActivateParent() const { return activateParent_; }
    void SetActivateParent(bool v) { activateParent_ = v; }
    bool Resizable() const { return resizable_; }

    bool Docked() const { return dockedTo_ != nullptr; }
    bool Floating() const { return floatParent_ != nullptr; }
    // The form the window belongs to, docked or floating.
    TForm* OwnerForm() const { return ownerForm_; }
    TFloatingWindowParent* FloatingParent() const { return floatParent_; }
    POINT FloatingPosition() const { return floatingPos_; }
    void SetFloatingPosition(POINT p) { floatingPos_ = p; }

    // Lays the content out for where the window is and sizes the window to it.
    void Arrange();
    // True while the window lays itself out or a dock places it.
    bool Arranging() const { return arranging_ > 0 || boundsUpdating_ > 0; }
    // Moves a floating window back onto the work area (only when it lies fully off it).
    void MoveOnScreen(bool onlyIfFullyOff);
    // Shows or hides the floating window as the application and the form allow.
    void UpdateVisibility();
    // Asks for the frame to be drawn again once the queue comes to it (one pending request at most).
    void RedrawFrame();
    // The modal drag from a press at (x, y) in client coordinates.
    void BeginMoving(int x, int y);

    // The frame around the client area for a dock (none: floating).
    RECT FrameSizes(TDock* dock) const;
    // The outer size the window has on a dock / floating.
    SIZE DockedSize(TDock* dock);
    SIZE FloatingSize();

    // Content layout: the toolbar lays out its controls (measuring only unless canMove).
    virtual SIZE OrderControls(bool canMove, TDockType type, TDock* dock) = 0;
    virtual int GetBarSize(TDockType type) = 0;
    virtual void ReadPositionData(const std::function<int(const std::string&, int)>&) {}
    virtual void WritePositionData(const std::function<void(const std::string&, int)>&) {}
    virtual void DoneReadingPositionData() {}

    TNotifyEvent OnClose;
    TNotifyEvent OnDockChanged;
    TNotifyEvent OnDockChanging;
    TNotifyEvent OnRecreated;
    TNotifyEvent OnRecreating;
    TNotifyEvent OnVisibleChanged;
    TNotifyEvent OnMove;

protected:
    void WndProc(TMessage& m) override;
    void CreateParams(TCreateParams& params) override;
    void VisibleChanged() override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;
    virtual void ResizeBegin(int hitCode) { (void)hitCode; }
    virtual void ResizeTrack(RECT& r, const RECT& original) { (void)r; (void)original; }
    virtual void ResizeEnd(bool accept) { (void)accept; }
    virtual SIZE GetMinimumSize() { return SIZE{0, 0}; }
    bool resizable_ = false;

private:
    friend class TDock;
    friend class TFloatingWindowParent;
    friend struct ToolWindowHooks;
    friend void CustomLoadToolbarPositions(TForm*, const TPositionReadInt&, const TPositionReadString&);
    void DrawFrame(HDC dc);
    int HitTest(POINT screen);
    void TrackCloseButton();
    void ResizeFloating(int hitCode, POINT start);
    void Dock(TDock* dock);
    void Float(TForm* form);
    TDock* FindDock(TWinControl* parent) const;

    int dockRow_ = 0, dockPos_ = -1;
    TDock* dockedTo_ = nullptr;
    TDock* defaultDock_ = nullptr;
    TDockableTo dockableTo_ = DockableToAll;
    bool closeButton_ = true, dragHandle_ = true, fullSize_ = false, hideWhenInactive_ = true, activateParent_ = true;
    TForm* ownerForm_ = nullptr;
    TFloatingWindowParent* floatParent_ = nullptr;
    POINT floatingPos_{0, 0};
    int boundsUpdating_ = 0;
    int arranging_ = 0;
    int reparenting_ = 0;
    bool closePressed_ = false;
};

// The borderless window that carries a floating tool window over its form.
class TFloatingWindowParent : public TForm {
public:
    TFloatingWindowParent(TComponent* owner, TForm* form);
    TForm* ParentForm() const { return form_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;

private:
    TForm* form_;
};

// Whether the application is active (has an active window) as floating windows with
// HideWhenInactive see it; the system's answer unless replaced (tests replace it, activation
// being shared by everything on the display).
using TApplicationActiveProbe = std::function<bool()>;
TApplicationActiveProbe SetApplicationActiveProbe(TApplicationActiveProbe probe);
bool ApplicationActive();

// True while a tool window's modal loop (drag, close button, floating resize) holds the mouse,
// the desktop lock or an outline on the screen.
bool ToolWindowLoopActive();

// Every floating tool window of the process.
std::vector<TCustomToolWindow*>& FloatingToolWindows();

// Saved positions: see TPositionReadInt above.
void CustomLoadToolbarPositions(TForm* form, const TPositionReadInt& readInt, const TPositionReadString& readString);
void CustomSaveToolbarPositions(TForm* form, const TPositionWriteInt& writeInt, const TPositionWriteString& writeString);
// The same under HKEY_CURRENT_USER\<baseKey>\<Name>.
void RegLoadToolbarPositions(TForm* form, const std::string& baseKey);
void RegSaveToolbarPositions(TForm* form, const std::string& baseKey);
