// The slide show's pane layouts and the rules that depend only on them: the grid of each layout,
// which digit key locks which pane, and the zoom step of the numeric keypad.
#pragma once

#include <cstdint>

struct TPaneLayout {
    const char* name;
    int lastPane;
    int columns;
    int rows;
};

namespace SlideShowLayout {
constexpr int kLayoutCount = 5;
constexpr int kPaneCount = 9;
constexpr uint16_t kAllLocked = 0x1FF;

// 0 "1", 1 "2 x 1", 2 "2 x 2", 3 "3 x 2", 4 "3 x 3"; another index gives layout 0.
const TPaneLayout& Layout(int index);
// The bounds of pane i (0 .. last pane) in a canvas of the given size: left, top, width, height.
struct TPaneBounds {
    int left, top, width, height;
};
TPaneBounds PaneBounds(int layout, int pane, int canvasWidth, int canvasHeight);
// The pane a digit key 1..9 (by its place on the numeric keypad) locks in a layout, or -1.
int LockKeyPane(int layout, int digit);
// The zoom step of keypad + and -: 0.1 alone, 0.01 with Ctrl, 0.005 with Ctrl+Shift, else 0.
double ZoomStep(bool shift, bool ctrl, bool alt);
// How many panes StartPanes fills: layout "1" one once the show has begun (none before);
// others their last pane index, plus one for a layout change (every pane refilled).
int PaneFills(int layout, bool begun, bool refill);
}  // namespace SlideShowLayout
