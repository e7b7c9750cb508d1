// PCX reader: any input decodes cleanly or fails; what decodes survives a write and re-read.
#include "Imaging/PcxCodec.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> dib;
    if (!PcxCodec::Read(data, size, dib)) return 0;
    CheckDib(dib);
    std::vector<uint8_t> file = PcxCodec::Write(dib), again;
    if (!PcxCodec::Read(file.data(), file.size(), again)) std::abort();
    if (Dib::Hdr(again).width != Dib::Hdr(dib).width || Dib::Hdr(again).height != Dib::Hdr(dib).height) std::abort();
    return 0;
}
