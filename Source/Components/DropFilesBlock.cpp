/*
 * Reads and writes DROPFILES blocks as plain bytes, with every 32-bit field little-endian. Parse
 * checks the header, then Walk collects the zero-terminated names in 8-bit or UTF-16 units without
 * reading past the given size. BuildNarrow writes the 8-bit form.
 */
#include "Components/DropFilesBlock.h"

#include <cstring>

namespace DropFilesBlock {

namespace {

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Walks the entries of `count` characters of width Char starting at `p`; false when an entry
// is not terminated within them.
template <class Char, class Read>
bool Walk(const uint8_t* p, size_t count, Read read, std::vector<std::basic_string<Char>>& out) {
    // Example: units a,0,b,c,0,0 give names a and bc and stop at the empty entry; a,0,b with no
    // terminator fails.
    size_t i = 0;
    while (i < count) {
        std::basic_string<Char> name;
        bool ended = false;
        for (; i < count; ++i) {
            Char c = read(p, i);
            if (c == 0) {
                ended = true;
                ++i;
                break;
            }
            name.push_back(c);
        }
        if (!ended) return false;
        if (name.empty()) break;  // the empty entry ends the list
        out.push_back(std::move(name));
    }
    return true;
}

}  // namespace

std::optional<TNames> Parse(const uint8_t* data, size_t size) {
    if (data == nullptr || size < HeaderSize) return std::nullopt;
    uint32_t offset = ReadU32(data);
    if (offset < HeaderSize || offset > size) return std::nullopt;
    TNames names;
    // The wide flag sits at byte 16; bytes 4 to 15 (drop point, non-client flag) are not read.
    names.wide = ReadU32(data + 16) != 0;
    const uint8_t* p = data + offset;
    size_t bytes = size - offset;
    bool ok;
    if (names.wide) {
        auto read = [](const uint8_t* q, size_t i) {
            return static_cast<char16_t>(q[2 * i] | q[2 * i + 1] << 8);
        };
        // An odd trailing byte is dropped by bytes / 2.
        ok = Walk<char16_t>(p, bytes / 2, read, names.wideNames);
    } else {
        auto read = [](const uint8_t* q, size_t i) { return static_cast<char>(q[i]); };
        ok = Walk<char>(p, bytes, read, names.narrow);
    }
    if (!ok || names.Count() == 0) return std::nullopt;
    return names;
}

std::vector<uint8_t> BuildNarrow(const std::vector<std::string>& names) {
    // The vector starts zeroed, so each terminator, the final empty name and every header field
    // but the offset are already 0; names a and bc give 20 + 2 + 3 + 1 = 26 bytes.
    size_t total = HeaderSize + 1;
    for (const std::string& n : names)
        if (!n.empty()) total += n.size() + 1;
    std::vector<uint8_t> block(total, 0);
    WriteU32(block.data(), static_cast<uint32_t>(HeaderSize));
    size_t at = HeaderSize;
    for (const std::string& n : names) {
        if (n.empty()) continue;
        std::memcpy(block.data() + at, n.data(), n.size());
        at += n.size() + 1;
    }
    return block;
}

}  // namespace DropFilesBlock
