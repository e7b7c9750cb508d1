// Bitmap reader: any input decodes cleanly or fails; what decodes survives a write and re-read.
#include <cstdlib>

#include "Imaging/BmpCodec.h"
#include "FuzzCheck.h"

namespace {

uint32_t Le(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

// The pixels the header claims. Run-length data may describe a blank picture of any size in two
// bytes, which the reader rightly decodes; such pictures take the same paths as small ones, so
// the run keeps to claims of a few million pixels and stays fast and small.
int64_t ClaimedPixels(const uint8_t* data, size_t size) {
    if (size < 26) return 0;
    if (Le(data + 14, 4) == 12) return int64_t(Le(data + 18, 2)) * Le(data + 20, 2);
    return std::llabs(int64_t(int32_t(Le(data + 18, 4)))) * std::llabs(int64_t(int32_t(Le(data + 22, 4))));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ClaimedPixels(data, size) > (int64_t(4) << 20)) return 0;
    std::vector<uint8_t> dib;
    if (!BmpCodec::Read(data, size, dib)) return 0;
    CheckDib(dib);
    std::vector<uint8_t> file = BmpCodec::Write(dib), again;
    if (!BmpCodec::Read(file.data(), file.size(), again) || again.size() != dib.size()) std::abort();
    return 0;
}
