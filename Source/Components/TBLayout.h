// Toolbar content layout: the row a docked toolbar shows and the wrapped lines of a floating one.
// Pure geometry over plain records, so the toolbar control and its tests share one routine.
#pragma once

#include <windows.h>

#include <vector>

// How a tool window is placed: floating, on a top or bottom dock, on a left or right dock.
enum TDockType { dtNotDocked = 0, dtTopBottom = 1, dtLeftRight = 2 };

// One child control of a toolbar, in the toolbar's layout order.
struct TLayoutItem {
    bool separator = false;
    bool visible = true;
    int width = 0;    // current size of a control (separators: ignored)
    int height = 0;
    int sizeHorz = 6;  // separator: width on a horizontal toolbar
    int sizeVert = 6;  // separator: height on a vertical toolbar
    bool blank = false;
};

// The etched line a floating toolbar draws where a line break fell on a separator.
struct TLineSeparator {
    int y = 0;
    bool blank = false;
};

struct TToolbarLayout {
    std::vector<RECT> bounds;  // per item; invisible items keep an empty rectangle
    std::vector<bool> placed;  // true for the items that took part
    std::vector<TLineSeparator> lineSeparators;
    int width = 0;   // client size the toolbar needs
    int height = 0;
};

// The size across a row: the largest height (width on a left/right dock) of the visible
// controls that are not separators, at least 8.
int ToolbarBarSize(const std::vector<TLayoutItem>& items, TDockType type);

// Lays the items out. floatingRightX is the wrap width of a floating toolbar (0: one line);
// lineHeight is the height controls are centred in (0: the bar size).
TToolbarLayout OrderToolbarControls(const std::vector<TLayoutItem>& items, TDockType type, int floatingRightX,
                                    int lineHeight = 0);

// The outer sizes a floating toolbar can be resized to, each with the wrap width that makes it.
// frame is the width of the floating frame on each side, caption the height of its caption.
struct TFloatingSize {
    SIZE outer{};
    int wrapWidth = 0;  // 0 for the widest size (no wrapping)
};
std::vector<TFloatingSize> FloatingToolbarSizes(const std::vector<TLayoutItem>& items, int frame, int caption);
