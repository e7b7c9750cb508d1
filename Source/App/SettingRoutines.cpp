#include "App/SettingRoutines.h"

#include "Engine/Preferences.h"
#include "Platform/Registry.h"

namespace {

HKEY gRoot = HKEY_CURRENT_USER;
std::string gSoftwareKey = "\\Software";

// Opens the section's key, creating it; false when the registry refuses.
bool OpenSection(TRegistry& reg, const std::string& section) {
    reg.SetRootKey(gRoot);
    return reg.OpenKey(SettingsSectionPath(section), true);
}

// Runs `read` on the open section when the value exists; any failure gives the default.
template <class T, class F>
T ReadSetting(const std::string& section, const std::string& name, T defaultValue, F read) {
    try {
        TRegistry reg;
        if (OpenSection(reg, section) && reg.ValueExists(name)) return read(reg);
    } catch (...) {
    }
    return defaultValue;
}

template <class F>
void WriteSetting(const std::string& section, F write) {
    try {
        TRegistry reg;
        if (OpenSection(reg, section)) write(reg);
    } catch (...) {
    }
}

}  // namespace

void SetSettingsRoot(HKEY root, const std::string& softwareKey) {
    gRoot = root;
    gSoftwareKey = softwareKey;
}

HKEY SettingsRootKey() { return gRoot; }
const std::string& SettingsSoftwareKey() { return gSoftwareKey; }

std::string SettingsSectionPath(const std::string& section) {
    return gSoftwareKey + "\\Vandrel\\Glimmora\\Settings\\" + section;
}

bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue) {
    return ReadSetting(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadBool(name); });
}

int32_t ReadSettingInt(const std::string& section, const std::string& name, int32_t defaultValue) {
    return ReadSetting(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadInteger(name); });
}

std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultValue) {
    return ReadSetting(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadString(name); });
}

void WriteSettingBool(const std::string& section, const std::string& name, bool value) {
    WriteSetting(section, [&](TRegistry& reg) { reg.WriteBool(name, value); });
}

void WriteSettingInt(const std::string& section, const std::string& name, int32_t value) {
    WriteSetting(section, [&](TRegistry& reg) { reg.WriteInteger(name, value); });
}

void WriteSettingString(const std::string& section, const std::string& name, const std::string& value) {
    WriteSetting(section, [&](TRegistry& reg) { reg.WriteString(name, value); });
}

void DeleteAllSettings() { DeleteProgramSettings(reinterpret_cast<HKEY_>(gRoot), gSoftwareKey); }
