/*
 * Works out how large to draw an image in a frame, by display style. CalcFitSize picks the case
 * from the style and the sizes; only the fitted cases reach Fit, which does the proportion in
 * 64-bit integers. CalcThumbnailSize runs the same rule with a scale it throws away, then raises
 * each side to at least 1.
 */
#include "Imaging/FitGeometry.h"

#include <algorithm>

namespace {

// W x s, H x s with s = min(FW / W, FH / H), in integers: the limiting side is the frame's.
void Fit(int64_t w, int64_t h, int64_t fw, int64_t fh, long double& scale, int& nw, int& nh) {
    // Cross-multiplying compares the two ratios without division or rounding. Example: a 400 x 200
    // image in a 100 x 100 frame gives 100*200 = 20000 <= 100*400 = 40000, so the width limits: nw
    // = 100, nh = 200*100/400 = 50, scale 0.25. The products are 64-bit, so int sizes cannot
    // overflow.
    if (fw * h <= fh * w) {  // FW / W <= FH / H
        nw = int(fw);
        nh = int(h * fw / w);
        scale = static_cast<long double>(fw) / w;
    } else {
        nh = int(fh);
        nw = int(w * fh / h);
        scale = static_cast<long double>(fh) / h;
    }
}

}  // namespace

bool CalcFitSize(uint8_t style, int width, int height, int frameWidth, int frameHeight, long double& scale,
                 int& newWidth, int& newHeight) {
    // Clamping here makes every value past isFill take the isFill branch.
    if (style > isFill) style = isFill;
    switch (style) {
    case isCustom: {
        const long double s = scale > 0 ? scale : 0;
        // A custom scale of 0 or less gives 0 x 0. Clamping before the int conversion stops a huge
        // scale from overflowing.
        newWidth = int(std::clamp<long double>(std::max(width, 0) * s, 0, INT32_MAX));
        newHeight = int(std::clamp<long double>(std::max(height, 0) * s, 0, INT32_MAX));
        return true;
    }
    // Fill stretches to the frame without keeping the aspect ratio and leaves `scale` untouched.
    case isFill:
        newWidth = std::max(frameWidth, 0);
        newHeight = std::max(frameHeight, 0);
        return false;
    case isNone:
        break;
    default:
        if (width < 1 || height < 1 || frameWidth < 1 || frameHeight < 1) break;
        const bool exceeds = frameWidth < width || frameHeight < height;
        const bool smaller = frameWidth > width && frameHeight > height;
        // Enlarge keeps the image when the frame is smaller on either side. Shrink keeps it when
        // the frame is larger on both sides. Example: a 50 x 50 image with isShrink in a 100 x 80
        // frame keeps 50 x 50 with scale 1.
        if ((style == isEnlarge && exceeds) || (style == isShrink && smaller)) break;
        Fit(width, height, frameWidth, frameHeight, scale, newWidth, newHeight);
        return false;
    }
    // This shared end serves isNone, sizes below 1, and the kept cases of isEnlarge and isShrink.
    newWidth = std::max(width, 0);
    newHeight = std::max(height, 0);
    scale = 1.0L;
    return true;
}

void CalcThumbnailSize(uint8_t style, int width, int height, int boxWidth, int boxHeight, int& thumbWidth,
                       int& thumbHeight) {
    long double scale = 1.0L;
    CalcFitSize(style, width, height, boxWidth, boxHeight, scale, thumbWidth, thumbHeight);
    // Truncation can give 0. Example: 10000 x 1 fitted into 100 x 100 gives nh = 1*100/10000 = 0,
    // which is raised to 1.
    if (thumbWidth < 1) thumbWidth = 1;
    if (thumbHeight < 1) thumbHeight = 1;
}
