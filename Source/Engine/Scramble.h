// The scrambling of the stored application password. Each byte of the UTF-8 text is combined by
// exclusive or with one fixed key, so the output has the input's length and scrambling twice
// gives the input back. Portable: no Windows headers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The key never changes: stored passwords are read back with the key that wrote them. It lies in
// 0x01..0x1F, so it only touches the low five bits: a byte never turns into NUL unless it is the
// key itself (ESC, which cannot be typed into a password box), printable characters stay
// printable and the bytes of multi-byte UTF-8 sequences stay at or above 0x80.
inline constexpr uint8_t kScrambleKey = 0x1B;

std::string ScrambleText(std::string_view text);
std::string UnscrambleText(std::string_view text);

// The registry form of a scrambled text, used by the settings model's Load and Save only.
// Scrambled bytes need not be valid UTF-8 (a lead byte may change its kind), so they are kept in a
// text store as one character per byte (U+0000..U+00FF). For ASCII the stored text equals the
// scrambled bytes. The decoder takes a text holding a character above U+00FF as raw bytes.
std::string ScrambledToStoredText(std::string_view scrambled);
std::string StoredTextToScrambled(std::string_view stored);
