/*
 * Holds the colour grid and the pure helpers used by the colour button and its palette window: the
 * default palette, placement of a 16-colour display's pens, cell geometry and hit testing,
 * arrow-key movement, cycling, hints and the registry text of custom colours. The grid stores its
 * colours row by row in one vector, cell (x, y) at 1-based index x + (y - 1) * XSize, and every
 * checked access goes through Item or SetItem. The custom-colour text walks columns first instead,
 * so reading and writing both use ForEachStored to agree.
 */
#include "Components/ColorArray.h"

#include <algorithm>
#include <cstdio>

TColorArrayClass::TColorArrayClass(int xSize, int ySize, TColor fill) { Resize(xSize, ySize, fill); }

// Negative sizes become 0, giving an empty grid in which every access raises. The old colours are
// discarded, not kept.
void TColorArrayClass::Resize(int xSize, int ySize, TColor fill) {
    xSize_ = xSize < 0 ? 0 : xSize;
    ySize_ = ySize < 0 ? 0 : ySize;
    colors_.assign(static_cast<size_t>(xSize_ * ySize_), fill);
}

// Item, SetItem and Linear all raise the same error through this one function.
static void OutOfBounds() { throw EColorArrayIndexError("Array index out of bounds"); }

TColor TColorArrayClass::Item(int index) const {
    if (index < 1 || index > Count()) OutOfBounds();
    return colors_[static_cast<size_t>(index - 1)];
}

void TColorArrayClass::SetItem(int index, TColor c) {
    if (index < 1 || index > Count()) OutOfBounds();
    colors_[static_cast<size_t>(index - 1)] = c;
}

// Checks the cell itself and not only the result: (5, 1) in a 4-wide grid would otherwise alias
// (1, 2), index 5. For example, (2, 3) in a 4-wide grid is 2 + 2 * 4 = 10.
int TColorArrayClass::Linear(int x, int y) const {
    if (x < 1 || x > xSize_ || y < 1 || y > ySize_) OutOfBounds();
    return x + (y - 1) * xSize_;
}

TColor TColorArrayClass::Cell(int x, int y) const { return Item(Linear(x, y)); }
void TColorArrayClass::SetCell(int x, int y, TColor c) { SetItem(Linear(x, y), c); }

// Returns a 1-based index, so 0 means not found; among duplicates, the first in row order wins.
int TColorArrayClass::IndexOf(TColor c) const {
    for (int i = 0; i < Count(); ++i)
        if (colors_[static_cast<size_t>(i)] == c) return i + 1;
    return 0;
}

namespace ColorPalette {

// The table is indexed rows by columns, so rgb[y - 1][x - 1] is cell (x, y); row 2, column 3 is
// cell (3, 2).
TColorArrayClass DefaultPalette() {
    static const int rgb[kRows][kColumns][3] = {
        {{255, 255, 255}, {0, 0, 0}, {191, 191, 191}, {127, 127, 127}},
        {{255, 0, 0}, {127, 0, 0}, {255, 255, 0}, {127, 127, 0}},
        {{0, 255, 0}, {0, 127, 0}, {0, 255, 255}, {0, 127, 127}},
        {{0, 0, 255}, {0, 0, 127}, {255, 0, 255}, {127, 0, 127}},
        {{191, 215, 191}, {159, 191, 239}, {255, 247, 239}, {159, 159, 159}},
    };
    TColorArrayClass p(kColumns, kRows);
    for (int y = 1; y <= kRows; ++y)
        for (int x = 1; x <= kColumns; ++x) {
            const int* c = rgb[y - 1][x - 1];
            p.SetCell(x, y, RGBColor(c[0], c[1], c[2]));
        }
    return p;
}

void PlacePenColors(const std::vector<TColor>& pens, TColorArrayClass& palette) {
    int rows = palette.YSize();
    // A grid with no rows takes no pens, which also keeps the division below from dividing by
    // zero.
    if (rows <= 0) return;
    int n = std::min(static_cast<int>(pens.size()), palette.Count());
    // Fills each column downward: with 5 rows, pen k = 7 goes to x = 6 / 5 + 1 = 2, y = 6 % 5 + 1
    // = 2.
    for (int k = 1; k <= n; ++k) palette.SetCell((k - 1) / rows + 1, (k - 1) % rows + 1, pens[static_cast<size_t>(k - 1)]);
}

// Colour cells are 18-pixel squares from the client origin: (1, 1) covers 0 to 17, (2, 1) covers
// 18 to 35. The other swatch hangs 19 pixels in from the right edge.
TBox CellBox(TCellPos cell, int clientWidth) {
    if (cell.IsOther()) {
        // The swatch's rows 96 to 113, beside the button; a click there picks it.
        return {clientWidth - 19, kOtherSwatchTop, clientWidth - 19 + kCell, kOtherSwatchTop + kCell};
    }
    int left = (cell.x - 1) * kCell, top = (cell.y - 1) * kCell;
    return {left, top, left + kCell, top + kCell};
}

TCellPos HitTest(int x, int y, int clientWidth) {
    TBox other = CellBox(kOtherCell, clientWidth);
    // With the default width of 72, the other swatch's box is x 53 to 70, y 96 to 113.
    if (x >= other.left && x < other.right && y >= other.top && y < other.bottom) return kOtherCell;
    if (x < 0 || y < 0) return kNoCell;
    // Integer division maps pixels to cells: (40, 20) gives (3, 2). A point below the grid, such
    // as y 95, gives row 6 and so kNoCell.
    TCellPos c{x / kCell + 1, y / kCell + 1};
    return c.x >= 1 && c.x <= kColumns && c.y >= 1 && c.y <= kRows ? c : kNoCell;
}

TCellPos MoveHighlight(TCellPos from, TArrow key) {
    // Any invalid start, kNoCell included, lands on (1, 1) whatever the key.
    if (!from.Valid()) return {1, 1};
    switch (key) {
        case TArrow::Left:
        case TArrow::Right:
            if (from.IsOther()) return from;
            // Right: x % 4 + 1 turns 4 into 1. Left: (x + 2) % 4 + 1 turns 1 into 4 and 3 into 2.
            from.x = key == TArrow::Right ? from.x % kColumns + 1 : (from.x + kColumns - 2) % kColumns + 1;
            return from;
        case TArrow::Up:
        case TArrow::Down: {
            // Rows 1..5 then the other swatch (row 0), in a cycle of six.
            int row = from.IsOther() ? 0 : from.y;
            // Up from row 1 gives (1 + 5) % 6 = 0, the other swatch; Down from row 5 gives (5 + 1)
            // % 6 = 0 as well; Down from the swatch gives row 1.
            row = key == TArrow::Down ? (row + 1) % (kRows + 1) : (row + kRows) % (kRows + 1);
            if (row == 0) return kOtherCell;
            // Leaving the swatch lands in column 1, since the swatch has no column of its own.
            return {from.IsOther() ? 1 : from.x, row};
        }
    }
    return from;
}

// With 20 cells, 19 gives 20, 20 gives 0, and a negative index restarts at 0.
int NextCycleIndex(int index, int count) { return index >= count || index < 0 ? 0 : index + 1; }

std::string HintText(TColor c) {
    char text[32];
    // The low byte prints first, as red. %.3d pads each value to three digits, so 5 prints as 005.
    std::snprintf(text, sizeof text, "RGB = %.3d %.3d %.3d", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

// (1,1), (1,2), (2,1), (2,2) ...: x outer, y inner.
template <class F>
static void ForEachStored(const TColorArrayClass& colors, F f) {
    for (int x = 1; x <= colors.XSize(); ++x)
        for (int y = 1; y <= colors.YSize(); ++y) f(x, y);
}

// Writes in ForEachStored order, so an 8 x 2 grid gives (1,1), (1,2), (2,1) and so on. Each value
// is the whole 32-bit TColor.
std::string CustomColorsToString(const TColorArrayClass& colors) {
    std::string s;
    ForEachStored(colors, [&](int x, int y) {
        if (!s.empty()) s += ',';
        s += '$' + IntToHex(static_cast<uint32_t>(colors.Cell(x, y)), 8);
    });
    return s;
}

// An empty text leaves every cell as it is. Otherwise the text is split at each comma, keeping
// empty pieces, and the pieces are matched to cells in ForEachStored order; extra pieces are
// ignored.
void CustomColorsFromString(const std::string& text, TColorArrayClass& colors) {
    if (text.empty()) return;
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    size_t i = 0;
    ForEachStored(colors, [&](int x, int y) {
        // A piece that does not parse, including an empty one between two commas, becomes clWhite.
        if (i < pieces.size()) colors.SetCell(x, y, StrToIntDef(pieces[i], clWhite));
        ++i;
    });
}

// Letters run row by row, 8 to a row: (1, 1) is A, (8, 1) is H, (1, 2) is I.
std::string CustomColorName(int x, int y) { return std::string("Color") + static_cast<char>('A' + (y - 1) * 8 + x - 1); }

}  // namespace ColorPalette
