#include "Engine/KVMetaList.h"

#include <algorithm>
#include <iterator>

#include "Engine/KVMeta.h"

namespace {

// Whether anyone but the list holds the record; a record of another kind counts as held.
bool HeldElsewhere(IKVMeta* meta) {
    auto* own = dynamic_cast<TKVMeta*>(meta);
    return !own || own->HeldElsewhere();
}

}  // namespace

TKVMetaList::TKVMetaList(int thumbnailWidth, int thumbnailHeight)
    : thumbnailWidth_(thumbnailWidth), thumbnailHeight_(thumbnailHeight) {}

TKVMetaList::~TKVMetaList() {
    std::vector<Entry> items;
    {
        std::lock_guard<TSlimMutex> guard(lock_);
        items.swap(items_);
    }
    for (Entry& e : items) e.meta.Reset();
}

bool TKVMetaList::FindLocked(uint32_t key, int32_t size, int& index) const {
    int lo = 0, hi = int(items_.size()) - 1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const Entry& e = items_[size_t(mid)];
        const int c = e.size < size ? -1 : e.size > size ? 1 : e.key < key ? -1 : e.key > key ? 1 : 0;
        if (c == 0) {
            index = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    index = lo;
    return false;
}

bool TKVMetaList::Find(uint32_t key, int32_t size, int& index) const {
    std::lock_guard<TSlimMutex> guard(lock_);
    return FindLocked(key, size, index);
}

TRef<IKVMeta> TKVMetaList::Get(uint32_t key, int32_t size) const {
    std::lock_guard<TSlimMutex> guard(lock_);
    int index = 0;
    if (!FindLocked(key, size, index)) return TRef<IKVMeta>();
    items_[size_t(index)].used = ++clock_;
    return items_[size_t(index)].meta;
}

void TKVMetaList::Insert(uint32_t key, int32_t size, IKVMeta* meta) {
    std::vector<TRef<IKVMeta>> dropped;  // released after the lock, last
    std::lock_guard<TSlimMutex> guard(lock_);
    int index = 0;
    if (FindLocked(key, size, index)) throw Exception("Duplicate Item Inserted");
    items_.insert(items_.begin() + index, Entry{size, key, TRef<IKVMeta>(meta), ++clock_});
    AfterInsertLocked(dropped);
}

TRef<IKVMeta> TKVMetaList::GetOrCreate(uint32_t key, int32_t size, bool withThumbnail) {
    std::vector<TRef<IKVMeta>> dropped;
    std::lock_guard<TSlimMutex> guard(lock_);
    int index = 0;
    if (FindLocked(key, size, index)) {
        items_[size_t(index)].used = ++clock_;
        return items_[size_t(index)].meta;
    }
    TRef<TKVMeta> meta = TKVMeta::Find(key, size, withThumbnail);
    TRef<IKVMeta> result(meta.Get());
    items_.insert(items_.begin() + index, Entry{size, key, result, ++clock_});
    AfterInsertLocked(dropped);
    return result;
}

void TKVMetaList::GetOrCreateIndexedMany(const std::vector<std::pair<uint32_t, int32_t>>& wanted,
                                         std::vector<TRef<IKVMeta>>& found) {
    found.assign(wanted.size(), TRef<IKVMeta>());
    std::vector<std::pair<uint32_t, int32_t>> missing;
    std::vector<size_t> missingAt;
    {
        std::lock_guard<TSlimMutex> guard(lock_);
        for (size_t i = 0; i < wanted.size(); ++i) {
            int index = 0;
            if (FindLocked(wanted[i].first, wanted[i].second, index)) {
                items_[size_t(index)].used = ++clock_;
                found[i] = items_[size_t(index)].meta;
            } else {
                missing.push_back(wanted[i]);
                missingAt.push_back(i);
            }
        }
    }
    if (missing.empty()) return;
    // Found outside the list's lock, so that the loader threads find theirs side by side (one
    // content still has one record: TKVMeta shares it).
    std::vector<TRef<TKVMeta>> records;
    TKVMeta::FindIndexedMany(missing, records);
    std::vector<TRef<IKVMeta>> dropped;  // released after the lock, last
    std::lock_guard<TSlimMutex> guard(lock_);
    std::vector<Entry> fresh;
    for (size_t j = 0; j < missing.size(); ++j) {
        if (!records[j]) continue;
        const auto [key, size] = missing[j];
        int index = 0;
        if (FindLocked(key, size, index)) {
            // Put in meanwhile by another thread.
            items_[size_t(index)].used = ++clock_;
            found[missingAt[j]] = items_[size_t(index)].meta;
            continue;
        }
        found[missingAt[j]] = TRef<IKVMeta>(records[j].Get());
        fresh.push_back(Entry{size, key, found[missingAt[j]], ++clock_});
    }
    if (fresh.empty()) return;
    if (fresh.size() <= 2) {
        // A record or two: each put in its place.
        for (Entry& e : fresh) {
            int index = 0;
            if (!FindLocked(e.key, e.size, index)) items_.insert(items_.begin() + index, std::move(e));
        }
        AfterInsertLocked(dropped);
        return;
    }
    // Merged in one pass, not inserted one by one: a large list moves once.
    auto before = [](const Entry& a, const Entry& b) { return a.size != b.size ? a.size < b.size : a.key < b.key; };
    std::sort(fresh.begin(), fresh.end(), before);
    // The same content twice in one call is one record: once in the list.
    fresh.erase(std::unique(fresh.begin(), fresh.end(),
                            [](const Entry& a, const Entry& b) { return a.size == b.size && a.key == b.key; }),
                fresh.end());
    // From the back, in the list's own room (which grows by doubling): no second list is made
    // for each batch. None of them is in the list already (looked for above, under this lock).
    size_t from = items_.size(), take = fresh.size();
    items_.resize(items_.size() + fresh.size(), Entry{0, 0, TRef<IKVMeta>(), 0});
    for (size_t to = items_.size(); take > 0;) {
        if (from > 0 && before(fresh[take - 1], items_[from - 1]))
            items_[--to] = std::move(items_[--from]);
        else
            items_[--to] = std::move(fresh[--take]);
    }
    AfterInsertLocked(dropped);
}

void TKVMetaList::AfterInsertLocked(std::vector<TRef<IKVMeta>>& dropped) {
    if (items_.size() < highWater_) return;
    TakeUnheldLocked(kRecentKept, dropped);
    highWater_ = std::max(kMinHighWater, items_.size() * 2);
}

void TKVMetaList::TakeUnheldLocked(size_t keepRecent, std::vector<TRef<IKVMeta>>& dropped) {
    std::vector<uint64_t> unheld;
    for (const Entry& e : items_)
        if (!HeldElsewhere(e.meta.Get())) unheld.push_back(e.used);
    if (unheld.size() <= keepRecent) return;
    // The stamps are unique: everything used before the keepRecent-th latest goes.
    std::nth_element(unheld.begin(), unheld.begin() + ptrdiff_t(keepRecent), unheld.end(), std::greater<uint64_t>());
    const uint64_t newestDropped = unheld[keepRecent];
    size_t kept = 0;
    for (Entry& e : items_) {
        if (e.used <= newestDropped && !HeldElsewhere(e.meta.Get())) {
            dropped.push_back(std::move(e.meta));
            continue;
        }
        items_[kept++] = std::move(e);
    }
    items_.resize(kept);
}

void TKVMetaList::DropUnheld(size_t keepRecent) {
    std::vector<TRef<IKVMeta>> dropped;
    std::lock_guard<TSlimMutex> guard(lock_);
    TakeUnheldLocked(keepRecent, dropped);
    highWater_ = std::max(kMinHighWater, items_.size() * 2);
}

void TKVMetaList::SetThumbnailSize(int width, int height) {
    std::vector<TRef<IKVMeta>> records;
    {
        std::lock_guard<TSlimMutex> guard(lock_);
        if (width == thumbnailWidth_ && height == thumbnailHeight_) return;
        thumbnailWidth_ = width;
        thumbnailHeight_ = height;
        for (const Entry& e : items_) records.push_back(e.meta);
    }
    for (const TRef<IKVMeta>& meta : records) meta->FreeThumbnail();
}

int TKVMetaList::ThumbnailWidth() const {
    std::lock_guard<TSlimMutex> guard(lock_);
    return thumbnailWidth_;
}

int TKVMetaList::ThumbnailHeight() const {
    std::lock_guard<TSlimMutex> guard(lock_);
    return thumbnailHeight_;
}

int TKVMetaList::Count() const {
    std::lock_guard<TSlimMutex> guard(lock_);
    return int(items_.size());
}
