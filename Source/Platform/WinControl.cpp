// Windowed controls: the window made on demand, children, alignment, state kept in step with
// the window, focus. Their messages are in WinControlMessages.cpp.
#include <algorithm>
#include <utility>

#include "Platform/Controls.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

// The background brush starts in the control's color; BackgroundBrush keeps it in step afterwards.
TWinControl::TWinControl(TComponent* owner) : TControl(owner) { background_.SetColor(Color()); }

TWinControl::~TWinControl() {
    // The window goes first, then owned components, then the children from last to first. Each
    // child is popped and its parent_ cleared before delete, so it is no longer listed while its
    // destructor runs.
    DestroyHandle();
    DestroyComponents();
    while (!controls_.empty()) {
        TControl* c = controls_.back();
        controls_.pop_back();
        c->parent_ = nullptr;
        delete c;
    }
}

HWND TWinControl::Handle() {
    // The window is made on the first request, so any call to Handle may create it and its
    // children.
    if (!handle_) CreateHandle();
    return handle_;
}

void TWinControl::CreateHandle() {
    // A second creation from inside CreateWnd or a child is refused. Asking the parent for its
    // window can already create this one through the parent's CreateChildHandles, hence the
    // handle_ check after it. The order is window, then its setup such as the font, then the
    // children's windows, then alignment; creating_ is lowered on any exit.
    if (creating_) throw EInvalidOperation("Control '" + Name() + "' is being created already");
    if (parent_) parent_->HandleNeeded();  // makes this window too, with the parent's children
    if (handle_) return;
    creating_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{creating_};
    CreateWnd();
    InitializeWnd();
    CreateChildHandles();
    AlignControls(nullptr);
}

void TWinControl::CreateChildHandles() {
    // A copy is walked because creating a child's window can change controls_; each child is
    // checked to be still listed and not yet windowed.
    std::vector<TControl*> children = controls_;
    for (TControl* c : children)
        if (auto* w = dynamic_cast<TWinControl*>(c); w && !w->handle_ && ContainsControl(w)) w->CreateHandle();
}

void TWinControl::CreateParams(TCreateParams& p) {
    p.caption = Utf8ToWide(text_);
    p.style = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible_ ? WS_VISIBLE : 0) |
              (Enabled() ? 0 : WS_DISABLED) | (tabStop_ ? WS_TABSTOP : 0);
    p.x = left_;
    p.y = top_;
    p.width = width_;
    p.height = height_;
    // Asking the parent for its Handle creates the parent's window first if needed; a control
    // without a parent control uses parentWindow_.
    p.parent = parent_ ? parent_->Handle() : parentWindow_;
    p.className = L"TWinControl";
}

void TWinControl::InitializeWnd() { ApplyFont(); }

void TWinControl::DestroyWnd() {
    // The text is read back before the window goes, so a recreated window shows what was typed.
    text_ = GetText();  // an edit keeps what was typed
    DestroyWindow(handle_);
}

void TWinControl::DestroyHandle() {
    if (!handle_) return;
    DestroyWnd();
    // WM_NCDESTROY cleared the handle; a window that refused to die is let go anyway.
    handle_ = nullptr;
}

void TWinControl::RecreateWnd() {
    if (!handle_) return;
    // A shown top-level window is shown again (its style does not say so).
    bool wasShown = IsWindowVisible(handle_) && !(GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD);
    DestroyHandle();
    HandleNeeded();
    if (wasShown) ShowWindow(handle_, SW_SHOWNA);
}

void TWinControl::SetParentWindow(HWND wnd) {
    if (wnd == parentWindow_) return;
    parentWindow_ = wnd;
    // parentWindow_ is used only when there is no parent control, so only such a control is
    // recreated.
    if (handle_ && !parent_) RecreateWnd();
}

void TWinControl::ApplyFont() {
    if (handle_) SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(Font().Handle()), TRUE);
}

// ---- children -------------------------------------------------------------------

bool TWinControl::ContainsControl(const TControl* control) const {
    return std::find(controls_.begin(), controls_.end(), control) != controls_.end();
}

// Null and the current parent are ignored. The old parent detaches with this control as the next
// parent, so a child window is kept and reparented when both sides have windows; otherwise it is
// created here only if this control already has one, or later by CreateChildHandles.
void TWinControl::InsertControl(TControl* control) {
    if (!control || control->parent_ == this) return;
    TWinControl* old = control->parent_;
    if (old) old->DetachControl(control, this);
    controls_.push_back(control);
    control->parent_ = this;
    control->ParentFontChanged();
    control->ParentColorChanged();
    control->ParentChanged();
    if (auto* w = dynamic_cast<TWinControl*>(control)) {
        if (w->handle_ && handle_)
            ::SetParent(w->handle_, handle_);
        else if (handle_)
            w->CreateHandle();
    }
    AlignControls(control);
    control->Invalidate();
}

void TWinControl::RemoveControl(TControl* control) { DetachControl(control, nullptr); }

void TWinControl::DetachControl(TControl* control, TWinControl* next) {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    if (it == controls_.end()) return;
    if (TForm* form = GetParentForm(this)) form->ControlRemoving(control);
    // The child's window is destroyed unless the next parent already has a window to take it.
    if (auto* w = dynamic_cast<TWinControl*>(control); w && w->handle_ && !(next && next->handle_))
        w->DestroyHandle();
    if (captureControl_ == control) {
        captureControl_ = nullptr;
        if (handle_ && GetCapture() == handle_) ReleaseCapture();
    }
    // The list is searched again because the form and window calls above run other code that can
    // change controls_.
    controls_.erase(std::find(controls_.begin(), controls_.end(), control));
    control->parent_ = nullptr;
    control->ParentChanged();
    AlignControls(nullptr);
    ControlRemoved(control);
    Invalidate();
}

void TWinControl::Broadcast(TMessage& m) {
    // Children get the message in list order until one sets a nonzero Result; children removed
    // meanwhile are skipped.
    std::vector<TControl*> children = controls_;
    for (TControl* c : children) {
        if (!ContainsControl(c)) continue;
        TWndMethod proc = c->WindowProc();
        proc(m);
        if (m.Result != 0) return;
    }
}

// ---- alignment ------------------------------------------------------------------

void TWinControl::AdjustClientRect(RECT&) const {}

void TWinControl::EnableAlign() {
    // Extra calls are ignored, and a pass that was asked for while disabled runs once when the
    // count reaches zero.
    if (alignDisabled_ > 0) --alignDisabled_;
    if (alignDisabled_ == 0 && alignPending_) {
        alignPending_ = false;
        AlignControls(nullptr);
    }
}

void TWinControl::AlignControls(TControl* pinned) {
    // A disabled pass is remembered for EnableAlign. A snapshot of each child's bounds is laid
    // out; with no aligned child nothing moves. The laid-out rectangle starts from the client
    // area, narrowed by AdjustClientRect.
    if (aligning_) return;  // a child placed by this very pass reports its new bounds
    if (alignDisabled_ > 0) {
        alignPending_ = true;
        return;
    }
    std::vector<TControl*> children = controls_;
    std::vector<TAlignItem> items;
    int pinnedIndex = -1;
    bool any = false;
    for (TControl* c : children) {
        if (c == pinned) pinnedIndex = static_cast<int>(items.size());
        items.push_back(TAlignItem{c->Align(), c->Visible(), c->Left(), c->Top(), c->Width(), c->Height()});
        any = any || c->Align() != alNone;
    }
    if (!any) return;
    aligning_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{aligning_};
    RECT r = ClientRect();
    AdjustClientRect(r);
    TAlignBox area{r.left, r.top, r.right, r.bottom};
    AlignItems(items, area, pinnedIndex, [&](int i, TAlignItem& b) {
        TControl* c = children[static_cast<size_t>(i)];
        if (!ContainsControl(c)) return;
        // The child may not take the bounds asked, so its actual bounds are written back for the
        // rest of the layout.
        c->SetBounds(b.left, b.top, b.width, b.height);
        b.left = c->Left();
        b.top = c->Top();
        b.width = c->Width();
        b.height = c->Height();
    });
}

// ---- state ----------------------------------------------------------------------

RECT TWinControl::ClientRect() const {
    // With a window its real client area is used; otherwise TControl works it out from the stored
    // size.
    if (handle_) {
        RECT r{};
        GetClientRect(handle_, &r);
        return r;
    }
    return TControl::ClientRect();
}

POINT TWinControl::ClientToScreen(POINT p) const {
    if (handle_) {
        ::ClientToScreen(handle_, &p);
        return p;
    }
    return TControl::ClientToScreen(p);
}

bool TWinControl::Showing() const {
    // A child is showing only while it and every ancestor are visible; the top-level control needs
    // its window visible.
    if (!visible_) return false;
    if (parent_) return parent_->Showing();
    return handle_ && IsWindowVisible(handle_);
}

void TWinControl::Invalidate() {
    if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
    if (handle_) UpdateWindow(handle_);
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
    // Unchanged bounds return early. With a window, negative sizes are clamped to 0. Without one
    // the fields are set directly, and children are realigned only on a resize, since a move
    // leaves the client area alone.
    if (left == left_ && top == top_ && width == width_ && height == height_) return;
    if (handle_) {
        // WM_WINDOWPOSCHANGED brings the new bounds back into the fields.
        SetWindowPos(handle_, nullptr, left, top, std::max(width, 0), std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
        RequestAlign();
    } else {
        bool resized = width != width_ || height != height_;
        UpdateBoundsFields(left, top, width, height);
        RequestAlign();
        if (resized) AlignControls(nullptr);
    }
}

void TWinControl::UpdateBoundsFromWindow() {
    RECT r{};
    GetWindowRect(handle_, &r);
    // A child's screen rectangle is mapped into its parent's client coordinates; a minimized
    // top-level window uses its restored rectangle instead.
    if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) {
        MapWindowPoints(nullptr, GetParent(handle_), reinterpret_cast<POINT*>(&r), 2);
    } else if (IsIconic(handle_)) {
        WINDOWPLACEMENT wp{};
        wp.length = sizeof(wp);
        if (GetWindowPlacement(handle_, &wp)) r = wp.rcNormalPosition;
    }
    UpdateBoundsFields(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

std::string TWinControl::GetText() const {
    if (!handle_) return text_;
    int n = GetWindowTextLengthW(handle_);
    // The buffer holds one extra character for the terminator and is cut to what was copied, e.g.
    // "abc" gives length 3, a 4-character buffer and 3 copied; a negative count becomes empty.
    std::wstring w(static_cast<size_t>(n) + 1, L'\0');
    n = GetWindowTextW(handle_, w.data(), n + 1);
    w.resize(static_cast<size_t>(std::max(n, 0)));
    return WideToUtf8(w);
}

void TWinControl::TextChanged() {
    if (handle_) SetWindowTextW(handle_, Utf8ToWide(text_).c_str());
}

void TWinControl::FontChanged() {
    ApplyFont();
    std::vector<TControl*> children = controls_;
    for (TControl* c : children) c->ParentFontChanged();
    Invalidate();
}

void TWinControl::ColorChanged() {
    background_.SetColor(Color());
    std::vector<TControl*> children = controls_;
    for (TControl* c : children) c->ParentColorChanged();
    Invalidate();
}

HBRUSH TWinControl::BackgroundBrush() {
    // The brush is recolored here too, in case the color changed without ColorChanged.
    if (background_.Color() != Color()) background_.SetColor(Color());
    return background_.Handle();
}

void TWinControl::VisibleChanged() {
    if (handle_) ShowWindow(handle_, visible_ ? SW_SHOWNOACTIVATE : SW_HIDE);
    TControl::VisibleChanged();
}

void TWinControl::EnabledChanged() {
    if (handle_) EnableWindow(handle_, Enabled());
}

void TWinControl::ParentChanged() {}

void TWinControl::SetTabStop(bool v) {
    if (v == tabStop_) return;
    tabStop_ = v;
    if (handle_) {
        LONG style = GetWindowLongW(handle_, GWL_STYLE);
        // The style bit is changed in place, so the window is not recreated.
        SetWindowLongW(handle_, GWL_STYLE, v ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
    }
}

// ---- focus ----------------------------------------------------------------------

bool TWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

bool TWinControl::CanFocus() const {
    // This control and every ancestor must be visible and enabled; having a window is not
    // required.
    for (const TControl* c = this; c; c = c->Parent())
        if (!c->Visible() || !c->Enabled()) return false;
    return true;
}

void TWinControl::SetFocus() {
    // Inside a form the form moves the focus; otherwise Win32 SetFocus is called, creating the
    // window through Handle if needed.
    if (TForm* form = GetParentForm(this); form && form != this)
        form->FocusControl(this);
    else
        ::SetFocus(Handle());
}

void TWinControl::FocusChanged(TWinControl*) {}
