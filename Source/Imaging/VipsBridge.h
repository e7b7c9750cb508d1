// The module's one door to libvips: start-up, the error choke point, decoding file bytes to
// packed DIBs, encoding packed DIBs, and the pixel operations libvips does for us.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Imaging/FormatSniffer.h"
#include "Platform/SysUtils.h"

// Every failure libvips reports becomes this exception, at one place (Vips::Check).
GLIMMORA_EXCEPTION(EVipsError, Exception);

namespace Vips {

// Loads libvips (beside the program) and starts it, once; true when it runs. A load under way on
// another thread is waited for.
bool Start();
// The same on a worker thread of its own, for a start-up that has other work meanwhile; the
// first use of the library (or Start) waits for it.
void StartInBackground();
void Stop();

struct TDecoded {
    std::vector<uint8_t> dib;
    int width = 0, height = 0, bitCount = 0;  // of the file, before any reduction
    int pages = 1;
};

// Decodes one page. A box (both sides above 0) lets a JPEG load at 1/2, 1/4 or 1/8 scale as long
// as the result still covers the box. A picture whose pixels would pass the module's limit
// (Dib::kMaxPixelBytes) is decoded reduced instead, while it streams in, so the whole picture is
// never held: a JPEG at the first of 1/2, 1/4, 1/8 within Dib::kMaxReducedBytes, anything else
// (and a JPEG still too large at 1/8) scaled down to cover the box, or without a box to about
// Dib::kMaxReducedBytes. `width` and `height` stay the file's own. A side above Dib::kMaxSide is refused (an empty
// DIB). Raises EVipsError.
TDecoded Decode(const uint8_t* data, size_t size, TImgFormat format, int page, int boxWidth = 0, int boxHeight = 0);
// Pages of a GIF or TIFF (1 for the others); raises EVipsError.
int PageCount(const uint8_t* data, size_t size, TImgFormat format);
// Encodes a packed DIB as "jpg", "png", "gif" or "tif". Raises EVipsError.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& dib, const std::string& format);
// Encodes packed DIBs as the pages of one "tif". The pages must be of one size; grey pages are
// widened to colour when another page has colour. Raises EVipsError.
std::vector<uint8_t> EncodePages(const std::vector<std::vector<uint8_t>>& dibs, const std::string& format);

// Pixel operations; each returns a new packed DIB, 8-bit grey or 24-bit. Raise EVipsError.
// `smooth` picks a Lanczos kernel, otherwise nearest neighbour.
std::vector<uint8_t> Scale(const std::vector<uint8_t>& dib, int left, int top, int width, int height,
                           int targetWidth, int targetHeight, bool smooth);
// Clockwise by hundredths of a degree; the uncovered corners get `r`, `g`, `b`.
std::vector<uint8_t> Rotate(const std::vector<uint8_t>& dib, int hundredths, uint8_t r, uint8_t g, uint8_t b);
enum class TFilter { Sharpen, LaplacianSharpen, Blur, Emboss, Despeckle };
std::vector<uint8_t> Filter(const std::vector<uint8_t>& dib, TFilter filter);

}  // namespace Vips
