// Where a printed image and its file-name line go on a page, and the drawing of one page on any
// device context (a printer's, or a metafile's in the tests).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class TKVImage;

namespace PrintLayout {

struct TPageLayout {
    RECT image{};     // inclusive, device pixels
    POINT name{};     // top-left of the file-name line
    bool drawName = false;
    bool imageDrawn = false;  // DrawPage: the device took the picture
};

// The image in a display style on a pageWidth x pageHeight page. With the file name and without
// overlay, the name's line takes textHeight at the top and the image starts below it, keeping its
// proportions: a fitted image that would then run past the page's foot is fitted again into what
// is left. The name is centred on the page's width.
TPageLayout Compute(uint8_t style, int imageWidth, int imageHeight, int pageWidth, int pageHeight, bool includeName,
                    bool overlay, int textWidth, int textHeight);

// The file-name font's height in device pixels: 10 points at the device's vertical resolution.
int NameFontHeight(HDC dc);

// A page and the extent of its file-name line, in device pixels.
struct TPageMetrics {
    int width = 0, height = 0;
    int textWidth = 0, textHeight = 0;
};

// Draws the page on the device context (its HORZRES x VERTRES). Returns the layout used, and
// whether the picture reached the device.
TPageLayout DrawPage(HDC dc, const TKVImage& image, const std::string& name, uint8_t style, bool includeName,
                     bool overlay);

}  // namespace PrintLayout
