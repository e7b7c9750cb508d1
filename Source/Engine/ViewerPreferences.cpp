#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

namespace viewer_prefs_detail {

const char* const kOptionNames[] = {
    "Show Main Toolbar", "Show Image Toolbar", "Show Editing Toolbar", "Show Main Menu",
    "Auto Hide",         "Show Statusbar",     "Show Filename",
};
constexpr int kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];
static_assert(kOptionCount == 7);

}  // namespace viewer_prefs_detail

TViewerPreferences::TViewerPreferences()
    : TPreferencesSection(8, kDefaultOptions, viewer_prefs_detail::kOptionNames, viewer_prefs_detail::kOptionCount) {}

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
