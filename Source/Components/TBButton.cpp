/*
 * Implements a window-less toolbar button that shows hover, keeps exclusive groups, repeats clicks
 * while held and opens a popup menu from the whole button or from its arrow part. All buttons
 * share one hot button, a 125 ms timer and a message hook through ButtonHover. MouseEntered makes
 * a button hot and starts the timer; the timer, the hook, mouse-up and the end of a drop-down call
 * MouseLeft once the cursor is found elsewhere. A left press either captures the mouse and tracks
 * it through DoMouseDown, DoMouseMove and DoMouseUp, ending in Click, or, on a menu's arrow,
 * clicks at once so that Click hands over to DropDown. state_ drives Paint, and RestoreUpState is
 * where the press, menu and hover paths return it to up, held-down or disabled.
 */
#include "Components/TBButton.h"

#include <windowsx.h>

#include <vector>

#include "Components/TBDock.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "Platform/Hooks.h"
#include "Platform/TimerService.h"

namespace {

// The form a button works for: a floating toolbar's own carrier window does not count.
TForm* OwningForm(const TControl* c) {
    // Walks up from the control itself, so a button inside a floating tool window reports that
    // window's owner form; without such an ancestor the ordinary parent form is used.
    for (const TControl* p = c; p; p = p->Parent())
        if (auto* w = dynamic_cast<const TCustomToolWindow*>(p); w && w->OwnerForm()) return w->OwnerForm();
    return GetParentForm(c);
}

// The one button shown as hovered, shared by all buttons; null when none is.
TToolbarButton* hot = nullptr;
// Id of the shared hover timer, 0 while it is not running.
std::uintptr_t hoverTimer = 0;
// Live buttons; the destructor of the last one stops the timer.
int buttonCount = 0;

}  // namespace

// The hover watch shared by all buttons: the 125 ms timer and the thread's hook.
struct ButtonHover {
    // Polled every 125 ms, so the hot button loses its hover even when no mouse message tells it,
    // e.g. when the cursor has moved onto another window.
    static void Check() {
        if (!hot) return;
        if (!hot->CursorInside(false)) hot->MouseLeft();
    }
    static void StartTimer() {
        if (!hoverTimer) hoverTimer = TimerService().Start(125, [] { Check(); });
    }
    static void StopTimer() {
        if (hoverTimer) TimerService().Stop(std::exchange(hoverTimer, 0));
    }
    // A mouse move posted to any window but the hot button's parent, or to the parent at a point
    // outside the button's bounds, ends the hover. lParam is in the parent's client coordinates,
    // the same space as BoundsRect.
    static void Hook(THookProcCode code, HWND wnd, WPARAM wParam, LPARAM lParam) {
        if (!hot) return;
        if (code == hpPostMouseMove) {
            TWinControl* parent = hot->Parent();
            bool overParent = parent && parent->HandleAllocated() && wnd == parent->Handle();
            if (!overParent) {
                hot->MouseLeft();
            } else {
                POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
                RECT r = hot->BoundsRect();
                if (!PtInRect(&r, p)) hot->MouseLeft();
            }
        } else if (code == hpSendActivateApp && wParam == 0 && !hot->showBorderWhenInactive_) {
            hot->MouseLeft();
        }
    }
};

TToolbarButton* TToolbarButton::HotButton() { return hot; }

namespace {

// Constructed on first use, so it exists whenever a button asks for it.
TToolbarButton::TCursorProbe& Probe() {
    static TToolbarButton::TCursorProbe probe;
    return probe;
}

}  // namespace

// Swaps in the new probe and hands back the old one so the caller can restore it; an empty probe
// means GetCursorPos and WindowFromPoint are used.
TToolbarButton::TCursorProbe TToolbarButton::SetCursorProbe(TCursorProbe probe) {
    TCursorProbe old = std::move(Probe());
    Probe() = std::move(probe);
    return old;
}

TToolbarButton::TToolbarButton(TComponent* owner) : TGraphicControl(owner), glyph_(std::make_unique<TButtonGlyph>()) {
    clickOnMouseUp_ = false;  // the button decides when it clicks
    SetBounds(0, 0, 23, 22);
    SetColor(clBtnFace);
    glyph_->OnChange = [this](TButtonGlyph*) { Invalidate(); };
    ++buttonCount;
    // Each button installs the same hook procedure for activate-app and posted mouse-move
    // messages; the destructor removes it again.
    InstallHookProc(&ButtonHover::Hook, HookKind(hpSendActivateApp) | HookKind(hpPostMouseMove));
    UpdateOpaque();
}

TToolbarButton::~TToolbarButton() {
    StopRepeat();
    // A stale hot pointer would otherwise be dereferenced by the next timer tick or hook call.
    if (hot == this) hot = nullptr;
    RemoveHookProc(&ButtonHover::Hook);
    if (--buttonCount == 0) ButtonHover::StopTimer();
}

void TToolbarButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == menu_) menu_ = nullptr;
    if (component == glyph_->Images()) glyph_->SetImages(nullptr);
}

// ---- properties -------------------------------------------------------------------

void TToolbarButton::SetBounds(int left, int top, int width, int height) {
    // Compared before the base call changes Width and Height.
    const bool resized = width != Width() || height != Height();
    TGraphicControl::SetBounds(left, top, width, height);
    // Arranging is checked so that a size set by the toolbar's own arrangement does not start
    // another arrangement from inside it.
    if (resized)
        if (auto* bar = dynamic_cast<TCustomToolWindow*>(Parent()); bar && !bar->Arranging()) bar->Arrange();
}

void TToolbarButton::SetDown(bool v) {
    // A button outside any group (index 0) can never stay down.
    if (groupIndex_ == 0) v = false;
    if (v == down_) return;
    if (down_ && !v && !allowAllUp_) return;  // a group without AllowAllUp keeps one button down
    down_ = v;
    // A disabled button keeps bsDisabled; its down look shows once EnabledChanged runs.
    if (Enabled()) state_ = v ? bsExclusive : (mouseIn_ ? bsMouseIn : bsUp);
    Invalidate();
    // Only siblings under the same parent with the same group index form the group. Each is popped
    // up directly, not through SetDown, so their group rules are not checked again, and each takes
    // this button's AllowAllUp.
    if (v && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* other = dynamic_cast<TToolbarButton*>(Parent()->Controls(i));
            if (!other || other == this || other->groupIndex_ != groupIndex_) continue;
            other->allowAllUp_ = allowAllUp_;
            if (other->down_) {
                other->down_ = false;
                if (other->Enabled()) other->state_ = bsUp;
                other->Invalidate();
            }
        }
    }
}

void TToolbarButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    // Group members are found among the parent's controls, so the setting spreads only once the
    // button has a parent and a nonzero group.
    if (groupIndex_ == 0 || !Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TToolbarButton*>(Parent()->Controls(i)); other && other->groupIndex_ == groupIndex_)
            other->allowAllUp_ = v;
}

void TToolbarButton::SetGroupIndex(int v) {
    groupIndex_ = v;
    // Leaving all groups releases a down button, since SetDown would refuse a down state at index
    // 0.
    if (v == 0 && down_) {
        down_ = false;
        if (Enabled()) state_ = bsUp;
        Invalidate();
    }
}

void TToolbarButton::SetDisplayMode(TButtonDisplayMode m) {
    displayMode_ = m;
    Invalidate();
}
void TToolbarButton::SetDropdownArrow(bool v) {
    dropdownArrow_ = v;
    Invalidate();
}
void TToolbarButton::SetDropdownCombo(bool v) {
    dropdownCombo_ = v;
    Invalidate();
}
void TToolbarButton::SetDropdownMenu(TPopupMenu* menu) {
    menu_ = menu;
    if (menu) FreeNotification(menu);
    Invalidate();
}
void TToolbarButton::SetFlat(bool v) {
    flat_ = v;
    UpdateOpaque();
    Invalidate();
}
void TToolbarButton::SetNoBorder(bool v) {
    noBorder_ = v;
    Invalidate();
}
void TToolbarButton::SetButtonOpaque(bool v) {
    buttonOpaque_ = v;
    UpdateOpaque();
    Invalidate();
}
// A flat, non-opaque button lets its parent paint behind it.
void TToolbarButton::UpdateOpaque() { SetOpaque(!(flat_ && !buttonOpaque_)); }

void TToolbarButton::SetGlyph(const TBitmap& strip) { glyph_->SetGlyphStrip(strip); }
void TToolbarButton::SetGlyphMask(const TBitmap& mask) { glyph_->SetMaskStrip(mask); }
// Clamped to 1..5: 0 becomes 1, 7 becomes 5.
void TToolbarButton::SetNumGlyphs(int n) { glyph_->SetNumGlyphs(n < 1 ? 1 : n > 5 ? 5 : n); }
void TToolbarButton::SetImages(TCustomImageList* list) {
    glyph_->SetImages(list);
    if (list) FreeNotification(list);
}
void TToolbarButton::SetLayout(TButtonLayout l) {
    layout_ = l;
    Invalidate();
}
void TToolbarButton::SetMargin(int v) {
    margin_ = v;
    Invalidate();
}
void TToolbarButton::SetSpacing(int v) {
    spacing_ = v;
    Invalidate();
}
void TToolbarButton::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}
void TToolbarButton::SetWordWrap(bool v) {
    wordWrap_ = v;
    Invalidate();
}

void TToolbarButton::EnabledChanged() {
    // Disabling ends any capture, repeat and hover, so nothing keeps acting on a button that can
    // no longer be pressed.
    if (!Enabled()) {
        StopRepeat();
        if (tracking_) {
            tracking_ = false;
            SetMouseCapture(false);
        }
        if (hot == this) MouseLeft();
        state_ = bsDisabled;
    } else {
        state_ = (down_ && groupIndex_) ? bsExclusive : bsUp;
    }
    Invalidate();
}

// ---- hover ------------------------------------------------------------------------

bool TToolbarButton::CursorInside(bool outsideArrow) const {
    TWinControl* parent = Parent();
    // A hidden button, or one whose parent has no window, is never under the cursor.
    if (!parent || !parent->HandleAllocated() || !Visible()) return false;
    POINT p{};
    HWND under = nullptr;
    if (Probe()) {
        Probe()(p, under);
    } else {
        GetCursorPos(&p);
        under = WindowFromPoint(p);
    }
    // The cursor must be over the parent's own window: a window lying on top of the button counts
    // as outside.
    if (under != parent->Handle()) return false;
    POINT c = parent->ScreenToClient(p);
    RECT r = BoundsRect();
    // With outsideArrow, a drop-down combo's rightmost ComboArrowWidth pixels are excluded: for a
    // 34-pixel-wide button at left 0, the right edge becomes 23, so x 23..33 no longer count.
    if (outsideArrow && menu_ && dropdownCombo_) r.right -= ComboArrowWidth;
    return PtInRect(&r, c) != FALSE;
}

void TToolbarButton::MouseEntered() {
    if (hot == this || !Enabled()) return;
    // While no window of the thread is active, hover is shown only when ShowBorderWhenInactive is
    // set.
    if (!showBorderWhenInactive_ && !GetActiveWindow()) return;
    // Only one button is hot at a time, so the previous one is left first.
    if (hot) hot->MouseLeft();
    hot = this;
    mouseIn_ = true;
    if (state_ == bsUp) state_ = bsMouseIn;
    // Only a flat button, whose border appears on hover, or one with five glyphs looks different;
    // other buttons skip the repaint.
    if (flat_ || glyph_->NumGlyphs() >= 5) Invalidate();
    ButtonHover::StartTimer();
    if (OnMouseEnter) OnMouseEnter(this);
}

void TToolbarButton::MouseLeft() {
    // hot is cleared even when mouseIn_ is already false, so this also drops a stale hot pointer.
    if (hot == this) hot = nullptr;
    if (!mouseIn_) return;
    mouseIn_ = false;
    // A down look is kept while a click runs or the mouse is captured, because the press is still
    // in progress.
    if (state_ == bsMouseIn || (state_ == bsDown && !inClick_ && !tracking_)) RestoreUpState();
    Invalidate();
    // The shared timer runs only while some button is hot.
    if (!hot) ButtonHover::StopTimer();
    if (OnMouseExit) OnMouseExit(this);
}

void TToolbarButton::RestoreUpState() {
    if (!Enabled())
        state_ = bsDisabled;
    else
        state_ = (down_ && groupIndex_) ? bsExclusive : bsUp;
}

void TToolbarButton::UpdateHover() {
    if (CursorInside(false))
        MouseEntered();
    else if (mouseIn_ || hot == this)
        MouseLeft();
}

// ---- mouse ------------------------------------------------------------------------

void TToolbarButton::DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    // Right and middle presses, and presses on a disabled button, only reach the base handler.
    if (button != TMouseButton::mbLeft || !Enabled()) {
        TGraphicControl::DoMouseDown(button, shift, x, y);
        return;
    }
    MouseEntered();
    if ((shift & ssDouble) && down_) {
        TGraphicControl::DoMouseDown(button, shift, x, y);
        return;  // a double click on a down button is its OnDblClick, which already ran
    }
    // On a whole-button menu any point counts as the arrow; on a combo only the rightmost
    // ComboArrowWidth pixels do, e.g. x >= 23 on a 34-pixel button.
    arrowPressed_ = menu_ && (!dropdownCombo_ || x >= Width() - ComboArrowWidth);
    if (state_ == bsUp || state_ == bsMouseIn) state_ = bsDown;
    Invalidate();
    // The arrow part does not capture, because the press opens the menu at once below.
    if (!arrowPressed_) {
        tracking_ = true;
        SetMouseCapture(true);
    }
    TGraphicControl::DoMouseDown(button, shift, x, y);
    if (arrowPressed_) {
        Click();
    } else if (repeating_) {
        TControl::Click();
        StopRepeat();
        repeatTimer_ = TimerService().Start(repeatDelay_, [this] { RepeatTick(); });
    }
}

void TToolbarButton::RepeatTick() {
    // After the first delay the timer runs at the repeat interval.
    if (repeatTimer_) TimerService().Stop(repeatTimer_);
    repeatTimer_ = 0;
    // Repeats stop once the press ends, the button is disabled, or the cursor leaves the button or
    // moves onto a combo's arrow part; DoMouseMove starts the timer again when the cursor comes
    // back.
    if (repeating_ && tracking_ && Enabled() && CursorInside(true)) {
        repeatTimer_ = TimerService().Start(repeatInterval_, [this] { RepeatTick(); });
        TControl::Click();
    }
}

void TToolbarButton::StopRepeat() {
    if (repeatTimer_) TimerService().Stop(std::exchange(repeatTimer_, 0));
}

void TToolbarButton::DoMouseMove(TShiftState shift, int x, int y) {
    if (hot != this && Enabled()) MouseEntered();
    if (tracking_) {
        RECT r{0, 0, Width(), Height()};
        POINT p{x, y};
        bool inside = PtInRect(&r, p) != FALSE;
        // A down group button keeps its held-down look; otherwise the look follows whether the
        // captured cursor is over the button.
        int next = down_ ? bsExclusive : inside ? bsDown : bsUp;
        if (next != state_) {
            state_ = next;
            Invalidate();
        }
        // Back over the button after RepeatTick stopped: repeats resume at the interval, without
        // the first delay.
        if (inside && repeating_ && !repeatTimer_) repeatTimer_ = TimerService().Start(repeatInterval_, [this] { RepeatTick(); });
    }
    TGraphicControl::DoMouseMove(shift, x, y);
}

void TToolbarButton::DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbLeft && tracking_) {
        tracking_ = false;
        SetMouseCapture(false);
        StopRepeat();
        RECT r{0, 0, Width(), Height()};
        POINT p{x, y};
        bool inside = PtInRect(&r, p) != FALSE;
        TGraphicControl::DoMouseUp(button, shift, x, y);
        // A repeating button already clicked on the press and on each tick, so releasing it does
        // not click again.
        if (inside && !repeating_) {
            Click();
        } else if (state_ == bsDown) {
            RestoreUpState();
            Invalidate();
        }
        // The cursor may have moved off while captured; this sets hot tracking from where it is
        // now.
        UpdateHover();
        return;
    }
    if (button == TMouseButton::mbRight) {
        tracking_ = false;
        if (hot == this) MouseLeft();
    }
    TGraphicControl::DoMouseUp(button, shift, x, y);
}

void TToolbarButton::WndProc(TMessage& m) {
    switch (m.Msg) {
        case WM_LBUTTONDBLCLK:
            // Only a down button has a double click; on any other the second press is a press.
            if (!down_) m.Msg = WM_LBUTTONDOWN;
            break;
        // The system cancels modes, e.g. when a dialog appears: the press ends without a click.
        case WM_CANCELMODE:
            StopRepeat();
            if (tracking_) {
                tracking_ = false;
                if (state_ == bsDown) RestoreUpState();
                Invalidate();
            }
            break;
        case CM_DIALOGCHAR:
            // The caption is UTF-8: its accelerator is a whole character, not the byte after "&".
            if (Enabled() && Visible() && displayMode_ != dmGlyphOnly && IsAccel(static_cast<wchar_t>(m.WParam), Caption())) {
                Click();
                // Result 1 tells the form the character was handled, and the base handler is not
                // called.
                m.Result = 1;
                return;
            }
            break;
        default:
            break;
    }
    TGraphicControl::WndProc(m);
}

// ---- click ------------------------------------------------------------------------

void TToolbarButton::Click() {
    // A Click started while one is running, e.g. from an OnClick handler, returns at once. Reset
    // clears the flag on every way out, including the return after DropDown.
    if (inClick_) return;
    inClick_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{inClick_};
    // Group buttons toggle; SetDown may refuse to release the last down button of a group without
    // AllowAllUp.
    if (groupIndex_ != 0) SetDown(!down_);
    if (state_ == bsDown || state_ == bsMouseIn) RestoreUpState();
    if (hot == this) MouseLeft();
    Invalidate();
    // A whole-button menu fires OnClick and then opens. A combo opens only from its arrow part,
    // without OnClick, and a press on its main part falls through to an ordinary click.
    if (menu_ && (!dropdownCombo_ || arrowPressed_)) {
        if (!dropdownCombo_) TControl::Click();
        DropDown();
        return;
    }
    // The form is found by OwningForm, so a button on a floating toolbar sets its owner form's
    // result.
    if (modalResult_ != 0)
        if (TForm* form = OwningForm(this)) form->SetModalResult(modalResult_);
    TControl::Click();
}

void TToolbarButton::DropDown() {
    TPopupMenu* menu = menu_;
    if (!menu || !Parent()) return;
    // Below the left edge; a toolbar at the form's right edge opens the menu leftwards from the
    // button's top-left, one at its left edge rightwards from the top-right.
    POINT at = Parent()->ClientToScreen(POINT{Left(), Top() + Height()});
    TPopupAlignment align = TPopupAlignment::paLeft;
    if (TForm* form = OwningForm(this); form && form->HandleAllocated() && Parent()->HandleAllocated()) {
        RECT fr{}, pr{};
        GetClientRect(form->Handle(), &fr);
        MapWindowPoints(form->Handle(), nullptr, reinterpret_cast<POINT*>(&fr), 2);
        GetWindowRect(Parent()->Handle(), &pr);
        // Example: form client 0..800 on screen and a toolbar spanning 780..800. Its right edge
        // reaches 800 and its left edge passes 400, so the menu opens right-aligned at the
        // button's top.
        if (pr.right >= fr.right && pr.left > fr.left + (fr.right - fr.left) / 2) {
            at = Parent()->ClientToScreen(POINT{Left(), Top()});
            align = TPopupAlignment::paRight;
        } else if (pr.left <= fr.left && pr.bottom - pr.top > pr.right - pr.left) {
            at = Parent()->ClientToScreen(POINT{Left() + Width(), Top()});
        }
    }
    // Painted at once with Update, so the open look shows before Popup runs the menu.
    menuOpen_ = true;
    Invalidate();
    Update();
    // Clears the open and arrow flags on any way out of this method.
    struct Closed {
        TToolbarButton* b;
        ~Closed() {
            b->menuOpen_ = false;
            b->arrowPressed_ = false;
        }
    } closed{this};
    // The alignment is set only for this popup and put back afterwards, so the menu's own setting
    // is kept.
    TPopupAlignment old = menu->Alignment();
    menu->SetAlignment(align);
    menu->SetPopupComponent(this);
    menu->Popup(at.x, at.y);
    menu->SetAlignment(old);

    // The press that closed the menu must not open it again: presses over this button are
    // dropped, other mouse-button messages go back to the queue in their order.
    std::vector<MSG> keep;
    MSG msg;
    bool quit = false;
    WPARAM quitCode = 0;
    // The filter range also holds the button-up messages; they are not presses, so they go back to
    // the queue.
    while (PeekMessageW(&msg, nullptr, WM_LBUTTONDOWN, WM_MBUTTONDBLCLK, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {  // a filtered peek hands it out too
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        bool press = msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONDBLCLK || msg.message == WM_RBUTTONDOWN ||
                     msg.message == WM_RBUTTONDBLCLK || msg.message == WM_MBUTTONDOWN || msg.message == WM_MBUTTONDBLCLK;
        bool overThis = false;
        // A mouse message's lParam is in the client coordinates of msg.hwnd, here the parent, the
        // same space as BoundsRect.
        if (press && Parent() && Parent()->HandleAllocated() && msg.hwnd == Parent()->Handle()) {
            POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            RECT r = BoundsRect();
            overThis = PtInRect(&r, p) != FALSE;
        }
        if (!overThis) keep.push_back(msg);
    }
    // Reposted only after the loop, or PeekMessage would take them out again.
    for (const MSG& m : keep) PostMessageW(m.hwnd, m.message, m.wParam, m.lParam);
    // WM_QUIT is put back last, so the message loop still ends with its exit code.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    RestoreUpState();
    Invalidate();
    // The cursor may have left while the menu was open.
    UpdateHover();
}

// ---- painting ---------------------------------------------------------------------

void TToolbarButton::Paint() {
    TCanvas& canvas = Canvas();
    HDC dc = canvas.Handle();
    RECT r{0, 0, Width(), Height()};
    if (Opaque()) {
        Gdi::Owned<HBRUSH> face(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
        FillRect(dc, &r, face.Get());
    }
    const bool combo = menu_ && dropdownCombo_;
    const bool pressed = state_ == bsDown || state_ == bsExclusive;
    // A flat button draws its border only when pressed, when hovered while enabled, or with its
    // menu open; NoBorder hides it in every state.
    const bool border = !noBorder_ && (!flat_ || pressed || (state_ == bsMouseIn && Enabled()) || menuOpen_);
    RECT main = r;
    if (combo) main.right -= ComboArrowWidth;
    // When the arrow part of a combo was pressed, the main part stays raised.
    const bool mainPressed = pressed && !(arrowPressed_ && combo);
    if (border) {
        if (flat_)
            DrawEdge(dc, &main, mainPressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
        else
            DrawEdge(dc, &main, mainPressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        if (combo) {
            RECT arrowPart{r.right - ComboArrowWidth, 0, r.right, r.bottom};
            // The arrow part looks sunken only while its menu is open.
            bool arrowDown = menuOpen_ && arrowPressed_;
            if (flat_)
                DrawEdge(dc, &arrowPart, arrowDown ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            else
                DrawEdge(dc, &arrowPart, arrowDown ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_SOFT);
        }
    }
    RECT content = main;
    // The face inside the edge: 1 pixel in for a flat button's thin edge, 2 for the full edge.
    InflateRect(&content, flat_ ? -1 : -2, flat_ ? -1 : -2);
    // The held-down pattern is skipped on a hovered flat button.
    if (state_ == bsExclusive && !(flat_ && mouseIn_)) FillRect(dc, &content, ExclusivePatternBrush());
    if (combo) DrawDropArrow(canvas, Width() - 13, Height() / 2 - 1, Enabled() ? bsUp : bsDisabled);

    TButtonLayoutInput in;
    in.client = content;
    // In text-only mode the glyph has no size, so the layout gives all the room to the caption.
    if (displayMode_ != dmTextOnly) in.glyph = glyph_->GlyphSize();
    in.arrow = dropdownArrow_ && menu_ && !dropdownCombo_;
    in.layout = layout_;
    in.margin = margin_;
    in.spacing = spacing_;
    in.pressed = mainPressed;
    // Glyph-only mode lays out and draws no caption.
    const std::string caption = displayMode_ == dmGlyphOnly ? std::string() : Caption();
    // CalcButtonLayout asks for the caption size at a width of its choosing. DT_CALCRECT only
    // measures, and word wrap lets the text grow in height.
    in.measureCaption = [&](int maxWidth) -> SIZE {
        if (caption.empty()) return SIZE{0, 0};
        RECT m{0, 0, maxWidth, 0};
        canvas.DrawText(caption, m, DT_CALCRECT | (wordWrap_ ? DT_WORDBREAK : DT_SINGLELINE));
        return SIZE{m.right - m.left, m.bottom - m.top};
    };
    TButtonLayoutResult lay = CalcButtonLayout(in);
    // A disabled button draws its glyph, caption and arrow in the disabled style, whatever state_
    // holds.
    const int drawState = Enabled() ? state_ : bsDisabled;
    if (in.glyph.cx > 0) glyph_->DrawStateGlyph(dc, lay.glyph, drawState);
    if (!caption.empty()) DrawButtonCaption(canvas, caption, lay.caption, drawState, wordWrap_, alignment_);
    if (in.arrow) DrawDropArrow(canvas, lay.arrow.x, lay.arrow.y, drawState);
}
