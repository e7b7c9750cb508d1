/*
 * Stateless helpers for the show's five pane layouts: their table, each pane's rectangle, the pane
 * a number key locks, the zoom step for the held modifiers and a fill count. A layout index out of
 * range falls back to the single-pane layout.
 */
#include "Show/SlideShowLayout.h"

namespace SlideShowLayout {

namespace {
constexpr TPaneLayout kLayouts[kLayoutCount] = {
    {"1", 0, 1, 1}, {"2 x 1", 1, 2, 1}, {"2 x 2", 3, 2, 2}, {"3 x 2", 5, 3, 2}, {"3 x 3", 8, 3, 3},
};
}  // namespace

const TPaneLayout& Layout(int index) { return kLayouts[index >= 0 && index < kLayoutCount ? index : 0]; }

// For example, 2 x 2 on an 800 by 600 canvas puts pane 3 at (400,300), 400 by 300.
TPaneBounds PaneBounds(int layout, int pane, int canvasWidth, int canvasHeight) {
    const TPaneLayout& l = Layout(layout);
    if (l.lastPane == 0) return {0, 0, canvasWidth, canvasHeight};
    const int w = canvasWidth / l.columns, h = canvasHeight / l.rows;
    return {(pane % l.columns) * w, (pane / l.columns) * h, w, h};
}

// Digits follow the numeric keypad's grid, with 7 at top left; in 2 x 2, keys 7, 8, 4 and 5 lock
// panes 0 to 3.
int LockKeyPane(int layout, int digit) {
    switch (digit) {
        case 7: return 0;
        case 8: return layout >= 1 ? 1 : -1;
        case 9: return layout >= 3 ? 2 : -1;
        case 4: return layout == 2 ? 2 : layout >= 3 ? 3 : -1;
        case 5: return layout == 2 ? 3 : layout >= 3 ? 4 : -1;
        case 6: return layout >= 3 ? 5 : -1;
        case 1: case 2: case 3: return layout == 4 ? 5 + digit : -1;
        default: return -1;
    }
}

double ZoomStep(bool shift, bool ctrl, bool alt) {
    if (alt) return 0;
    if (!shift && !ctrl) return 0.1;
    if (ctrl && !shift) return 0.01;
    if (ctrl && shift) return 0.005;
    return 0;
}

// The single-pane layout gives 1 only once begun.
int PaneFills(int layout, bool begun, bool refill) {
    const TPaneLayout& l = Layout(layout);
    if (l.lastPane == 0) return begun ? 1 : 0;
    return l.lastPane + (refill ? 1 : 0);
}

}  // namespace SlideShowLayout
