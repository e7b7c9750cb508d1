// Reading and writing single settings values of the settings model. Reads keep the field's value
// when the value is missing, has another type or is out of range.
#pragma once

#include <cstdint>
#include <string>

class TRegistry;

namespace prefs_io {

// The section key below the base path, joined with a single backslash.
std::string JoinKey(const std::string& basePath, const std::string& key);

bool ReadBool(TRegistry& r, const char* name, bool current);

// The kinds of value a settings table names, each with its field type.
struct Text {};       // std::string, a string value
struct Integer {};    // int32_t, an integer value
struct Color {};      // uint32_t, kept as an integer value
struct Scrambled {};  // std::string of scrambled bytes, one character per byte in a string value
struct Choice {       // uint8_t, kept as an integer value, taken only within lo..hi
    constexpr Choice(int l, int h) : lo(l), hi(h) {}
    int lo, hi;
};

void Read(TRegistry& r, const char* name, std::string& field, Text);
void Read(TRegistry& r, const char* name, int32_t& field, Integer);
void Read(TRegistry& r, const char* name, uint32_t& field, Color);
void Read(TRegistry& r, const char* name, std::string& field, Scrambled);
void Read(TRegistry& r, const char* name, uint8_t& field, Choice range);

void Write(TRegistry& r, const char* name, const std::string& value, Text);
void Write(TRegistry& r, const char* name, int32_t value, Integer);
void Write(TRegistry& r, const char* name, uint32_t value, Color);
void Write(TRegistry& r, const char* name, const std::string& value, Scrambled);
void Write(TRegistry& r, const char* name, uint8_t value, Choice);

}  // namespace prefs_io

// Rows of a settings table (see Preferences.h) as reads and writes of the section's `data_`
// through the registry `r`.
#define PREFS_READ(type, field, Accessor, value, def, io, ...) prefs_io::Read(r, value, data_.field, io);
#define PREFS_WRITE(type, field, Accessor, value, def, io, ...) prefs_io::Write(r, value, data_.field, io);
