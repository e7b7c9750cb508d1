// The file list's order: the eight sort keys and the comparison of two items by one of them,
// over what the items already hold in memory (sizes, times, column texts, metadata records);
// a sort never reads a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace browse {

enum TSortKey : int {
    skName = 0,
    skSize,
    skType,
    skDate,
    skDimensions,
    skBitDepth,
    skDescription,
    skKeyword,
};
constexpr int kSortKeyCount = 8;
bool ValidSortKey(int key);

// What a comparison reads of one item. Only the fields of the key in use need be filled.
struct TSortFields {
    uint64_t size = 0;
    uint64_t modified = 0;   // a file time; with its upper 32 bits zero it counts as missing
    std::string_view text;   // the type text (skType), the keywords text (skKeyword)
    bool hasMeta = false;    // a metadata record is attached
    int32_t width = 0, height = 0, bitCount = 0;
    std::string description;
};

// Which fields the key reads: the size, the time, a column text, the metadata record.
bool SortKeyReadsMeta(int key);

// Negative, zero or positive: a before, with or after b under the key; a tie of the key falls to
// the item order `idOrder` (asked only then). Backward reverses the sign. Every key gives a strict
// weak order when idOrder does, so equal keys are ordered by name and never at random.
int CompareForSort(int key, const TSortFields& a, const TSortFields& b, const std::function<int()>& idOrder,
                   bool forward);

// The sort after a click on a report column: the same column flips the direction, another keeps
// it; the key becomes the column's.
struct TSortOrder {
    int key = skName;
    bool forward = true;
    bool operator==(const TSortOrder&) const = default;
};
TSortOrder SortAfterColumnClick(TSortOrder now, int column);

}  // namespace browse

class TListItem;
class TCustomKVListView;

namespace browse {

// Two rows of the file list compared by the key, from what they hold in memory.
int CompareListItems(TListItem* a, TListItem* b, int key, bool forward);
// Whether the list's rows stand in the key's order: one comparison per neighbouring pair, far
// fewer than a sort, so a change that leaves the order as it was costs no sort.
bool ListInOrder(TCustomKVListView& view, int key, bool forward);

}  // namespace browse
