// Bringing a folder's child list in line with a fresh listing of the folder. Every file system
// lists its own way; they all merge the same way: in key order, a new entry becomes an item
// (one "added" event), an item whose entry went is closed (one "removed" event), and an item
// still listed stays the same object and tells nobody.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "FileSys/FSIntf.h"

namespace listing {

// Sorts the fresh entries by key (`keyOf(entry)`), in the order the child lists keep; entries of
// equal keys keep their order.
template <class T, class KeyOf>
void SortByKey(std::vector<T>& fresh, KeyOf keyOf) {
    std::stable_sort(fresh.begin(), fresh.end(), [&](const T& a, const T& b) { return CompareText(keyOf(a), keyOf(b)) < 0; });
}

// Walks the fresh entries (sorted by key) and the list's entries together, in key order:
// `added(entry)` for a fresh entry the list lacks, `gone(listEntry)` for a list entry the listing
// lacks, `kept(entry, listEntry)` for one in both.
template <class T, class KeyOf, class Added, class Gone, class Kept>
void Walk(const std::vector<T>& fresh, KeyOf keyOf, const std::vector<TFSItemList::Entry>& old, Added added, Gone gone,
          Kept kept) {
    size_t i = 0, j = 0;
    while (i < fresh.size() || j < old.size()) {
        int c = i == fresh.size() ? 1 : j == old.size() ? -1 : CompareText(keyOf(fresh[i]), old[j].name);
        if (c < 0) {
            added(fresh[i++]);
        } else if (c > 0) {
            gone(old[j++]);
        } else {
            kept(fresh[i++], old[j++]);
        }
    }
}

// `added(entry)` for each fresh entry (sorted by key) the list lacks, in key order.
template <class T, class KeyOf, class Added>
void ForEachNew(const std::vector<T>& fresh, KeyOf keyOf, const std::vector<TFSItemList::Entry>& old, Added added) {
    Walk(fresh, keyOf, old, added, [](const TFSItemList::Entry&) {}, [](const T&, const TFSItemList::Entry&) {});
}

// Merges the fresh entries (sorted by key) into the folders or the files of `parent`, as they
// were when `old` was taken of them: `make(entry)` gives the item of a new entry, which is added;
// items whose entry went are closed; `kept(entry, item)` sees each item still listed.
template <class T, class KeyOf, class Make, class Kept>
void MergeChildren(IFSItem* parent, bool folders, const std::vector<T>& fresh, KeyOf keyOf,
                   const std::vector<TFSItemList::Entry>& old, Make make, Kept kept) {
    Walk(
        fresh, keyOf, old,
        [&](const T& e) {
            TRef<IFSItem> child = make(e);
            if (folders)
                parent->AddFolder(child.Get());
            else
                parent->AddFile(child.Get());
        },
        [](const TFSItemList::Entry& gone) { gone.item->Close(); },
        [&](const T& e, const TFSItemList::Entry& listed) { kept(e, listed.item.Get()); });
}

// The same against the list as it is now.
template <class T, class KeyOf, class Make, class Kept>
void MergeChildren(IFSItem* parent, bool folders, const std::vector<T>& fresh, KeyOf keyOf, Make make, Kept kept) {
    MergeChildren(parent, folders, fresh, keyOf, (folders ? parent->GetFolders() : parent->GetFiles()).Snapshot(), make,
                  kept);
}

}  // namespace listing
