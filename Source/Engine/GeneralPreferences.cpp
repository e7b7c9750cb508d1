#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Engine/Scramble.h"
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

void TGeneralPreferences::ReadValues(TRegistry& r) {
    using namespace prefs_io;
    ReadString(r, "Edit With", data_.editWith);
    ReadString(r, "Font Name", data_.fontName);
    ReadInteger(r, "Font Size", data_.fontSize);
    ReadColor(r, "Font Color", data_.fontColor);
    std::string stored = ScrambledToStoredText(data_.password);
    ReadString(r, "Password", stored);
    data_.password = StoredTextToScrambled(stored);
    ReadString(r, "Start Folder", data_.startFolder);
    ReadString(r, "Default Start Folder", data_.defaultStartFolder);
}

void TGeneralPreferences::WriteValues(TRegistry& r) {
    using namespace prefs_io;
    WriteString(r, "Edit With", data_.editWith);
    WriteString(r, "Font Name", data_.fontName);
    WriteInteger(r, "Font Size", data_.fontSize);
    WriteColor(r, "Font Color", data_.fontColor);
    // The scrambled bytes need not be valid UTF-8: stored one character per byte.
    WriteString(r, "Password", ScrambledToStoredText(data_.password));
    WriteString(r, "Start Folder", data_.startFolder);
    WriteString(r, "Default Start Folder", data_.defaultStartFolder);
}
