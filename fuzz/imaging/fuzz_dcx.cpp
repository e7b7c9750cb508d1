// DCX reader: every listed page decodes cleanly or fails.
#include "Imaging/PcxCodec.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int pages = PcxCodec::DcxPageCount(data, size);
    for (int p = -1; p <= pages && p < 8; ++p) {
        std::vector<uint8_t> dib;
        if (PcxCodec::ReadDcx(data, size, p, dib)) CheckDib(dib);
    }
    return 0;
}
