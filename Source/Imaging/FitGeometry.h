// How large to draw an image in a frame, and the measures of inclusive rectangles. Portable.
#pragma once

#include <cstdint>

// Display styles; any value above isFill acts as isFill.
enum TImageStretch : uint8_t { isCustom = 0, isNone = 1, isEnlarge = 2, isShrink = 3, isFit = 4, isFill = 5 };

// Size of a W x H image drawn in an FW x FH frame in the given style. `scale` is read for
// isCustom and set for isNone, isEnlarge, isShrink and isFit. Returns true when the image keeps
// its own size (isNone, and isEnlarge / isShrink when they leave it alone) and for isCustom.
// The fitted sizes are exact: the side that limits the fit gets the frame's length, the other
// the truncated proportion. Sizes below 1 are treated as "nothing to fit": the image size is kept
// (negative sizes as 0) with scale 1.
bool CalcFitSize(uint8_t style, int width, int height, int frameWidth, int frameHeight, long double& scale,
                 int& newWidth, int& newHeight);

// The size of a thumbnail of a W x H image in a BW x BH box, fitted in `style` (isFit or isFill),
// where a very long and thin image still gets a line of a pixel. Thumbnails are made and checked
// by this one rule.
void CalcThumbnailSize(uint8_t style, int width, int height, int boxWidth, int boxHeight, int& thumbWidth,
                       int& thumbHeight);

template <class R>
constexpr int RectWidthIncl(const R& r) { return r.right - r.left + 1; }
template <class R>
constexpr int RectHeightIncl(const R& r) { return r.bottom - r.top + 1; }
