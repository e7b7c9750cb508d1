/*
 * Works out where a printed image and its name line go on a page, then draws them on a device
 * context. Compute is pure arithmetic over pixel sizes, so it can be checked without a device.
 * DrawPage gathers those sizes from the DC, using the name font that is selected before measuring,
 * then draws the image first and the name over it.
 */
#include "Show/PrintImageLayout.h"

#include <algorithm>

#include "Imaging/FitGeometry.h"
#include "Imaging/KVImage.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"

namespace PrintLayout {

// Example: a 4800x6000 page and text 100 high, with the name on and overlay off, so top is 100.
// The style fits the image to 4800x6000, and 100+6000 overruns 6000. It is fitted again into
// 4800x5900, giving the rect {0,100,4799,5999}.
TPageLayout Compute(uint8_t style, int imageWidth, int imageHeight, int pageWidth, int pageHeight, bool includeName,
                    bool overlay, int textWidth, int textHeight) {
    TPageLayout r;
    long double scale = 1.0L;
    int w = 0, h = 0;
    CalcFitSize(style, imageWidth, imageHeight, pageWidth, pageHeight, scale, w, h);
    const int top = includeName && !overlay ? textHeight : 0;
    // The refit is skipped for isNone, which keeps its size and may run off the page. It is also
    // skipped when the name line alone is as tall as the page.
    if (top > 0 && style != isNone && top + h > pageHeight && pageHeight - top > 0) {
        scale = 1.0L;
        CalcFitSize(style, imageWidth, imageHeight, pageWidth, pageHeight - top, scale, w, h);
    }
    // A picture far longer one way than the page fits to less than a pixel the other way: it
    // keeps one, or the page would come out blank.
    if (imageWidth > 0 && imageHeight > 0) {
        w = std::max(w, 1);
        h = std::max(h, 1);
    }
    r.image = RECT{0, top, w - 1, top + h - 1};
    r.drawName = includeName;
    // The name is always on the first row, so with overlay it lies across the image's top. For
    // example, a 4800 page and 300-wide text put x at 2400-150=2250.
    r.name = POINT{pageWidth / 2 - textWidth / 2, 0};
    return r;
}

// For example, 600 dpi gives MulDiv(10,600,72)=83 pixels, rounded from 83.3.
int NameFontHeight(HDC dc) { return MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72); }

namespace {

Gdi::Owned<HFONT> NameFont(int height) {
    LOGFONTW lf{};
    // A negative LOGFONT height asks for the character height, without internal leading, rather
    // than the cell height.
    lf.lfHeight = -height;
    lf.lfWeight = FW_NORMAL;
    lstrcpyW(lf.lfFaceName, L"Arial");
    return Gdi::Owned<HFONT>(CreateFontIndirectW(&lf));
}

// The name's width and line height in the font selected into the context.
void MeasureName(HDC dc, const std::wstring& text, TPageMetrics& m) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    m.textWidth = extent.cx;
    m.textHeight = tm.tmHeight;
}

}  // namespace

TPageLayout DrawPage(HDC dc, const TKVImage& image, const std::string& name, uint8_t style, bool includeName,
                     bool overlay) {
    const int pageWidth = GetDeviceCaps(dc, HORZRES), pageHeight = GetDeviceCaps(dc, VERTRES);
    Gdi::Owned<HFONT> font = NameFont(NameFontHeight(dc));
    // The font must be in the DC before MeasureName, so the measured extent is that of the font
    // the name is printed in.
    Gdi::SelectGuard selected(dc, font.Get());
    const std::wstring text = Utf8ToWide(name);
    TPageMetrics m;
    MeasureName(dc, text, m);
    TPageLayout layout = Compute(style, image.Width(), image.Height(), pageWidth, pageHeight, includeName, overlay,
                                 m.textWidth, m.textHeight);
    // The image is drawn before the name, so in overlay mode the name's text appears on top of the
    // picture.
    layout.imageDrawn = image.Draw(dc, layout.image);
    if (layout.drawName) {
        // A transparent background lets the picture show between the letters when the name
        // overlays it.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        TextOutW(dc, layout.name.x, layout.name.y, text.c_str(), static_cast<int>(text.size()));
    }
    return layout;
}

}  // namespace PrintLayout
