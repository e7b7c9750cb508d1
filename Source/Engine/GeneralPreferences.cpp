/*
 * Holds the general settings record beside the section's option bits. Resetting and copying handle
 * both, and reading and writing expand the PREFS_GENERAL_SETTINGS field list.
 */
#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

// The build fails if the option table has more rows than kOptionWidth has bits.
static_assert(std::size(kGeneralOptionRows) <= TGeneralPreferences::kOptionWidth, "every option bit fits the section's word");

TGeneralPreferences::TGeneralPreferences()
    : TPreferencesSection(kOptionWidth, kGeneralOptionRows) {}

void TGeneralPreferences::ResetDefaults() {
    data_ = TGeneralSettings{};
    ResetOptions();
}

void TGeneralPreferences::Assign(const TGeneralPreferences& source) {
    data_ = source.data_;
    CopyOptions(source);
}

void TGeneralPreferences::ReadValues(TRegistry& r) { PREFS_GENERAL_SETTINGS(PREFS_READ) }

void TGeneralPreferences::WriteValues(TRegistry& r) { PREFS_GENERAL_SETTINGS(PREFS_WRITE) }
