#include "Show/PrintSample.h"

#include <algorithm>
#include <cmath>

#include "Imaging/FitGeometry.h"
#include "Imaging/KVImage.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace {
constexpr int kMargin = 6;  // around the page, the shadow inside it
constexpr int kShadow = 3;
// Below this height the name is shown as a grey bar in its place, not as letters.
constexpr int kSmallestText = 7;
}  // namespace

namespace PrintSample {

TSampleLayout Compute(const RECT& area, const PrintLayout::TPageMetrics& page, const PrintLayout::TPageLayout& layout) {
    TSampleLayout r;
    const int roomWidth = area.right - area.left - 2 * kMargin - kShadow;
    const int roomHeight = area.bottom - area.top - 2 * kMargin - kShadow;
    if (page.width <= 0 || page.height <= 0 || roomWidth <= 0 || roomHeight <= 0) return r;
    const double scale = std::min(double(roomWidth) / page.width, double(roomHeight) / page.height);
    const int w = std::max(1, int(std::lround(page.width * scale)));
    const int h = std::max(1, int(std::lround(page.height * scale)));
    const int left = area.left + kMargin + (roomWidth - w) / 2, top = area.top + kMargin + (roomHeight - h) / 2;
    r.page = RECT{left, top, left + w, top + h};
    auto x = [&](long v) { return left + int(std::lround(v * scale)); };
    auto y = [&](long v) { return top + int(std::lround(v * scale)); };
    r.image = RECT{x(layout.image.left), y(layout.image.top), x(layout.image.right + 1), y(layout.image.bottom + 1)};
    // A picture of any size shows at least as a dot.
    r.image.right = std::max(r.image.right, r.image.left + 1);
    r.image.bottom = std::max(r.image.bottom, r.image.top + 1);
    r.drawName = layout.drawName;
    if (r.drawName) {
        r.name = RECT{x(layout.name.x), y(layout.name.y), x(layout.name.x + page.textWidth),
                      y(layout.name.y + page.textHeight)};
        r.name.bottom = std::max(r.name.bottom, r.name.top + 1);
    }
    return r;
}

}  // namespace PrintSample

TPrintSample::TPrintSample(TComponent* owner) : TGraphicControl(owner) { SetOpaque(true); }

TPrintSample::~TPrintSample() = default;

void TPrintSample::SetPicture(const TKVImage* image) {
    picture_.reset();
    pictureWidth_ = pictureHeight_ = 0;
    if (image && image->Handle()) {
        pictureWidth_ = image->Width();
        pictureHeight_ = image->Height();
        // The sample is small: drawing from a copy no larger than twice the screen keeps painting
        // quick whatever the picture's size.
        picture_ = image->CopyFitted(std::max(1, 2 * GetSystemMetrics(SM_CXSCREEN)),
                                     std::max(1, 2 * GetSystemMetrics(SM_CYSCREEN)), isShrink, 100.0L);
    }
    Invalidate();
}

void TPrintSample::SetPage(const PrintLayout::TPageMetrics& page, const std::string& name) {
    page_ = page;
    name_ = name;
    Invalidate();
}

void TPrintSample::SetOptions(uint8_t style, bool includeName, bool overlay) {
    style_ = style;
    includeName_ = includeName;
    overlay_ = overlay;
    Invalidate();
}

PrintSample::TSampleLayout TPrintSample::LayoutIn(const RECT& area) const {
    const PrintLayout::TPageLayout layout =
        PrintLayout::Compute(style_, pictureWidth_, pictureHeight_, page_.width, page_.height, includeName_, overlay_,
                             page_.textWidth, page_.textHeight);
    PrintSample::TSampleLayout r = PrintSample::Compute(area, page_, layout);
    if (!picture_) r.image = RECT{};
    return r;
}

void TPrintSample::DrawOn(HDC dc, const RECT& area) const {
    Gdi::SavedDC saved(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    Gdi::Owned<HBRUSH> back(CreateSolidBrush(GetSysColor(COLOR_APPWORKSPACE)));
    FillRect(dc, &area, back.Get());
    const PrintSample::TSampleLayout r = LayoutIn(area);
    if (IsRectEmpty(&r.page)) return;
    RECT shadow = r.page;
    OffsetRect(&shadow, kShadow, kShadow);
    Gdi::Owned<HBRUSH> dark(CreateSolidBrush(RGB(64, 64, 64)));
    FillRect(dc, &shadow, dark.Get());
    FillRect(dc, &r.page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        Gdi::SavedDC clip(dc);
        IntersectClipRect(dc, r.page.left, r.page.top, r.page.right, r.page.bottom);
        if (picture_ && !IsRectEmpty(&r.image))
            picture_->Draw(dc, RECT{r.image.left, r.image.top, r.image.right - 1, r.image.bottom - 1});
        if (r.drawName) {
            const int height = r.name.bottom - r.name.top;
            if (height >= kSmallestText) {
                LOGFONTW lf{};
                lf.lfHeight = -height;
                lstrcpyW(lf.lfFaceName, L"Arial");
                Gdi::Owned<HFONT> font(CreateFontIndirectW(&lf));
                Gdi::SelectGuard selected(dc, font.Get());
                const std::wstring text = Utf8ToWide(name_);
                SIZE extent{};
                GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
                SetBkMode(dc, TRANSPARENT);
                SetTextColor(dc, RGB(0, 0, 0));
                TextOutW(dc, (r.page.left + r.page.right) / 2 - extent.cx / 2, r.name.top, text.c_str(),
                         static_cast<int>(text.size()));
            } else {
                Gdi::Owned<HBRUSH> grey(CreateSolidBrush(RGB(96, 96, 96)));
                FillRect(dc, &r.name, grey.Get());
            }
        }
    }
    FrameRect(dc, &r.page, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TPrintSample::Paint() {
    DrawOn(Canvas().Handle(), RECT{0, 0, Width(), Height()});
    TGraphicControl::Paint();
}
