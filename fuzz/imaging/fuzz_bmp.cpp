// Bitmap reader: any input decodes cleanly or fails; what decodes survives a write and re-read.
#include <cstdlib>

#include "Imaging/BmpCodec.h"
#include "FuzzCheck.h"

namespace {

// What a decoded picture may cost: its rows take at most 4 MiB, or at most 256 bytes per byte of
// the file (uncompressed rows are all in the file; run-length data is bounded by what it paints).
bool CostBounded(const std::vector<uint8_t>& dib, size_t size) {
    const Dib::Header& h = Dib::Hdr(dib);
    const uint64_t rows = uint64_t(Dib::RowStride(h.width, h.bitCount)) * uint64_t(h.height < 0 ? -int64_t(h.height) : h.height);
    return rows <= (uint64_t(4) << 20) || rows <= uint64_t(size) * 256;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Any claim goes through: a header claiming a huge picture must be refused by the reader
    // before it costs anything.
    std::vector<uint8_t> dib;
    if (!BmpCodec::Read(data, size, dib)) return 0;
    if (!CostBounded(dib, size)) std::abort();
    CheckDib(dib);
    std::vector<uint8_t> file = BmpCodec::Write(dib), again;
    if (!BmpCodec::Read(file.data(), file.size(), again) || again.size() != dib.size()) std::abort();
    return 0;
}
