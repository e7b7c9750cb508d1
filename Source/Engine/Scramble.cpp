/*
 * XORs each byte with the fixed key, and maps scrambled bytes to and from a UTF-8 text holding one
 * character per byte, so that any byte value survives a text store.
 */
#include "Engine/Scramble.h"

namespace scramble_detail {

std::string XorBytes(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(static_cast<uint8_t>(c) ^ kScrambleKey);
    return out;
}

}  // namespace scramble_detail

std::string ScrambleText(std::string_view text) { return scramble_detail::XorBytes(text); }

// The same XOR undoes itself.
std::string UnscrambleText(std::string_view text) { return scramble_detail::XorBytes(text); }

std::string ScrambledToStoredText(std::string_view scrambled) {
    std::string out;
    out.reserve(scrambled.size() * 2);
    for (char ch : scrambled) {
        auto b = static_cast<uint8_t>(ch);
        if (b < 0x80) {
            out += ch;
        } else {  // U+0080..U+00FF in UTF-8
            // Byte 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string StoredTextToScrambled(std::string_view stored) {
    std::string out;
    out.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        auto b = static_cast<uint8_t>(stored[i]);
        if (b < 0x80) {
            out += stored[i];
            continue;
        }
        // Only the two-byte forms of U+0080..U+00FF (lead 0xC2 or 0xC3) belong to the encoding.
        if ((b == 0xC2 || b == 0xC3) && i + 1 < stored.size() &&
            (static_cast<uint8_t>(stored[i + 1]) & 0xC0) == 0x80) {
            // 0xC3 0xA9 gives (3 << 6) | 0x29 = 0xE9, the byte that produced it.
            out += static_cast<char>(((b & 0x03) << 6) | (static_cast<uint8_t>(stored[i + 1]) & 0x3F));
            ++i;
            continue;
        }
        // Any other non-ASCII byte returns the whole input unchanged, not a partial decode.
        return std::string(stored);  // not written by ScrambledToStoredText: the bytes as they are
    }
    return out;
}
