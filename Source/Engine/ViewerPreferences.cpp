/*
 * Holds the viewer's preference section: a settings struct plus option bits kept by the base
 * section. Reset and copy handle both parts, and registry reads and writes expand the
 * PREFS_VIEWER_SETTINGS field list.
 */
#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

static_assert(std::size(kViewerOptionRows) <= TViewerPreferences::kOptionWidth, "every option bit fits the section's word");

TViewerPreferences::TViewerPreferences()
    : TPreferencesSection(kOptionWidth, kViewerOptionRows) {}

void TViewerPreferences::ResetDefaults() {
    data_ = TViewerSettings{};
    ResetOptions();
}

void TViewerPreferences::Assign(const TViewerPreferences& source) {
    data_ = source.data_;
    CopyOptions(source);
}

void TViewerPreferences::ReadValues(TRegistry& r) { PREFS_VIEWER_SETTINGS(PREFS_READ) }

void TViewerPreferences::WriteValues(TRegistry& r) { PREFS_VIEWER_SETTINGS(PREFS_WRITE) }
