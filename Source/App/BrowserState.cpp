/*
 * Window-free rules for the browser, written as plain functions over values and callbacks that the
 * window supplies: zoom rounding and keypad steps, the status count text, the command state of a
 * selection summary, the slide-show layout, the list view style cycle, and two list searches. None
 * of them keeps state between calls. EnabledFor works out the whole CommandStateFor result on each
 * call and picks one field from it. The searches never touch a control; they move only through the
 * needsMeta, neighbour and isImage callbacks.
 */
#include "App/BrowserState.h"

#include <cmath>

#include "FileSys/FSIntf.h"
#include "Engine/Utils.h"

namespace browse {

// ---- preview zoom ------------------------------------------------------------------------

long double RoundZoom(long double zoom) { return std::round(zoom * 1000.0L) / 1000.0L; }

std::optional<long double> ZoomKeyStep(bool shift, bool ctrl, bool alt) {
    if (alt) return std::nullopt;
    // Shift together with Ctrl matches none of the three cases and falls to the final no-step
    // return.
    if (!shift && !ctrl) return 0.1L;
    if (ctrl && !shift) return 0.01L;
    if (shift && !ctrl) return 0.002L;
    return std::nullopt;
}

long double SteppedZoom(long double zoom, int direction, long double step) {
    // Rounding to a thousandth after each step stops long-double drift from building up. For
    // example, 0.1 minus 0.1 gives 0, which is below kMinZoom, so the zoom stays 0.1.
    const long double next = RoundZoom(zoom + (direction < 0 ? -step : step));
    // Repeated steps of a tenth would otherwise end a hair above or below zero.
    if (next < kMinZoom) return zoom;
    return next;
}

bool ZoomItemTicked(long double zoom, int percent) {
    // Compares at whole-percent precision; for example, a zoom of 0.4996 rounds to 0.5 and ticks
    // the item tagged 50.
    return std::llround(RoundZoom(zoom) * 100.0L) == percent;
}

// ---- status bar --------------------------------------------------------------------------

std::string ItemCountsText(int itemCount, uint64_t totalSize, int selectedCount, uint64_t selectedSize) {
    // A zero or negative count gives "No Items", whatever the selection holds.
    if (itemCount <= 0) return "No Items";
    const std::string selected =
        selectedCount <= 0 ? std::string("0 Selected (0K)")
                           : FormatInteger(selectedCount) + " Selected (" + FormatFileSize(int64_t(selectedSize)) + ")";
    const std::string total = FormatFileSize(int64_t(totalSize));
    // Only the item count is singular; the selected part always uses "Selected".
    if (itemCount == 1) return "One Item (" + total + "), " + selected;
    return FormatInteger(itemCount) + " Items (" + total + "), " + selected;
}

// ---- command state by selection ----------------------------------------------------------

TCommandState CommandStateFor(const TSelectionSummary& s) {
    TCommandState c;
    // cutCopy keeps no value when the list lacks the focus, so EnabledFor leaves Cut and Copy as
    // they were.
    if (s.count <= 0) {
        // Nothing selected: every item command is off, Cut and Copy too.
        c.cutCopy = false;
        return c;
    }
    if (s.listFocused) c.cutCopy = true;
    if (s.count == 1) {
        const uint16_t caps = s.firstCapabilities;
        const bool image = (caps & fscImage) != 0;
        // The image bit wins over the folder bit. A folder gets rename, delete and send by its
        // bits, but no properties, view, edit or print.
        const bool folder = !image && (caps & fscFolder) != 0;
        c.panel1 = TPanelText::Caption;
        c.rename = (caps & fscRename) != 0;
        c.del = (caps & fscDelete) != 0;
        c.send = !s.containerFolder;
        if (image) {
            c.view = c.edit = true;
            c.editHint = true;
            c.properties = true;
            // Print needs an installed printer and is offered only for a single selected image.
            c.print = s.printerInstalled;
        } else if (!folder) {
            c.properties = true;
        }
        return c;
    }
    // With several items selected, Delete is always on, panel 1 is cleared, and view, edit,
    // rename, properties and print stay off.
    c.panel1 = TPanelText::Empty;
    c.del = true;
    c.send = s.allImages && !s.containerFolder;
    return c;
}

std::optional<bool> EnabledFor(TEnableRule rule, const TSelectionSummary& s) {
    // Rules outside View..Send give no value, and CutCopy's missing value passes through
    // unchanged.
    const TCommandState c = CommandStateFor(s);
    switch (rule) {
        case TEnableRule::View: return c.view;
        case TEnableRule::Edit: return c.edit;
        case TEnableRule::Rename: return c.rename;
        case TEnableRule::Delete: return c.del;
        case TEnableRule::CutCopy: return c.cutCopy;
        case TEnableRule::Properties: return c.properties;
        case TEnableRule::Print: return c.print;
        case TEnableRule::Send: return c.send;
        default: return std::nullopt;
    }
}

// ---- slide-show keys ----------------------------------------------------------------------

int SlideShowKeyLayout(int stored, bool multiPane) {
    if (stored >= 0 && stored <= 4) return stored;
    // For example, a stored 7 gives 4 for Ctrl+M and 0 for Ctrl+S.
    return multiPane ? 4 : 0;
}

// ---- list view styles --------------------------------------------------------------------

bool ValidViewStyle(int value) { return value >= 0 && value < kViewStyleCount; }

const char* ViewStyleCaption(int value) {
    static const char* const captions[kViewStyleCount] = {"Large Icons", "Small Icons", "List", "Details",
                                                          "Thumbnails"};
    // An invalid style gives an empty caption.
    return ValidViewStyle(value) ? captions[value] : "";
}

// Thumbnails (4) wraps to Large Icons (0), and an invalid value restarts at 0.
int NextViewStyle(int value) { return ValidViewStyle(value) ? (value + 1) % kViewStyleCount : 0; }

// ---- list searches -----------------------------------------------------------------------

int FindItemToLoad(int top, int count, const std::function<bool(int)>& needsMeta) {
    // With top at or beyond count, the first loop asks nothing and the second scans every item
    // from 0.
    if (top < 0) return -1;
    for (int i = top; i < count; ++i)
        if (needsMeta(i)) return i;
    // The items above the view; those from `top` on were just asked.
    for (int i = 0; i < top && i < count; ++i)
        if (needsMeta(i)) return i;
    return -1;
}

namespace {

// Steps from `index` in one direction as far as it goes (a neighbour query that circles is cut
// off after `count` steps).
int Farthest(int index, int count, TNeighbour direction, const TNeighbourQuery& neighbour) {
    // Stops at the first missing or self neighbour, or after count steps at the most.
    for (int steps = 0; steps < count; ++steps) {
        const int next = neighbour(index, direction);
        if (next < 0 || next == index) break;
        index = next;
    }
    return index;
}

}  // namespace

int PreviousInView(int index, int count, TViewKind kind, const TNeighbourQuery& neighbour) {
    if (count <= 0) return -1;
    // An index outside the list starts the reading order from its end.
    if (index < 0 || index >= count) return count - 1;
    // Icons read by rows, so the previous item is the left one. List and Details read by columns,
    // so it is the one above.
    const int above = kind == TViewKind::Icons ? neighbour(index, TNeighbour::Left) : neighbour(index, TNeighbour::Above);
    if (above >= 0 && above != index) return above;
    if (kind == TViewKind::List) {
        const int left = neighbour(index, TNeighbour::Left);
        // At the top of a List column, the previous item is the bottom of the column to its left.
        if (left >= 0 && left != index) return Farthest(left, count, TNeighbour::Below, neighbour);
    } else if (kind == TViewKind::Icons) {
        const int up = neighbour(index, TNeighbour::Above);
        // At the start of an icon row, the previous item is the right end of the row above.
        if (up >= 0 && up != index) return Farthest(up, count, TNeighbour::Right, neighbour);
    }
    // The item at the very start of the reading order wraps to the last item.
    return count - 1;
}

int FindPreviousImage(int index, int count, TViewKind kind, const TNeighbourQuery& neighbour,
                      const std::function<bool(int)>& isImage) {
    // One pass over the list at most: a list without images would otherwise wrap for ever.
    for (int steps = 0; steps < count; ++steps) {
        // Each step goes one item back in reading order, so a list of three without images makes
        // three steps and returns -1.
        index = PreviousInView(index, count, kind, neighbour);
        if (index < 0) return -1;
        if (isImage(index)) return index;
    }
    return -1;
}

}  // namespace browse
