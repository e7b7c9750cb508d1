// Reading and writing single settings values of the settings model. Reads keep the field's value
// when the value is missing, has another type or is out of range.
#pragma once

#include <cstdint>
#include <string>

class TRegistry;

namespace prefs_io {

// The section key below the base path, joined with a single backslash.
std::string JoinKey(const std::string& basePath, const std::string& key);

void ReadString(TRegistry& r, const char* name, std::string& field);
void ReadInteger(TRegistry& r, const char* name, int32_t& field);
void ReadColor(TRegistry& r, const char* name, uint32_t& field);
// A byte-sized choice: read as an integer, taken only within lo..hi.
void ReadChoice(TRegistry& r, const char* name, uint8_t& field, int lo, int hi);
bool ReadBool(TRegistry& r, const char* name, bool current);

void WriteString(TRegistry& r, const char* name, const std::string& value);
void WriteInteger(TRegistry& r, const char* name, int32_t value);
void WriteColor(TRegistry& r, const char* name, uint32_t value);
void WriteChoice(TRegistry& r, const char* name, uint8_t value);

}  // namespace prefs_io
