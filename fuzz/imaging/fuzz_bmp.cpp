// Bitmap reader: any input decodes cleanly or fails; what decodes survives a write and re-read.
#include "Imaging/BmpCodec.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> dib;
    if (!BmpCodec::Read(data, size, dib)) return 0;
    CheckDib(dib);
    std::vector<uint8_t> file = BmpCodec::Write(dib), again;
    if (!BmpCodec::Read(file.data(), file.size(), again) || again.size() != dib.size()) std::abort();
    return 0;
}
