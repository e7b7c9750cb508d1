// Dropped file lists from outside: any block is read within its size, and what is read
// survives being built again as 8-bit names.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Components/DropFilesBlock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A private copy of exactly `size` bytes, so any read past it is caught.
    std::vector<uint8_t> block(data, data + size);
    auto names = DropFilesBlock::Parse(block.data(), block.size());
    if (!names) return 0;
    if (names->Count() == 0) std::abort();
    if (!names->wide) {
        std::vector<uint8_t> again = DropFilesBlock::BuildNarrow(names->narrow);
        auto back = DropFilesBlock::Parse(again.data(), again.size());
        if (!back || back->narrow != names->narrow) std::abort();
    }
    return 0;
}
