// The colour tables of the colour button: a grid of colours addressed by cell (x, y) or by a
// 1-based linear index, the palette window's geometry and hit test, and the text form in which a
// button's custom colours are kept in the registry. Nothing here needs a window.
#pragma once

#include <string>
#include <vector>

#include "Platform/Colors.h"
#include "Platform/SysUtils.h"

GLIMMORA_EXCEPTION(EColorArrayIndexError, Exception);

// XSize x YSize colours. Cell (x, y), both 1-based, is element x + (y - 1) * XSize of the linear
// order. An index or a cell outside the grid raises EColorArrayIndexError.
class TColorArrayClass {
public:
    TColorArrayClass(int xSize = 0, int ySize = 0, TColor fill = 0);

    int XSize() const { return xSize_; }
    int YSize() const { return ySize_; }
    // A new size reallocates the colours; they start as `fill`.
    void SetXSize(int n) { Resize(n, ySize_); }
    void SetYSize(int n) { Resize(xSize_, n); }
    void Resize(int xSize, int ySize, TColor fill = 0);
    int Count() const { return xSize_ * ySize_; }

    TColor Item(int index) const;  // 1-based
    void SetItem(int index, TColor c);
    TColor Cell(int x, int y) const;
    void SetCell(int x, int y, TColor c);
    // The linear index of the first colour equal to c, or 0.
    int IndexOf(TColor c) const;

    bool operator==(const TColorArrayClass& o) const = default;

private:
    int Linear(int x, int y) const;
    int xSize_ = 0, ySize_ = 0;
    std::vector<TColor> colors_;
};

namespace ColorPalette {

constexpr int kCell = 18;
constexpr int kColumns = 4;
constexpr int kRows = 5;
constexpr int kClientWidth = 72;
constexpr int kOtherTop = 98, kOtherLeft = 1, kOtherWidth = 50, kOtherHeight = 21;
constexpr int kClientHeight = kOtherTop + kOtherHeight + 2;  // 121
// The other swatch's top row: it is drawn and answers clicks at y 96 to 113.
constexpr int kOtherSwatchTop = 96;
// The palette opens this far left of the work area's right edge when it would pass it.
constexpr int kRightMargin = 78;
// The arrow zone at the button's right edge: a click left of it cycles colours.
constexpr int kArrowZone = 13;

// The default 4 x 5 palette.
TColorArrayClass DefaultPalette();
// The palette on a display of 16 colours: the display's solid pen colours, at most the number of
// cells, fill the cells down the columns (the k-th goes to x = (k - 1) / YSize + 1,
// y = (k - 1) mod YSize + 1); cells left over keep their colours.
void PlacePenColors(const std::vector<TColor>& pens, TColorArrayClass& palette);

struct TCellPos {
    int x = -1, y = -1;
    bool operator==(const TCellPos&) const = default;
    bool Valid() const { return (x >= 1 && x <= kColumns && y >= 1 && y <= kRows) || IsOther(); }
    bool IsOther() const { return x == 0 && y == 0; }
};
constexpr TCellPos kNoCell{-1, -1};
constexpr TCellPos kOtherCell{0, 0};

// The square a cell is drawn in (the other swatch for (0, 0)), as left, top, right, bottom with
// right and bottom excluded.
struct TBox {
    int left, top, right, bottom;
};
TBox CellBox(TCellPos cell, int clientWidth = kClientWidth);
// The cell under a point of the palette's client area: a colour cell, the other swatch (0, 0)
// exactly where it is drawn, or kNoCell.
TCellPos HitTest(int x, int y, int clientWidth = kClientWidth);

// Arrow keys over the highlight: Left and Right wrap across the columns (nothing on the other
// swatch), Up and Down cycle the rows 1 to 5 and the other swatch; no highlight starts at (1, 1).
enum class TArrow { Left, Right, Up, Down };
TCellPos MoveHighlight(TCellPos from, TArrow key);

// The palette index after `index` when the colour part is clicked: the next cell, and after the
// last cell 0 (the other colour).
int NextCycleIndex(int index, int count);

// The hint over a cell: "RGB = 255 000 128".
std::string HintText(TColor c);

// Custom colours as the registry keeps them: 16 colours in the order (1,1), (1,2), (2,1) ...
// (8,2), each "$" and 8 upper-case hex digits, joined by ",".
std::string CustomColorsToString(const TColorArrayClass& colors);
// Fills the cells from such a text in the same order, at most their number; a piece that is
// not a number gives white; missing pieces leave the cells as they are.
void CustomColorsFromString(const std::string& text, TColorArrayClass& colors);
// The colour dialog's name for custom colour (x, y): "ColorA" ... "ColorP".
std::string CustomColorName(int x, int y);

}  // namespace ColorPalette
