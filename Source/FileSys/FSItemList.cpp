/*
 * Keeps a folder's children in a vector sorted by name, so lookups run as a binary search. Names
 * may repeat: Find reports the first of equal names, and Add puts a new one after the last of
 * them, so equal names keep the order they were added in. IndexOfItem goes by pointer identity
 * with a linear scan instead.
 */
#include "FileSys/FSIntf.h"

// Folds only the ASCII letters a to z; other bytes, UTF-8 included, compare by value. When one
// name is a prefix of the other, the shorter sorts first, e.g. "AB" before "abc".
int CompareText(std::string_view a, std::string_view b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// On return, index is the first entry not below name, which is where it would be inserted. For
// example, with "A", "B", "b", "C" and name "B", index is 1 and the result is true.
bool TFSItemList::Find(std::string_view name, int& index) const {
    int lo = 0, hi = Count() - 1;
    bool found = false;
    while (lo <= hi) {
        int mid = (lo + hi) / 2;
        int c = CompareText(entries_[static_cast<size_t>(mid)].name, name);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) found = true;  // keep going left: the first of equal names
        }
    }
    index = lo;
    return found;
}

IFSItem* TFSItemList::Find(std::string_view name) const {
    int i;
    return Find(name, i) ? Item(i) : nullptr;
}

int TFSItemList::IndexOfItem(const IFSItem* item) const {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].item.Get() == item) return static_cast<int>(i);
    return -1;
}

int TFSItemList::Add(std::string name, TRef<IFSItem> item) {
    // A listing adds its items in order: past the last entry there is nothing to search.
    if (entries_.empty() || CompareText(entries_.back().name, name) <= 0) {
        entries_.push_back(Entry{std::move(name), std::move(item)});
        return Count() - 1;
    }
    int i;
    Find(name, i);
    while (i < Count() && CompareText(entries_[static_cast<size_t>(i)].name, name) == 0) ++i;
    entries_.insert(entries_.begin() + i, Entry{std::move(name), std::move(item)});
    return i;
}

void TFSItemList::Delete(int index) { entries_.erase(entries_.begin() + index); }
