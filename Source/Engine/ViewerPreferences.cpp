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

void TViewerPreferences::ReadValues(TRegistry& r) {
    using namespace prefs_io;
    ReadChoice(r, "Image Quality", data_.imageQuality, 0, 2);
    ReadInteger(r, "Border Size", data_.borderSize);
    ReadColor(r, "Border Color", data_.borderColor);
    ReadInteger(r, "Border Color Index", data_.borderColorIndex);
    ReadChoice(r, "Image Scaling", data_.imageScaling, 0, 5);
}

void TViewerPreferences::WriteValues(TRegistry& r) {
    using namespace prefs_io;
    WriteChoice(r, "Image Quality", data_.imageQuality);
    WriteInteger(r, "Border Size", data_.borderSize);
    WriteColor(r, "Border Color", data_.borderColor);
    WriteInteger(r, "Border Color Index", data_.borderColorIndex);
    WriteChoice(r, "Image Scaling", data_.imageScaling);
}
