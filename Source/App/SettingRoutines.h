// Single settings read and written outside the settings model, under
// HKEY_CURRENT_USER\Software\Vandrel\Glimmora\Settings\<section>. The program names them only by
// their rows of the settings table (Engine/SettingsTable.h): ReadSetting(Setting::ShowIntro),
// WriteSetting(Setting::ShowIntro, false). A write opens the key (creating it) and closes it
// again; reads keep the section's key open for the next read. Registry errors are swallowed: a read
// yields the default, a write does nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "Engine/SettingsTable.h"

// Where the settings live: the root and the key that holds "Vandrel" (default HKEY_CURRENT_USER
// and "\Software"). Tests move it under a private key.
void SetSettingsRoot(HKEY root, const std::string& softwareKey);
HKEY SettingsRootKey();
const std::string& SettingsSoftwareKey();

// The full key path of a section, with a leading backslash.
std::string SettingsSectionPath(const std::string& section);

// A row's stored value, or its default (also for a number outside the row's range).
bool ReadSetting(const TBoolSetting& setting);
int32_t ReadSetting(const TIntSetting& setting);
std::string ReadSetting(const TTextSetting& setting);
// A row whose reader knows a better default than the table's (the folder a dialog starts in).
int32_t ReadSettingOr(const TIntSetting& setting, int32_t fallback);
std::string ReadSettingOr(const TTextSetting& setting, const std::string& fallback);
void WriteSetting(const TBoolSetting& setting, bool value);
void WriteSetting(const TIntSetting& setting, int32_t value);
void WriteSetting(const TTextSetting& setting, const std::string& value);

// One member's value of a family row ("btnFav3" of Setting::FavoriteHint is "btnFav3 Hint").
int32_t ReadSetting(const TSettingFamily<TIntSetting>& family, const std::string& member);
int32_t ReadSettingOr(const TSettingFamily<TIntSetting>& family, const std::string& member, int32_t fallback);
std::string ReadSetting(const TSettingFamily<TTextSetting>& family, const std::string& member);
std::string ReadSettingOr(const TSettingFamily<TTextSetting>& family, const std::string& member,
                          const std::string& fallback);
void WriteSetting(const TSettingFamily<TIntSetting>& family, const std::string& member, int32_t value);
void WriteSetting(const TSettingFamily<TTextSetting>& family, const std::string& member, const std::string& value);

// The value itself by section and name, with the caller's default: what the rows are read and
// written with.
bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue);
int32_t ReadSettingInt(const std::string& section, const std::string& name, int32_t defaultValue);
std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultValue);
void WriteSettingBool(const std::string& section, const std::string& name, bool value);
void WriteSettingInt(const std::string& section, const std::string& name, int32_t value);
void WriteSettingString(const std::string& section, const std::string& name, const std::string& value);

// Deletes the program's settings under the current settings root ("/Unreg"): the program's own
// key and the custom colours it stored, never the rest of the maker's key.
void DeleteAllSettings();

