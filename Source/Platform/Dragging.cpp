#include "Platform/Dragging.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "Platform/CaptureLoop.h"
#include "Platform/Forms.h"

namespace {

std::vector<TDragSite*>& Sites() {
    static std::vector<TDragSite*> sites;
    return sites;
}

// The drag in progress and what the loop needs of it.
struct TRunningDrag {
    TDragObject drag;
    TDragSite* source = nullptr;
    TControl* target = nullptr;  // under the cursor at the last move
    POINT last{};                // screen
    bool accepted = false;
    TCaptureLoop* loop = nullptr;  // while it runs; EndDrag ends it
};

TRunningDrag* running = nullptr;

HWND CaptureWindowOf(TControl* control) {
    if (auto* w = dynamic_cast<TWinControl*>(control)) return w->Handle();
    TWinControl* parent = control->Parent();
    return parent ? parent->Handle() : nullptr;
}

void TellTarget(TRunningDrag& r, TControl* target, POINT screen, TDragState state) {
    TDragSite* site = TDragSite::Of(target);
    if (!site || !site->OnDragOver) {
        r.accepted = false;
        return;
    }
    POINT p = target->ScreenToClient(screen);
    bool accept = false;
    site->OnDragOver(target, r.drag.source, p.x, p.y, state, accept);
    if (state != TDragState::dsDragLeave) r.accepted = accept;
}

void MoveTo(TRunningDrag& r, POINT screen) {
    r.last = screen;
    TControl* target = DragTargetAt(screen);
    TDragState state = TDragState::dsDragMove;
    if (target != r.target) {
        if (r.target) TellTarget(r, r.target, screen, TDragState::dsDragLeave);
        r.target = target;
        state = TDragState::dsDragEnter;
    }
    r.accepted = false;
    if (target) TellTarget(r, target, screen, state);
    ::SetCursor(Screen->Cursors(r.accepted ? r.source->DragCursor : crNoDrop));
}

void Start(TRunningDrag& r) {
    r.drag.started = true;
    if (r.source->OnStartDrag) r.source->OnStartDrag(r.drag.source, r.drag);
}

// Ends the drag: the drop when the target took it, else a leave; then the source's end.
bool Finish(TRunningDrag& r, bool drop) {
    if (!r.drag.started) return false;
    bool dropped = false;
    TControl* target = r.target;
    if (drop && target && r.accepted) {
        TDragSite* site = TDragSite::Of(target);
        if (site && site->OnDragDrop) {
            POINT p = target->ScreenToClient(r.last);
            site->OnDragDrop(target, r.drag.source, p.x, p.y);
            dropped = true;
        }
    } else if (target) {
        TellTarget(r, target, r.last, TDragState::dsDragLeave);
    }
    if (r.source->OnEndDrag) {
        POINT p = r.drag.source->ScreenToClient(r.last);
        r.source->OnEndDrag(r.drag.source, dropped ? target : nullptr, p.x, p.y);
    }
    return dropped;
}

// Clears the running drag and puts the cursor back whatever way the loop is left.
class TRunningScope {
public:
    explicit TRunningScope(TRunningDrag& r) { running = &r; }
    ~TRunningScope() {
        running = nullptr;
        // The window under the mouse sets its own cursor again at the next move.
        ::SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)));
    }
};

}  // namespace

TDragSite::TDragSite(TControl* control) : control_(control) { Sites().push_back(this); }

TDragSite::~TDragSite() {
    auto& sites = Sites();
    sites.erase(std::remove(sites.begin(), sites.end(), this), sites.end());
}

TDragSite* TDragSite::Of(const TControl* control) {
    if (!control) return nullptr;
    for (TDragSite* s : Sites())
        if (s->control_ == control) return s;
    return nullptr;
}

namespace dragrules {

bool ThresholdPassed(POINT start, POINT now, int threshold) {
    return std::abs(now.x - start.x) >= threshold || std::abs(now.y - start.y) >= threshold;
}

WPARAM ButtonFlag(TMouseButton button) {
    switch (button) {
        case TMouseButton::mbRight: return MK_RBUTTON;
        case TMouseButton::mbMiddle: return MK_MBUTTON;
        default: return MK_LBUTTON;
    }
}

int ButtonKey(TMouseButton button) {
    switch (button) {
        case TMouseButton::mbRight: return VK_RBUTTON;
        case TMouseButton::mbMiddle: return VK_MBUTTON;
        default: return VK_LBUTTON;
    }
}

}  // namespace dragrules

TControl* DragTargetAt(POINT screen) {
    // Our own top-level windows from the top of the Z order; the drag never drops into another
    // program, so only ours count.
    const DWORD self = GetCurrentProcessId();
    HWND wnd = nullptr;
    for (HWND top = GetTopWindow(nullptr); top && !wnd; top = GetWindow(top, GW_HWNDNEXT)) {
        DWORD process = 0;
        GetWindowThreadProcessId(top, &process);
        RECT r{};
        if (process == self && IsWindowVisible(top) && IsWindowEnabled(top) && GetWindowRect(top, &r) &&
            PtInRect(&r, screen))
            wnd = top;
    }
    // Down to the innermost visible, enabled child window under the point.
    for (HWND child = wnd; child;) {
        wnd = child;
        POINT p = screen;
        ScreenToClient(wnd, &p);
        child = ChildWindowFromPointEx(wnd, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED | CWP_SKIPTRANSPARENT);
        if (child == wnd) break;
    }
    TWinControl* control = wnd ? FindControl(wnd) : nullptr;
    if (!control) return nullptr;
    if (TControl* child = control->ControlAtPos(control->ScreenToClient(screen))) return child;
    return control;
}

const TDragObject* CurrentDrag() { return running ? &running->drag : nullptr; }

void EndDrag(bool drop) {
    if (running && running->loop) running->loop->End(drop);
}

bool BeginDrag(TDragSite& site, TMouseButton button, POINT start, bool immediate, int threshold) {
    if (running) return false;
    // The control's own handling of the press may have seen the release already (a click).
    if (GetKeyState(dragrules::ButtonKey(button)) >= 0) return false;
    HWND captureWnd = CaptureWindowOf(site.Control());
    if (!captureWnd) return false;
    TRunningDrag r;
    r.source = &site;
    r.drag.source = site.Control();
    r.drag.button = button;
    r.drag.shift = KeyboardShiftState();
    POINT origin = site.Control()->ClientToScreen(start);
    r.last = origin;
    TRunningScope scope(r);
    MSG pending{};  // a release before the threshold, handed on afterwards
    bool drop = false;
    {
        TCaptureLoop loop(captureWnd);
        r.loop = &loop;
        struct Forget {
            TRunningDrag& r;
            ~Forget() { r.loop = nullptr; }
        } forget{r};
        loop.Button = button;
        loop.OtherButtonsCancel = true;
        const WPARAM held = dragrules::ButtonFlag(button);
        loop.OnMouseMove = [&](const MSG& msg, POINT p) {
            // A move without the button: it was let go where the drag could not see it.
            if (!(msg.wParam & held)) {
                loop.End(false);
                return;
            }
            r.drag.shift = MouseKeysShiftState(msg.wParam);
            if (!r.drag.started) {
                if (!dragrules::ThresholdPassed(origin, p, threshold)) return;
                Start(r);
            }
            MoveTo(r, p);
        };
        loop.OnButtonUp = [&](const MSG& msg, POINT p) {
            r.drag.shift = MouseKeysShiftState(msg.wParam);  // the keys at the release decide
            if (r.drag.started)
                MoveTo(r, p);
            else
                pending = msg;
        };
        loop.OnKey = [&](const MSG& msg) {
            const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
            TShiftState flag = msg.wParam == VK_CONTROL ? TShiftState(ssCtrl) : msg.wParam == VK_SHIFT ? TShiftState(ssShift) : 0;
            if (flag == 0) return;
            r.drag.shift = down ? (r.drag.shift | flag) : (r.drag.shift & ~flag);
            if (r.drag.started) MoveTo(r, r.last);
        };
        if (immediate) {
            Start(r);
            MoveTo(r, origin);
        }
        drop = loop.Run() == TCaptureEnd::ceReleased;
    }
    // The capture is gone before the handlers run: a drop may ask the user something.
    bool dropped = Finish(r, drop);
    if (pending.message != 0) DispatchMessageW(&pending);
    return dropped;
}
