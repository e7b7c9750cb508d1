#include "App/BrowserSort.h"

int CompareText(std::string_view a, std::string_view b);

namespace browse {

namespace {

template <class T>
int ThreeWay(T a, T b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

int Sign(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

bool TimePresent(uint64_t time) { return (time >> 32) != 0; }

// Items without a record come first; two without compare equal.
int CompareMetaPresence(const TSortFields& a, const TSortFields& b) {
    if (a.hasMeta == b.hasMeta) return 0;
    return a.hasMeta ? 1 : -1;
}

int CompareKey(int key, const TSortFields& a, const TSortFields& b) {
    switch (key) {
        case skSize:
            return ThreeWay(a.size, b.size);
        case skType:
        case skKeyword:
            return Sign(CompareText(a.text, b.text));
        case skDate: {
            const bool pa = TimePresent(a.modified), pb = TimePresent(b.modified);
            if (pa != pb) return pa ? 1 : -1;
            // File times are UTC: their order is the order of the moments, also across a change of
            // the clock (local times repeat an hour when summer time ends).
            return pa ? ThreeWay(a.modified, b.modified) : 0;
        }
        case skDimensions:
            if (!a.hasMeta || !b.hasMeta) return CompareMetaPresence(a, b);
            if (int c = ThreeWay(a.width, b.width)) return c;
            return ThreeWay(a.height, b.height);
        case skBitDepth:
            if (!a.hasMeta || !b.hasMeta) return CompareMetaPresence(a, b);
            return ThreeWay(a.bitCount, b.bitCount);
        case skDescription:
            if (!a.hasMeta || !b.hasMeta) return CompareMetaPresence(a, b);
            return Sign(CompareText(a.description, b.description));
        default:
            return 0;  // by name: the item order alone
    }
}

}  // namespace

bool ValidSortKey(int key) { return key >= 0 && key < kSortKeyCount; }

bool SortKeyReadsMeta(int key) { return key == skDimensions || key == skBitDepth || key == skDescription; }

int CompareForSort(int key, const TSortFields& a, const TSortFields& b, const std::function<int()>& idOrder,
                   bool forward) {
    int c = CompareKey(key, a, b);
    if (c == 0 && idOrder) c = Sign(idOrder());
    return forward ? c : -c;
}

TSortOrder SortAfterColumnClick(TSortOrder now, int column) {
    if (column == now.key) now.forward = !now.forward;
    now.key = column;
    return now;
}

}  // namespace browse
