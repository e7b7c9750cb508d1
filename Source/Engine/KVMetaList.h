// The metadata records in memory, ordered by byte size and then key, with the thumbnail box that
// the file list shows. The loader thread finds or makes records here while the user-interface
// thread changes the box: the list locks itself.
//
// The list does not keep every record it has seen: once it has grown to twice what it held after
// the last clean-up, it lets go of the records that nobody else holds (no item, no row, no
// loader), keeping the most recently used of those. A record let go of is read again from its
// cache file when asked for.
#pragma once

#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "FileSys/KVMetaIntf.h"
#include "Platform/Classes.h"
#include "Platform/SlimMutex.h"

class TKVMetaList : public TObject {
public:
    TKVMetaList(int thumbnailWidth, int thumbnailHeight);
    // Releases every record, first to last.
    ~TKVMetaList() override;

    // The record of a key and size, or none.
    TRef<IKVMeta> Get(uint32_t key, int32_t size) const;
    // Inserts at its ordered place; a record already there raises "Duplicate Item Inserted".
    void Insert(uint32_t key, int32_t size, IKVMeta* meta);
    // The record of a content, found here, else the one alive elsewhere in the process, else
    // read from the cache (with its thumbnail in the same read when `withThumbnail`); in the
    // list afterwards. Raises what reading the cache file raises.
    TRef<IKVMeta> GetOrCreate(uint32_t key, int32_t size, bool withThumbnail = false);
    // The same for many (key, size) at once without opening a cache file: found here, else
    // alive elsewhere, else made from the cache folder's index while the cache file still
    // matches it; else none. The list's lock is taken twice for all.
    void GetOrCreateIndexedMany(const std::vector<std::pair<uint32_t, int32_t>>& wanted,
                                std::vector<TRef<IKVMeta>>& found);

    // A new box frees every thumbnail in memory and forgets its size, so that each is made
    // again; the same box does nothing.
    void SetThumbnailSize(int width, int height);
    int ThumbnailWidth() const;
    int ThumbnailHeight() const;
    int Count() const;

    // The records nobody else holds go, but for the `keepRecent` most recently used of them.
    void DropUnheld(size_t keepRecent = kRecentKept);
    static constexpr size_t kRecentKept = 256;

    // Binary search by size, then key: the position and true, or the insertion place and false.
    bool Find(uint32_t key, int32_t size, int& index) const;

private:
    struct Entry {
        int32_t size;
        uint32_t key;
        TRef<IKVMeta> meta;
        uint64_t used;  // when it was last asked for
    };
    bool FindLocked(uint32_t key, int32_t size, int& index) const;
    // Takes the records to let go of out of the list (released by the caller, outside the lock).
    void TakeUnheldLocked(size_t keepRecent, std::vector<TRef<IKVMeta>>& dropped);
    void AfterInsertLocked(std::vector<TRef<IKVMeta>>& dropped);

    mutable TSlimMutex lock_;
    mutable std::vector<Entry> items_;
    mutable uint64_t clock_ = 0;
    size_t highWater_ = kMinHighWater;
    static constexpr size_t kMinHighWater = 1024;
    int thumbnailWidth_, thumbnailHeight_;
};
