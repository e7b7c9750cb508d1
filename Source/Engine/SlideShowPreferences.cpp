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

void TSlideShowPreferences::ReadValues(TRegistry& r) { PREFS_SLIDESHOW_SETTINGS(PREFS_READ) }

void TSlideShowPreferences::WriteValues(TRegistry& r) { PREFS_SLIDESHOW_SETTINGS(PREFS_WRITE) }
