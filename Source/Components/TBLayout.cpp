/*
 * Computes toolbar geometry from plain item records. OrderToolbarControls splits the visible items
 * into groups that each end at a separator and places them along one row; when the toolbar floats
 * with a wrap width, it starts a new line before a group or a single control that would overflow.
 * ToolbarBarSize supplies the size of a row across, which sets the line height and the step
 * between lines. FloatingToolbarSizes runs the layout again and again with narrower wrap widths
 * and keeps each distinct outer size it finds. On a left/right dock the same running x and y are
 * used, but they are written into the rectangles with their axes swapped.
 */
#include "Components/TBLayout.h"

#include <algorithm>
#include <climits>

// For example, control heights of 22 and 16 on a horizontal bar give 22. A bar with only
// separators or hidden items gives 8.
int ToolbarBarSize(const std::vector<TLayoutItem>& items, TDockType type) {
    int size = 8;
    for (const TLayoutItem& it : items) {
        if (!it.visible || it.separator) continue;
        size = std::max(size, type == dtLeftRight ? it.width : it.height);
    }
    return size;
}

namespace {

// A run of visible items that a floating toolbar tries to keep together on one line.
struct Group {
    std::vector<size_t> members;  // item indexes, separator (if any) last
    int width = 0;                // of the non-separator controls
};

}  // namespace

TToolbarLayout OrderToolbarControls(const std::vector<TLayoutItem>& items, TDockType type, int floatingRightX,
                                    int lineHeight) {
    TToolbarLayout out;
    out.bounds.assign(items.size(), RECT{0, 0, 0, 0});
    out.placed.assign(items.size(), false);

    const bool floating = type == dtNotDocked;
    const bool vertical = type == dtLeftRight;
    int wrap = INT_MAX;
    // The wrap width is never less than the widest control plus 8 (left margin 4 and right margin
    // 4). So a control that starts a line at x0 always fits. A wrap width of 0, or a docked
    // toolbar, leaves one unbroken line.
    if (floating && floatingRightX != 0) {
        int widest = 0;
        for (const TLayoutItem& it : items)
            if (it.visible && !it.separator) widest = std::max(widest, it.width);
        wrap = std::max(floatingRightX, widest + 8);
    }
    const int bar = ToolbarBarSize(items, type);
    const int line = lineHeight > 0 ? lineHeight : bar;

    // A separator closes the current group and opens a new one. For example, A(20) B(30) | C(25)
    // gives {A, B, |} of width 50 and {C} of width 25. A trailing empty group is removed at the
    // next step.
    std::vector<Group> groups(1);
    for (size_t i = 0; i < items.size(); ++i) {
        const TLayoutItem& it = items[i];
        if (!it.visible) continue;
        groups.back().members.push_back(i);
        if (it.separator)
            groups.emplace_back();
        else
            groups.back().width += it.width;
    }
    if (groups.back().members.empty()) groups.pop_back();

    const int x0 = floating ? 4 : 0, y0 = floating ? 2 : 0;
    const int rightMargin = floating ? 4 : 0, bottomMargin = floating ? 1 : 0;
    int x = x0, y = y0, maxX = x0;
    bool forceWrap = false;
    bool any = false;
    long lastPlaced = -1;

    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        // A whole group moves to a new line if it would pass the wrap width. It also moves if the
        // previous group was itself split, which forceWrap records.
        if (floating && (forceWrap || static_cast<long long>(x) + group.width + rightMargin > wrap)) {
            forceWrap = false;
            x = x0;
            // Breaking between groups adds 6 pixels of room for an etched line. If the line ended
            // on a separator, that separator's rectangle is collapsed to zero width and a line
            // separator is recorded at the new y.
            if (g > 0 && !groups[g - 1].members.empty()) {
                y += bar + 6;
                if (lastPlaced >= 0 && items[static_cast<size_t>(lastPlaced)].separator) {
                    RECT& r = out.bounds[static_cast<size_t>(lastPlaced)];
                    r.right = r.left;
                    out.lineSeparators.push_back(TLineSeparator{y, items[static_cast<size_t>(lastPlaced)].blank});
                }
            }
        }
        for (size_t i : group.members) {
            const TLayoutItem& it = items[i];
            // Inside a group, a control that overflows moves to a new line of plain bar height.
            // The test x > x0 means the first control on a line is always placed, however wide it
            // is.
            if (floating && !it.separator && x > x0 &&
                static_cast<long long>(x) + it.width > static_cast<long long>(wrap) - rightMargin) {
                x = x0;
                y += bar;
                forceWrap = true;
            }
            RECT r{};
            int advance = 0;
            if (it.separator) {
                if (vertical) {
                    r = RECT{y, x, y + line, x + it.sizeVert};
                    advance = it.sizeVert;
                } else {
                    r = RECT{x, y, x + it.sizeHorz, y + line};
                    advance = it.sizeHorz;
                }
            } else if (vertical) {
                // Controls are centred across the line. For example, a line of 22 and a control 16
                // high give an offset of 3. On a vertical bar the roles are swapped: x runs down
                // the bar and y runs across it.
                int left = y + (line - it.width) / 2;
                r = RECT{left, x, left + it.width, x + it.height};
                advance = it.height;
            } else {
                int top = y + (line - it.height) / 2;
                r = RECT{x, top, x + it.width, top + it.height};
                advance = it.width;
            }
            out.bounds[i] = r;
            out.placed[i] = true;
            x += advance;
            maxX = std::max(maxX, x);
            lastPlaced = static_cast<long>(i);
            any = true;
        }
    }
    // For example, a docked horizontal bar with A (20x22) and B (30x16) gives A at {0,0,20,22} and
    // B at {20,3,50,19}, and a size of 50 x 22. With nothing placed, the length falls back to an
    // 8-pixel minimum plus margins.
    int length = any ? maxX + rightMargin : x0 + 8 + rightMargin;
    int thickness = y + bar + bottomMargin;
    if (vertical) {
        out.width = thickness;
        out.height = length;
    } else {
        out.width = length;
        out.height = thickness;
    }
    return out;
}

std::vector<TFloatingSize> FloatingToolbarSizes(const std::vector<TLayoutItem>& items, int frame, int caption) {
    std::vector<TFloatingSize> sizes;
    auto outerOf = [&](const TToolbarLayout& l) {
        return SIZE{l.width + 2 * frame, l.height + 2 * frame + caption};
    };
    auto listed = [&](SIZE s) {
        return std::any_of(sizes.begin(), sizes.end(),
                           [&](const TFloatingSize& f) { return f.outer.cx == s.cx && f.outer.cy == s.cy; });
    };
    // The first entry is the one-line layout with wrap width 0. After it, every wrap width from
    // one pixel narrower than that down to bar + 8 is tried.
    TToolbarLayout one = OrderToolbarControls(items, dtNotDocked, 0);
    sizes.push_back(TFloatingSize{outerOf(one), 0});
    const int bar = ToolbarBarSize(items, dtNotDocked);
    int w = one.width - 1;
    while (w >= bar + 8) {
        TToolbarLayout l = OrderToolbarControls(items, dtNotDocked, w);
        if (l.width < w) {
            w = l.width;  // every width between gives this same layout
            continue;
        }
        // Only a layout exactly as wide as its wrap width is recorded. Layouts wider than w are
        // passed over.
        if (l.width == w) {
            SIZE s = outerOf(l);
            if (!listed(s)) {
                // A narrower size of the same height replaces the previous one; the one-line
                // size stays as the widest.
                if (sizes.size() > 1 && sizes.back().outer.cy == s.cy)
                    sizes.back() = TFloatingSize{s, w};
                else
                    sizes.push_back(TFloatingSize{s, w});
            }
        }
        --w;
    }
    return sizes;
}
