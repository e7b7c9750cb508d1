// The message side of windowed controls: the one WndProc with reflection of child notices,
// keys with the form's preview, mouse messages handed to window-less children, painting of our
// own classes; and TCustomControl.
#include <windowsx.h>

#include <algorithm>
#include <utility>

#include "Platform/Controls.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

// ---- keys -----------------------------------------------------------------------

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift)) return true;
    if (OnKeyDown) OnKeyDown(this, key, shift);
    return key == 0;
}

bool TWinControl::DoKeyUp(WORD& key, TShiftState shift) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift)) return true;
    if (OnKeyUp) OnKeyUp(this, key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(wchar_t& key) {
    TForm* form = GetParentForm(this);
    if (form && form != this && form->KeyPreview() && form->DoKeyPress(key)) return true;
    if (OnKeyPress) OnKeyPress(this, key);
    return key == 0;
}

// ---- messages -------------------------------------------------------------------

void TWinControl::DefaultHandler(TMessage& m) {
    if (!handle_) return;
    m.Result = CallWindowProcW(defWndProc_ ? defWndProc_ : &DefWindowProcW, handle_, m.Msg, m.WParam, m.LParam);
}

bool TWinControl::ReflectToChild(TMessage& m) {
    HWND child = nullptr;
    switch (m.Msg) {
        case WM_COMMAND: child = reinterpret_cast<HWND>(m.LParam); break;
        case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom; break;
        case WM_DRAWITEM: {
            auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam);
            if (item->CtlType != ODT_MENU) child = item->hwndItem;
            break;
        }
        case WM_MEASUREITEM: {
            auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(m.LParam);
            if (item->CtlType != ODT_MENU && handle_) child = GetDlgItem(handle_, static_cast<int>(item->CtlID));
            break;
        }
        default: child = reinterpret_cast<HWND>(m.LParam); break;  // WM_CTLCOLOR*, scroll bars and track bars
    }
    if (!child || child == handle_) return false;
    TWinControl* target = FromHandle(child);
    if (!target) return false;
    m.Result = target->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
    return true;
}

void TWinControl::SetMouseCapture(bool capture) {
    if (!handle_) return;
    if (capture)
        SetCapture(handle_);
    else if (GetCapture() == handle_)
        ReleaseCapture();
}

TControl* TWinControl::ControlAtPos(POINT p) const {
    for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
        TControl* c = *it;
        if (dynamic_cast<TWinControl*>(c) || !c->Visible() || !c->Enabled()) continue;
        RECT r = c->BoundsRect();
        if (PtInRect(&r, p)) return c;
    }
    return nullptr;
}

bool TWinControl::RouteMouseToChild(TMessage& m) {
    TControl* target = captureControl_;
    POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
    if (!target) target = ControlAtPos(p);
    if (!target) return false;
    LPARAM local = MAKELPARAM(static_cast<WORD>(p.x - target->Left()), static_cast<WORD>(p.y - target->Top()));
    m.Result = target->Perform(m.Msg, m.WParam, local);
    return true;
}

void TWinControl::PaintWindow(HDC) {}

void TWinControl::PaintControls(HDC dc, const RECT& area) {
    std::vector<TControl*> children = controls_;
    for (TControl* c : children) {
        auto* g = dynamic_cast<TGraphicControl*>(c);
        if (!g || !g->Visible() || !ContainsControl(g)) continue;
        RECT bounds = g->BoundsRect(), common{};
        if (!IntersectRect(&common, &bounds, &area)) continue;
        Gdi::SavedDC saved(dc);
        POINT origin{};
        GetWindowOrgEx(dc, &origin);
        SetWindowOrgEx(dc, origin.x - g->Left(), origin.y - g->Top(), nullptr);
        IntersectClipRect(dc, 0, 0, g->Width(), g->Height());
        g->PaintOn(dc);
    }
}

void TWinControl::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            if (ReflectToChild(m)) return;
            break;
        case CN_CTLCOLORMSGBOX:
        case CN_CTLCOLOREDIT:
        case CN_CTLCOLORLISTBOX:
        case CN_CTLCOLORBTN:
        case CN_CTLCOLORDLG:
        case CN_CTLCOLORSCROLLBAR:
        case CN_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(m.WParam);
            SetTextColor(dc, ColorToRGB(Font().Color()));
            SetBkColor(dc, ColorToRGB(Color()));
            m.Result = reinterpret_cast<LRESULT>(BackgroundBrush());
            return;
        }
        case CM_DIALOGKEY:
        case CM_DIALOGCHAR:
            Broadcast(m);
            return;
        case WM_SYSCHAR:
            // Alt+letter: the control whose caption has that accelerator acts on it.
            if (TForm* form = GetParentForm(this); form && form->Perform(CM_DIALOGCHAR, m.WParam, m.LParam)) {
                m.Result = 0;
                return;
            }
            break;
        case WM_ERASEBKGND:
            if (defWndProc_ == &DefWindowProcW) {  // our own classes paint their colour
                RECT r = ClientRect();
                FillRect(reinterpret_cast<HDC>(m.WParam), &r, BackgroundBrush());
                m.Result = 1;
                return;
            }
            break;
        case WM_WINDOWPOSCHANGED:
            UpdateBoundsFromWindow();
            break;
        case WM_SIZE:
            DefaultHandler(m);
            UpdateBoundsFromWindow();
            AlignControls(nullptr);
            Resize();
            return;
        case WM_SETFOCUS: {
            DefaultHandler(m);
            if (TForm* form = GetParentForm(this); form && form != this) form->ControlFocused(this);
            if (OnEnter) OnEnter(this);
            return;
        }
        case WM_KILLFOCUS:
            DefaultHandler(m);
            if (OnExit) OnExit(this);
            return;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            WORD key = static_cast<WORD>(m.WParam);
            if (DoKeyDown(key, KeyboardShiftState())) return;
            m.WParam = key;
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            WORD key = static_cast<WORD>(m.WParam);
            if (DoKeyUp(key, KeyboardShiftState())) return;
            m.WParam = key;
            break;
        }
        case WM_CHAR: {
            wchar_t key = static_cast<wchar_t>(m.WParam);
            if (DoKeyPress(key)) return;
            m.WParam = key;
            break;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_MBUTTONDBLCLK:
            if (RouteMouseToChild(m)) return;
            DefaultHandler(m);
            MouseMessage(m);
            return;
        case WM_CANCELMODE:
            mouseDown_ = false;
            if (TControl* c = std::exchange(captureControl_, nullptr)) c->Perform(WM_CANCELMODE);
            break;
        case WM_CAPTURECHANGED:
            if (captureControl_ && reinterpret_cast<HWND>(m.LParam) != handle_) {
                TControl* c = std::exchange(captureControl_, nullptr);
                c->Perform(WM_CANCELMODE);
            }
            break;
        case WM_PAINT:
            if (defWndProc_ == &DefWindowProcW) {  // our own classes
                if (m.WParam) {
                    HDC dc = reinterpret_cast<HDC>(m.WParam);
                    PaintWindow(dc);
                    PaintControls(dc, ClientRect());
                } else {
                    Gdi::PaintCycle paint(handle_);
                    PaintWindow(paint.Get());
                    PaintControls(paint.Get(), paint.Area());
                }
                return;
            }
            break;
        case WM_PRINTCLIENT:
            if (defWndProc_ == &DefWindowProcW) {
                HDC dc = reinterpret_cast<HDC>(m.WParam);
                RECT r = ClientRect();
                if (m.LParam & PRF_ERASEBKGND) FillRect(dc, &r, BackgroundBrush());
                PaintWindow(dc);
                PaintControls(dc, r);
                return;
            }
            break;
        case WM_SETCURSOR:
            if (reinterpret_cast<HWND>(m.WParam) == handle_ && LOWORD(m.LParam) == HTCLIENT) {
                TCursor c = Screen->Cursor();
                if (c == crDefault) {
                    POINT p{};
                    GetCursorPos(&p);
                    TControl* child = ControlAtPos(ScreenToClient(p));
                    c = child ? child->Cursor() : crDefault;
                    if (c == crDefault) c = Cursor();
                }
                if (c != crDefault) {
                    ::SetCursor(Screen->Cursors(c));
                    m.Result = 1;
                    return;
                }
            }
            break;
        default:
            break;
    }
    DefaultHandler(m);
}

// ---- TCustomControl -------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {
    clickOnMouseUp_ = true;
    canvas_.Font().Assign(Font());
}

TCustomControl::~TCustomControl() { DestroyHandle(); }

void TCustomControl::Paint() {
    if (OnPaint) OnPaint(this);
}

void TCustomControl::PaintWindow(HDC dc) {
    TCanvasDC bound(canvas_, dc, Font(), Color());
    Paint();
}
