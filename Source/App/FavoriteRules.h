// The favourite folders' rules: the lines of "Favorite Directories.Dir" (name TAB path), the
// zones of a favourite button by the mouse's X, and when two paths name the same folder.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace FavoriteRules {

constexpr const char* FileName = "Favorite Directories.Dir";
// What an empty name is stored as.
constexpr const char* NoName = "{NONE}";

struct TFavorite {
    std::string name;
    std::string path;
};

// A line of the file; none for a line without a TAB or without a folder (an empty path or the
// placeholder "{NONE}", which older files may hold, is never offered as a folder).
std::optional<TFavorite> ParseLine(const std::string& line);
// A name as it is stored: a TAB or line break would break the line apart, so each becomes a blank.
std::string CleanName(std::string name);
// The line to store; none when there is no folder. A TAB or line break in the name would break
// the line apart, so each becomes a blank; an empty name is stored as "{NONE}".
std::optional<std::string> MakeLine(const std::string& name, const std::string& path);
// The favourites of a file's lines, in order.
std::vector<TFavorite> ParseLines(const std::vector<std::string>& lines);

// The zones of a favourite button (145 x 22 pixels) by the mouse's X.
enum class TFavZone { fzCopy, fzGap, fzMove, fzGotoPlain, fzGoto, fzGotoEdge, fzNone };
enum class TFavAction { faNone, faCopy, faMove, faGoto };

struct TZoneRule {
    int hoverCursor;      // 0: the default cursor
    TFavAction click;
    TFavAction drop;      // faNone: the drag is refused over this zone
    int dragCursor;       // the cursor of an accepted drag
};

TFavZone ZoneAt(int x);
const TZoneRule& RuleOf(TFavZone zone);
// Whether a drag may be dropped on a button: the button has a folder, the zone takes drops and
// the folder is not the one the files come from.
bool DropAccepted(TFavZone zone, bool bound, const std::string& buttonFolder, const std::string& sourceFolder);
// Whether a click in a zone runs a copy or move: the same guard as a drop.
bool ClickAllowed(TFavZone zone, bool bound, const std::string& buttonFolder, const std::string& sourceFolder);

// Two folder paths name the same folder: separators and trailing backslashes normalised, letter
// case ignored (as the file system does).
bool SameFolder(std::string a, std::string b);

}  // namespace FavoriteRules
