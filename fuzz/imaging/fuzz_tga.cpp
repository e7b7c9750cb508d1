// Targa through stb_image: any input decodes cleanly or fails.
#include "Imaging/TgaCodec.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> dib;
    if (TgaCodec::Sniff(data, size) && TgaCodec::Read(data, size, dib)) CheckDib(dib);
    return 0;
}
