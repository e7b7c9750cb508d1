// Transforms of library handles: copies, rotation, depth changes, mirror, tones and filters.
#include <algorithm>

#include "Imaging/Dib.h"
#include "Imaging/ImgLib.h"
#include "Imaging/ImgObject.h"
#include "Imaging/PixelOps.h"
#include "Imaging/Quantize.h"
#include "Imaging/VipsBridge.h"

using ImgObject::TImage;

namespace {

// Runs `f` on the loaded image behind `image`; any failure or exception gives `fail`.
template <class R, class F>
R WithImage(HIMG image, R fail, F&& f) {
    // GetLoaded gives null for a closed, foreign or not yet decoded handle, so `f` only ever sees
    // an image with pixels.
    try {
        TImage* img = ImgObject::GetLoaded(image);
        return img ? f(*img) : fail;
    } catch (...) {
        return fail;
    }
}

// Changes the image's pixels in place through the lookup table; 1 on success.
int Tone(HIMG image, const PixelOps::Lut& lut) {
    return WithImage(image, 0, [&](TImage& img) {
        PixelOps::Apply(img.dib, lut);
        return 1;
    });
}

}  // namespace

HIMG ImgCopy(HIMG image, int width, int height, const RECT* source, int option) {
    return WithImage<HIMG>(image, 0, [&](TImage& img) -> HIMG {
        const Dib::Header& h = Dib::Hdr(img.dib);
        // The default rectangle is inclusive: the whole image is 0..width-1 by 0..height-1.
        RECT r = source ? *source : RECT{0, 0, h.width - 1, h.height - 1};
        // The output is bounded as a 24-bit image.
        if (width <= 0 || height <= 0 || !Dib::SizeAllowed(width, height, 24)) return 0;
        // The source rectangle must lie inside the image and must not be inverted.
        if (r.left < 0 || r.top < 0 || r.right >= h.width || r.bottom >= h.height || r.left > r.right ||
            r.top > r.bottom)
            return 0;
        const int sw = r.right - r.left + 1, sh = r.bottom - r.top + 1;
        // For a whole image at its own size there is no scaling: Make gets its own copy of the
        // DIB.
        if (sw == h.width && sh == h.height && width == sw && height == sh) return ImgObject::Make(img.dib);
        // Any option other than 4 scales by nearest neighbour. An empty result from Scale becomes
        // handle 0 through Make.
        return ImgObject::Make(Vips::Scale(img.dib, r.left, r.top, sw, sh, width, height, option == 4));
    });
}

HIMG ImgRotate(HIMG image, int angle, COLORREF rgb) {
    return WithImage<HIMG>(image, 0, [&](TImage& img) -> HIMG {
        // Hundredths of a degree, so 35999 is 359.99 degrees.
        if (angle < 0 || angle > 35999) return 0;
        return ImgObject::Make(Vips::Rotate(img.dib, angle, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)));
    });
}

// The flags argument is not used.
HIMG ImgReduceColors(HIMG image, int bits, int) {
    return WithImage<HIMG>(image, 0, [&](TImage& img) -> HIMG {
        if (bits != 4 && bits != 8) return 0;
        const Dib::Header& h = Dib::Hdr(img.dib);
        // The pixels are expanded to top-down RGB first, since Quantize works on those.
        std::vector<uint8_t> rgb = Dib::ToRgb(img.dib);
        return ImgObject::Make(Quantize::Reduce(rgb.data(), h.width, h.height, bits));
    });
}

HIMG ImgIncreaseColors(HIMG image, int bits) {
    return WithImage<HIMG>(image, 0, [&](TImage& img) -> HIMG {
        // Only widening is done: asking for the image's own depth or a lower one gives 0. Example:
        // 8 bits asked of an 8-bit image.
        if ((bits != 4 && bits != 8 && bits != 24) || Dib::Hdr(img.dib).bitCount >= bits) return 0;
        return ImgObject::Make(PixelOps::Increase(img.dib, bits));
    });
}

int ImgMirror(HIMG image, int vertical, int horizontal) {
    return WithImage(image, 0, [&](TImage& img) {
        // Mirror takes the horizontal flag first, the reverse of this call's order.
        PixelOps::Mirror(img.dib, horizontal != 0, vertical != 0);
        return 1;
    });
}

// Out-of-range values are clamped, not refused.
int ImgBrightness(HIMG image, int value) { return Tone(image, PixelOps::Brightness(std::clamp(value, -255, 255))); }

// Unlike brightness, a gamma outside 1..1000 is refused and the image is not touched.
int ImgGamma(HIMG image, int value) { return value > 0 && value <= 1000 ? Tone(image, PixelOps::Gamma(value)) : 0; }

int ImgInvert(HIMG image) { return Tone(image, PixelOps::Invert()); }

int ImgContrast(HIMG image, int value, int, int selector) {
    // The selector is a channel mask, so only 1..7 are meaningful.
    if (selector <= 0 || selector > 7) return 0;
    return Tone(image, PixelOps::Contrast(std::clamp(value, -100, 100), selector));
}

int ImgFilter(HIMG image, int code) {
    Vips::TFilter f;
    // An unknown code returns 0 before the handle is even looked at.
    switch (code) {
    case 0: f = Vips::TFilter::Sharpen; break;
    case 8: f = Vips::TFilter::LaplacianSharpen; break;
    case 1: f = Vips::TFilter::Blur; break;
    case 2: f = Vips::TFilter::Emboss; break;
    case 7: f = Vips::TFilter::Despeckle; break;
    default: return 0;
    }
    return WithImage(image, 0, [&](TImage& img) {
        std::vector<uint8_t> out = Vips::Filter(img.dib, f);
        // An empty result from Vips leaves the image as it was.
        if (out.empty()) return 0;
        img.dib = std::move(out);
        return 1;
    });
}
