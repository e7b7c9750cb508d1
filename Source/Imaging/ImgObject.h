// What an image handle of the imaging library points at.
#pragma once

#include <cstdint>
#include <vector>

#include "Imaging/FormatSniffer.h"
#include "Imaging/ImgLib.h"

namespace ImgObject {

struct TImage {
    static constexpr uint32_t kMagic = 0x474D4931;  // "1IMG"
    uint32_t magic = kMagic;
    TImgFormat format = TImgFormat::Unknown;
    std::vector<uint8_t> source;  // the file's bytes, kept for decoding other pages
    TImgOpenOptions* options = nullptr;
    int boxWidth = 0, boxHeight = 0;
    int pageCount = 1;
    int page = 0;
    std::vector<uint8_t> dib;  // the current page; empty until loaded
    // The current page's own size in its file when the decode held it reduced; 0 when the DIB
    // holds it whole (or the image was made from pixels).
    int fileWidth = 0, fileHeight = 0;

    ~TImage() { magic = 0; }
};

// The object of a live handle, or null for 0, a closed handle or anything else.
TImage* Get(HIMG h);
TImage* GetLoaded(HIMG h);
HIMG Make(std::vector<uint8_t> dib);
// Decodes page `page` of the kept bytes (its file size into fileWidth/fileHeight); returns an
// empty DIB on failure.
std::vector<uint8_t> DecodePage(TImage& image, int page);

}  // namespace ImgObject
