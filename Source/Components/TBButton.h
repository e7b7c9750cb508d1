// The flat, window-less toolbar button: a glyph (strip or image list), an optional caption, hot
// tracking, exclusive groups, auto-repeat and drop-down menus on the whole button or on its
// arrow part.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "Components/TBButtonLayout.h"
#include "Components/TBGlyph.h"
#include "Platform/Controls.h"
#include "Platform/Menus.h"

// dmGlyphOnly draws no caption and matches no accelerator; dmTextOnly gives the glyph no room in
// the layout.
enum TButtonDisplayMode { dmBoth, dmGlyphOnly, dmTextOnly };

// Hover is shared among all instances (see HotButton); group membership is by GroupIndex among
// buttons with the same parent.
class TToolbarButton : public TGraphicControl {
public:
    explicit TToolbarButton(TComponent* owner);
    ~TToolbarButton() override;

    bool AllowAllUp() const { return allowAllUp_; }
    // Copied to each button of the same group under the same parent.
    void SetAllowAllUp(bool v);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    bool Down() const { return down_; }
    // Ignored (the button stays up) when GroupIndex is 0, and releasing the down button of a group
    // is refused unless AllowAllUp is set. Setting it down releases the group's other buttons.
    void SetDown(bool v);
    TButtonDisplayMode DisplayMode() const { return displayMode_; }
    void SetDisplayMode(TButtonDisplayMode m);
    bool DropdownArrow() const { return dropdownArrow_; }
    void SetDropdownArrow(bool v);
    bool DropdownCombo() const { return dropdownCombo_; }
    void SetDropdownCombo(bool v);
    TPopupMenu* DropdownMenu() const { return menu_; }
    // The menu is watched for removal, and the pointer is cleared when it goes.
    void SetDropdownMenu(TPopupMenu* menu);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool NoBorder() const { return noBorder_; }
    void SetNoBorder(bool v);
    bool ButtonOpaque() const { return buttonOpaque_; }
    void SetButtonOpaque(bool v);
    TBitmap& Glyph() { return glyph_->GlyphStrip(); }
    void SetGlyph(const TBitmap& strip);
    void SetGlyphMask(const TBitmap& mask);
    int NumGlyphs() const { return glyph_->NumGlyphs(); }
    // Clamped to 1..5.
    void SetNumGlyphs(int n);
    TCustomImageList* Images() const { return glyph_->Images(); }
    void SetImages(TCustomImageList* list);
    int ImageIndex() const { return glyph_->ImageIndex(); }
    void SetImageIndex(int i) { glyph_->SetImageIndex(i); }
    bool OldDisabledStyle() const { return glyph_->OldDisabledStyle(); }
    void SetOldDisabledStyle(bool v) { glyph_->SetOldDisabledStyle(v); }
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l);
    int Margin() const { return margin_; }
    void SetMargin(int v);
    int Spacing() const { return spacing_; }
    void SetSpacing(int v);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    int ModalResult() const { return modalResult_; }
    // Nonzero: a click sets this value as the owning form's ModalResult; 0 leaves the form alone.
    void SetModalResult(int v) { modalResult_ = v; }
    bool Repeating() const { return repeating_; }
    // A repeating button clicks on the press, again after RepeatDelay ms, then every
    // RepeatInterval ms while held over the button, and not on release.
    void SetRepeating(bool v) { repeating_ = v; }
    unsigned RepeatDelay() const { return repeatDelay_; }
    void SetRepeatDelay(unsigned ms) { repeatDelay_ = ms; }
    unsigned RepeatInterval() const { return repeatInterval_; }
    void SetRepeatInterval(unsigned ms) { repeatInterval_ = ms; }
    bool ShowBorderWhenInactive() const { return showBorderWhenInactive_; }
    // False: no hover while the application is inactive, and deactivating it ends the hover.
    void SetShowBorderWhenInactive(bool v) { showBorderWhenInactive_ = v; }

    // A drop-down combo's arrow part: its rightmost pixels.
    static constexpr int ComboArrowWidth = 11;

    // 0 up, 1 disabled, 2 down, 3 held down, 4 mouse over.
    int State() const { return state_; }
    bool MouseInside() const { return mouseIn_; }
    TButtonGlyph& GlyphObject() { return *glyph_; }

    // Toggles a group button, opens the drop-down menu where that applies, and sets the form's
    // modal result before OnClick.
    void Click() override;
    // A button that changes size on a toolbar has the toolbar lay itself out again.
    void SetBounds(int left, int top, int width, int height) override;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseExit;

    // The button under the mouse now, if any.
    static TToolbarButton* HotButton();

    // Where the mouse is and which window lies under it; the system's answer unless replaced
    // (tests replace it, the real cursor being shared by everything on the display).
    using TCursorProbe = std::function<void(POINT& screen, HWND& under)>;
    // Returns the probe it replaces, so a test can put it back.
    static TCursorProbe SetCursorProbe(TCursorProbe probe);

protected:
    void Paint() override;
    // Handles double clicks, cancel mode and accelerator characters before the base handler.
    void WndProc(TMessage& m) override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void EnabledChanged() override;
    void TextChanged() override { Invalidate(); }
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Lets the hover timer and hook reach the private hover state.
    friend struct ButtonHover;
    void MouseEntered();
    void MouseLeft();
    void UpdateHover();
    bool CursorInside(bool outsideArrow) const;
    void StopRepeat();
    void RepeatTick();
    void RestoreUpState();
    void DropDown();
    void UpdateOpaque();

    std::unique_ptr<TButtonGlyph> glyph_;
    int state_ = 0;
    bool down_ = false, allowAllUp_ = false;
    int groupIndex_ = 0;
    TButtonDisplayMode displayMode_ = dmBoth;
    bool dropdownArrow_ = true, dropdownCombo_ = false;
    TPopupMenu* menu_ = nullptr;
    bool flat_ = true, noBorder_ = false, buttonOpaque_ = true;
    TButtonLayout layout_ = blGlyphLeft;
    // Margin -1 and spacing 4 go to CalcButtonLayout as they are.
    int margin_ = -1, spacing_ = 4;
    TAlignment alignment_ = taCenter;
    bool wordWrap_ = false;
    int modalResult_ = 0;
    bool repeating_ = false;
    unsigned repeatDelay_ = 400, repeatInterval_ = 100;
    bool showBorderWhenInactive_ = false;
    // tracking_: a left press on the main part holds the mouse capture. inClick_: Click is
    // running. menuOpen_: the drop-down menu is showing. arrowPressed_: the press was on the
    // menu's arrow.
    bool mouseIn_ = false, tracking_ = false, arrowPressed_ = false, inClick_ = false, menuOpen_ = false;
    // Repeat timer id, 0 when none is running.
    std::uintptr_t repeatTimer_ = 0;
};
