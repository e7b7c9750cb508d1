// The print dialog's sample: the page in small, with the picture placed on it as it will print
// and the file-name line.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Controls.h"
#include "Show/PrintImageLayout.h"

class TKVImage;

namespace PrintSample {

// Where the sample's parts go in an area (rectangles with exclusive right and bottom edges, in the
// area's coordinates).
struct TSampleLayout {
    RECT page{};   // the page in its own proportions, as large as the area allows within a margin
    RECT image{};  // the picture; it may run past the page, which clips it
    RECT name{};   // the file-name line
    bool drawName = false;
};
// The page layout (device pixels of `page`) brought down into the area.
TSampleLayout Compute(const RECT& area, const PrintLayout::TPageMetrics& page, const PrintLayout::TPageLayout& layout);

}  // namespace PrintSample

class TPrintSample : public TGraphicControl {
public:
    explicit TPrintSample(TComponent* owner);
    ~TPrintSample() override;

    // The picture to place (a reduced copy is kept for drawing; the placing uses its own size).
    void SetPicture(const TKVImage* image);
    // The page and the name line measured for `name`.
    void SetPage(const PrintLayout::TPageMetrics& page, const std::string& name);
    const PrintLayout::TPageMetrics& Page() const { return page_; }
    // The display style (1 own size .. 5 fill) and the file-name line.
    void SetOptions(uint8_t style, bool includeName, bool overlay);

    // Where the parts go in an area, and the drawing there.
    PrintSample::TSampleLayout LayoutIn(const RECT& area) const;
    void DrawOn(HDC dc, const RECT& area) const;

protected:
    void Paint() override;

private:
    std::unique_ptr<TKVImage> picture_;
    int pictureWidth_ = 0, pictureHeight_ = 0;
    PrintLayout::TPageMetrics page_;
    std::string name_;
    uint8_t style_ = 4;
    bool includeName_ = false, overlay_ = false;
};
