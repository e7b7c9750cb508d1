/*
 * Reads and writes single settings as registry values under a settings root that can be moved.
 * Reads go through ReadKept, which keeps each section's read-only key open in a map guarded by a
 * mutex and reopens it once when it has gone stale. Writes open a fresh, creating key each time
 * through WriteValue and leave the kept keys alone. The table-row overloads only pick section,
 * name and default from the row, and number rows fall back when a stored value is outside what the
 * row accepts.
 */
#include "App/SettingRoutines.h"

#include "Engine/Preferences.h"
#include "Platform/Registry.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// The root and software key that every section path starts from; SetSettingsRoot is the only place
// that changes them.
HKEY gRoot = HKEY_CURRENT_USER;
std::string gSoftwareKey = "\\Software";

// Opens the section's key, creating it; false when the registry refuses.
bool OpenSection(TRegistry& reg, const std::string& section) {
    reg.SetRootKey(gRoot);
    return reg.OpenKey(SettingsSectionPath(section), true);
}

// The keys of the sections read so far, kept open: the start alone reads dozens of values, and
// opening and closing the key around each read cost more than the read. Only keys that opened are
// kept (a missing section is asked for again, so that a later write to it is seen). A key
// deleted meanwhile ("/Unreg", another copy of the program) answers with ERROR_KEY_DELETED: it is
// opened afresh and the read asked once more.
std::mutex gSectionsLock;
std::map<std::string, std::unique_ptr<TRegistry>> gSections;

// Closes and drops every kept key, so the next read of each section opens it afresh.
void ForgetSections() {
    std::lock_guard<std::mutex> lock(gSectionsLock);
    gSections.clear();
}

// `read` is one of TRegistry's ...IfPresent reads on the section's kept key; any failure gives
// nothing, and the caller's default.
template <class F>
auto ReadKept(const std::string& section, F read) -> decltype(read(std::declval<TRegistry&>())) {
    // The lock covers opening, reading and erasing, so no thread reads through an entry another
    // has just erased; any exception ends in the empty result below.
    try {
        std::lock_guard<std::mutex> lock(gSectionsLock);
        // Two passes at most: a stale key is erased in the first, then reopened and read again in
        // the second; a second failure gives the empty result.
        for (int attempt = 0; attempt < 2; ++attempt) {
            auto it = gSections.find(section);
            if (it == gSections.end()) {
                auto reg = std::make_unique<TRegistry>(KEY_READ);
                reg->SetRootKey(gRoot);
                if (!reg->OpenKeyReadOnly(SettingsSectionPath(section))) return {};
                it = gSections.emplace(section, std::move(reg)).first;
            }
            auto value = read(*it->second);
            const long status = it->second->LastReadStatus();
            // ERROR_FILE_NOT_FOUND means only that the value is absent: the key is still good and
            // stays kept, and the empty value sends the caller to its default.
            if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) return value;
            gSections.erase(it);
        }
    } catch (...) {
    }
    return {};
}

template <class F>
void WriteValue(const std::string& section, F write) {
    try {
        TRegistry reg;
        // A section that cannot be opened or created gets nothing written, and the failure is not
        // reported.
        if (OpenSection(reg, section)) write(reg);
    } catch (...) {
    }
}

}  // namespace

void SetSettingsRoot(HKEY root, const std::string& softwareKey) {
    // Kept keys are closed before the root changes, or later reads would still use keys under the
    // old root.
    ForgetSections();
    gRoot = root;
    gSoftwareKey = softwareKey;
}

HKEY SettingsRootKey() { return gRoot; }
const std::string& SettingsSoftwareKey() { return gSoftwareKey; }

std::string SettingsSectionPath(const std::string& section) {
    return gSoftwareKey + "\\Vandrel\\Glimmora\\Settings\\" + section;
}

bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue) {
    const auto value = ReadKept(section, [&](TRegistry& reg) { return reg.ReadIntegerIfPresent(name); });
    // Any stored number other than zero reads as true.
    return value ? *value != 0 : defaultValue;
}

int32_t ReadSettingInt(const std::string& section, const std::string& name, int32_t defaultValue) {
    return ReadKept(section, [&](TRegistry& reg) { return reg.ReadIntegerIfPresent(name); }).value_or(defaultValue);
}

std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultValue) {
    return ReadKept(section, [&](TRegistry& reg) { return reg.ReadStringIfPresent(name); }).value_or(defaultValue);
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
    // The stored value must pass the row's own check; a value it refuses counts as absent and
    // gives the fallback, which is returned without that check.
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
    // Text rows have no range check, so the stored string comes back as it is.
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

void DeleteAllSettings() {
    // Kept keys are closed first so that none stays open on the keys being deleted, and later
    // reads find the settings gone.
    ForgetSections();
    DeleteProgramSettings(reinterpret_cast<HKEY_>(gRoot), gSoftwareKey);
}
