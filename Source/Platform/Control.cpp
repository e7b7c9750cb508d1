#include "Platform/Controls.h"

#include <windowsx.h>

#include <algorithm>

#include "Platform/Forms.h"

TShiftState KeyboardShiftState() {
    TShiftState s = 0;
    if (GetKeyState(VK_SHIFT) < 0) s |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) s |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

TShiftState MouseKeysShiftState(WPARAM keys) {
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    if (GetKeyState(VK_MENU) < 0) s |= ssAlt;
    return s;
}

bool IsAccel(wchar_t key, const std::string& caption) {
    std::wstring text = Utf8ToWide(caption);
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != L'&') continue;
        if (text[i + 1] == L'&') {
            ++i;
            continue;
        }
        wchar_t a[2] = {text[i + 1], 0}, b[2] = {key, 0};
        CharUpperW(a);
        CharUpperW(b);
        return a[0] == b[0];
    }
    return false;
}

std::string GetShortHint(const std::string& hint) {
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(0, bar);
}

std::string GetLongHint(const std::string& hint) {
    size_t bar = hint.find('|');
    return bar == std::string::npos ? hint : hint.substr(bar + 1);
}

bool TControl::ShowHint() const {
    if (parentShowHint_ && parent_) return parent_->ShowHint();
    return showHint_;
}

void TControl::SetShowHint(bool v) {
    showHint_ = v;
    parentShowHint_ = false;
}

TControl::TControl(TComponent* owner) : TComponent(owner) {
    windowProc_ = [this](TMessage& m) { WndProc(m); };
    font_.OnChange = [this](TGraphicsObject*) {
        if (!followingParent_) parentFont_ = false;
        FontChanged();
    };
}

TControl::~TControl() {
    font_.OnChange = nullptr;
    if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) return;
    if (parent == this) throw EInvalidOperation("A control cannot have itself as its parent");
    if (parent_) parent_->RemoveControl(this);
    if (parent) parent->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    Invalidate();
    bool resized = width != width_ || height != height_;
    UpdateBoundsFields(left, top, width, height);
    Invalidate();
    RequestAlign();
    if (resized) Resize();
}

void TControl::UpdateBoundsFields(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    BoundsChanged();
}

RECT TControl::ClientRect() const { return RECT{0, 0, width_, height_}; }

int TControl::ClientWidth() const {
    RECT r = ClientRect();
    return r.right - r.left;
}

int TControl::ClientHeight() const {
    RECT r = ClientRect();
    return r.bottom - r.top;
}

void TControl::SetClientWidth(int w) { SetClientSize(w, ClientHeight()); }
void TControl::SetClientHeight(int h) { SetClientSize(ClientWidth(), h); }

void TControl::SetClientSize(int w, int h) {
    SetBounds(left_, top_, w + (width_ - ClientWidth()), h + (height_ - ClientHeight()));
}

POINT TControl::ClientToScreen(POINT p) const {
    if (parent_) return parent_->ClientToScreen(POINT{p.x + left_, p.y + top_});
    return POINT{p.x + left_, p.y + top_};
}

POINT TControl::ScreenToClient(POINT p) const {
    POINT origin = ClientToScreen(POINT{0, 0});
    return POINT{p.x - origin.x, p.y - origin.y};
}

void TControl::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    VisibleChanged();
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::VisibleChanged() {
    if (parent_) {
        parent_->AlignControls(this);
        parent_->Invalidate();
    }
}

void TControl::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    EnabledChanged();
    Invalidate();
}

void TControl::SetText(const std::string& s) {
    if (s == GetText()) return;
    text_ = s;
    TextChanged();
    Invalidate();
}

void TControl::SetParentFont(bool v) {
    parentFont_ = v;
    if (v && parent_) ParentFontChanged();
}

void TControl::ParentFontChanged() {
    if (!parentFont_ || !parent_) return;
    followingParent_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{followingParent_};
    font_.Assign(parent_->Font());
}

void TControl::FontChanged() { Invalidate(); }

void TControl::SetColor(TColor c) {
    parentColor_ = false;
    if (c == color_) return;
    color_ = c;
    ColorChanged();
}

void TControl::SetParentColor(bool v) {
    parentColor_ = v;
    if (v && parent_) ParentColorChanged();
}

void TControl::ParentColorChanged() {
    if (!parentColor_ || !parent_ || parent_->Color() == color_) return;
    color_ = parent_->Color();
    ColorChanged();
}

void TControl::ColorChanged() { Invalidate(); }

void TControl::SetAlign(TAlign a) {
    if (a == align_) return;
    TAlign old = align_;
    align_ = a;
    AlignChanged();
    // A control that stops filling a side keeps its bounds; one that starts is placed now.
    if (parent_ && (old == alNone || a != alNone)) parent_->AlignControls(this);
}

void TControl::RequestAlign() {
    if (parent_ && align_ != alNone) parent_->AlignControls(this);
}

void TControl::Resize() {
    if (OnResize) OnResize(this);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::BringToFront() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.push_back(this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    parent_->Invalidate();
}

void TControl::SendToBack() {
    if (!parent_) return;
    auto& list = parent_->controls_;
    list.erase(std::find(list.begin(), list.end(), this));
    list.insert(list.begin(), this);
    if (auto* w = dynamic_cast<TWinControl*>(this); w && w->HandleAllocated())
        SetWindowPos(w->Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    parent_->Invalidate();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
    TMessage m{msg, wParam, lParam, 0};
    TWndMethod proc = windowProc_;  // the handler may re-hook the method while it runs
    proc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& m) {
    if (m.Msg == WM_CANCELMODE) mouseDown_ = false;
    DefaultHandler(m);
}

void TControl::MouseMessage(TMessage& m) {
    int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
    const TShiftState shift = MouseKeysShiftState(m.WParam);
    switch (m.Msg) {
        case WM_MOUSEMOVE: DoMouseMove(shift, x, y); break;
        case WM_LBUTTONDBLCLK:
            if (OnDblClick) OnDblClick(this);
            [[fallthrough]];
        case WM_LBUTTONDOWN:
            if (clickOnMouseUp_) {
                mouseDown_ = true;
                SetMouseCapture(true);
            }
            DoMouseDown(TMouseButton::mbLeft, shift | (m.Msg == WM_LBUTTONDBLCLK ? TShiftState(ssDouble) : TShiftState(0)), x, y);
            break;
        case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: DoMouseDown(TMouseButton::mbRight, shift, x, y); break;
        case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: DoMouseDown(TMouseButton::mbMiddle, shift, x, y); break;
        case WM_LBUTTONUP: {
            bool click = mouseDown_;
            if (mouseDown_) {
                mouseDown_ = false;
                SetMouseCapture(false);
            }
            RECT r = ClientRect();
            POINT p{x, y};
            DoMouseUp(TMouseButton::mbLeft, shift, x, y);
            if (click && PtInRect(&r, p)) Click();
            break;
        }
        case WM_RBUTTONUP: DoMouseUp(TMouseButton::mbRight, shift, x, y); break;
        case WM_MBUTTONUP: DoMouseUp(TMouseButton::mbMiddle, shift, x, y); break;
        default: break;
    }
}

void TControl::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

void TControl::DoMouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

TForm* GetParentForm(const TControl* control) {
    while (control) {
        if (auto* form = dynamic_cast<const TForm*>(control)) {
            // A form placed inside another control (docked tool windows) still counts as the form.
            return const_cast<TForm*>(form);
        }
        control = control->Parent();
    }
    return nullptr;
}
