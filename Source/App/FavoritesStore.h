// Where the favourite folders are kept: the list in "Favorite Directories.Dir" beside the
// executable, and each favourite button's binding in the settings Setting::FavoriteHint,
// Setting::FavoriteTag and Setting::FavoriteCaption ("General\Favorites\" <button> Hint ...).
#pragma once

#include <string>
#include <vector>

#include "App/FavoriteRules.h"
#include "Platform/TextLinesFile.h"

namespace FavoritesStore {

// The list's file in a folder (given with its trailing backslash; default: the executable's).
std::string FilePath(const std::string& folder = std::string());
bool FileExists(const std::string& file);
// The file's lines; none when it does not exist. The file may be UTF-8, UTF-16 (with its byte
// order mark) or in the ANSI code page; every reader and writer of it goes through here.
std::vector<std::string> LoadLines(const std::string& file);
// The file's lines with the encoding they came in (UTF-8 for a file that does not exist yet).
TTextLines LoadText(const std::string& file);
// Rewrites the whole file in the encoding of `text` (an ANSI file that must hold a character the
// code page lacks becomes UTF-8 with its byte order mark). A failed write leaves the old file,
// shows the error and gives false.
bool SaveText(const std::string& file, const TTextLines& text);
// The error box of a failed write.
void ReportSaveFailure(const std::string& file, const std::string& reason);
// The favourites the menus offer, in file order.
std::vector<FavoriteRules::TFavorite> Load(const std::string& file);
// Adds one line at the end (creating the file), keeping the file's encoding. False, and nothing
// written, without a folder; false too when the write failed (which is shown).
bool Append(const std::string& file, const std::string& name, const std::string& path);
// Whether a name is taken already (names are compared exactly: letter case counts).
bool NameExists(const std::string& file, const std::string& name);

// A favourite button as it was before it was given back (button 0..14, its glyph shown or not).
struct TButtonBinding {
    int index = -1;
    std::string caption, hint;
    int tag = -1;
    bool glyph = false;
};

// A favourite button's binding.
struct TButtonState {
    std::string caption;
    std::string hint;  // the bound folder
    int tag = -1;      // -1 unbound, 1 bound
    bool Bound() const { return tag >= 1; }
};
// Reads a button's values; a button whose saved hint is empty, missing or no folder, or whose
// saved tag says unbound (-1), keeps its design state. A saved folder binds the button even
// when its tag is missing.
TButtonState LoadButton(const std::string& buttonName, const TButtonState& design);
void SaveButton(const std::string& buttonName, const TButtonState& state);

}  // namespace FavoritesStore
