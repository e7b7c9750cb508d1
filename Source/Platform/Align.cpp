/*
 * Sorts the visible items of each alignment into their on-screen order, then hands each item a
 * strip cut from the area still free. PlacingOrder builds that order by insertion and puts the
 * pinned item first. AlignItems goes through top, bottom, left, right and client in that order.
 * For each item it proposes bounds, lets `place` adjust them, then shrinks `area` by what the item
 * really took.
 */
#include "Platform/Align.h"

namespace {

// Whether a (being inserted) goes before b in the placing order of one alignment.
bool InsertBefore(const TAlignItem& a, const TAlignItem& b, TAlign align) {
    switch (align) {
        case alTop: return a.top < b.top;
        // For bottom and right the test is ">=", so when edges are equal a later item is inserted
        // ahead of the earlier ones.
        case alBottom: return a.top + a.height >= b.top + b.height;
        case alLeft: return a.left < b.left;
        case alRight: return a.left + a.width >= b.left + b.width;
        default: return false;
    }
}

std::vector<int> PlacingOrder(const std::vector<TAlignItem>& items, TAlign align, int pinned) {
    std::vector<int> order;
    // The pinned item is honoured only when it is in range, visible and of this alignment;
    // otherwise the order is purely positional.
    if (pinned >= 0 && pinned < static_cast<int>(items.size()) && items[pinned].align == align &&
        items[pinned].visible)
        order.push_back(pinned);
    for (int i = 0; i < static_cast<int>(items.size()); ++i) {
        if (i == pinned || items[i].align != align || !items[i].visible) continue;
        size_t j = 0;
        while (j < order.size() && !InsertBefore(items[i], items[order[j]], align)) ++j;
        order.insert(order.begin() + static_cast<long>(j), i);
    }
    return order;
}

}  // namespace

void AlignItems(const std::vector<TAlignItem>& items, TAlignBox& area, int pinned,
                const std::function<void(int, TAlignItem&)>& place) {
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        for (int index : PlacingOrder(items, align, pinned)) {
            TAlignItem b = items[index];
            // A negative free size is clamped to 0, so an overfull parent proposes zero widths and
            // heights rather than negative ones.
            int w = area.Width() < 0 ? 0 : area.Width();
            int h = area.Height() < 0 ? 0 : area.Height();
            switch (align) {
                case alTop: b.left = area.left; b.top = area.top; b.width = w; break;
                case alBottom: b.left = area.left; b.top = area.bottom - b.height; b.width = w; break;
                case alLeft: b.left = area.left; b.top = area.top; b.height = h; break;
                case alRight: b.left = area.right - b.width; b.top = area.top; b.height = h; break;
                default: b.left = area.left; b.top = area.top; b.width = w; b.height = h; break;
            }
            place(index, b);
            switch (align) {
                // The area shrinks by the bounds as `place` left them, so an item that kept a
                // fixed height frees only that height. Client items don't shrink it, so each one
                // gets the whole remaining area.
                case alTop: area.top += b.height; break;
                case alBottom: area.bottom -= b.height; break;
                case alLeft: area.left += b.width; break;
                case alRight: area.right -= b.width; break;
                default: break;
            }
        }
    }
}
