/*
 * Implements the edit pipeline: it turns track bar positions into the values the image calls take,
 * applies the steps to a TKVImage in the fixed order of TStep, and compares two sets of edits step
 * by step. ApplySteps runs a range of steps over one image in place, and SameSteps tests the same
 * kind of range, so a caller can tell whether an image built from earlier edits still matches and
 * only the later steps need running again.
 */
#include "Show/ImageEditorPipeline.h"

#include <cstdio>

#include "Imaging/KVImage.h"

namespace ImageEdit {

// Positions above 0 shift up by 10 and the rest shift down by 10, so the value never falls in
// -9..10. For example 5 gives 15, 0 gives -10 and -5 gives -15; the range -20..20 maps to -30..-10
// and 11..30.
int GammaValue(int position) { return position > 0 ? position + 10 : position - 10; }

// Both ends, 1 and 35999, are excluded, so a bar left at either end never calls Rotate.
bool RotationTurns(int position) { return position > kRotateMin && position < kRotateMax; }

// For example 4550 gives "45.50" and 7 gives "0.07"; the two ends return fixed text rather than
// their own hundredths.
std::string RotationLabel(int position) {
    if (position <= kRotateMin) return "0.00";
    if (position >= kRotateMax) return "360.00";
    char text[32];
    std::snprintf(text, sizeof text, "%d.%02d", position / 100, position % 100);
    return text;
}

// Pages 0 to 3 map to their own step; every other number, including 4 and above, falls to stCrop.
TStep PageStep(int page) {
    switch (page) {
        case 0: return stBrightness;
        case 1: return stGamma;
        case 2: return stOrientation;
        case 3: return stEffects;
        default: return stCrop;
    }
}

// Each case tests its own identity before touching the image, except gamma, which is always
// applied because position 0 gives a value that leaves the picture as it was.
void ApplyStep(TKVImage& image, const TEdits& e, TStep step) {
    switch (step) {
        case stBrightness:
            if (e.brightness != 0) image.Brightness(e.brightness);
            if (e.contrast != 0) image.Contrast(e.contrast, 3);
            break;
        case stGamma:
            // At position 0 this is -10: the unchanged curve on the inverted picture, which
            // inverts back exactly.
            image.Gamma(GammaValue(e.gamma));
            break;
        case stOrientation:
            // Rotation runs before the flips, so the flips act on the turned picture.
            if (RotationTurns(e.rotation)) image.Rotate(e.rotation, 0xFFFFFF);
            if (e.flipHorizontal) image.Mirror(0);
            if (e.flipVertical) image.Mirror(1);
            break;
        case stEffects:
            // Only effect numbers from efSharpen to efDespeckle reach Filter; efNone (-1) and any
            // larger number leave the image alone.
            if (e.effect >= efSharpen && e.effect <= efDespeckle) image.Filter(e.effect);
            break;
        case stCrop:
            // The rectangle is only used while the cropped flag is set; a rectangle left behind
            // after the flag is cleared is ignored.
            if (e.cropped) image.Crop(e.cropRect);
            break;
        case stEnd: break;
    }
}

// The range is half open: from stGamma to stEffects applies gamma and then orientation. When first
// is not below last, nothing runs.
void ApplySteps(TKVImage& image, const TEdits& edits, TStep first, TStep last) {
    for (int s = first; s < last; ++s) ApplyStep(image, edits, static_cast<TStep>(s));
}

// Gamma is compared by its value, not its position. Two crop rectangles only matter when both
// edits are cropped. An empty range gives true.
bool SameSteps(const TEdits& a, const TEdits& b, TStep first, TStep last) {
    for (int s = first; s < last; ++s) {
        bool same = true;
        switch (s) {
            case stBrightness: same = a.brightness == b.brightness && a.contrast == b.contrast; break;
            case stGamma: same = GammaValue(a.gamma) == GammaValue(b.gamma); break;
            case stOrientation:
                same = a.rotation == b.rotation && a.flipHorizontal == b.flipHorizontal &&
                       a.flipVertical == b.flipVertical;
                break;
            case stEffects: same = a.effect == b.effect; break;
            case stCrop:
                same = a.cropped == b.cropped &&
                       (!a.cropped || (a.cropRect.left == b.cropRect.left && a.cropRect.top == b.cropRect.top &&
                                       a.cropRect.right == b.cropRect.right && a.cropRect.bottom == b.cropRect.bottom));
                break;
            default: break;
        }
        if (!same) return false;
    }
    return true;
}

// Only an image whose bit count is not already 24 is converted.
void Ensure24Bit(TKVImage& image) {
    if (image.BitCount() != 24) image.SetBitDepth(2);
}

}  // namespace ImageEdit
