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

    ~TImage() { magic = 0; }
};

// The object of a live handle, or null for 0, a closed handle or anything else.
TImage* Get(HIMG h);
TImage* GetLoaded(HIMG h);
HIMG Make(std::vector<uint8_t> dib);
// Decodes page `page` of the kept bytes; returns an empty DIB on failure.
std::vector<uint8_t> DecodePage(TImage& image, int page);

}  // namespace ImgObject
