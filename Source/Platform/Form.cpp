// Forms: the top-level window, showing and hiding, closing.
#include <algorithm>

#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/Forms.h"
#include "Platform/SysUtils.h"

// Starts hidden at 320 by 240 with the button-face color. Screen->AddForm runs before any window
// exists, so the Screen's form list holds the form from construction until the destructor removes
// it.
TForm::TForm(TComponent* owner) : TWinControl(owner) {
    visible_ = false;
    width_ = 320;
    height_ = 240;
    SetColor(clBtnFace);
    SetParentFont(false);
    Screen->AddForm(this);
}

TForm::~TForm() {
    // An exception from OnDestroy goes to Application->HandleException rather than leaving the
    // destructor, so the Screen unregistration and window teardown below still run.
    try {
        if (OnDestroy) OnDestroy(this);
    } catch (...) {
        Application->HandleException(this);
    }
    Screen->RemoveForm(this);
    // Clears the application's main-form pointer when it points here, so the application is not
    // left holding a destroyed form.
    if (Application->MainForm() == this) Application->SetMainForm(nullptr);
    // activeControl_ is cleared before the window goes, so no focus handling that runs during
    // DestroyHandle can use it.
    activeControl_ = nullptr;
    DestroyHandle();
}

void TForm::AfterConstruction() {
    // created_ makes OnCreate run at most once, even if AfterConstruction is called again.
    if (created_) return;
    created_ = true;
    if (OnCreate) OnCreate(this);
}

// ---- window ---------------------------------------------------------------------

DWORD TForm::FrameStyle() const {
    // Maps the border style to window style bits. Only bsNone clears `caption`, so only bsNone
    // never gets a system menu. Minimize and maximize boxes are added only for bsSingle and
    // bsSizeable. For example, bsSizeable with the default icons gives WS_CAPTION | WS_THICKFRAME
    // | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, while bsDialog with biMinimize gets the
    // system menu but no minimize box.
    DWORD style = 0;
    bool caption = true;
    switch (borderStyle_) {
        case TFormBorderStyle::bsNone: style = WS_POPUP; caption = false; break;
        case TFormBorderStyle::bsSingle: style = WS_CAPTION | WS_BORDER; break;
        case TFormBorderStyle::bsSizeable: style = WS_CAPTION | WS_THICKFRAME; break;
        case TFormBorderStyle::bsDialog: style = WS_POPUP | WS_CAPTION | DS_MODALFRAME; break;
        case TFormBorderStyle::bsToolWindow: style = WS_CAPTION; break;
        case TFormBorderStyle::bsSizeToolWin: style = WS_CAPTION | WS_THICKFRAME; break;
    }
    if (caption && (borderIcons_ & biSystemMenu)) {
        style |= WS_SYSMENU;
        bool plain = borderStyle_ == TFormBorderStyle::bsSingle || borderStyle_ == TFormBorderStyle::bsSizeable;
        if (plain && (borderIcons_ & biMinimize)) style |= WS_MINIMIZEBOX;
        if (plain && (borderIcons_ & biMaximize)) style |= WS_MAXIMIZEBOX;
    }
    return style;
}

DWORD TForm::FrameExStyle() const {
    // The default branch covers bsSingle and bsSizeable. WS_EX_TOPMOST only applies when a window
    // is created; SetFormStyle changes an existing window instead.
    DWORD ex = 0;
    switch (borderStyle_) {
        case TFormBorderStyle::bsDialog: ex = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE; break;
        case TFormBorderStyle::bsToolWindow:
        case TFormBorderStyle::bsSizeToolWin: ex = WS_EX_TOOLWINDOW; break;
        case TFormBorderStyle::bsNone: break;
        default: ex = WS_EX_WINDOWEDGE; break;
    }
    if (formStyle_ == TFormStyle::fsStayOnTop) ex |= WS_EX_TOPMOST;
    return ex;
}

void TForm::CreateParams(TCreateParams& p) {
    TWinControl::CreateParams(p);
    p.className = L"TForm";
    p.classIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");  // the program's icon, when it has one
    // A parented form keeps the child-window parameters the base class filled in. None of the
    // frame, owner or default-placement settings below apply to it.
    if (Parent()) return;  // a form inside another control is a plain child window
    p.style = FrameStyle() | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (Enabled() ? 0 : WS_DISABLED);
    p.exStyle = FrameExStyle();
    // The owner is the explicit ParentWindow when one is set, otherwise the application's window.
    p.parent = ParentWindow() ? ParentWindow() : Application->Handle();
    // In Win32, CW_USEDEFAULT is honoured only for overlapped windows. The popup styles (bsNone,
    // bsDialog) therefore keep whatever position and size the base class put in `p`.
    bool overlapped = !(p.style & WS_POPUP);
    // poDefault takes both the default position and the default size, poDefaultPosOnly takes only
    // the position, and poDefaultSizeOnly takes only the size.
    if (overlapped && (position_ == TPosition::poDefault || position_ == TPosition::poDefaultPosOnly)) {
        p.x = CW_USEDEFAULT;
        p.y = CW_USEDEFAULT;
    }
    if (overlapped && (position_ == TPosition::poDefault || position_ == TPosition::poDefaultSizeOnly)) {
        p.width = CW_USEDEFAULT;
        p.height = CW_USEDEFAULT;
    }
}

void TForm::InitializeWnd() {
    TWinControl::InitializeWnd();
    // The window's real bounds (default positions, sizes the system adjusted).
    RECT r{};
    GetWindowRect(Handle(), &r);
    // Only a top-level form's window rectangle is in the same screen coordinates as its bounds
    // fields. For a top-level form this writes back what CW_USEDEFAULT or the system chose.
    if (!Parent()) UpdateBoundsFields(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    // Style bits are fixed at window creation, so a change needs RecreateWnd. The early return
    // avoids recreating the window when the value is unchanged.
    if (s == borderStyle_) return;
    borderStyle_ = s;
    RecreateWnd();
}

void TForm::SetBorderIcons(TBorderIcons icons) {
    if (icons == borderIcons_) return;
    borderIcons_ = icons;
    RecreateWnd();
}

void TForm::SetFormStyle(TFormStyle s) {
    if (s == formStyle_) return;
    formStyle_ = s;
    // Topmost can be toggled on a live window without recreating it. SWP_NOACTIVATE keeps the
    // change from activating the form.
    if (HandleAllocated())
        SetWindowPos(Handle(), s == TFormStyle::fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

RECT TForm::ClientRect() const {
    // With no window yet, the frame is measured by inflating an empty rectangle with the styles
    // the window will get. For example, a frame that adds 16 wide and 39 high turns 320 by 240
    // into a client of 304 by 201. Results below zero are clamped to 0.
    if (HandleAllocated() || Parent()) return TWinControl::ClientRect();
    // Before the window exists: the outer size less the frame the style will give it.
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, FrameStyle(), FALSE, FrameExStyle());
    int w = std::max(0, width_ - static_cast<int>(frame.right - frame.left));
    int h = std::max(0, height_ - static_cast<int>(frame.bottom - frame.top));
    return RECT{0, 0, w, h};
}

void TForm::SetClientSize(int w, int h) {
    RECT frame{0, 0, w, h};
    // A live window is measured with the styles it really has; before creation, the styles
    // FrameStyle and FrameExStyle compute are used. The client rectangle grows into the outer
    // size, and the left and top stay put.
    if (HandleAllocated())
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(Handle(), GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongW(Handle(), GWL_EXSTYLE)));
    else
        AdjustWindowRectEx(&frame, FrameStyle(), FALSE, FrameExStyle());
    SetBounds(left_, top_, frame.right - frame.left, frame.bottom - frame.top);
}

void TForm::SetBounds(int left, int top, int width, int height) {
    // Setting bounds directly on a minimized or maximized window would move what is shown. Instead
    // the new rectangle becomes the restore position, and only the fields change now.
    if (HandleAllocated() && !Parent() && (IsIconic(Handle()) || IsZoomed(Handle()))) {
        // A minimized or maximized window keeps the bounds for its next restore.
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(wp);
        GetWindowPlacement(Handle(), &wp);
        wp.rcNormalPosition = RECT{left, top, left + width, top + height};
        SetWindowPlacement(Handle(), &wp);
        UpdateBoundsFields(left, top, width, height);
        return;
    }
    TWinControl::SetBounds(left, top, width, height);
}

bool TForm::Showing() const {
    if (Parent()) return TWinControl::Showing();
    // A top-level form counts as showing only when the Visible flag is set, a window exists and
    // the system reports that window visible.
    return Visible() && HandleAllocated() && IsWindowVisible(const_cast<TForm*>(this)->Handle());
}

// ---- showing and hiding -----------------------------------------------------------

void TForm::ApplyPosition() {
    // Placement happens once per form, and never for a parented form. positioned_ is set even for
    // the positions that return early below, so changing Position after the first show has no
    // effect.
    if (positioned_ || Parent()) return;
    positioned_ = true;
    RECT area{0, 0, Screen->Width(), Screen->Height()};
    // poMainFormCenter centers on the main form's window only when another main form exists and
    // has a window. Otherwise it falls through to the screen rectangle.
    if (position_ == TPosition::poMainFormCenter && Application->MainForm() && Application->MainForm() != this &&
        Application->MainForm()->HandleAllocated())
        GetWindowRect(Application->MainForm()->Handle(), &area);
    else if (position_ != TPosition::poScreenCenter && position_ != TPosition::poMainFormCenter)
        return;
    // For a 1920 by 1080 screen and a 320 by 240 form: x = (1920 - 320) / 2 = 800 and y = (1080 -
    // 240) / 2 = 420. Negative results are clamped to 0, so the top-left corner never starts off
    // the area's origin.
    int x = area.left + ((area.right - area.left) - width_) / 2;
    int y = area.top + ((area.bottom - area.top) - height_) / 2;
    SetBounds(std::max(x, 0), std::max(y, 0), width_, height_);
}

void TForm::DoShow() {
    if (OnShow) OnShow(this);
}

void TForm::DoHide() {
    if (OnHide) OnHide(this);
}

void TForm::VisibleChanged() {
    // A form inside another control shows and hides like any child control.
    if (Parent()) {
        TWinControl::VisibleChanged();
        return;
    }
    if (Visible()) {
        // The window exists before OnShow runs. ApplyPosition runs after OnShow, so any size
        // OnShow sets is what gets centered. The show command comes from the stored windowState_.
        HandleNeeded();
        DoShow();
        ApplyPosition();
        int cmd = SW_SHOWNORMAL;
        if (windowState_ == TWindowState::wsMaximized) cmd = SW_SHOWMAXIMIZED;
        if (windowState_ == TWindowState::wsMinimized) cmd = SW_SHOWMINIMIZED;
        ShowWindow(Handle(), cmd);
        Application->UpdateVisible();
    } else if (HandleAllocated()) {
        DoHide();
        ShowWindow(Handle(), SW_HIDE);
        Application->UpdateVisible();
    }
}

TWindowState TForm::WindowState() const {
    // While a top-level window is visible, the state is read live from the system, so a minimize
    // or maximize done by the user is reported. Otherwise the stored state is returned.
    if (HandleAllocated() && !Parent() && IsWindowVisible(const_cast<TForm*>(this)->Handle())) {
        HWND h = const_cast<TForm*>(this)->Handle();
        if (IsIconic(h)) return TWindowState::wsMinimized;
        if (IsZoomed(h)) return TWindowState::wsMaximized;
        return TWindowState::wsNormal;
    }
    return windowState_;
}

void TForm::SetWindowState(TWindowState s) {
    windowState_ = s;
    // The state is always stored. It is applied at once only to a visible top-level form with a
    // window; otherwise VisibleChanged uses it on the next show.
    if (!HandleAllocated() || !Visible() || Parent()) return;
    switch (s) {
        case TWindowState::wsNormal: ShowWindow(Handle(), SW_RESTORE); break;
        case TWindowState::wsMinimized: ShowWindow(Handle(), SW_MINIMIZE); break;
        case TWindowState::wsMaximized: ShowWindow(Handle(), SW_MAXIMIZE); break;
    }
}

void TForm::BringToFront() {
    if (!HandleAllocated()) return;
    SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(Handle());
}

// ---- closing --------------------------------------------------------------------

bool TForm::CloseQuery() {
    bool canClose = true;
    // The handler may set canClose to false to veto the close.
    if (OnCloseQuery) OnCloseQuery(this, canClose);
    return canClose;
}

void TForm::DoClose(TCloseAction& action) {
    if (OnClose) OnClose(this, action);
}

void TForm::Close() {
    // A modal form only sets mrCancel here. ShowModal's loop then sees a result and runs
    // CloseModal, which asks CloseQuery and OnClose.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery()) return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    // caNone cancels the close. Any other action on the main form ends the application, even
    // caHide or caMinimize.
    if (action == TCloseAction::caNone) return;
    if (Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
        case TCloseAction::caHide: Hide(); break;
        case TCloseAction::caMinimize: SetWindowState(TWindowState::wsMinimized); break;
        // caFree reaches the default branch and frees the form by way of Release.
        default: Release(); break;
    }
}

// Posting defers the free until CM_RELEASE is handled, which is after the message now in progress
// has returned.
void TForm::Release() { PostMessageW(Handle(), CM_RELEASE, 0, 0); }
