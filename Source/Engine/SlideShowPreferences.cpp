/*
 * Keeps one slide show's settings as a preferences section, with a plain settings record beside
 * option bits that the base section handles; the key name comes from the show's index.
 */
#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

static_assert(std::size(kSlideShowOptionRows) <= TSlideShowPreferences::kOptionWidth, "every option bit fits the section's word");

TSlideShowPreferences::TSlideShowPreferences(int index)
    : TPreferencesSection(kOptionWidth, kSlideShowOptionRows), index_(index) {}

std::string TSlideShowPreferences::KeyName() const {
    // Index 0 names the default show's key and any other index is numbered, so index 3 gives
    // SlideShow\3.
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
