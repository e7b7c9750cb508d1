#include "Engine/PreferencesIo.h"

#include "Engine/Scramble.h"
#include "Platform/Registry.h"

namespace prefs_io {

std::string JoinKey(const std::string& basePath, const std::string& key) {
    if (basePath.empty()) return key;
    if (basePath.back() == '\\') return basePath + key;
    return basePath + "\\" + key;
}

namespace {

// Runs a read only when the value exists; a failing read (another type) leaves everything as it
// was.
template <class F>
void IfPresent(TRegistry& r, const char* name, F&& read) {
    try {
        if (r.ValueExists(name)) read();
    } catch (const Exception&) {
    }
}

}  // namespace

void Read(TRegistry& r, const char* name, std::string& field, Text) {
    IfPresent(r, name, [&] { field = r.ReadString(name); });
}

void Read(TRegistry& r, const char* name, int32_t& field, Integer) {
    IfPresent(r, name, [&] { field = r.ReadInteger(name); });
}

void Read(TRegistry& r, const char* name, uint32_t& field, Color) {
    IfPresent(r, name, [&] { field = static_cast<uint32_t>(r.ReadInteger(name)); });
}

void Read(TRegistry& r, const char* name, std::string& field, Scrambled) {
    IfPresent(r, name, [&] { field = StoredTextToScrambled(r.ReadString(name)); });
}

void Read(TRegistry& r, const char* name, uint8_t& field, Choice range) {
    IfPresent(r, name, [&] {
        int32_t v = r.ReadInteger(name);
        if (v >= range.lo && v <= range.hi) field = static_cast<uint8_t>(v);
    });
}

bool ReadBool(TRegistry& r, const char* name, bool current) {
    IfPresent(r, name, [&] { current = r.ReadBool(name); });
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
