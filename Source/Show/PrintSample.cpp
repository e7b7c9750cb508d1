/*
 * Draws the preview picture that the print dialog places inside its panel. SetPicture keeps a
 * pointer to the image, which it does not own, and caches its pixel size. The three placement
 * routines use that size to set the control's bounds or alignment for each display style.
 */
#include "Show/PrintSample.h"

#include "Imaging/KVImage.h"
#include "Platform/GdiGuards.h"

TPrintSample::TPrintSample(TComponent* owner) : TGraphicControl(owner) { SetOpaque(true); }

TPrintSample::~TPrintSample() = default;

void TPrintSample::SetPicture(const TKVImage* image) {
    // An image without a handle is treated as no picture, so the cached size becomes 0x0.
    picture_ = image && image->Handle() ? image : nullptr;
    pictureWidth_ = picture_ ? picture_->Width() : 0;
    pictureHeight_ = picture_ ? picture_->Height() : 0;
    Invalidate();
}

void TPrintSample::DrawOn(HDC dc, const RECT& area) const {
    if (!picture_ || IsRectEmpty(&area)) return;
    // Draw takes an inclusive rectangle, as Compute produces for the page, so the exclusive right
    // and bottom edges are pulled in by one.
    picture_->Draw(dc, RECT{area.left, area.top, area.right - 1, area.bottom - 1});
}

void TPrintSample::Paint() {
    DrawOn(Canvas().Handle(), RECT{0, 0, Width(), Height()});
    TGraphicControl::Paint();
}

void PlaceImageFitWidth(TWinControl& container, TPrintSample& picture) {
    picture.SetAlign(alNone);
    const int width = container.ClientWidth(), height = container.ClientHeight();
    // The height is scaled to the container's width. For example, a 400x300 picture in a 240x194
    // panel gets fitted=180 and top=(194-180)/2=7.
    const int fitted = picture.PictureWidth() > 0 ? MulDiv(picture.PictureHeight(), width, picture.PictureWidth()) : 0;
    picture.SetBounds(0, (height - fitted) / 2, width, fitted);
}

void PlaceImageCentered(TWinControl& container, TPrintSample& picture) {
    picture.SetAlign(alNone);
    const int w = picture.PictureWidth(), h = picture.PictureHeight();
    // A picture larger than the panel gets negative offsets, so it is centred and clipped on both
    // sides.
    picture.SetBounds((container.ClientWidth() - w) / 2, (container.ClientHeight() - h) / 2, w, h);
}

void PlaceImageFill(TWinControl& container, TPrintSample& picture) {
    (void)container;  // the picture's parent: alignment fills it
    // alClient sizes the control to its parent, so the container needs no arithmetic here.
    picture.SetAlign(alClient);
}
