// Tool windows: docking and floating, the frames they draw, and their size.
#include <windowsx.h>

#include <algorithm>

#include "Components/TBDock.h"
#include "Components/TBDockArrange.h"
#include "Platform/Application.h"
#include "Platform/GdiGuards.h"
#include "Platform/Hooks.h"

namespace {

TApplicationActiveProbe& ActiveProbe() {
    // Held in a function-local static so it exists on first use, whatever order other statics are
    // set up in.
    static TApplicationActiveProbe probe;
    return probe;
}

}  // namespace

TApplicationActiveProbe SetApplicationActiveProbe(TApplicationActiveProbe probe) {
    // The previous probe is handed back so a caller can put it back later; an empty probe makes
    // ApplicationActive fall back to GetActiveWindow.
    TApplicationActiveProbe old = std::move(ActiveProbe());
    ActiveProbe() = std::move(probe);
    return old;
}

// Without a probe, the application counts as active when the calling thread has an active window.
bool ApplicationActive() { return ActiveProbe() ? ActiveProbe()() : GetActiveWindow() != nullptr; }

std::vector<TCustomToolWindow*>& FloatingToolWindows() {
    // Float adds each window at most once and Unlist takes it out when the window docks or is
    // destroyed; the hook below walks this list.
    static std::vector<TCustomToolWindow*> list;
    return list;
}

namespace {

constexpr int DockedBorder = 2;
// Posted to a tool window to draw its frame again.
constexpr UINT TWM_REDRAWFRAME = 6063;
constexpr int DragHandleSize = 9;

void Unlist(TCustomToolWindow* w) {
    auto& list = FloatingToolWindows();
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

}  // namespace

// Floating windows follow the application's activation and their form's showing and hiding.
struct ToolWindowHooks {
    static void Hook(THookProcCode code, HWND wnd, WPARAM, LPARAM lParam) {
        // A copy is walked because UpdateVisibility and the event handlers it can reach may add or
        // remove entries; each window is checked against the live list before use so a removed one
        // is skipped.
        std::vector<TCustomToolWindow*> list = FloatingToolWindows();
        for (TCustomToolWindow* w : list) {
            auto& live = FloatingToolWindows();
            if (std::find(live.begin(), live.end(), w) == live.end()) continue;
            TForm* form = w->ownerForm_;
            HWND formWnd = form && form->HandleAllocated() ? form->Handle() : nullptr;
            if (code == hpSendActivateApp) {
                w->UpdateVisibility();
                if (!w->hideWhenInactive_) w->RedrawFrame();  // its caption shows the activation
            } else if (code == hpSendWindowPosChanged && formWnd && (wnd == formWnd || IsChild(wnd, formWnd))) {
                const auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
                if (pos->flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED)) w->UpdateVisibility();
            } else if (code == hpPreDestroy && w->floatParent_ && w->floatParent_->HandleAllocated() &&
                       GetWindow(w->floatParent_->Handle(), GW_OWNER) == wnd) {
                // The owner goes: the floating window must not go with it behind our back.
                SetWindowLongPtrW(w->floatParent_->Handle(), GWLP_HWNDPARENT, 0);
            }
        }
    }
};

TCustomToolWindow::TCustomToolWindow(TComponent* owner) : TCustomControl(owner) {
    SetColor(clBtnFace);
    clickOnMouseUp_ = false;
    InstallHookProc(&ToolWindowHooks::Hook,
                    HookKind(hpSendActivateApp) | HookKind(hpSendWindowPosChanged) | HookKind(hpPreDestroy));
}

TCustomToolWindow::~TCustomToolWindow() {
    RemoveHookProc(&ToolWindowHooks::Hook);
    // The window comes off the floating list before anything else is torn down, so the hook no
    // longer reaches it.
    Unlist(this);
    if (dockedTo_) {
        TDock* dock = std::exchange(dockedTo_, nullptr);
        dock->RemoveBar(this);
    }
    DestroyHandle();
    DestroyComponents();
    if (floatParent_) {
        TFloatingWindowParent* fp = std::exchange(floatParent_, nullptr);
        // Detached first so the float parent no longer holds this window as a child when it is
        // deleted.
        TCustomControl::SetParent(nullptr);
        delete fp;
    }
}

void TCustomToolWindow::Notification(TComponent* component, TOperation operation) {
    TCustomControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    // Pairs with the FreeNotification calls in Dock and Float: a removed dock or form must not be
    // left dangling here.
    if (component == defaultDock_) defaultDock_ = nullptr;
    if (component == ownerForm_) ownerForm_ = nullptr;
}

void TCustomToolWindow::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.className = L"TToolWindow";
}

TDock* TCustomToolWindow::FindDock(TWinControl* parent) const { return dynamic_cast<TDock*>(parent); }

void TCustomToolWindow::SetParent(TWinControl* parent) {
    if (!parent) {
        if (dockedTo_) std::exchange(dockedTo_, nullptr)->RemoveBar(this);
        TCustomControl::SetParent(nullptr);
        return;
    }
    // Float reaches the base SetParent directly; this branch lets other calls that place the
    // window on its float parent through unchanged.
    if (dynamic_cast<TFloatingWindowParent*>(parent)) {
        TCustomControl::SetParent(parent);
        return;
    }
    if (TDock* dock = FindDock(parent)) {
        Dock(dock);
    } else if (auto* form = dynamic_cast<TForm*>(parent)) {
        Float(form);
    } else {
        throw EInvalidOperation("A tool window can only be placed on a TDock or directly on the form");
    }
}

void TCustomToolWindow::Dock(TDock* dock) {
    // Already on this dock: only the dock's layout is redone, without the change events or the
    // re-parenting.
    if (dockedTo_ == dock && Parent() == dock) {
        dock->ArrangeToolbars();
        return;
    }
    if (OnDockChanging) OnDockChanging(this);
    if (Parent() && OnRecreating) OnRecreating(this);
    // While reparenting_ is above zero, VisibleChanged skips its own dock handling and
    // UpdateVisibility keeps the floating window hidden.
    ++reparenting_;
    dock->BeginArrange();
    if (dockedTo_) std::exchange(dockedTo_, nullptr)->RemoveBar(this);
    TFloatingWindowParent* oldFloat = std::exchange(floatParent_, nullptr);
    Unlist(this);
    ownerForm_ = GetParentForm(dock);
    if (ownerForm_) FreeNotification(ownerForm_);
    dockedTo_ = dock;
    TCustomControl::SetParent(dock);
    // The old float parent is deleted only after SetParent has moved the window off it.
    delete oldFloat;
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Arrange();
    // A hidden window goes onto the dock without a place in its rows; VisibleChanged adds it when
    // shown.
    if (Visible()) dock->AddBar(this);
    --reparenting_;
    dock->EndArrange();
    if (OnRecreated) OnRecreated(this);
    if (OnDockChanged) OnDockChanged(this);
}

void TCustomToolWindow::Float(TForm* form) {
    // Already floating on this form: nothing to do and no events fired.
    if (floatParent_ && ownerForm_ == form && Parent() == floatParent_) return;
    if (OnDockChanging) OnDockChanging(this);
    if (Parent() && OnRecreating) OnRecreating(this);
    ++reparenting_;
    if (dockedTo_) std::exchange(dockedTo_, nullptr)->RemoveBar(this);
    ownerForm_ = form;
    FreeNotification(form);
    // The float parent is made once and reused across later Float calls until Dock or the
    // destructor deletes it.
    if (!floatParent_) floatParent_ = new TFloatingWindowParent(nullptr, form);
    TCustomControl::SetParent(floatParent_);
    if (std::find(FloatingToolWindows().begin(), FloatingToolWindows().end(), this) == FloatingToolWindows().end())
        FloatingToolWindows().push_back(this);
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Arrange();
    --reparenting_;
    // Called only after reparenting_ has dropped back, since it refuses to show the window while
    // that count is above zero.
    UpdateVisibility();
    if (OnRecreated) OnRecreated(this);
    if (OnDockChanged) OnDockChanged(this);
}

void TCustomToolWindow::SetDockedTo(TDock* dock) {
    // A null dock floats the window on its owner form; with no owner form the call does nothing.
    if (dock)
        Dock(dock);
    else if (ownerForm_)
        Float(ownerForm_);
}

void TCustomToolWindow::SetDockRow(int v) {
    dockRow_ = v;
    if (dockedTo_) dockedTo_->ArrangeToolbars();
}

void TCustomToolWindow::SetDockPos(int v) {
    dockPos_ = v;
    if (dockedTo_) dockedTo_->ArrangeToolbars();
}

void TCustomToolWindow::SetCloseButton(bool v) {
    closeButton_ = v;
    RedrawFrame();
}

void TCustomToolWindow::RedrawFrame() {
    if (!HandleAllocated()) return;
    MSG pending;
    // Any queued redraw is removed first, so at most one TWM_REDRAWFRAME is waiting however often
    // this is called; WndProc paints the frame when it arrives.
    while (PeekMessageW(&pending, Handle(), TWM_REDRAWFRAME, TWM_REDRAWFRAME, PM_REMOVE | PM_NOYIELD)) {
    }
    PostMessageW(Handle(), TWM_REDRAWFRAME, 0, 0);
}

void TCustomToolWindow::SetDragHandle(bool v) {
    dragHandle_ = v;
    // Turning the handle on or off changes the docked frame size, so the non-client area has to be
    // measured again.
    if (HandleAllocated())
        SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    Arrange();
}

void TCustomToolWindow::SetFullSize(bool v) {
    fullSize_ = v;
    Arrange();
}

void TCustomToolWindow::SetHideWhenInactive(bool v) {
    hideWhenInactive_ = v;
    UpdateVisibility();
}

void TCustomToolWindow::VisibleChanged() {
    TCustomControl::VisibleChanged();
    // Dock and Float deal with the dock's bars themselves while they re-parent.
    if (reparenting_) return;
    if (dockedTo_) {
        if (Visible()) {
            Arrange();
            dockedTo_->AddBar(this);
        } else {
            dockedTo_->RemoveBar(this);
        }
    }
    UpdateVisibility();
    if (OnVisibleChanged) OnVisibleChanged(this);
}

// ---- size -------------------------------------------------------------------------

RECT TCustomToolWindow::FrameSizes(TDock* dock) const {
    if (dock) {
        // Example: on a top or bottom dock that allows dragging, with the handle on, the
        // thicknesses are left 11, top 2, right 2, bottom 2.
        RECT f{DockedBorder, DockedBorder, DockedBorder, DockedBorder};
        if (dock->AllowDrag() && dragHandle_) {
            if (dock->LeftRight())
                f.top += DragHandleSize;
            else
                f.left += DragHandleSize;
        }
        return f;
    }
    int fx = GetSystemMetrics(resizable_ ? SM_CXFRAME : SM_CXDLGFRAME);
    int fy = GetSystemMetrics(resizable_ ? SM_CYFRAME : SM_CYDLGFRAME);
    int caption = GetSystemMetrics(SM_CYSMCAPTION);
    // When the small-caption metric gives nothing, the full caption height less one pixel is used
    // instead.
    if (caption <= 0) caption = GetSystemMetrics(SM_CYCAPTION) - 1;
    // The top takes the frame plus the caption, so the caption band lies between fy and f.top.
    return RECT{fx, fy + caption, fx, fy};
}

SIZE TCustomToolWindow::DockedSize(TDock* dock) {
    // Measured with canMove false: the layout is computed but no child is moved.
    SIZE client = OrderControls(false, dock->LeftRight() ? dtLeftRight : dtTopBottom, dock);
    RECT f = FrameSizes(dock);
    return SIZE{client.cx + f.left + f.right, client.cy + f.top + f.bottom};
}

SIZE TCustomToolWindow::FloatingSize() {
    SIZE client = OrderControls(false, dtNotDocked, nullptr);
    RECT f = FrameSizes(nullptr);
    return SIZE{client.cx + f.left + f.right, client.cy + f.top + f.bottom};
}

void TCustomToolWindow::Arrange() {
    // arranging_ stays raised until Done's destructor runs, on every way out of the function
    // including an exception.
    ++arranging_;
    struct Done {
        int& n;
        ~Done() { --n; }
    } done{arranging_};
    if (dockedTo_) {
        TDockType t = dockedTo_->LeftRight() ? dtLeftRight : dtTopBottom;
        SIZE client = OrderControls(true, t, dockedTo_);
        RECT f = FrameSizes(dockedTo_);
        int w = client.cx + f.left + f.right, h = client.cy + f.top + f.bottom;
        // Only the length along the dock is stretched; the thickness stays what the controls need.
        if (fullSize_) {  // as long as the dock
            if (dockedTo_->LeftRight())
                h = std::max(h, dockedTo_->ClientLength());
            else
                w = std::max(w, dockedTo_->ClientLength());
        }
        // boundsUpdating_ brackets the window's own SetBounds calls.
        ++boundsUpdating_;
        SetBounds(Left(), Top(), w, h);
        --boundsUpdating_;
        dockedTo_->ArrangeToolbars();
    } else if (floatParent_) {
        SIZE client = OrderControls(true, dtNotDocked, nullptr);
        RECT f = FrameSizes(nullptr);
        int w = client.cx + f.left + f.right, h = client.cy + f.top + f.bottom;
        ++boundsUpdating_;
        // The float parent gets the position kept in floatingPos_; the tool window fills it
        // exactly from (0,0).
        floatParent_->SetBounds(floatingPos_.x, floatingPos_.y, w, h);
        SetBounds(0, 0, w, h);
        --boundsUpdating_;
        if (HandleAllocated()) RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    }
}

namespace {

RECT WorkArea() {
    RECT r{};
    // A failed or empty work-area query falls back to the whole primary screen.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || IsRectEmpty(&r))
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

}  // namespace

void TCustomToolWindow::MoveOnScreen(bool onlyIfFullyOff) {
    if (!floatParent_) return;
    SIZE s{floatParent_->Width(), floatParent_->Height()};
    RECT r{floatingPos_.x, floatingPos_.y, floatingPos_.x + s.cx, floatingPos_.y + s.cy};
    RECT moved = MoveRectOnScreen(r, WorkArea(), onlyIfFullyOff);
    // Nothing is moved when MoveRectOnScreen leaves the rectangle as it was.
    if (EqualRect(&moved, &r)) return;
    floatingPos_ = POINT{moved.left, moved.top};
    floatParent_->SetBounds(moved.left, moved.top, s.cx, s.cy);
}

void TCustomToolWindow::UpdateVisibility() {
    if (!floatParent_) return;
    // The window shows only when it is visible, not being re-parented, and its owner form has a
    // handle, is showing and is not minimized.
    bool show = Visible() && reparenting_ == 0 && ownerForm_ && ownerForm_->HandleAllocated() &&
                ownerForm_->Showing() && !IsIconic(ownerForm_->Handle());
    // When the owner form is not the main form, the main form must also be showing and not
    // minimized.
    if (show && Application && Application->MainForm() && Application->MainForm() != ownerForm_) {
        TForm* main = Application->MainForm();
        show = main->HandleAllocated() && main->Showing() && !IsIconic(main->Handle());
    }
    if (show && hideWhenInactive_) show = ApplicationActive();
    // With no window yet and nothing to show, it returns before Handle() is touched.
    if (!floatParent_->HandleAllocated() && !show) return;
    HWND wnd = floatParent_->Handle();
    if (show && !IsWindowVisible(wnd)) {
        // Brought to the top without taking activation, so focus stays where it is.
        SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    } else if (!show && IsWindowVisible(wnd)) {
        SetWindowPos(wnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    }
}

void TCustomToolWindow::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::DoMouseDown(button, shift, x, y);
    if (button != TMouseButton::mbLeft) return;
    // A dock that does not allow dragging also blocks the double-click that would float the
    // window.
    if (dockedTo_ && !dockedTo_->AllowDrag()) return;
    if (shift & ssDouble) {
        if (dockedTo_) {
            if (ownerForm_) {
                // Docked to floating keeps the window's current screen position and moves it back
                // only if it ends up wholly off the work area.
                floatingPos_ = ClientToScreen(POINT{0, 0});
                Float(ownerForm_);
                MoveOnScreen(true);
            }
        } else if (defaultDock_) {
            // Floating to docked places the window on the default dock's row 0 at position -8.
            dockRow_ = 0;
            dockPos_ = -8;
            Dock(defaultDock_);
        }
        return;
    }
    BeginMoving(x, y);
}

void TCustomToolWindow::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_NCCALCSIZE: {
            // Whether or not wParam is set, lParam starts with the window rectangle; shrinking it
            // by the frame thicknesses leaves the client area.
            auto* r = reinterpret_cast<RECT*>(m.LParam);  // first of NCCALCSIZE_PARAMS either way
            RECT f = FrameSizes(dockedTo_);
            r->left += f.left;
            r->top += f.top;
            r->right -= f.right;
            r->bottom -= f.bottom;
            // Clamped so a window smaller than its frame gets an empty client area instead of an
            // inverted one.
            if (r->right < r->left) r->right = r->left;
            if (r->bottom < r->top) r->bottom = r->top;
            m.Result = 0;
            return;
        }
        case WM_NCPAINT:
        case TWM_REDRAWFRAME: {
            Gdi::WindowDC dc(Handle(), true);
            if (dc.Get()) DrawFrame(dc.Get());
            m.Result = 0;
            return;
        }
        case WM_NCACTIVATE:
            // Answered TRUE without default handling, so the system does not draw its own active
            // or inactive frame over the one DrawFrame paints.
            m.Result = TRUE;
            return;
        case WM_ERASEBKGND:
            if (dockedTo_ && dockedTo_->UsesBackground() && dockedTo_->BackgroundOnToolbars()) {
                RECT r = ClientRect();
                // The client's top left is taken into the dock parent's coordinates so the tiles
                // meet the ones drawn in the frame.
                POINT origin = dockedTo_->Parent() ? dockedTo_->Parent()->ScreenToClient(ClientToScreen(POINT{0, 0}))
                                                   : POINT{0, 0};
                dockedTo_->TileBackground(reinterpret_cast<HDC>(m.WParam), r, origin);
                // Nonzero tells Windows the background has been erased.
                m.Result = 1;
                return;
            }
            break;
        case WM_NCHITTEST:
            // GET_X_LPARAM keeps the sign, so points on monitors left of or above the primary one
            // stay correct.
            m.Result = HitTest(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
            return;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK: {
            // Client coordinates can be negative here, since the point lies in the frame.
            POINT p = ScreenToClient(POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
            int hit = static_cast<int>(m.WParam);
            // The close button and resizing react only to a first press; a double-click on the
            // caption or border goes to DoMouseDown with ssDouble to dock or float the window.
            if (hit == HTCLOSE && m.Msg == WM_NCLBUTTONDOWN) {
                TrackCloseButton();
            } else if (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && floatParent_ && m.Msg == WM_NCLBUTTONDOWN) {
                ResizeFloating(hit, POINT{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)});
            } else if (hit == HTCAPTION || hit == HTBORDER) {
                DoMouseDown(TMouseButton::mbLeft, ssLeft | (m.Msg == WM_NCLBUTTONDBLCLK ? TShiftState(ssDouble) : 0), p.x, p.y);
            }
            m.Result = 0;
            return;
        }
        case WM_MOUSEACTIVATE:
            if (floatParent_) {
                // Clicking a floating window raises its float parent but does not activate it; the
                // owner form is activated only when activateParent_ is set.
                SetWindowPos(floatParent_->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
                if (activateParent_ && ownerForm_ && ownerForm_->HandleAllocated()) SetActiveWindow(ownerForm_->Handle());
                m.Result = MA_NOACTIVATE;
                return;
            }
            break;
        case WM_SETTEXT:
            TCustomControl::WndProc(m);
            // The default handler stores the new text first; the caption is then redrawn to show
            // it.
            RedrawFrame();
            return;
        default:
            break;
    }
    TCustomControl::WndProc(m);
}
