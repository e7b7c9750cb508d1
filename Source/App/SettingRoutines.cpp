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
T ReadValue(const std::string& section, const std::string& name, T defaultValue, F read) {
    try {
        TRegistry reg;
        if (OpenSection(reg, section) && reg.ValueExists(name)) return read(reg);
    } catch (...) {
    }
    return defaultValue;
}

template <class F>
void WriteValue(const std::string& section, F write) {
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
    return ReadValue(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadBool(name); });
}

int32_t ReadSettingInt(const std::string& section, const std::string& name, int32_t defaultValue) {
    return ReadValue(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadInteger(name); });
}

std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultValue) {
    return ReadValue(section, name, defaultValue, [&](TRegistry& reg) { return reg.ReadString(name); });
}

void WriteSettingBool(const std::string& section, const std::string& name, bool value) {
    WriteValue(section, [&](TRegistry& reg) { reg.WriteBool(name, value); });
}

void WriteSettingInt(const std::string& section, const std::string& name, int32_t value) {
    WriteValue(section, [&](TRegistry& reg) { reg.WriteInteger(name, value); });
}

void WriteSettingString(const std::string& section, const std::string& name, const std::string& value) {
    WriteValue(section, [&](TRegistry& reg) { reg.WriteString(name, value); });
}

// ---- rows of the settings table --------------------------------------------------------------

namespace {

int32_t ReadNumber(const TIntSetting& row, const std::string& name, int32_t fallback) {
    const int32_t value = ReadSettingInt(row.section, name, fallback);
    return row.Accepts(value) ? value : fallback;
}

}  // namespace

bool ReadSetting(const TBoolSetting& setting) { return ReadSettingBool(setting.section, setting.name, setting.def); }

int32_t ReadSetting(const TIntSetting& setting) { return ReadNumber(setting, setting.name, setting.def); }

std::string ReadSetting(const TTextSetting& setting) {
    return ReadSettingString(setting.section, setting.name, setting.def);
}

int32_t ReadSettingOr(const TIntSetting& setting, int32_t fallback) {
    return ReadNumber(setting, setting.name, fallback);
}

std::string ReadSettingOr(const TTextSetting& setting, const std::string& fallback) {
    return ReadSettingString(setting.section, setting.name, fallback);
}

void WriteSetting(const TBoolSetting& setting, bool value) { WriteSettingBool(setting.section, setting.name, value); }

void WriteSetting(const TIntSetting& setting, int32_t value) { WriteSettingInt(setting.section, setting.name, value); }

void WriteSetting(const TTextSetting& setting, const std::string& value) {
    WriteSettingString(setting.section, setting.name, value);
}

int32_t ReadSetting(const TSettingFamily<TIntSetting>& family, const std::string& member) {
    return ReadNumber(family.row, family.NameOf(member), family.row.def);
}

int32_t ReadSettingOr(const TSettingFamily<TIntSetting>& family, const std::string& member, int32_t fallback) {
    return ReadNumber(family.row, family.NameOf(member), fallback);
}

std::string ReadSetting(const TSettingFamily<TTextSetting>& family, const std::string& member) {
    return ReadSettingString(family.row.section, family.NameOf(member), family.row.def);
}

std::string ReadSettingOr(const TSettingFamily<TTextSetting>& family, const std::string& member,
                          const std::string& fallback) {
    return ReadSettingString(family.row.section, family.NameOf(member), fallback);
}

void WriteSetting(const TSettingFamily<TIntSetting>& family, const std::string& member, int32_t value) {
    WriteSettingInt(family.row.section, family.NameOf(member), value);
}

void WriteSetting(const TSettingFamily<TTextSetting>& family, const std::string& member, const std::string& value) {
    WriteSettingString(family.row.section, family.NameOf(member), value);
}

void DeleteAllSettings() { DeleteProgramSettings(reinterpret_cast<HKEY_>(gRoot), gSoftwareKey); }
