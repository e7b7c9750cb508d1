#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

namespace browser_prefs_detail {

const char* const kOptionNames[] = {
    "Show Main Toolbar", "Show CD Toolbar", "Show Favorites1 Toolbar", "Show Favorites2 Toolbar",
    "Show Favorites3 Toolbar", "Show Image Toolbar", "Show Sorter Toolbar", "Show Preview",
    "Show Statusbar", "Show Path", "Show Filename",
    "bpShowBMP", "bpShowDib", "bpShowRLE", "bpShowPCX", "bpShowDCX", "bpShowTIF", "bpShowTIFF", "bpShowGIF",
    "bpShowFPX", "bpShowTGA", "bpShowIMG", "bpShowJpg", "bpShowJpeg", "bpShowWPG", "bpShowPCD", "bpShowPNG",
    "bpShowOther",
    "Auto Select", "GridLines",
};
constexpr int kOptionCount = sizeof kOptionNames / sizeof kOptionNames[0];
static_assert(kOptionCount == 30);

}  // namespace browser_prefs_detail

TBrowserPreferences::TBrowserPreferences()
    : TPreferencesSection(32, kDefaultOptions, browser_prefs_detail::kOptionNames, browser_prefs_detail::kOptionCount) {}

void TBrowserPreferences::ResetDefaults() {
    data_ = TBrowserSettings{};
    ResetOptions();
}

bool TBrowserPreferences::HasListeners() const {
    for (const auto& l : listeners_)
        if (l) return true;
    return false;
}

template <class T>
void TBrowserPreferences::SetChecked(T& field, T value) {
    if (field == value) return;
    // A listened object changes through Assign, which tells the listeners what changed.
    if (HasListeners()) throw Exception("Try one at a time first");
    field = value;
}

void TBrowserPreferences::SetThumbnailWidth(int32_t v) { SetChecked(data_.thumbnailWidth, v); }
void TBrowserPreferences::SetThumbnailHeight(int32_t v) { SetChecked(data_.thumbnailHeight, v); }
void TBrowserPreferences::SetBorderSize(int32_t v) { SetChecked(data_.borderSize, v); }
void TBrowserPreferences::SetBorderColor(uint32_t v) { SetChecked(data_.borderColor, v); }
void TBrowserPreferences::SetPreviewColor(uint32_t v) { SetChecked(data_.previewColor, v); }
void TBrowserPreferences::SetBorderColorIndex(int32_t v) { SetChecked(data_.borderColorIndex, v); }

void TBrowserPreferences::AddListener(const TPreferencesChangeEvent& listener) {
    for (auto& slot : listeners_) {
        if (!slot) {
            slot = listener;
            return;
        }
    }
    throw Exception("methods full");
}

void TBrowserPreferences::RemoveListener(const TPreferencesChangeEvent& listener) {
    for (auto& slot : listeners_) {
        if (slot && slot == listener) {
            slot = TPreferencesChangeEvent();
            return;
        }
    }
    throw Exception("method not found");
}

void TBrowserPreferences::Assign(const TBrowserPreferences& source) {
    const TBrowserSettings& s = source.data_;
    uint8_t changes = 0;
    if (data_.thumbnailWidth != s.thumbnailWidth) changes |= pcThumbnailWidth;
    if (data_.thumbnailHeight != s.thumbnailHeight) changes |= pcThumbnailHeight;
    if (data_.borderSize != s.borderSize) changes |= pcBorderSize;
    if (data_.borderColor != s.borderColor || data_.previewColor != s.previewColor) changes |= pcColors;
    if (data_.borderColorIndex != s.borderColorIndex) changes |= pcBorderColorIndex;
    data_ = s;
    CopyOptions(source);
    if (changes == 0) return;
    // A listener may remove itself while it is told: call the slots as they are now.
    const auto slots = listeners_;
    for (const auto& slot : slots)
        if (slot) slot(this, changes);
}

void TBrowserPreferences::ReadValues(TRegistry& r) {
    using namespace prefs_io;
    ReadInteger(r, "Thumbnail Width", data_.thumbnailWidth);
    ReadInteger(r, "Thumbnail Height", data_.thumbnailHeight);
    ReadInteger(r, "Border Size", data_.borderSize);
    ReadChoice(r, "Preview Quality", data_.previewQuality, 0, 2);
    ReadChoice(r, "Preview Scaling", data_.previewScaling, 0, 5);
    ReadInteger(r, "Border Color Index", data_.borderColorIndex);
    ReadColor(r, "Border Color", data_.borderColor);
    ReadColor(r, "Preview Color", data_.previewColor);
    ReadChoice(r, "Listview Order", data_.listviewOrder, 0, 3);
    ReadChoice(r, "Listview View", data_.listviewView, 0, 4);
}

void TBrowserPreferences::WriteValues(TRegistry& r) {
    using namespace prefs_io;
    WriteInteger(r, "Thumbnail Width", data_.thumbnailWidth);
    WriteInteger(r, "Thumbnail Height", data_.thumbnailHeight);
    WriteInteger(r, "Border Size", data_.borderSize);
    WriteChoice(r, "Preview Quality", data_.previewQuality);
    WriteChoice(r, "Preview Scaling", data_.previewScaling);
    WriteInteger(r, "Border Color Index", data_.borderColorIndex);
    WriteColor(r, "Border Color", data_.borderColor);
    WriteColor(r, "Preview Color", data_.previewColor);
    WriteChoice(r, "Listview Order", data_.listviewOrder);
    WriteChoice(r, "Listview View", data_.listviewView);
}
