// Placement of aligned controls inside their parent, without any window: the parent hands in
// its children's alignments and bounds and places each one where this says.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

enum TAlign : std::uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

struct TAlignBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

struct TAlignItem {
    TAlign align = alNone;
    bool visible = true;
    int left = 0, top = 0, width = 0, height = 0;
};

// Lays the visible aligned items out in the order top, bottom, left, right, client. Within one
// alignment they keep their order on screen: top ones by their top edge, bottom ones from the
// lowest bottom edge up, left ones by their left edge, right ones from the rightmost right edge
// in; equal positions keep the list order, except that `pinned` (the item being moved or sized,
// or -1) goes first. Each item is placed through `place` (index, proposed bounds), which may
// change the bounds to those the item really took (a control with a fixed height, say); the
// space left over is given back in `area`.
void AlignItems(const std::vector<TAlignItem>& items, TAlignBox& area, int pinned,
                const std::function<void(int index, TAlignItem& bounds)>& place);
