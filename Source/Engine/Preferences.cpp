/*
 * Holds the program's settings model. LoadAll reads the General, Browser and Editor sections at
 * once, but only marks each of the eleven slide-show sets as pending. A pending set is read on
 * first access through SlideShowSet, SaveAll or Assign, from the root and base path that LoadAll
 * recorded. SaveAll keeps saving after a section fails and rethrows only the first error.
 */
#include "Engine/Preferences.h"

#include <windows.h>

#include <exception>

TPreferences* Preferences = nullptr;
bool RemoveSettingsOnExit = false;

TPreferences::TPreferences()
    : general_(std::make_unique<TGeneralPreferences>()),
      browser_(std::make_unique<TBrowserPreferences>()),
      editor_(std::make_unique<TViewerPreferences>()) {
    // Set i gets index i, which chooses its registry key: 0 is the default set.
    for (int i = 0; i < kSlideShowSets; ++i) sets_[size_t(i)] = std::make_unique<TSlideShowPreferences>(i);
}

TPreferences::~TPreferences() = default;

TSlideShowPreferences& TPreferences::SlideShowSet(int index) {
    if (index < 0 || index >= kSlideShowSets)
        throw EListError("Slide show settings set index out of bounds (" + std::to_string(index) + ")");
    LoadPendingSet(size_t(index));
    return *sets_[size_t(index)];
}

void TPreferences::LoadPendingSet(size_t index) {
    // The flag is cleared before reading, so a Load that throws leaves the set as Load left it,
    // and it is not read again.
    if (!setPending_[index]) return;
    setPending_[index] = false;
    TSlideShowPreferences& set = *sets_[index];
    set.Load(setRoot_, setBase_);
    if (set.Title().empty()) set.SetTitle("Settings " + std::to_string(set.Index()));
}

const TSlideShowPreferences& TPreferences::SlideShowSet(int index) const {
    // The const overload may still read a pending set, so it goes through the non-const one.
    return const_cast<TPreferences*>(this)->SlideShowSet(index);
}

void TPreferences::LoadAll() { LoadAll(HKEY_CURRENT_USER, kSettingsBasePath); }

void TPreferences::SaveAll() { SaveAll(HKEY_CURRENT_USER, kSettingsBasePath); }

void TPreferences::LoadAll(HKEY_ root, const std::string& basePath) {
    general_->Load(root, basePath);
    browser_->Load(root, basePath);
    editor_->Load(root, basePath);
    // Eleven keys a start does not need: read when first asked for.
    setRoot_ = root;
    setBase_ = basePath;
    setPending_.fill(true);
}

void TPreferences::SaveAll(HKEY_ root, const std::string& basePath) {
    // A section that cannot be written does not keep the others from being saved; the first
    // failure is raised afterwards.
    std::exception_ptr first;
    auto save = [&](TPreferencesSection& section) {
        try {
            section.Save(root, basePath);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    };
    save(*general_);
    save(*browser_);
    save(*editor_);
    // A set never asked for is read first, so that it is written back as it was stored.
    for (size_t i = 0; i < sets_.size(); ++i) {
        // A set that fails to load is skipped rather than saved, so its stored values are not
        // written over.
        try {
            LoadPendingSet(i);
        } catch (...) {
            if (!first) first = std::current_exception();
            continue;
        }
        save(*sets_[i]);
    }
    if (first) std::rethrow_exception(first);
}

void TPreferences::ResetDefaults() {
    general_->ResetDefaults();
    browser_->ResetDefaults();
    editor_->ResetDefaults();
    // Pending sets are dropped, so a later SlideShowSet does not read stored values back over the
    // defaults.
    setPending_.fill(false);
    for (auto& set : sets_) {
        set->ResetDefaults();
        set->SetTitle("Settings " + std::to_string(set->Index()));
    }
}

void TPreferences::Assign(const TPreferences& source) {
    if (&source == this) return;
    general_->Assign(*source.general_);
    browser_->Assign(*source.browser_);
    editor_->Assign(*source.editor_);
    for (size_t i = 0; i < sets_.size(); ++i) {
        // This loads a pending set of the source first; clearing this set's flag keeps a later
        // registry read from overwriting the copy.
        sets_[i]->Assign(source.SlideShowSet(int(i)));
        setPending_[i] = false;
    }
}
