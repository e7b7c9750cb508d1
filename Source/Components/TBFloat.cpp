// Floating tool windows: their carrier window and the modal loops that drag them between docks,
// close them and resize them. Every loop gives back the capture, unlocks the desktop and erases
// its outline however it ends.

#include <algorithm>

#include "Components/TBDock.h"
#include "Components/TBDragTarget.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/CaptureLoop.h"
#include "Platform/GdiGuards.h"

// ---- TFloatingWindowParent ------------------------------------------------------------

namespace {

// The first visible, enabled top-level window of this thread other than `self` and the
// application's window, one that is not topmost preferred.
struct ActivationSearch {
    // found is the first qualifying window met; topmost keeps the first topmost one as a fallback.
    HWND self, app, found = nullptr, topmost = nullptr;
};

// Returning FALSE stops the enumeration at the first qualifying non-topmost window; topmost ones
// are only noted and the walk goes on.
BOOL CALLBACK ConsiderWindow(HWND wnd, LPARAM data) {
    return Guarded(FALSE, [&]() -> BOOL {
        auto* s = reinterpret_cast<ActivationSearch*>(data);
        if (wnd == s->self || wnd == s->app || !IsWindowVisible(wnd) || !IsWindowEnabled(wnd)) return TRUE;
        if (GetWindowLongW(wnd, GWL_EXSTYLE) & WS_EX_TOPMOST) {
            if (!s->topmost) s->topmost = wnd;
            return TRUE;
        }
        s->found = wnd;
        return FALSE;
    });
}

HWND OtherWindowToActivate(HWND self) {
    ActivationSearch search{self, Application ? Application->Handle() : nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &ConsiderWindow, reinterpret_cast<LPARAM>(&search));
    // A non-topmost window wins over a topmost one; the result is null when the thread has no
    // other visible, enabled window.
    return search.found ? search.found : search.topmost;
}

}  // namespace

TFloatingWindowParent::TFloatingWindowParent(TComponent* owner, TForm* form) : TForm(owner), form_(form) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBounds(0, 0, 0, 0);
}

void TFloatingWindowParent::CreateParams(TCreateParams& p) {
    TForm::CreateParams(p);
    // The tool-window style keeps the carrier off the taskbar, and clearing WS_VISIBLE keeps it
    // hidden when its handle is created.
    p.exStyle |= WS_EX_TOOLWINDOW;
    p.style &= ~static_cast<DWORD>(WS_VISIBLE);
    if (form_ && form_->HandleAllocated()) p.parent = form_->Handle();  // owned by the form
}

void TFloatingWindowParent::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_MOUSEACTIVATE:
            // Clicking the floating window does not activate it, so the form keeps the activation.
            m.Result = MA_NOACTIVATE;
            return;
        case WM_ACTIVATE:
            // The form's caption stays active while its floating window is.
            if (form_ && form_->HandleAllocated()) SendMessageW(form_->Handle(), WM_NCACTIVATE, LOWORD(m.WParam) != WA_INACTIVE, 0);
            if (LOWORD(m.WParam) != WA_INACTIVE && HandleAllocated() && !IsWindowVisible(Handle())) {
                // A hidden window can not keep the activation: it goes to another window (and
                // the focus is not taken here, which would activate this one again).
                if (HWND other = OtherWindowToActivate(Handle())) {
                    SetActiveWindow(other);
                    m.Result = 0;
                    return;
                }
            }
            break;
        case WM_KEYDOWN:
        case CM_DIALOGKEY:  // Escape on a control of the floating window comes this way
            // Only a plain Escape, without Shift, Ctrl or Alt, hands the activation back to the
            // form; a Result of 1 marks the key as handled.
            if (m.WParam == VK_ESCAPE && !(KeyboardShiftState() & (ssShift | ssCtrl | ssAlt)) && form_ &&
                form_->HandleAllocated()) {
                SetActiveWindow(form_->Handle());
                m.Result = 1;
                return;
            }
            break;
        case WM_WINDOWPOSCHANGED: {
            // The base handler runs first; the move is then recorded from the WINDOWPOS.
            TForm::WndProc(m);
            const auto* pos = reinterpret_cast<const WINDOWPOS*>(m.LParam);
            // Only real moves are recorded, and only while boundsUpdating_ is zero. This way
            // positions set by the code itself, as in BeginMoving, neither overwrite floatingPos_
            // nor fire OnMove. The tool window is taken to be the carrier's first control.
            if (!(pos->flags & SWP_NOMOVE) && ControlCount() > 0)
                if (auto* w = dynamic_cast<TCustomToolWindow*>(Controls(0)); w && w->boundsUpdating_ == 0) {
                    w->floatingPos_ = POINT{pos->x, pos->y};
                    if (w->OnMove) w->OnMove(w);
                }
            return;
        }
        default:
            break;
    }
    TForm::WndProc(m);
}

namespace {

// Nesting count of the modal loops in this file; ToolWindowLoopActive reports whether it is above
// zero.
int loopsActive = 0;

// Counts a modal loop for the span of a scope.
struct LoopActive {
    LoopActive() { ++loopsActive; }
    ~LoopActive() { --loopsActive; }
    LoopActive(const LoopActive&) = delete;
    LoopActive& operator=(const LoopActive&) = delete;
};

// ---- the outline ------------------------------------------------------------------

HBRUSH HalftoneBrush() {
    // Created once on first use and kept for the life of the process; every Outline shares it.
    static HBRUSH brush = [] {
        WORD rows[8];
        for (int i = 0; i < 8; ++i) rows[i] = (i % 2) ? 0xAAAA : 0x5555;
        Gdi::Owned<HBITMAP> pattern(CreateBitmap(8, 8, 1, 1, rows));
        return CreatePatternBrush(pattern.Get());
    }();
    return brush;
}

// An inverted frame on the screen, drawn once and inverted away again.
class Outline {
public:
    // DCX_LOCKWINDOWUPDATE lets this DC draw on the desktop while DesktopLock holds
    // LockWindowUpdate. A null DC turns every Invert into a no-op.
    Outline() : dc_(GetDCEx(GetDesktopWindow(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE)) {}
    ~Outline() {
        Hide();
        if (dc_) ReleaseDC(GetDesktopWindow(), dc_);
    }
    Outline(const Outline&) = delete;
    Outline& operator=(const Outline&) = delete;

    void Show(const RECT& r, int width) {
        // With the same rectangle and width nothing is redrawn, so the frame does not flicker
        // while the cursor rests.
        if (shown_ && EqualRect(&r, &rect_) && width == width_) return;
        // The old frame is inverted away before rect_ and width_ change, because inverting the
        // same pixels a second time is what restores them.
        Hide();
        rect_ = r;
        // A width of zero or less is drawn as 1.
        width_ = std::max(width, 1);
        Invert();
        shown_ = true;
    }
    void Hide() {
        if (!shown_) return;
        Invert();
        shown_ = false;
    }

private:
    void Invert() {
        if (!dc_) return;
        Gdi::SelectGuard brush(dc_, HalftoneBrush());
        const RECT& r = rect_;
        int w = width_, cx = r.right - r.left, cy = r.bottom - r.top;
        // Top and bottom strips span the full width. The side strips skip the rows already
        // inverted, since inverting a pixel twice would cancel it. Example: a 100x60 frame of
        // width 3 inverts two 100x3 strips and two 3x54 strips.
        PatBlt(dc_, r.left, r.top, cx, w, PATINVERT);
        PatBlt(dc_, r.left, r.bottom - w, cx, w, PATINVERT);
        PatBlt(dc_, r.left, r.top + w, w, cy - 2 * w, PATINVERT);
        PatBlt(dc_, r.right - w, r.top + w, w, cy - 2 * w, PATINVERT);
    }
    HDC dc_;
    RECT rect_{};
    int width_ = 1;
    bool shown_ = false;
};

class DesktopLock {
public:
    // locked_ records success so that the destructor only releases a lock it took.
    DesktopLock() : locked_(LockWindowUpdate(GetDesktopWindow()) != FALSE) {}
    ~DesktopLock() {
        if (locked_) LockWindowUpdate(nullptr);
    }
    DesktopLock(const DesktopLock&) = delete;
    DesktopLock& operator=(const DesktopLock&) = delete;

private:
    bool locked_;
};

// Lets the windows waiting to be painted paint first, so the outline is not painted over.
// A filtered peek still hands out WM_QUIT; that one goes back for the loops to see.
void ProcessPaintMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) {
        // The quit message is posted again with its exit code, and dispatching stops there.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchMessageW(&msg);
    }
}

RECT WorkAreaRect() {
    RECT r{};
    // Falls back to the whole primary screen when the work area cannot be read or is empty.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || IsRectEmpty(&r))
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// The docks a window may be dragged to, in the order they are tried: at each container its
// docks grouped top, bottom, left, right, then its other windowed children, depth first.
void CollectDocks(TWinControl* parent, const TCustomToolWindow* bar, std::vector<TDock*>& out) {
    // The outer loop over positions gives the top, bottom, left, right grouping. A dock must allow
    // dragging, have its position's bit in the window's DockableTo, and be showing.
    for (int pos = dpTop; pos <= dpRight; ++pos)
        for (int i = 0; i < parent->ControlCount(); ++i)
            if (auto* d = dynamic_cast<TDock*>(parent->Controls(i)); d && d->Position() == pos && d->AllowDrag() &&
                                                                     (bar->DockableTo() & (1u << pos)) && d->Showing())
                out.push_back(d);
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        // Docks and tool windows are not searched into; other windowed controls are, after this
        // container's own docks.
        if (w && !dynamic_cast<TDock*>(w) && !dynamic_cast<TCustomToolWindow*>(w)) CollectDocks(w, bar, out);
    }
}

}  // namespace

bool ToolWindowLoopActive() { return loopsActive > 0; }

// ---- dragging ---------------------------------------------------------------------

void TCustomToolWindow::BeginMoving(int x, int y) {
    // An owner form is needed to search for docks, and a handle to capture the mouse.
    if (!ownerForm_ || !HandleAllocated()) return;
    ProcessPaintMessages();
    RECT outer{};
    GetWindowRect(Handle(), &outer);
    POINT start = ClientToScreen(POINT{x, y});
    TDragState st;
    // Grab point and size are in screen terms, taken from the window's outer rectangle, as
    // ComputeDragTarget expects.
    st.grab = POINT{start.x - outer.left, start.y - outer.top};
    st.outer = SIZE{outer.right - outer.left, outer.bottom - outer.top};
    st.floatSize = FloatingSize();
    st.workArea = WorkAreaRect();
    // GetKeyState sets the high bit while the key is down, which makes the value negative.
    bool ctrl = GetKeyState(VK_CONTROL) < 0;

    std::vector<TDock*> docks;
    CollectDocks(ownerForm_, this, docks);
    std::vector<TDragDockCandidate> candidates;
    for (TDock* d : docks) {
        TDragDockCandidate c;
        GetWindowRect(d->Handle(), &c.screen);
        c.leftRight = d->LeftRight();
        c.dockedSize = DockedSize(d);
        // Called by ComputeDragTarget only after the geometry fits. OnRequestDock may clear accept
        // to refuse this dock.
        c.accept = [d, this] {
            bool accept = true;
            if (d->OnRequestDock) d->OnRequestDock(d, this, accept);
            return accept;
        };
        candidates.push_back(c);
    }
    // Border width of the floating outline, matching the frame the window has when floating;
    // docked outlines are 1 pixel wide.
    const int floatFrame = GetSystemMetrics(resizable_ ? SM_CXFRAME : SM_CXDLGFRAME);

    TDragTarget target;
    bool accepted = false;
    {
        // These guards are destroyed in reverse order when the block ends. The capture is released
        // and the outline erased before the desktop is unlocked, whichever way the loop ended.
        LoopActive active;
        DesktopLock lock;
        Outline outline;
        TCaptureLoop loop(Handle());
        POINT cursor = start;
        auto update = [&] {
            target = ComputeDragTarget(candidates, st, cursor, ctrl);
            outline.Show(target.outline, target.dock >= 0 ? 1 : floatFrame);
        };
        // Draws the first outline before any mouse move arrives.
        update();
        loop.OnMouseMove = [&](const MSG&, POINT p) {
            cursor = p;
            update();
        };
        // The release point updates the target as well, so the drop uses the place where the
        // button came up.
        loop.OnButtonUp = [&](const MSG&, POINT p) {
            cursor = p;
            update();
        };
        loop.OnKey = [&](const MSG& msg) {
            // Ctrl pressed or let go changes where the window may go; other keys are swallowed.
            if (msg.wParam != VK_CONTROL || (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP)) return;
            const bool now = msg.message == WM_KEYDOWN;
            if (now == ctrl) return;
            ctrl = now;
            update();
        };
        // Only a button release counts as a drop; any other end of the loop leaves the window
        // where it was.
        accepted = loop.Run() == TCaptureEnd::ceReleased;
    }
    if (!accepted) return;

    if (target.dock >= 0) {
        TDock* dock = docks[static_cast<size_t>(target.dock)];
        RECT r = target.outline;
        // Both corners go from screen coordinates to the dock's client coordinates, which
        // DockDropPosition expects.
        MapWindowPoints(nullptr, dock->Handle(), reinterpret_cast<POINT*>(&r), 2);
        // The rows as they are without this window, which leaves its own row.
        TDockDrop drop = DockDropPosition(dock->RowSizes(), r, dock->LeftRight());
        if (drop.insertRow) dock->InsertRowBefore(drop.row);
        int row = drop.row;
        // A full-size window takes a row of its own. If other windows share the chosen row, a new
        // row is inserted after it and used instead.
        if (fullSize_) {
            int others = 0;
            for (TCustomToolWindow* b : dock->DockList())
                if (b != this && b->DockRow() == row) ++others;
            if (others > 0) {
                dock->InsertRowBefore(row + 1);
                ++row;
            }
        }
        dockRow_ = row;
        dockPos_ = drop.pos;
        // On the same dock the window is only rearranged with its new row and position; on another
        // dock Dock moves it there.
        if (dockedTo_ == dock)
            dock->ArrangeToolbars();
        else
            Dock(dock);
    } else {
        floatingPos_ = POINT{target.outline.left, target.outline.top};
        if (floatParent_) {
            // The count keeps WM_WINDOWPOSCHANGED from overwriting floatingPos_ or firing OnMove
            // for this move.
            ++boundsUpdating_;
            floatParent_->SetBounds(floatingPos_.x, floatingPos_.y, floatParent_->Width(), floatParent_->Height());
            --boundsUpdating_;
        } else {
            // A window that was docked gets its floating carrier here.
            Float(ownerForm_);
        }
    }
    // Whatever the outcome, the window is brought back onto the screen if it lies fully off it.
    MoveOnScreen(true);
}

// ---- the close button -------------------------------------------------------------

void TCustomToolWindow::TrackCloseButton() {
    // Only a floating window has this close button.
    if (!floatParent_) return;
    auto closeRect = [this] {
        RECT wr{};
        GetWindowRect(Handle(), &wr);
        RECT f = FrameSizes(nullptr);
        // The button is square with side f.top - 1 - f.bottom. It sits f.bottom below the window's
        // top, against the right frame of width f.right.
        int size = f.top - 1 - f.bottom;
        return RECT{wr.right - f.right - size, wr.top + f.bottom, wr.right - f.right, wr.top + f.bottom + size};
    };
    auto setPressed = [this](bool v) {
        if (v == closePressed_) return;
        closePressed_ = v;
        RedrawWindow(Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    };
    bool close = false;
    {
        LoopActive active;
        TCaptureLoop loop(Handle());
        // Clears the pressed look however the loop ends, and repaints the frame only if the handle
        // still exists.
        struct Unpress {
            TCustomToolWindow* w;
            ~Unpress() {
                if (w->closePressed_) {
                    w->closePressed_ = false;
                    if (w->HandleAllocated()) RedrawWindow(w->Handle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
                }
            }
        } unpress{this};
        setPressed(true);
        loop.EscapeCancels = false;  // every key is swallowed
        loop.OnMouseMove = [&](const MSG&, POINT p) {
            RECT r = closeRect();
            // The button shows pressed while the cursor is over it, and raised once the cursor
            // moves off.
            setPressed(PtInRect(&r, p) != FALSE);
        };
        loop.OnButtonUp = [&](const MSG&, POINT p) {
            RECT r = closeRect();
            // The window closes only when the button comes up over the close button itself.
            close = PtInRect(&r, p) != FALSE;
        };
        loop.Run();
    }
    if (close) {
        // The window is hidden first, and OnClose is told afterwards.
        SetVisible(false);
        if (OnClose) OnClose(this);
    }
}

// ---- resizing a floating window ---------------------------------------------------

void TCustomToolWindow::ResizeFloating(int hit, POINT start) {
    if (!floatParent_ || !floatParent_->HandleAllocated()) return;
    RECT f = FrameSizes(nullptr);
    SIZE minimum = GetMinimumSize();
    // GetMinimumSize is for the client area; the frame sizes are added so it compares with outer
    // rectangles.
    minimum.cx += f.left + f.right;
    minimum.cy += f.top + f.bottom;
    // ResizeBegin and ResizeEnd bracket the loop; ResizeEnd runs on every end of the loop and is
    // told whether the resize was accepted.
    ResizeBegin(hit);
    ProcessPaintMessages();
    RECT original{};
    GetWindowRect(floatParent_->Handle(), &original);
    RECT r = original;
    bool accepted = false;
    {
        LoopActive active;
        DesktopLock lock;
        Outline outline;
        TCaptureLoop loop(Handle());
        POINT last = start;
        // These flags say which sides follow the mouse, from the hit-test code; a corner moves two
        // sides.
        const bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
        const bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
        const bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
        const bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
        outline.Show(r, 1);
        loop.OnMouseMove = [&](const MSG&, POINT p) {
            // Repeated points change nothing. Deltas from the last point move the dragged sides.
            if (p.x == last.x && p.y == last.y) return;
            int dx = p.x - last.x, dy = p.y - last.y;
            last = p;
            if (left) r.left += dx;
            if (right) r.right += dx;
            if (top) r.top += dy;
            if (bottom) r.bottom += dy;
            // When the width falls below the minimum, the dragged side is set back so the width
            // equals it. Example: minimum 100, with the left edge dragged to leave 80, gives left
            // = right - 100.
            if (r.right - r.left < minimum.cx) {
                if (left) r.left = r.right - minimum.cx; else r.right = r.left + minimum.cx;
            }
            if (r.bottom - r.top < minimum.cy) {
                if (top) r.top = r.bottom - minimum.cy; else r.bottom = r.top + minimum.cy;
            }
            RECT shown = r;
            // ResizeTrack may adjust only the shown copy; r keeps the mouse-driven sides for the
            // next move.
            ResizeTrack(shown, original);
            outline.Show(shown, 1);
        };
        accepted = loop.Run() == TCaptureEnd::ceReleased;
    }
    ResizeEnd(accepted);
    if (!accepted) return;
    // The dragged sides move, the opposite ones stay.
    SIZE s = FloatingSize();
    const bool movedLeft = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool movedTop = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    // Example: left edge dragged, original right 500 and a new width of 200 give x = 300;
    // otherwise the original left stays.
    floatingPos_ = POINT{movedLeft ? original.right - s.cx : original.left, movedTop ? original.bottom - s.cy : original.top};
    Arrange();
    MoveOnScreen(true);
}
