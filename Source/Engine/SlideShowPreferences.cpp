#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

namespace slideshow_prefs_detail {

const char* const kOptionNames[] = {
    "Show CD Toolbar", "Show Main Toolbar", "Show Main Menu",     "Auto Hide",             "Show Statusbar",
    "Show Filename",   "Auto Rewind",       "Use Subdirectories", "Show Toolbar Captions", "Show Pointer",
};
constexpr int kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];
static_assert(kOptionCount == 10);

}  // namespace slideshow_prefs_detail

TSlideShowPreferences::TSlideShowPreferences(int index)
    : TPreferencesSection(16, kDefaultOptions, slideshow_prefs_detail::kOptionNames,
                          slideshow_prefs_detail::kOptionCount),
      index_(index) {}

std::string TSlideShowPreferences::KeyName() const {
    return index_ == 0 ? std::string("SlideShow\\Default") : "SlideShow\\" + std::to_string(index_);
}

void TSlideShowPreferences::ResetDefaults() {
    data_ = TSlideShowSettings{};
    ResetOptions();
}

void TSlideShowPreferences::Assign(const TSlideShowPreferences& source) {
    data_ = source.data_;
    CopyOptions(source);
}

void TSlideShowPreferences::ReadValues(TRegistry& r) {
    using namespace prefs_io;
    ReadInteger(r, "Border Size", data_.borderSize);
    ReadChoice(r, "Image Quality", data_.imageQuality, 0, 2);
    ReadColor(r, "Border Color", data_.borderColor);
    ReadInteger(r, "Border Color Index", data_.borderColorIndex);
    ReadChoice(r, "Image Scaling", data_.imageScaling, 0, 5);
    ReadChoice(r, "Image Sequencing", data_.imageSequencing, 0, 1);
    ReadInteger(r, "Delay", data_.delay);
    ReadChoice(r, "Pane Layout", data_.paneLayout, 0, 4);
    ReadString(r, "Title", data_.title);
    ReadString(r, "Directory", data_.directory);
}

void TSlideShowPreferences::WriteValues(TRegistry& r) {
    using namespace prefs_io;
    WriteInteger(r, "Border Size", data_.borderSize);
    WriteChoice(r, "Image Quality", data_.imageQuality);
    WriteColor(r, "Border Color", data_.borderColor);
    WriteInteger(r, "Border Color Index", data_.borderColorIndex);
    WriteChoice(r, "Image Scaling", data_.imageScaling);
    WriteChoice(r, "Image Sequencing", data_.imageSequencing);
    WriteInteger(r, "Delay", data_.delay);
    WriteChoice(r, "Pane Layout", data_.paneLayout);
    WriteString(r, "Title", data_.title);
    WriteString(r, "Directory", data_.directory);
}
