// The print dialog's sample: the picture to print, placed in its panel by the routine of the
// chosen display style.
#pragma once

#include <windows.h>

#include "Platform/Controls.h"

class TKVImage;

class TPrintSample : public TGraphicControl {
public:
    explicit TPrintSample(TComponent* owner);
    ~TPrintSample() override;

    // The picture (not owned; the dialog keeps it while the sample shows it).
    void SetPicture(const TKVImage* image);
    int PictureWidth() const { return pictureWidth_; }
    int PictureHeight() const { return pictureHeight_; }
    // The picture drawn over the whole area.
    void DrawOn(HDC dc, const RECT& area) const;

protected:
    void Paint() override;

private:
    const TKVImage* picture_ = nullptr;
    int pictureWidth_ = 0, pictureHeight_ = 0;
};

// Placing a sample picture in its container. Fit width: as wide as the container's client area,
// keeping its proportions, centred top to bottom. Centred: at its own size, centred both ways (a
// larger picture runs past the container, which clips it). Fill: over the whole client area.
void PlaceImageFitWidth(TWinControl& container, TPrintSample& picture);
void PlaceImageCentered(TWinControl& container, TPrintSample& picture);
void PlaceImageFill(TWinControl& container, TPrintSample& picture);
