#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

namespace general_prefs_detail {

const char* const kOptionNames[] = {
    "Start in Last Folder",      "Use Tollwind Editor",       "Show Tool Tips",
    "Boss Key Space Bar",        "Favorites Show Directories", "Use Password",
    "Show Name With Thumbnail",  "Save Window Settings",      "Use Recycle Bin",
    "Empty All Files",           "Confirm Empty Recycle Bin", "Empty Recycle Bin On Exit",
    "Confirm File Move",         "Confirm File Copy",         "Confirm File Rename",
    "Confirm File Deletions",    "Confirm Exit",
};
constexpr int kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];
static_assert(kOptionCount == 17);

}  // namespace general_prefs_detail

TGeneralPreferences::TGeneralPreferences()
    : TPreferencesSection(32, kDefaultOptions, general_prefs_detail::kOptionNames, general_prefs_detail::kOptionCount) {}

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
