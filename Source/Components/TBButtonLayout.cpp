/*
 * Computes where a toolbar button draws its glyph, drop-down arrow and caption inside its client
 * rectangle. The caption is measured through the caller's callback within the width the glyph part
 * leaves. A margin or spacing of -1 is then solved from the room left along the layout axis.
 * Positions are placed per layout, then moved into the client rectangle's coordinates and one
 * pixel further when pressed.
 */
#include "Components/TBButtonLayout.h"

#include <algorithm>

TButtonLayoutResult CalcButtonLayout(const TButtonLayoutInput& in) {
    const int cw = in.client.right - in.client.left, ch = in.client.bottom - in.client.top;
    const bool hasGlyph = in.glyph.cx > 0 && in.glyph.cy > 0;
    const int gw = hasGlyph ? in.glyph.cx : 0, gh = hasGlyph ? in.glyph.cy : 0;
    const int aw = in.arrow ? DropArrowWidth : 0;
    const int partWidth = gw + aw;  // the glyph with the arrow beside it
    TButtonLayout layout = in.layout;
    // Without a glyph a vertical layout falls back to glyph-left, so an arrow or caption alone
    // still lines up horizontally.
    if (!hasGlyph && (layout == blGlyphTop || layout == blGlyphBottom)) layout = blGlyphLeft;
    const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;

    // Horizontal layouts leave the caption the width less the glyph-and-arrow part, any
    // non-negative spacing and 8 pixels. The result is clamped to 0 before measuring.
    int room = horizontal ? cw - partWidth - std::max(in.spacing, 0) - 8 : cw - 8;
    SIZE text = in.measureCaption ? in.measureCaption(std::max(room, 0)) : SIZE{0, 0};
    if (text.cx <= 0 || text.cy <= 0) text = SIZE{0, 0};

    const int part = horizontal ? partWidth : gh;     // along the layout axis
    const int textAlong = horizontal ? text.cx : text.cy;
    const int extent = horizontal ? cw : ch;
    int margin = in.margin, spacing = in.spacing;
    if (part == 0 || textAlong == 0) spacing = 0;
    if (margin == -1) {
        if (spacing == -1) {
            // Both -1 splits the free room three ways: extent 60, part 16, text 20 gives margin =
            // spacing = (60 - 36) / 3 = 8.
            margin = (extent - (part + textAlong)) / 3;
            spacing = margin;
        } else {
            // Centres the group, rounding up: extent 60, part 16, spacing 4, text 20 gives (60 -
            // 40 + 1) / 2 = 10.
            margin = (extent - (part + spacing + textAlong) + 1) / 2;
        }
    } else if (spacing == -1) {
        spacing = (extent - (margin + part) - textAlong) / 2;
    }

    TButtonLayoutResult r;
    POINT caption{};
    switch (layout) {
        case blGlyphLeft:
            r.glyph = POINT{margin, (ch - gh + 1) / 2};
            caption = POINT{margin + part + spacing, (ch - text.cy + 1) / 2};
            break;
        case blGlyphRight:
            r.glyph = POINT{extent - margin - aw - gw, (ch - gh + 1) / 2};
            caption = POINT{r.glyph.x - spacing - text.cx, (ch - text.cy + 1) / 2};
            break;
        case blGlyphTop:
            r.glyph = POINT{(cw - partWidth + 1) / 2, margin};
            caption = POINT{(cw - text.cx + 1) / 2, margin + gh + spacing};
            break;
        case blGlyphBottom:
            r.glyph = POINT{(cw - partWidth + 1) / 2, extent - margin - gh};
            caption = POINT{(cw - text.cx + 1) / 2, r.glyph.y - spacing - text.cy};
            break;
    }
    // With a glyph the arrow sits right after it, centred on the glyph's height; otherwise it
    // takes the glyph's x and is centred in the client height.
    if (hasGlyph)
        r.arrow = POINT{r.glyph.x + gw, r.glyph.y + (gh - DropArrowHeight + 1) / 2};
    else
        r.arrow = POINT{r.glyph.x, (ch - DropArrowHeight + 1) / 2};

    const int dx = in.client.left + (in.pressed ? 1 : 0), dy = in.client.top + (in.pressed ? 1 : 0);
    r.glyph.x += dx;
    r.glyph.y += dy;
    r.arrow.x += dx;
    r.arrow.y += dy;
    r.caption = RECT{caption.x + dx, caption.y + dy, caption.x + dx + text.cx, caption.y + dy + text.cy};
    return r;
}
