#include "Engine/KVMetaList.h"

#include "Engine/KVMeta.h"

TKVMetaList::TKVMetaList(int thumbnailWidth, int thumbnailHeight)
    : thumbnailWidth_(thumbnailWidth), thumbnailHeight_(thumbnailHeight) {}

TKVMetaList::~TKVMetaList() {
    std::vector<Entry> items;
    {
        std::lock_guard<std::mutex> guard(lock_);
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
    std::lock_guard<std::mutex> guard(lock_);
    return FindLocked(key, size, index);
}

TRef<IKVMeta> TKVMetaList::Get(uint32_t key, int32_t size) const {
    std::lock_guard<std::mutex> guard(lock_);
    int index = 0;
    return FindLocked(key, size, index) ? items_[size_t(index)].meta : TRef<IKVMeta>();
}

void TKVMetaList::Insert(uint32_t key, int32_t size, IKVMeta* meta) {
    std::lock_guard<std::mutex> guard(lock_);
    int index = 0;
    if (FindLocked(key, size, index)) throw Exception("Duplicate Item Inserted");
    items_.insert(items_.begin() + index, Entry{size, key, TRef<IKVMeta>(meta)});
}

TRef<IKVMeta> TKVMetaList::GetOrCreate(uint32_t key, int32_t size) {
    std::lock_guard<std::mutex> guard(lock_);
    int index = 0;
    if (FindLocked(key, size, index)) return items_[size_t(index)].meta;
    TRef<TKVMeta> meta = TKVMeta::Find(key, size);
    TRef<IKVMeta> result(meta.Get());
    items_.insert(items_.begin() + index, Entry{size, key, result});
    return result;
}

void TKVMetaList::SetThumbnailSize(int width, int height) {
    std::vector<TRef<IKVMeta>> records;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (width == thumbnailWidth_ && height == thumbnailHeight_) return;
        thumbnailWidth_ = width;
        thumbnailHeight_ = height;
        for (const Entry& e : items_) records.push_back(e.meta);
    }
    for (const TRef<IKVMeta>& meta : records) meta->FreeThumbnail();
}

int TKVMetaList::ThumbnailWidth() const {
    std::lock_guard<std::mutex> guard(lock_);
    return thumbnailWidth_;
}

int TKVMetaList::ThumbnailHeight() const {
    std::lock_guard<std::mutex> guard(lock_);
    return thumbnailHeight_;
}

int TKVMetaList::Count() const {
    std::lock_guard<std::mutex> guard(lock_);
    return int(items_.size());
}
