// The editor's edits as one fixed pipeline over an image: brightness and contrast, gamma,
// orientation, effects, crop, always in this order, whatever page is open: the view shows exactly
// what is saved, and the crop rectangle, taken on the finished picture, is cut from the finished
// picture. Every position that a reset button restores leaves the image untouched.
#pragma once

#include <windows.h>

#include <string>

class TKVImage;

namespace ImageEdit {

// The steps, in the one order they are applied.
enum TStep : int { stBrightness = 0, stGamma = 1, stOrientation = 2, stEffects = 3, stCrop = 4, stEnd = 5 };

// Effect filters (the imaging module's filter kinds); efNone when no effect button is down.
enum TEffect : int { efNone = -1, efSharpen = 0, efLaplace = 1, efBlur = 2, efEmboss = 3, efDespeckle = 4 };

// Ranges of the controls and the positions their reset buttons restore.
constexpr int kBrightnessMin = -255, kBrightnessMax = 255;
constexpr int kContrastMin = -100, kContrastMax = 100;
constexpr int kGammaMin = -20, kGammaMax = 20;
constexpr int kRotateMin = 1, kRotateMax = 35999;

struct TEdits {
    int brightness = 0;
    int contrast = 0;
    int gamma = 0;             // track bar position
    int rotation = kRotateMin;  // hundredths of a degree
    bool flipHorizontal = false;
    bool flipVertical = false;
    int effect = efNone;
    bool cropped = false;
    RECT cropRect{};  // inclusive, in the coordinates of the image after the other steps
};

// The gamma value of a track bar position: 11..30 above 0, -10..-30 at 0 and below (-10 leaves
// the picture as it was).
int GammaValue(int position);
// The rotation label: hundredths as degrees with two decimals; the two ends read "0.00" and
// "360.00", and rotate nothing: a turn of one hundredth of a degree would resample the whole
// picture and widen it by an edge of background, so an untouched picture would not be saved as
// it was.
std::string RotationLabel(int position);
// True when the position turns the image: the ends of the range are a whole turn.
bool RotationTurns(int position);

// The first step an editor page shows live (the steps before it are cached): Brightness 0,
// Gamma 1, Orientation 2, Effects 3; the other pages (Crop, Preferences) show everything.
TStep PageStep(int page);

// Applies one step; a step at its identity leaves the image alone.
void ApplyStep(TKVImage& image, const TEdits& edits, TStep step);
// Applies the steps from `first` up to (not including) `last`, in the fixed order.
void ApplySteps(TKVImage& image, const TEdits& edits, TStep first, TStep last);
// True when the edits of the steps from `first` up to `last` are the same in both.
bool SameSteps(const TEdits& a, const TEdits& b, TStep first, TStep last);
// Makes an image 24-bit when it is not.
void Ensure24Bit(TKVImage& image);

}  // namespace ImageEdit
