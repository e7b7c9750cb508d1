/*
 * Keeps the browser settings record and its option word, resets both to defaults, copies them from
 * another instance, tells the filled listener slots which settings changed, and reads and writes
 * every field through the registry macro list. Listeners sit in a fixed array of slots:
 * AddListener fills the first empty one and RemoveListener empties one, so the slot count caps how
 * many can listen at once.
 */
#include "Engine/Preferences.h"
#include "Engine/PreferencesIo.h"
#include "Platform/Registry.h"

// The build stops here if the option rows need more bits than the section's option word holds.
static_assert(std::size(kBrowserOptionRows) <= TBrowserPreferences::kOptionWidth, "every option bit fits the section's word");

TBrowserPreferences::TBrowserPreferences()
    : TPreferencesSection(kOptionWidth, kBrowserOptionRows) {}

void TBrowserPreferences::ResetDefaults() {
    data_ = TBrowserSettings{};
    ResetOptions();
}

bool TBrowserPreferences::HasListeners() const {
    for (const auto& l : listeners_)
        if (l) return true;
    return false;
}

// A listened object should change through Assign, which tells the listeners what changed; a
// single setter has already stored its value when it raises this.
void TBrowserPreferences::RaiseListened() { throw Exception("Try one at a time first"); }

// Takes the first empty slot and throws when every slot is filled. A listener added twice fills
// two slots.
void TBrowserPreferences::AddListener(const TPreferencesChangeEvent& listener) {
    for (auto& slot : listeners_) {
        if (!slot) {
            slot = listener;
            return;
        }
    }
    throw Exception("methods full");
}

// Empties only the first slot whose code matches, so a listener added twice has to be removed
// twice.
void TBrowserPreferences::RemoveListener(const TPreferencesChangeEvent& listener) {
    for (auto& slot : listeners_) {
        if (slot && slot.Code() == listener.Code()) {
            slot = TPreferencesChangeEvent();
            return;
        }
    }
    throw Exception("method not found");
}

// The change mask is built from the old fields before they are overwritten. Both colours share one
// bit, and option bits never set one, so a copy that changes only options notifies nobody. For
// example, if only thumbnailHeight differs, each filled slot is called once with
// pcThumbnailHeight.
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

// The macro expands to one read per settings field. WriteValues expands the same list for writing.
void TBrowserPreferences::ReadValues(TRegistry& r) { PREFS_BROWSER_SETTINGS(PREFS_READ) }

void TBrowserPreferences::WriteValues(TRegistry& r) { PREFS_BROWSER_SETTINGS(PREFS_WRITE) }
