// Which decoder a file's bytes belong to. Portable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class TImgFormat { Unknown, Bmp, Pcx, Dcx, Tga, Jpeg, Png, Gif, Tiff };

namespace FormatSniffer {

// Recognises a format by its signature. Targa has none: it is tried last, and only when the
// extension hint (lower case, no dot; may be empty) is not one of a format we know we do not
// read (FlashPix, GEM IMG, WordPerfect graphics, Photo CD).
TImgFormat Detect(const uint8_t* data, size_t size, std::string_view extensionHint);
bool UsesVips(TImgFormat f);

}  // namespace FormatSniffer
