// Where the preview control shows an image: the part of the image shown (source, image pixels)
// and where it goes (destination, control pixels), how far the image overflows the control and
// the pan position. Rectangles are inclusive. Portable: no Windows headers.
#pragma once

#include <cstdint>

struct TPreviewRect {
    int left = 0, top = 0, right = -1, bottom = -1;  // empty by default
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Empty() const { return right < left || bottom < top; }
    friend bool operator==(const TPreviewRect&, const TPreviewRect&) = default;
};

struct TPreviewPoint {
    int x = 0, y = 0;
    friend bool operator==(const TPreviewPoint&, const TPreviewPoint&) = default;
};

struct TPreviewLayout {
    int imageWidth = 0, imageHeight = 0;  // what was laid out; 0 without an image
    TPreviewRect source;                  // image pixels shown
    TPreviewRect dest;                    // control pixels they go to
    TPreviewPoint overflow;               // image pixels that do not fit, per direction
    // Per direction 0 .. overflow; the source's left edge is overflow - pan (top likewise), so
    // pan 0 shows the right (bottom) edge and pan = overflow the left (top) edge.
    TPreviewPoint pan;
    long double zoom = 1.0L;

    bool CanPan() const { return overflow.x > 0 || overflow.y > 0; }
};

// Lays out a W x H image (0 x 0: none) in a CW x CH control with the display style and zoom.
// The new zoom is what CalcFitSize chose. With `keepCentre` (the same image laid out again)
// the image point in the middle of `previous` stays in the middle as far as the overflow
// allows; otherwise the view is centred. A control or fitted image below one pixel gives empty
// rectangles and keeps the previous zoom. isFill stretches the whole image over the control.
TPreviewLayout LayoutPreview(const TPreviewLayout& previous, bool keepCentre, int imageWidth, int imageHeight,
                             int controlWidth, int controlHeight, uint8_t stretch, long double zoom);

// Moves the view by (dx, dy) pan units, clamped to 0 .. overflow; true when anything moved.
bool PanPreview(TPreviewLayout& layout, int dx, int dy);

// A control point to image pixels (not clamped) and back; integer, truncating divisions. An
// empty layout maps everything to its source's top-left corner.
TPreviewPoint ControlToImage(const TPreviewLayout& layout, int x, int y);
TPreviewPoint ImageToControl(const TPreviewLayout& layout, int x, int y);
// Whether a control point lies on the shown image (destination, edges included).
bool OnImage(const TPreviewLayout& layout, int x, int y);
