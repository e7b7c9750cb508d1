// Panels and timers.
#pragma once

#include <cstdint>

#include <vector>

#include "Platform/Controls.h"
#include "Platform/StdCtrls.h"

class ITimerService;

enum TBevelCut : std::uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

// Draws `width` rings of a 3-D frame just inside `r` and leaves `r` as the area inside them.
void Frame3D(TCanvas& canvas, RECT& r, TColor topColor, TColor bottomColor, int width);

// A container with bevels and an optional caption in its middle.
class TPanel : public TCustomControl {
public:
    explicit TPanel(TComponent* owner);

    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut b);
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut b);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int w);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int w);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);

protected:
    void CreateParams(TCreateParams& params) override;
    void AdjustClientRect(RECT& r) const override;
    void Paint() override;
    void TextChanged() override;

private:
    void BordersChanged();
    TBevelCut bevelOuter_ = bvRaised;
    TBevelCut bevelInner_ = bvNone;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};

// Calls OnTimer every Interval milliseconds while Enabled (through the timer service).
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    // The id the service gave the running timer (0 while stopped).
    std::uintptr_t TimerId() const { return id_; }

    TNotifyEvent OnTimer;

protected:
    virtual void Timer();

private:
    void UpdateTimer();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    std::uintptr_t id_ = 0;
    ITimerService* service_ = nullptr;
};

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

// A bar between two aligned controls that the user drags to size the control before it (the one
// aligned to the same side, touching it). MinSize is kept free for that control and for the
// rest of the parent. While dragging, rsPattern and rsLine show a line where the bar will go;
// rsUpdate sizes the control as the mouse moves.
class TSplitter : public TGraphicControl {
public:
    explicit TSplitter(TComponent* owner);
    ~TSplitter() override;

    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v < 1 ? 1 : v; }
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v);
    TResizeStyle ResizeStyle() const { return resizeStyle_; }
    void SetResizeStyle(TResizeStyle s) { resizeStyle_ = s; }

    TNotifyEvent OnMoved;
    TCanResizeEvent OnCanResize;

protected:
    void Paint() override;
    void AlignChanged() override;
    void DoMouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void DoMouseMove(TShiftState shift, int x, int y) override;
    void DoMouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void WndProc(TMessage& m) override;

private:
    TControl* FindSizedControl() const;
    bool Vertical() const { return Align() == alLeft || Align() == alRight; }
    void UpdateSize(int x, int y);
    void UpdateControlSize();
    void DrawLine();
    void StopSizing();

    int minSize_ = 30;
    bool beveled_ = false;
    TResizeStyle resizeStyle_ = TResizeStyle::rsPattern;
    TControl* control_ = nullptr;  // being sized, while dragging
    POINT downPos_{};
    int maxSize_ = 0, newSize_ = 0, oldSize_ = 0, split_ = 0;
    HDC lineDC_ = nullptr;
    HBRUSH lineBrush_ = nullptr;
    bool lineVisible_ = false;
    int lineSplit_ = 0;
};

// A window-less area the program paints in OnPaint.
class TPaintBox : public TGraphicControl {
public:
    explicit TPaintBox(TComponent* owner);
};

enum class TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum class TBevelStyle { bsLowered, bsRaised };

// Etched lines and boxes that group controls.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* owner);
    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape s);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle s);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = TBevelShape::bsBox;
    TBevelStyle style_ = TBevelStyle::bsLowered;
};

// Shows a bitmap: at its own size in the top left corner, centred, or stretched to the bounds.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* owner);
    TBitmap& Picture() { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v);
    bool Center() const { return center_; }
    void SetCenter(bool v);
    // Sizes the control to the picture whenever the picture changes.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);

protected:
    void Paint() override;

private:
    void PictureChanged();
    TBitmap picture_;
    bool stretch_ = false;
    bool center_ = false;
    bool autoSize_ = false;
};

class TRadioButton;

// A group box of radio buttons made from Items, laid out in Columns; ItemIndex is the checked one.
class TRadioGroup : public TGroupBox {
public:
    explicit TRadioGroup(TComponent* owner);
    const std::vector<std::string>& Items() const { return items_; }
    void SetItems(const std::vector<std::string>& items);
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int n);
    TRadioButton* Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

protected:
    void Resize() override;

private:
    void ArrangeButtons();
    std::vector<std::string> items_;
    std::vector<TRadioButton*> buttons_;
    int itemIndex_ = -1;
    int columns_ = 1;
    bool updating_ = false;
};
