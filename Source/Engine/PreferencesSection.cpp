/*
 * Holds one settings section: a word of on/off option bits, each named by a row of the table given
 * to the constructor, plus the values that ReadValues and WriteValues handle. Load resets to
 * defaults and then overlays whatever the section's registry key holds. Save opens or creates that
 * key and writes every value and each named option back.
 */
#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

TPreferencesSection::TPreferencesSection(int width, uint32_t defaultOptions, const TOptionRow* rows, int rowCount)
    : width_(width), defaultOptions_(defaultOptions), options_(defaultOptions), rows_(rows), rowCount_(rowCount) {}

bool TPreferencesSection::GetOption(int bit) const {
    // Bits outside 0..width_-1 read as off, and SetOption ignores them in the same way.
    if (bit < 0 || bit >= width_) return false;
    return (options_ >> bit) & 1;
}

void TPreferencesSection::SetOption(int bit, bool on) {
    if (bit < 0 || bit >= width_) return;
    if (on)
        options_ |= 1u << bit;
    else
        options_ &= ~(1u << bit);
}

const char* TPreferencesSection::OptionName(int bit) const {
    // A bit past the end of the table has no name, just like a bit past width_.
    if (bit < 0 || bit >= rowCount_ || bit >= width_) return nullptr;
    return rows_[bit].name;
}

void TPreferencesSection::ReadOptions(TRegistry& registry) {
    // Only bits that have both a table row and a place within width_ are read. A bit with no
    // stored value keeps its current state, which after Load's reset is the default.
    for (int bit = 0; bit < rowCount_ && bit < width_; ++bit)
        SetOption(bit, prefs_io::ReadBool(registry, rows_[bit].name, GetOption(bit)));
}

void TPreferencesSection::WriteOptions(TRegistry& registry) {
    for (int bit = 0; bit < rowCount_ && bit < width_; ++bit) registry.WriteBool(rows_[bit].name, GetOption(bit));
}

void TPreferencesSection::Load(HKEY_ root, const std::string& basePath) {
    // Resetting first means a value missing from the registry, or a key that cannot be opened,
    // leaves defaults rather than earlier state.
    ResetDefaults();
    TRegistry registry;
    registry.SetRootKey(root);
    const std::string key = prefs_io::JoinKey(basePath, KeyName());
    // Without the right to create, the values may still be read.
    if (!registry.OpenKey(key, true) && !registry.OpenKeyReadOnly(key)) return;
    ReadValues(registry);
    ReadOptions(registry);
    registry.CloseKey();
}

void TPreferencesSection::Save(HKEY_ root, const std::string& basePath) {
    TRegistry registry;
    registry.SetRootKey(root);
    const std::string key = prefs_io::JoinKey(basePath, KeyName());
    // Never write into whatever key happens to be the base instead.
    if (!registry.OpenKey(key, true)) throw ERegistryException("Failed to create key '" + key + "'");
    WriteValues(registry);
    WriteOptions(registry);
    registry.CloseKey();
}
