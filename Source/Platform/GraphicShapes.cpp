// Small window-less controls: paint box, bevel, image.
#include "Platform/ExtCtrls.h"

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
    width_ = 105;
    height_ = 105;
    // The paint box takes its parent's color.
    SetParentColor(true);
}

// ---- TBevel ------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    width_ = 50;
    height_ = 50;
    // Unlike the graphic-control default, a bevel does not click on mouse up.
    clickOnMouseUp_ = false;
}

void TBevel::SetShape(TBevelShape s) {
    shape_ = s;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle s) {
    style_ = s;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& c = Canvas();
    // A lowered bevel draws shadow then highlight; a raised one draws the reverse.
    TColor first = style_ == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = style_ == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
    int w = width_, h = height_;
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        c.Pen().SetColor(color);
        c.MoveTo(x1, y1);
        c.LineTo(x2, y2);
    };
    switch (shape_) {
        case TBevelShape::bsBox: {
            RECT r{0, 0, w, h};
            Frame3D(c, r, first, second, 1);
            break;
        }
        case TBevelShape::bsFrame: {
            // The outer rectangle, one pixel short at the right and bottom, and the inner one,
            // offset by one, give a doubled line in two colors.
            RECT outer{0, 0, w - 1, h - 1};
            Frame3D(c, outer, first, first, 1);
            RECT inner{1, 1, w, h};
            Frame3D(c, inner, second, second, 1);
            break;
        }
        case TBevelShape::bsTopLine: line(first, 0, 0, w, 0); line(second, 0, 1, w, 1); break;
        // The bottom and right lines sit on the last two rows or columns. For a height of 50, the
        // lines are at rows 48 and 49.
        case TBevelShape::bsBottomLine: line(first, 0, h - 2, w, h - 2); line(second, 0, h - 1, w, h - 1); break;
        case TBevelShape::bsLeftLine: line(first, 0, 0, 0, h); line(second, 1, 0, 1, h); break;
        case TBevelShape::bsRightLine: line(first, w - 2, 0, w - 2, h); line(second, w - 1, 0, w - 1, h); break;
        case TBevelShape::bsSpacer: break;
    }
}

// ---- TImage ------------------------------------------------------------------------

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
    width_ = 105;
    height_ = 105;
    picture_.OnChange = [this](TObject*) { PictureChanged(); };
}

void TImage::PictureChanged() {
    // An empty picture leaves the size unchanged even with AutoSize.
    if (autoSize_ && !picture_.Empty()) SetBounds(left_, top_, picture_.Width(), picture_.Height());
    Invalidate();
}

void TImage::SetStretch(bool v) {
    stretch_ = v;
    Invalidate();
}

void TImage::SetCenter(bool v) {
    center_ = v;
    Invalidate();
}

void TImage::SetAutoSize(bool v) {
    autoSize_ = v;
    // Turning AutoSize on resizes to the current picture right away.
    PictureChanged();
}

void TImage::Paint() {
    if (!picture_.Empty()) {
        TCanvas& c = Canvas();
        if (stretch_) {
            c.StretchDraw(RECT{0, 0, width_, height_}, picture_);
        } else {
            // Centering a 51-pixel picture in a width of 105 gives x = (105 - 51) / 2 = 27. A
            // picture larger than the control gets a negative offset and is clipped equally on
            // both sides.
            int x = center_ ? (width_ - picture_.Width()) / 2 : 0;
            int y = center_ ? (height_ - picture_.Height()) / 2 : 0;
            c.Draw(x, y, picture_);
        }
    }
    // OnPaint runs after the picture is drawn, so it paints on top of it.
    TGraphicControl::Paint();
}
