#include "Engine/PreferencesIo.h"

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

void ReadString(TRegistry& r, const char* name, std::string& field) {
    IfPresent(r, name, [&] { field = r.ReadString(name); });
}

void ReadInteger(TRegistry& r, const char* name, int32_t& field) {
    IfPresent(r, name, [&] { field = r.ReadInteger(name); });
}

void ReadColor(TRegistry& r, const char* name, uint32_t& field) {
    IfPresent(r, name, [&] { field = static_cast<uint32_t>(r.ReadInteger(name)); });
}

void ReadChoice(TRegistry& r, const char* name, uint8_t& field, int lo, int hi) {
    IfPresent(r, name, [&] {
        int32_t v = r.ReadInteger(name);
        if (v >= lo && v <= hi) field = static_cast<uint8_t>(v);
    });
}

bool ReadBool(TRegistry& r, const char* name, bool current) {
    IfPresent(r, name, [&] { current = r.ReadBool(name); });
    return current;
}

void WriteString(TRegistry& r, const char* name, const std::string& value) { r.WriteString(name, value); }

void WriteInteger(TRegistry& r, const char* name, int32_t value) { r.WriteInteger(name, value); }

void WriteColor(TRegistry& r, const char* name, uint32_t value) {
    r.WriteInteger(name, static_cast<int32_t>(value));
}

void WriteChoice(TRegistry& r, const char* name, uint8_t value) { r.WriteInteger(name, value); }

}  // namespace prefs_io
