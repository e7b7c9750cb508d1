// Where a toolbar button puts its glyph, caption and drop-down arrow.
#pragma once

#include <windows.h>

#include <functional>

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

struct TButtonLayoutInput {
    RECT client{};          // the button's client rectangle less its border
    SIZE glyph{};           // 0 x 0 without a glyph
    bool arrow = false;     // a 9 x 3 drop-down arrow beside the glyph
    TButtonLayout layout = blGlyphLeft;
    int margin = -1;
    int spacing = 4;
    bool pressed = false;   // down or held down: the content moves by (1, 1)
    // Measures the caption within a width; returns 0 x 0 for no caption.
    std::function<SIZE(int maxWidth)> measureCaption;
};

struct TButtonLayoutResult {
    POINT glyph{};
    POINT arrow{};          // top-left of the arrow's 9 x 3 cell
    RECT caption{};
};

constexpr int DropArrowWidth = 9;
constexpr int DropArrowHeight = 3;

TButtonLayoutResult CalcButtonLayout(const TButtonLayoutInput& in);
