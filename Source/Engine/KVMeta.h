// TKVMeta: the metadata record of one image content (CRC-32 key and byte size), kept in memory
// and in its cache file "<Data>\%08X-%d.VZC". Every operation may come from the user-interface
// thread or the loader thread: the record locks itself. Change events raised on a loader thread
// wait until the user-interface thread asks for them (DeliverPendingChanges), so that item and
// list-view listeners only ever run on the user-interface thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "FileSys/KVMetaIntf.h"
#include "Engine/KVMetaFile.h"

class TKVMeta final : public IKVMeta {
public:
    // The record of a content: read from its cache file (a missing file gives an empty record).
    // A file that exists but stays busy or unreadable raises EMetaCacheError, and no record is
    // made, so that nothing empty is ever written over it. Needs the shared TMetaManager
    // (Exception "Meta data cache not available" without it). Does not look for a live record:
    // that is TKVMetaList's and Rekey's business. With `withThumbnail` the thumbnail comes in
    // the same read, for a caller about to lock it: the next LockThumbnail takes it from memory.
    static TRef<TKVMeta> Open(uint32_t key, int32_t size, bool withThumbnail = false);
    // The record of a content alive anywhere in the process, else Open: one content never has
    // two records, whichever thread asks.
    static TRef<TKVMeta> Find(uint32_t key, int32_t size, bool withThumbnail = false);
    // For each (key, size): the record of the content alive anywhere in the process, else one
    // made from the cache folder's index alone, while its cache file still shows the length and
    // last-write time the index has for it; else none (nothing is read: the caller goes the long
    // way). Each lock is taken once for all.
    static void FindIndexedMany(const std::vector<std::pair<uint32_t, int32_t>>& wanted,
                                std::vector<TRef<TKVMeta>>& found);
    // A record for a file whose bytes could not be read: it has no cache file, its thumbnail has
    // failed, and it refuses new information. Rekey on it gives none.
    static TRef<IKVMeta> CreateFailed();

    // IRefCounted
    void AddRef() noexcept override { refs_.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override;
    // Takes a reference unless the record is already on its way out.
    bool TryAddRef() noexcept;
    // Whether more than one reference holds the record.
    bool HeldElsewhere() const noexcept { return refs_.load(std::memory_order_acquire) > 1; }

    // IKVMeta
    void AddChangeListener(TKVMetaListener listener) override;
    void RemoveChangeListener(TKVMetaListener listener) override;
    TRef<IKVMeta> Rekey(TStream& content) override;
    void LockThumbnail() override;
    void UnlockThumbnail() override;
    void FreeThumbnail() override;
    void CreateThumbnail(IFSItem* item, const uint8_t* bytes, size_t size, int boxWidth, int boxHeight,
                         uint8_t style) override;
    bool DrawThumbnail(HDC dc, const RECT& rect) override;
    void SetInfo(const TKeywordSet& keywords, const std::string& description, const std::string& collection,
                 const std::string& collectionName) override;
    bool HasThumbnail() override;
    bool ThumbnailFailed() override;
    TKeywordSet GetKeywords() override;
    std::string GetDescription() override;
    std::string GetCollection() override;
    std::string GetCollectionName() override;
    int32_t GetImageWidth() override { return Field(kvmeta_file::kImageWidthOffset); }
    int32_t GetImageHeight() override { return Field(kvmeta_file::kImageHeightOffset); }
    int32_t GetBitCount() override { return Field(kvmeta_file::kBitCountOffset); }
    int32_t GetPageCount() override { return Field(kvmeta_file::kPageCountOffset); }
    int32_t GetThumbnailWidth() override { return Field(kvmeta_file::kThumbWidthOffset); }
    int32_t GetThumbnailHeight() override { return Field(kvmeta_file::kThumbHeightOffset); }
    int32_t GetSize() override { return size_; }
    uint32_t GetKey() override { return key_; }
    bool NeedsThumbnail(int boxWidth, int boxHeight) override;
    void DeliverPendingChanges() override;

    // The thumbnail maker with the file named directly (the item only gives its name).
    void CreateThumbnailFromMemory(const std::string& fileName, const uint8_t* bytes, size_t size, int boxWidth,
                                   int boxHeight, uint8_t style);

    // For the loader and the tests.
    TKVMetaHeader Header() const;
    int LockCount() const;
    std::vector<uint8_t> Thumbnail() const;
    const std::string& CachePath() const { return path_; }

private:
    TKVMeta(uint32_t key, int32_t size, std::string path);
    ~TKVMeta() override;

    int32_t Field(size_t offset) const;
    // The header, and with `withThumbnail` the whole record, in one open and one read.
    void ReadRecord(bool withThumbnail);
    // Reads the tail into memory when it is a valid thumbnail of the header's size; otherwise
    // forgets the size so that the loader makes it again. True when one was read.
    bool ReadThumbnailLocked();
    // Writes the header (a failure leaves the record as it was in memory) and tells the index.
    void WriteHeader(const TKVMetaHeader& header);
    // Runs `write`, a change of the cache file that leaves `header` in it, inside the manager's
    // BeginRecordChange / EndRecordChange; the index then holds `header`, or forgets the record
    // when `write` raised (what it raised goes on).
    template <class F>
    void ChangeRecord(F&& write, const TKVMetaHeader& header);
    // Runs `f` on the shared manager, when there is one.
    template <class F>
    void WithManager(F&& f) const;
    // Makes the header's thumbnail size 0 when the header or the tail can not be trusted; when
    // trusted, `dibSize` (when given) is the thumbnail's packed size.
    static void Sanitize(TKVMetaHeader& header, const uint8_t* tail, size_t headLength, int64_t tailLength,
                         size_t* dibSize = nullptr);
    void NotifyChange(uint8_t reason);

    std::atomic<int> refs_{0};
    mutable std::mutex lock_;
    // Held while a header is made up and written to the cache file (taken before lock_), so
    // that each write starts from what the one before left.
    std::mutex writing_;
    int lockCount_ = 0;
    const uint32_t key_;
    const int32_t size_;
    std::vector<TKVMetaListener> listeners_;
    bool failed_ = false;
    bool detached_ = false;  // a failure record without a cache file
    TKVMetaHeader header_;
    // Empty: none in memory. Held with no lock only when it came with the record's first read.
    std::vector<uint8_t> thumbnail_;
    const std::string path_;
    uint32_t pending_ = 0;  // change reasons raised off the user-interface thread, as bits
};
