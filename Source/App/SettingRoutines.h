// Single settings read and written outside the settings model, under
// HKEY_CURRENT_USER\Software\Vandrel\Glimmora\Settings\<section>. The section is given with its
// trailing backslash ("Browser\", "General\Tip Of The Day\"). Each call opens the key (creating
// it), and closes it again; registry errors are swallowed: a read yields the default, a write
// does nothing.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

// Where the settings live: the root and the key that holds "Vandrel" (default HKEY_CURRENT_USER
// and "\Software"). Tests move it under a private key.
void SetSettingsRoot(HKEY root, const std::string& softwareKey);
HKEY SettingsRootKey();
const std::string& SettingsSoftwareKey();

// The full key path of a section, with a leading backslash.
std::string SettingsSectionPath(const std::string& section);

bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue);
int32_t ReadSettingInt(const std::string& section, const std::string& name, int32_t defaultValue);
std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultValue);
void WriteSettingBool(const std::string& section, const std::string& name, bool value);
void WriteSettingInt(const std::string& section, const std::string& name, int32_t value);
void WriteSettingString(const std::string& section, const std::string& name, const std::string& value);

// Deletes the program's settings under the current settings root ("/Unreg"): the program's own
// key and the custom colours it stored, never the rest of the maker's key.
void DeleteAllSettings();

