/*
 * Moves single settings values between the currently open registry key and typed fields. The
 * overload is picked by an empty tag (Text, Integer, Color, Scrambled, Choice) that each settings
 * table row supplies. Reads assign only when the value is present with the expected type. Writes
 * store unconditionally.
 */
#include "Engine/PreferencesIo.h"

#include "Engine/Scramble.h"
#include "Platform/Registry.h"

namespace prefs_io {

std::string JoinKey(const std::string& basePath, const std::string& key) {
    if (basePath.empty()) return key;
    // A base that already ends in a backslash gets no second one, so "A\\" with "B" and "A" with
    // "B" both give "A\\B".
    if (basePath.back() == '\\') return basePath + key;
    return basePath + "\\" + key;
}

// Each value in one query: a missing one, or one of another type, leaves the field as it was.

void Read(TRegistry& r, const char* name, std::string& field, Text) {
    if (auto v = r.ReadStringIfPresent(name)) field = std::move(*v);
}

void Read(TRegistry& r, const char* name, int32_t& field, Integer) {
    if (auto v = r.ReadIntegerIfPresent(name)) field = *v;
}

void Read(TRegistry& r, const char* name, uint32_t& field, Color) {
    // The integer is reinterpreted as unsigned, so a color stored as -1 by the Color Write reads
    // back as 0xFFFFFFFF.
    if (auto v = r.ReadIntegerIfPresent(name)) field = static_cast<uint32_t>(*v);
}

void Read(TRegistry& r, const char* name, std::string& field, Scrambled) {
    if (auto v = r.ReadStringIfPresent(name)) field = StoredTextToScrambled(*v);
}

void Read(TRegistry& r, const char* name, uint8_t& field, Choice range) {
    // The range is checked before narrowing. With Choice(0, 2), a stored 5 or -1 leaves the field
    // unchanged instead of wrapping into a uint8_t.
    if (auto v = r.ReadIntegerIfPresent(name); v && *v >= range.lo && *v <= range.hi) field = static_cast<uint8_t>(*v);
}

bool ReadBool(TRegistry& r, const char* name, bool current) {
    // Any nonzero integer counts as true.
    if (auto v = r.ReadIntegerIfPresent(name)) return *v != 0;
    return current;
}

void Write(TRegistry& r, const char* name, const std::string& value, Text) { r.WriteString(name, value); }

void Write(TRegistry& r, const char* name, int32_t value, Integer) { r.WriteInteger(name, value); }

void Write(TRegistry& r, const char* name, uint32_t value, Color) { r.WriteInteger(name, static_cast<int32_t>(value)); }

// The scrambled bytes need not be valid UTF-8: stored one character per byte.
void Write(TRegistry& r, const char* name, const std::string& value, Scrambled) {
    r.WriteString(name, ScrambledToStoredText(value));
}

void Write(TRegistry& r, const char* name, uint8_t value, Choice) { r.WriteInteger(name, value); }

}  // namespace prefs_io
