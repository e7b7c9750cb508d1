#include "Engine/KVPreviewLayout.h"

#include <algorithm>

#include "Imaging/FitGeometry.h"

namespace {

struct Axis {
    int source = 0, dest = 0, overflow = 0;
};

// One direction: the image of `image` pixels, fitted to `fitted`, in a control of `control`.
Axis LayOutAxis(int image, int fitted, int control, long double zoom) {
    Axis a;
    if (fitted <= control) {
        // It fits: the whole image, no overflow (a fitted side never overflows by rounding).
        a.source = image;
        a.dest = fitted;
        return a;
    }
    long double shown = static_cast<long double>(control) / zoom;
    a.source = shown >= image ? image : std::max(1, static_cast<int>(shown));
    a.dest = control;
    a.overflow = image - a.source;
    return a;
}

}  // namespace

TPreviewLayout LayoutPreview(const TPreviewLayout& previous, bool keepCentre, int imageWidth, int imageHeight,
                             int controlWidth, int controlHeight, uint8_t stretch, long double zoom) {
    TPreviewLayout l;
    l.zoom = zoom;
    if (imageWidth < 1 || imageHeight < 1 || controlWidth < 1 || controlHeight < 1) return l;
    l.imageWidth = imageWidth;
    l.imageHeight = imageHeight;

    if (stretch >= isFill) {
        l.source = {0, 0, imageWidth - 1, imageHeight - 1};
        l.dest = {0, 0, controlWidth - 1, controlHeight - 1};
        return l;
    }

    long double scale = zoom;
    int fitWidth = 0, fitHeight = 0;
    CalcFitSize(stretch, imageWidth, imageHeight, controlWidth, controlHeight, scale, fitWidth, fitHeight);
    if (fitWidth < 1 || fitHeight < 1 || !(scale > 0)) {
        // Too small to show: nothing is drawn and the zoom stays as it was.
        l.imageWidth = l.imageHeight = 0;
        return l;
    }
    l.zoom = scale;
    const Axis x = LayOutAxis(imageWidth, fitWidth, controlWidth, scale);
    const Axis y = LayOutAxis(imageHeight, fitHeight, controlHeight, scale);
    l.overflow = {x.overflow, y.overflow};
    l.dest.left = (controlWidth - x.dest) / 2;
    l.dest.right = l.dest.left + x.dest - 1;
    l.dest.top = (controlHeight - y.dest) / 2;
    l.dest.bottom = l.dest.top + y.dest - 1;

    // Centred first: the source's edge at overflow div 2.
    TPreviewPoint edge{x.overflow / 2, y.overflow / 2};
    if (keepCentre && !previous.source.Empty()) {
        // The image point in the middle of the old view goes to the middle of the new one.
        const int oldCentreX = previous.source.left + previous.source.Width() / 2;
        const int oldCentreY = previous.source.top + previous.source.Height() / 2;
        edge.x = std::clamp(oldCentreX - x.source / 2, 0, x.overflow);
        edge.y = std::clamp(oldCentreY - y.source / 2, 0, y.overflow);
    }
    l.source = {edge.x, edge.y, edge.x + x.source - 1, edge.y + y.source - 1};
    l.pan = {x.overflow - edge.x, y.overflow - edge.y};
    return l;
}

bool PanPreview(TPreviewLayout& l, int dx, int dy) {
    const TPreviewPoint pan{std::clamp(l.pan.x + dx, 0, l.overflow.x), std::clamp(l.pan.y + dy, 0, l.overflow.y)};
    if (pan == l.pan) return false;
    const int mx = l.pan.x - pan.x, my = l.pan.y - pan.y;
    l.source.left += mx;
    l.source.right += mx;
    l.source.top += my;
    l.source.bottom += my;
    l.pan = pan;
    return true;
}

TPreviewPoint ControlToImage(const TPreviewLayout& l, int x, int y) {
    if (l.dest.Empty() || l.source.Empty()) return {l.source.left, l.source.top};
    return {int(int64_t(x - l.dest.left) * l.source.Width() / l.dest.Width()) + l.source.left,
            int(int64_t(y - l.dest.top) * l.source.Height() / l.dest.Height()) + l.source.top};
}

TPreviewPoint ImageToControl(const TPreviewLayout& l, int x, int y) {
    if (l.dest.Empty() || l.source.Empty()) return {l.dest.left, l.dest.top};
    return {int(int64_t(l.dest.Width()) * (x - l.source.left) / l.source.Width()) + l.dest.left,
            int(int64_t(l.dest.Height()) * (y - l.source.top) / l.source.Height()) + l.dest.top};
}

bool OnImage(const TPreviewLayout& l, int x, int y) {
    return !l.dest.Empty() && x >= l.dest.left && x <= l.dest.right && y >= l.dest.top && y <= l.dest.bottom;
}
