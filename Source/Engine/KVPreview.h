// TKVPreview: a control showing one image scaled by a display style or a zoom, centred, pannable
// when larger than the control, with a rubber-band selection in image pixels. The visible part
// is scaled once per layout or pan by the imaging library (the display copy) and painted
// unscaled, unless the quality is pqNone.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "Engine/KVPreviewLayout.h"
#include "Imaging/KVImage.h"
#include "Platform/Controls.h"

class TTimer;

enum TPreviewQuality : uint8_t { pqNone = 0, pqLow = 1, pqHigh = 2 };

// What a preview control does with the next image it gets: its client size, style, zoom and
// quality.
struct TPreviewFit {
    int width = 0, height = 0;
    uint8_t stretch = isFit;
    long double zoom = 1.0L;
    TPreviewQuality quality = pqHigh;
};

// The display copy of an image made ahead for a fit, on any thread (a background loader), so that
// the control that takes the image later need not scale it. The control uses it only when its own
// layout of the image turns out the same.
struct TPreparedDisplay {
    TPreviewRect source;
    int width = 0, height = 0, option = 0;
    std::unique_ptr<TKVImage> copy;
};
// None (no copy) when the fit draws unscaled or leaves nothing to show; never raises.
TPreparedDisplay PrepareDisplay(const TKVImage& image, const TPreviewFit& fit);

// The display copy the loader thread made for one image request, kept until the image it belongs
// to arrives on the user-interface thread.
class TPreparedSlot {
public:
    void Put(const TKVImage* image, TPreparedDisplay display);
    // The copy made for that very image, else none.
    TPreparedDisplay Take(const TKVImage* image);

private:
    std::mutex mutex_;
    const TKVImage* image_ = nullptr;
    TPreparedDisplay display_;
};

// (sender, shift state, wheel delta (120 a notch, away from the user positive), the mouse in
// client coordinates, handled: set to stop the default handling)
using TMouseWheelEvent = std::function<void(TObject* sender, TShiftState shift, int delta, POINT mouse, bool& handled)>;

class TKVPreview : public TCustomControl {
public:
    explicit TKVPreview(TComponent* owner);
    ~TKVPreview() override;

    // Takes the image (or none) and frees the one shown before. The image the control already
    // shows is only laid out again. Raises EImageError (and takes nothing) when the image is
    // shown by another control.
    void SetImage(TKVImage* image);
    void SetImage(std::unique_ptr<TKVImage> image) {
        SetImage(image.get());  // when it raises, the image is still the caller's and goes here
        (void)image.release();
    }
    // The same, with a display copy made ahead for this control's fit (used when it still fits).
    void SetImage(std::unique_ptr<TKVImage> image, TPreparedDisplay prepared);
    TKVImage* Image() const { return image_.get(); }
    // The control's fit as it is now.
    TPreviewFit Fit() const;

    uint8_t Stretch() const { return stretch_; }
    void SetStretch(uint8_t stretch);
    // The scale of image pixels to control pixels; after a layout the one the style chose.
    long double Zoom() const { return zoom_; }
    // A different zoom switches the style to isCustom.
    void SetZoom(long double zoom);
    TPreviewQuality Quality() const { return quality_; }
    void SetQuality(TPreviewQuality quality);

    bool CanPan() const { return layout_.CanPan(); }
    // Moves the view by image pixels, as far as the image goes.
    void Pan(int dx, int dy);

    // Starts a selection at a control point on the image; false elsewhere.
    bool BeginSelection(POINT p);
    // Moves the selection's free corner to a control point (clamped to the image) and draws it.
    void ExtendSelection(POINT p);
    // The selection in image pixels, inclusive; (0, 0, 0, 0) after every layout.
    RECT GetSelection() const { return selection_; }

    // Multi-page images step through their pages, 250 ms apart, while paging is on (off at
    // first). NextPage is one step: the next page, or the first after the last.
    bool Paging() const { return paging_; }
    void SetPaging(bool on);
    bool PageTimerRunning() const;
    void NextPage();

    void PaintNow();
    // Erases and paints the whole control onto a device context (printing, tests).
    void PaintTo(HDC dc);

    const TPreviewLayout& Layout() const { return layout_; }
    int LayoutCount() const { return layoutCount_; }
    bool HasDisplayCopy() const { return copy_ != nullptr; }
    // Display copies made here, on the user-interface thread (not taken from a prepared one).
    int CopiesMade() const { return copiesMade_; }

    TMouseWheelEvent OnMouseWheel;

protected:
    void Paint() override;
    void WndProc(TMessage& m) override;
    void Resize() override;
    void BoundsChanged() override;

private:
    void ClientSizeMaybeChanged();
    void DoLayout(bool sameImage);
    void MakeDisplayCopy();
    void EraseBackground(HDC dc);
    void DrawImage(HDC dc);
    void DrawSelection(HDC dc);
    void UpdatePageTimer();

    std::unique_ptr<TKVImage> image_;
    std::unique_ptr<TKVImage> copy_;
    TPreparedDisplay prepared_;  // offered with the image being set, until it is laid out
    int copiesMade_ = 0;
    uint8_t stretch_ = isFit;
    long double zoom_ = 1.0L;
    TPreviewQuality quality_ = pqHigh;
    TPreviewLayout layout_;
    POINT anchor_{}, corner_{};
    RECT selection_{};
    bool selecting_ = false;
    int layoutCount_ = 0;
    TTimer* pageTimer_ = nullptr;  // owned as a component
    bool paging_ = false;
    int laidOutWidth_ = -1, laidOutHeight_ = -1;
};
