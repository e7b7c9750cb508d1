// The DROPFILES block that carries a list of file names between programs (clipboard format
// CF_HDROP): a 20-byte header (offset of the names, drop point, non-client flag, wide flag)
// followed by the names, each ended by a zero character, the list ended by an empty name.
// Kept free of Windows so it also builds natively for the sanitizers and the fuzzer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace DropFilesBlock {

constexpr size_t HeaderSize = 20;

// The names of a block as they stand in it: 8-bit names in the sender's code page, or UTF-16.
struct TNames {
    bool wide = false;
    std::vector<std::string> narrow;
    std::vector<std::u16string> wideNames;
    size_t Count() const { return wide ? wideNames.size() : narrow.size(); }
};

// Reads a block of `size` bytes; nothing outside it is touched. Refused (nullopt): a block
// shorter than the header, a names offset inside the header or past the end, a name that runs
// to the end of the block without its terminator, and a block without any name. The end of the
// block ends the list when the final empty name is missing.
std::optional<TNames> Parse(const uint8_t* data, size_t size);

// Builds a block of 8-bit names (drop point 0,0, not wide): 20 + sum(length + 1) + 1 bytes.
// Empty names are left out: an empty entry would end the list early.
std::vector<uint8_t> BuildNarrow(const std::vector<std::string>& names);

}  // namespace DropFilesBlock
