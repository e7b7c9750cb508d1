/*
 * A panel painted by hand from the outside in: an outer bevel, a border in the panel's own colour,
 * an inner bevel, then the fill and a one-line caption. AdjustClientRect reports the same total
 * thickness, so aligned children sit inside the frame. Each border setter goes through
 * BordersChanged, which realigns the children and repaints.
 */
#include "Platform/ExtCtrls.h"

// Draws width nested one-pixel rings, top-left in topColor and bottom-right in bottomColor, and
// leaves r shrunk by width on each side for the next layer: width 2 on 0,0,100,50 leaves
// 2,2,98,48. A width of 0 draws nothing and leaves r as it was.
void Frame3D(TCanvas& canvas, RECT& r, TColor topColor, TColor bottomColor, int width) {
    canvas.Pen().SetWidth(1);
    --r.bottom;
    --r.right;
    while (width-- > 0) {
        canvas.Pen().SetColor(topColor);
        canvas.MoveTo(r.left, r.bottom);
        canvas.LineTo(r.left, r.top);
        canvas.LineTo(r.right, r.top);
        canvas.Pen().SetColor(bottomColor);
        canvas.LineTo(r.right, r.bottom);
        // LineTo leaves out its end pixel, so going to left - 1 makes the bottom line reach the
        // left column.
        canvas.LineTo(r.left - 1, r.bottom);
        InflateRect(&r, -1, -1);
    }
    ++r.bottom;
    ++r.right;
}

TPanel::TPanel(TComponent* owner) : TCustomControl(owner) {
    width_ = 185;
    height_ = 41;
    SetColor(clBtnFace);
}

void TPanel::CreateParams(TCreateParams& p) {
    TCustomControl::CreateParams(p);
    p.className = L"TPanel";
    p.classStyle |= CS_HREDRAW | CS_VREDRAW;
}

void TPanel::AdjustClientRect(RECT& r) const {
    // For example, border 2 with both bevels in use at width 1 shrinks each side by 4.
    int size = borderWidth_;
    if (bevelOuter_ != bvNone) size += bevelWidth_;
    if (bevelInner_ != bvNone) size += bevelWidth_;
    InflateRect(&r, -size, -size);
}

namespace {
void BevelColors(TBevelCut cut, TColor& top, TColor& bottom) {
    top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
    bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
    // bvSpace takes up the room of a bevel but draws it in the face colour, so no edge shows.
    if (cut == bvSpace) top = bottom = clBtnFace;
}
}  // namespace

void TPanel::Paint() {
    TCanvas& c = Canvas();
    RECT r = ClientRect();
    TColor top, bottom;
    if (bevelOuter_ != bvNone) {
        BevelColors(bevelOuter_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    Frame3D(c, r, Color(), Color(), borderWidth_);
    if (bevelInner_ != bvNone) {
        BevelColors(bevelInner_, top, bottom);
        Frame3D(c, r, top, bottom, bevelWidth_);
    }
    c.Brush().SetColor(Color());
    c.FillRect(r);
    std::string caption = Caption();
    if (!caption.empty()) {
        // A clear brush lets the text draw over the fill without a background box of its own.
        c.Brush().SetStyle(TBrushStyle::bsClear);
        int h = c.TextHeight("W");
        RECT text = r;
        // Centres one text line by the height of "W": with r.top 2, r.bottom 39 and h 13, the text
        // rectangle is 14..27.
        text.top = (r.top + r.bottom - h) / 2;
        text.bottom = text.top + h;
        UINT align = alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT;
        c.DrawText(caption, text, DT_EXPANDTABS | DT_VCENTER | DT_SINGLELINE | align);
    }
    TCustomControl::Paint();
}

void TPanel::TextChanged() {
    TCustomControl::TextChanged();
    Invalidate();
}

void TPanel::BordersChanged() {
    Realign();
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut b) {
    if (b == bevelOuter_) return;
    bevelOuter_ = b;
    BordersChanged();
}

void TPanel::SetBevelInner(TBevelCut b) {
    if (b == bevelInner_) return;
    bevelInner_ = b;
    BordersChanged();
}

void TPanel::SetBevelWidth(int w) {
    // Bevel widths below 1 are ignored; border widths of 0 are allowed, which draws no border
    // ring.
    if (w < 1 || w == bevelWidth_) return;
    bevelWidth_ = w;
    BordersChanged();
}

void TPanel::SetBorderWidth(int w) {
    if (w < 0 || w == borderWidth_) return;
    borderWidth_ = w;
    BordersChanged();
}

void TPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}
