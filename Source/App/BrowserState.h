// The main window's browsing rules that need no window: preview zoom steps, the item counts of
// the status bar, which item commands a selection enables, the list view styles, and the two
// searches of the list (the next item of the load chain, the previous image of the view).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace browse {

// ---- preview zoom ------------------------------------------------------------------------

// Zoom factors are kept to a thousandth; nothing below this is ever set by a key.
constexpr long double kMinZoom = 0.002L;
long double RoundZoom(long double zoom);
// The keypad step for the modifiers held: 0.1 with none, 0.01 with Ctrl, 0.002 with Shift,
// none with any other combination.
std::optional<long double> ZoomKeyStep(bool shift, bool ctrl, bool alt);
// The zoom after a keypad plus (direction 1) or minus (-1); a result below kMinZoom leaves the
// zoom as it was.
long double SteppedZoom(long double zoom, int direction, long double step);
// Whether the zoom item of a percentage (its tag) shows the zoom.
bool ZoomItemTicked(long double zoom, int percent);

// ---- status bar --------------------------------------------------------------------------

// The widths the status panels are made with: item counts, caption, folder path. The counts
// panel widens when its text needs more room, and narrows back to this, never below.
inline constexpr int kStatusPanelWidths[3] = {200, 250, 100};

// Status panel 0: the items of the list with their total size and the selected ones with theirs.
std::string ItemCountsText(int itemCount, uint64_t totalSize, int selectedCount, uint64_t selectedSize);

// ---- command state by selection ----------------------------------------------------------

struct TSelectionSummary {
    int count = 0;                  // selected items
    uint16_t firstCapabilities = 0; // of the (first) selected item
    bool allImages = false;         // every selected item is an image
    bool listFocused = false;
    bool containerFolder = false;   // the folder of the tree lies in a container
    bool printerInstalled = false;
};

enum class TPanelText { Unchanged, Caption, Empty };

struct TCommandState {
    bool view = false, edit = false, rename = false, del = false, properties = false, print = false, send = false;
    // Cut and Copy change only while the list has the focus.
    std::optional<bool> cutCopy;
    bool editHint = false;          // "Edit Image" becomes the editor button's hint
    TPanelText panel1 = TPanelText::Unchanged;
    bool operator==(const TCommandState&) const = default;
};

TCommandState CommandStateFor(const TSelectionSummary& s);

// What enables a command. Always: nothing changes it. View .. Send: the selection, which sets
// the command's buttons after every change of it. Undo, Paste, SlideShow: the file operations
// and the folder tree, through the command's button. Those from PreviewImage on are worked out
// when a menu opens. A menu item takes the state of its own command's button, or, without one,
// the state of the first button whose command has the same rule.
enum class TEnableRule : uint8_t {
    Always, View, Edit, Rename, Delete, CutCopy, Properties, Print, Send,
    Undo, Paste, SlideShow,
    PreviewImage,    // the preview pane holds an image
    GroupKeyword,    // one or more items selected, all images, no metadata request out
    ListSelection,   // one or more items selected
    MountedDrives,   // a stealth drive is open
    FolderDelete,    // the tree's folder can be deleted
    FolderRename,    // the tree's folder is no root and can be renamed
    FolderContainer, // the tree's folder is a root that holds a container
    CutCopyPending,  // the window's own cut/copy list has an action
};
inline constexpr int kEnableRuleCount = static_cast<int>(TEnableRule::CutCopyPending) + 1;
// The rules whose state a button holds.
constexpr bool HeldByButton(TEnableRule rule) { return rule >= TEnableRule::View && rule <= TEnableRule::SlideShow; }
// The rules that the selection gives, so that a list pop-up with nothing selected turns them off.
constexpr bool FromSelection(TEnableRule rule) {
    return (rule >= TEnableRule::View && rule <= TEnableRule::Send && rule != TEnableRule::CutCopy) ||
           rule == TEnableRule::ListSelection;
}
// The enabled state a rule gives a selection; no value: left as it is.
std::optional<bool> EnabledFor(TEnableRule rule, const TSelectionSummary& s);

// ---- slide-show keys ----------------------------------------------------------------------

// The pane layout of Ctrl+M (multi-pane) and Ctrl+S: the stored "Current Layout" when it is one
// of the five layouts (0 .. 4), else 4 for Ctrl+M and 0 for Ctrl+S.
int SlideShowKeyLayout(int stored, bool multiPane);

// ---- list view styles --------------------------------------------------------------------

// "Listview View": 0 Large Icons, 1 Small Icons, 2 List, 3 Details, 4 Thumbnails.
constexpr int kViewStyleCount = 5;
bool ValidViewStyle(int value);
const char* ViewStyleCaption(int value);  // the caption and hint of tbViews
// tbViews steps Large Icons -> Small Icons -> List -> Details -> Thumbnails -> Large Icons.
int NextViewStyle(int value);

// ---- list searches -----------------------------------------------------------------------

// The load chain's next item: from `top` to the end, then from the first item; -1 when none
// needs one, or when `top` is negative.
int FindItemToLoad(int top, int count, const std::function<bool(int)>& needsMeta);

enum class TNeighbour { Above, Below, Left, Right };
enum class TViewKind { Icons, List, Details };
// The neighbour of an item in a direction, or -1.
using TNeighbourQuery = std::function<int(int index, TNeighbour direction)>;
// The item before `index` in the view's reading order, wrapping to the last item (-1 when the
// list is empty).
int PreviousInView(int index, int count, TViewKind kind, const TNeighbourQuery& neighbour);
// The previous image before `index`, stepping as PreviousInView; -1 when a step finds nothing,
// or when every item has been passed once without finding one.
int FindPreviousImage(int index, int count, TViewKind kind, const TNeighbourQuery& neighbour,
                      const std::function<bool(int)>& isImage);

}  // namespace browse
