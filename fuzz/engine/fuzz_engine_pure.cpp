// Packed bitmaps from outside, scrambled passwords and size and date texts from any input.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Engine/Crc32.h"
#include "Engine/DibSize.h"
#include "Engine/Scramble.h"
#include "Engine/TextFormat.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Bitmap(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so any read past it is caught.
    std::vector<uint8_t> dib(data, data + size);
    TDibLayout layout;
    if (!DibCheckedLayout(dib.data(), dib.size(), &layout)) return;
    Check(layout.totalSize <= dib.size());
    Check(layout.bitsOffset + layout.pixelBytes == layout.totalSize);
    Check(DibHeaderSize(dib.data()) == layout.bitsOffset);
    Check(DibSize(dib.data()) == layout.totalSize);
    Check(layout.width > 0 && layout.height > 0);
    // Every byte the layout claims may be read.
    const auto* bits = static_cast<const uint8_t*>(DibBits(static_cast<const void*>(dib.data())));
    volatile uint32_t crc = Crc32(bits, int64_t(layout.pixelBytes));
    (void)crc;
}

void Text(const uint8_t* data, size_t size) {
    std::string s(reinterpret_cast<const char*>(data), size);
    Check(UnscrambleText(ScrambleText(s)) == s);
    Check(StoredTextToScrambled(ScrambledToStoredText(s)) == s);
    int64_t number = 0;
    std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
    Check(!FormatFileSizeWith(number, {",", "."}).empty());
    TDateTimeParts t;
    if (size >= 6) t = {int(data[0]) * 16, data[1] % 12 + 1, data[2] % 31 + 1, data[3] % 24, data[4] % 60, data[5] % 60};
    (void)FormatDateTimePattern(s, t, EnglishDateNames());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bitmap(data, size);
    Text(data, size);
    return 0;
}
