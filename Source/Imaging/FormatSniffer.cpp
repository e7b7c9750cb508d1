/*
 * Names an image format from its first bytes. Fixed signatures are compared first, then the
 * codecs' own sniffers, and Targa last, behind the extension-hint gate. UsesVips splits the
 * formats between the module's own codecs and the Vips bridge.
 */
#include "Imaging/FormatSniffer.h"

#include <cstring>

#include "Imaging/BmpCodec.h"
#include "Imaging/PcxCodec.h"
#include "Imaging/TgaCodec.h"

namespace FormatSniffer {

TImgFormat Detect(const uint8_t* d, size_t n, std::string_view hint) {
    // Every test below reads at least 4 bytes, so shorter input is never recognised.
    if (d == nullptr || n < 4) return TImgFormat::Unknown;
    if (d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return TImgFormat::Jpeg;
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1A\n", 8) == 0) return TImgFormat::Png;
    if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0)) return TImgFormat::Gif;
    if (std::memcmp(d, "II*\0", 4) == 0 || std::memcmp(d, "MM\0*", 4) == 0) return TImgFormat::Tiff;
    if (BmpCodec::Sniff(d, n)) return TImgFormat::Bmp;
    // DCX is asked before PCX, so bytes that both sniffers accept count as DCX.
    if (PcxCodec::SniffDcx(d, n)) return TImgFormat::Dcx;
    if (PcxCodec::Sniff(d, n)) return TImgFormat::Pcx;
    // The hint is consulted only here, so it can rule out Targa and nothing else.
    if (hint == "fpx" || hint == "img" || hint == "wpg" || hint == "pcd") return TImgFormat::Unknown;
    if (TgaCodec::Sniff(d, n)) return TImgFormat::Tga;
    return TImgFormat::Unknown;
}

// These four are decoded through the Vips bridge; DecodePage and ImgLoad branch on this.
bool UsesVips(TImgFormat f) {
    return f == TImgFormat::Jpeg || f == TImgFormat::Png || f == TImgFormat::Gif || f == TImgFormat::Tiff;
}

}  // namespace FormatSniffer
