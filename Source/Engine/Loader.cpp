#include "Engine/Loader.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

#include "Engine/Crc32.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaManager.h"
#include "Platform/Clock.h"
#include "Platform/SlimMutex.h"

namespace {

// Reads exactly `size` bytes in large pieces straight into `into`; false when the stream ends
// early.
bool ReadWhole(TStream& stream, uint8_t* into, size_t size) {
    size_t done = 0;
    while (done < size) {
        const int32_t chunk = int32_t(std::min<size_t>(size - done, size_t(1) << 24));
        const int32_t got = stream.Read(into + done, chunk);
        if (got <= 0) return false;  // shorter than it said: not the whole file
        done += size_t(got);
    }
    return true;
}

}  // namespace

bool ReadItemBytes(IFSItem* item, std::vector<uint8_t>& bytes, int64_t limit) {
    bytes.clear();
    try {
        std::unique_ptr<TStream> stream = item->OpenStream(omRead);
        if (!stream) return false;
        const int64_t size = stream->Size();
        if (size < 0 || size > int64_t(INT32_MAX) || size > limit) return false;
        bytes.resize(size_t(size));
        stream->SetPosition(0);
        if (ReadWhole(*stream, bytes.data(), bytes.size())) return true;
        bytes.clear();
        return false;
    } catch (const std::exception&) {
        bytes.clear();
        return false;
    }
}

namespace {

// A read buffer, kept from one load to the next: keying a file reads it whole into memory already
// mapped instead of a fresh allocation of its size each time. Files up to kKeepContentBytes are
// read whole (the thumbnail is then made from the same bytes); a buffer above kKeptBytes is let go
// of after the load.
class TReadBuffer {
public:
    static constexpr size_t kKeepContentBytes = size_t(64) << 20;
    static constexpr size_t kKeptBytes = size_t(16) << 20;
    uint8_t* Get(size_t n) {
        if (n > capacity_) {
            data_.reset();
            data_.reset(new uint8_t[n]);
            capacity_ = n;
        }
        return data_.get();
    }
    void Trim() {
        if (capacity_ <= kKeptBytes) return;
        data_.reset();
        capacity_ = 0;
    }

private:
    std::unique_ptr<uint8_t[]> data_;
    size_t capacity_ = 0;
};

// The buffers between loads: a load borrows one and gives it back, so that the loader threads
// read into memory they used before. They are not thread-local objects: the C++ library ends
// those through a key of the threads library that it deletes at exit, and with this tool chain
// that deletion could wait forever for a loader thread ending at the same moment (the program
// then never ended). The pool is never destroyed, so a load still running at exit finds it.
class TReadBuffers {
public:
    std::unique_ptr<TReadBuffer> Take() {
        {
            std::lock_guard<TSlimMutex> guard(lock_);
            if (!idle_.empty()) {
                std::unique_ptr<TReadBuffer> buffer = std::move(idle_.back());
                idle_.pop_back();
                return buffer;
            }
        }
        return std::make_unique<TReadBuffer>();
    }
    void Give(std::unique_ptr<TReadBuffer> buffer) noexcept {
        if (!buffer) return;
        buffer->Trim();
        try {
            std::lock_guard<TSlimMutex> guard(lock_);
            idle_.push_back(std::move(buffer));
        } catch (...) {
            // no room to keep it: it goes
        }
    }

private:
    TSlimMutex lock_;
    std::vector<std::unique_ptr<TReadBuffer>> idle_;
};

TReadBuffers& ReadBuffers() {
    static TReadBuffers* const buffers = new TReadBuffers;
    return *buffers;
}

// A buffer borrowed for one load.
class TBorrowedBuffer {
public:
    TBorrowedBuffer() : buffer_(ReadBuffers().Take()) {}
    TBorrowedBuffer(const TBorrowedBuffer&) = delete;
    TBorrowedBuffer& operator=(const TBorrowedBuffer&) = delete;
    ~TBorrowedBuffer() { ReadBuffers().Give(std::move(buffer_)); }
    TReadBuffer& operator*() const { return *buffer_; }

private:
    std::unique_ptr<TReadBuffer> buffer_;
};

// The piece a file is read and keyed in: small enough to stay in the processor's cache.
constexpr size_t kKeyPiece = size_t(256) << 10;

// The key and size of the file's content; `content` and `length` receive its bytes (in `buffer`,
// valid until its next use) when it was small enough to read whole, else null.
bool KeyContent(IFSItem* item, TReadBuffer& buffer, uint32_t& key, int32_t& size, const uint8_t*& content,
                size_t& length) {
    content = nullptr;
    length = 0;
    try {
        std::unique_ptr<TStream> stream = item->OpenStream(omRead);
        if (!stream) return false;
        const int64_t total = stream->Size();
        if (total < 0 || total > int64_t(INT32_MAX)) return false;
        stream->SetPosition(0);
        uint32_t crc = 0;
        if (uint64_t(total) <= TReadBuffer::kKeepContentBytes) {
            // Each piece is keyed as soon as it is in, while the processor's cache still holds
            // it: keying the whole file afterwards would read it from memory a second time.
            uint8_t* bytes = buffer.Get(size_t(total));
            size_t done = 0;
            while (done < size_t(total)) {
                const int32_t chunk = int32_t(std::min<size_t>(size_t(total) - done, kKeyPiece));
                const int32_t got = stream->Read(bytes + done, chunk);
                if (got <= 0) return false;  // shorter than it said: not the whole file
                crc = Crc32Update(crc, bytes + done, size_t(got));
                done += size_t(got);
            }
            content = bytes;
            length = size_t(total);
        } else {
            // A bounded buffer: a large file is keyed without a copy of the whole of it.
            uint8_t* piece = buffer.Get(kKeyPiece);
            int64_t done = 0;
            while (done < total) {
                const int32_t chunk = int32_t(std::min<int64_t>(total - done, int64_t(kKeyPiece)));
                const int32_t got = stream->Read(piece, chunk);
                if (got <= 0) return false;
                crc = Crc32Update(crc, piece, size_t(got));
                done += got;
            }
        }
        key = crc;
        size = int32_t(total);
        return true;
    } catch (const std::exception&) {
        content = nullptr;
        return false;
    }
}

}  // namespace

bool KeyItem(IFSItem* item, uint32_t& key, int32_t& size) {
    const uint8_t* content = nullptr;
    size_t length = 0;
    TBorrowedBuffer buffer;
    return KeyContent(item, *buffer, key, size, content, length);
}

namespace {

// The records whose thumbnail a loader thread is making: another thread that wants the same
// record's thumbnail waits, then finds it made, so its cache file is written once.
class TMaking {
public:
    explicit TMaking(IKVMeta* meta) : meta_(meta) {
        std::unique_lock<std::mutex> lock(Lock());
        Changed().wait(lock, [&] { return std::find(Records().begin(), Records().end(), meta_) == Records().end(); });
        Records().push_back(meta_);
    }
    ~TMaking() {
        {
            std::lock_guard<std::mutex> lock(Lock());
            Records().erase(std::find(Records().begin(), Records().end(), meta_));
        }
        Changed().notify_all();
    }
    TMaking(const TMaking&) = delete;
    TMaking& operator=(const TMaking&) = delete;

private:
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static std::condition_variable& Changed() {
        static std::condition_variable c;
        return c;
    }
    static std::vector<IKVMeta*>& Records() {
        static std::vector<IKVMeta*> r;
        return r;
    }
    IKVMeta* meta_;
};

// The thumbnail of the list's box: kept when the record has it (locked when `keepLocked`), else
// made from the file; `content`, when not empty, is the file's content as it was keyed for this
// record. Whether a lock is held for the requester on return.
bool MakeOrLockThumbnail(IFSItem* item, IKVMeta& meta, TKVMetaList& list, bool keepLocked, const uint8_t* content,
                         size_t length, bool* stale = nullptr) {
    TMaking making(&meta);
    if (meta.ThumbnailFailed()) return false;  // another thread just tried
    const int boxWidth = list.ThumbnailWidth(), boxHeight = list.ThumbnailHeight();
    int fitWidth = 0, fitHeight = 0;
    CalcThumbnailSize(isFit, meta.GetImageWidth(), meta.GetImageHeight(), boxWidth, boxHeight, fitWidth, fitHeight);
    const int tw = meta.GetThumbnailWidth(), th = meta.GetThumbnailHeight();
    bool remake = (tw == 0 && th == 0) || tw != fitWidth || th != fitHeight;
    if (!remake && keepLocked) {
        meta.LockThumbnail();
        if (meta.HasThumbnail()) return true;
        meta.UnlockThumbnail();  // the tail is damaged or gone
        remake = true;
    }
    if (!remake) return false;
    std::vector<uint8_t> read;
    if (!content || int64_t(length) != meta.GetSize()) {
        if (!ReadItemBytes(item, read)) return false;
        // Changed since it was keyed: its thumbnail does not belong to this record.
        if (int64_t(read.size()) != meta.GetSize() || Crc32(read.data(), int64_t(read.size())) != meta.GetKey()) {
            if (stale) *stale = true;
            return false;
        }
        content = read.data();
        length = read.size();
    }
    meta.CreateThumbnail(item, content, length, boxWidth, boxHeight, isFit);  // made locked
    if (keepLocked) return true;
    meta.UnlockThumbnail();
    return false;
}

// A file as its folder's listing shows it, for the keys remembered across visits. Only files on
// disk are remembered: a path inside a container names another file whenever another container
// is mounted in its place, with times that container keeps itself.
struct TFileSeen {
    explicit TFileSeen(IFSItem* item) {
        if (!IsOnDisk(item) || (item->GetCapabilities(fscContainer) & fscContainer))
            return;
        path = item->GetFullPath();
        size = item->GetSize();
        lastWrite = item->GetModifiedTime().Value();
        remembered = !path.empty() && lastWrite != 0 && item->GetFullSize() <= uint64_t(INT32_MAX);
    }
    bool TrustedKey(uint32_t& key) const {
        if (!remembered) return false;
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        TMetaManager* manager = MetaManager();
        return manager && manager->RememberedKey(path, size, lastWrite, key);
    }
    // What keying gave, under the size and time the listing showed before the read: a file
    // changed since then shows another size or time next time, and is read again.
    void Remember(uint32_t key, int32_t keyedSize, uint64_t keyedAt) const {
        if (!remembered || uint32_t(keyedSize) != size) return;
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        if (TMetaManager* manager = MetaManager()) manager->RememberKey(path, TRememberedKey{size, lastWrite, keyedAt, key});
    }

    std::string path;
    uint32_t size = 0;
    uint64_t lastWrite = 0;
    bool remembered = false;
};

}  // namespace

void LoadMeta(TLoadResult& result, IFSItem* item, TKVMetaList& list, bool keepLocked) {
    result.item = item;
    TRef<IKVMeta> meta;
    const uint8_t* content = nullptr;  // the bytes as keyed, for a thumbnail that has to be made
    size_t length = 0;
    TBorrowedBuffer buffer;  // holds `content`
    const TFileSeen seen(item);
    bool trusted = false;  // the key is a remembered one, not read this time
    // Reads and keys the file's bytes, and remembers what they gave.
    auto keyFromBytes = [&] {
        uint32_t key = 0;
        int32_t size = 0;
        const uint64_t keyedAt = FileTimeNow();  // before the first byte is read
        if (!KeyContent(item, *buffer, key, size, content, length)) throw Exception("Unreadable");
        seen.Remember(key, size, keyedAt);
        return list.GetOrCreate(key, size, keepLocked);
    };
    try {
        meta = item->GetMeta();
        if (!meta) {
            uint32_t key = 0;
            if (seen.TrustedKey(key)) {
                // Unchanged since it was keyed: its record is found without reading a byte.
                trusted = true;
                meta = list.GetOrCreate(key, int32_t(seen.size), keepLocked);
            } else {
                // One sequential read: the bytes are keyed, and kept for the thumbnail should
                // the record have none.
                meta = keyFromBytes();
            }
        }
    } catch (const std::exception&) {
        // Unreadable, or its cache file is held elsewhere: marked, so that it is not asked for
        // again until its data changes.
        result.failed = true;
        result.meta = TKVMeta::CreateFailed();
        return;
    }
    // With `keepLocked` the record carries exactly one lock for the requester whatever happens
    // below, so that whoever gives it back keeps the count balanced.
    bool locked = false;
    try {
        bool stale = false;
        if (!meta->ThumbnailFailed())
            locked = MakeOrLockThumbnail(item, *meta, list, keepLocked, content, length, trusted ? &stale : nullptr);
        if (stale) {
            // The remembered key was not the content's after all (a file put back with its old
            // size and time): keyed from the bytes, and the thumbnail made for that record.
            trusted = false;
            meta.Reset();
            meta = keyFromBytes();
            if (!meta->ThumbnailFailed()) locked = MakeOrLockThumbnail(item, *meta, list, keepLocked, content, length);
        }
    } catch (const std::exception&) {
        // The record marks a failed thumbnail itself; a cache file that could not be written
        // leaves the thumbnail in memory. Either way the record is the result.
        if (!meta) {
            result.failed = true;
            result.meta = TKVMeta::CreateFailed();
            return;
        }
    }
    result.meta = meta;
    result.trusted = trusted;
    if (keepLocked && !locked) meta->LockThumbnail();
}

bool LoadTrustedMeta(TLoadResult& result, IFSItem* item, TKVMetaList& list, bool keepLocked) {
    std::vector<TMetaBatchEntry> one(1);
    one.front().item = item;
    one.front().keepLocked = keepLocked;
    ResolveTrustedMeta(one, list);
    if (!one.front().meta) return false;
    result.item = item;
    result.meta = std::move(one.front().meta);
    result.trusted = true;
    return true;
}

void ResolveTrustedMeta(std::vector<TMetaBatchEntry>& entries, TKVMetaList& list) {
    try {
        // What the listing gave each file, and the keys remembered for them, under one lock.
        std::vector<TFileSeen> seen;
        seen.reserve(entries.size());  // the queries point into it
        std::vector<TMetaManager::TKeyQuery> queries;
        std::vector<size_t> at;
        for (size_t i = 0; i < entries.size(); ++i) {
            TMetaBatchEntry& e = entries[i];
            e.meta.Reset();
            if (!e.item || e.item->GetMeta()) continue;
            const TFileSeen& s = seen.emplace_back(e.item.Get());
            if (!s.remembered) continue;
            TMetaManager::TKeyQuery q;
            q.path = &s.path;
            q.size = s.size;
            q.lastWrite = s.lastWrite;
            queries.push_back(q);
            at.push_back(i);
        }
        if (queries.empty()) return;
        {
            std::lock_guard<TSlimMutex> guard(MetaManagerLock());
            TMetaManager* manager = MetaManager();
            if (!manager) return;
            manager->RememberedKeys(queries);
        }
        std::vector<std::pair<uint32_t, int32_t>> wanted;
        std::vector<size_t> wantedAt;
        for (size_t j = 0; j < queries.size(); ++j)
            if (queries[j].trusted) {
                wanted.emplace_back(queries[j].key, int32_t(queries[j].size));
                wantedAt.push_back(at[j]);
            }
        if (wanted.empty()) return;
        std::vector<TRef<IKVMeta>> metas;
        list.GetOrCreateIndexedMany(wanted, metas);
        for (size_t j = 0; j < wanted.size(); ++j) {
            TRef<IKVMeta>& meta = metas[j];
            if (!meta || meta->ThumbnailFailed() || meta->NeedsThumbnail(list.ThumbnailWidth(), list.ThumbnailHeight()))
                continue;
            TMetaBatchEntry& e = entries[wantedAt[j]];
            if (e.keepLocked) {
                // Not while another thread makes this record's thumbnail.
                TMaking making(meta.Get());
                meta->LockThumbnail();
                if (!meta->HasThumbnail()) {
                    meta->UnlockThumbnail();  // its tail is damaged or gone: made the long way
                    continue;
                }
            }
            e.meta = std::move(meta);
        }
    } catch (const std::exception&) {
        // What was found stands (with its lock); the rest goes the long way.
    }
}

namespace {

class TThreadMetaBatch final : public TMetaBatch {
public:
    TThreadMetaBatch(HWND owner, TKVMetaList* list, std::function<void()> waitIdle)
        : owner_(owner), list_(list), waitIdle_(std::move(waitIdle)) {}
    ~TThreadMetaBatch() override {
        Stop();
        // Chunks nobody took: the locks taken for them go back.
        for (TMetaBatchChunk& chunk : ready_)
            for (TMetaBatchEntry& e : chunk)
                if (e.meta && e.keepLocked) e.meta->UnlockThumbnail();
    }
    bool TakeReady(std::vector<TMetaBatchChunk>& chunks) override {
        std::lock_guard<std::mutex> guard(lock_);
        posted_ = false;
        for (TMetaBatchChunk& chunk : ready_) chunks.push_back(std::move(chunk));
        ready_.clear();
        taken_ += chunks.size();
        return taken_ >= slices_;
    }
    void Stop() override {
        stopped_ = true;
        if (waitIdle_ && Running()) waitIdle_();
        // A body whose chunk is in may still be posting its report, a few steps from its end.
        size_t finished = 0;
        {
            std::lock_guard<std::mutex> guard(lock_);
            finished = finished_;
        }
        while (returned_.load(std::memory_order_acquire) < finished) SwitchToThread();
    }
    // One slice's body, on a loader thread: entries [first, last).
    void Resolve(size_t first, size_t last) {
        TMetaBatchChunk chunk(std::make_move_iterator(entries_.begin() + ptrdiff_t(first)),
                              std::make_move_iterator(entries_.begin() + ptrdiff_t(last)));
        if (!stopped_ && list_) ResolveTrustedMeta(chunk, *list_);
        bool post = false;
        {
            std::lock_guard<std::mutex> guard(lock_);
            ready_.push_back(std::move(chunk));
            ++finished_;
            post = !posted_;
            posted_ = true;
        }
        if (post && !PostMessageW(owner_, WM_TASKCOMPLETE, tkBatch, 0)) {
            std::lock_guard<std::mutex> guard(lock_);
            posted_ = false;
        }
        // The last touch of this object: once the chunk is in, the batch may be taken whole and
        // go, and going it waits for the bodies that handed theirs in to come this far.
        returned_.fetch_add(1, std::memory_order_acq_rel);
    }
    // Each slice reads and writes only its own entries; the vector itself never changes size.
    std::vector<TMetaBatchEntry> entries_;
    void SetSlices(size_t n) { slices_ = n; }

private:
    bool Running() {
        std::lock_guard<std::mutex> guard(lock_);
        return finished_ < slices_;
    }
    HWND owner_;
    TKVMetaList* list_;
    std::function<void()> waitIdle_;
    std::atomic<bool> stopped_{false};
    std::atomic<size_t> returned_{0};  // bodies past their last use of the batch
    std::mutex lock_;
    std::vector<TMetaBatchChunk> ready_;
    size_t slices_ = 0, finished_ = 0, taken_ = 0;
    bool posted_ = false;
};

}  // namespace

std::unique_ptr<TMetaBatch> StartThreadMetaBatch(HWND owner, TKVMetaList* list, std::vector<TMetaBatchEntry> entries,
                                                 const std::function<void(std::function<void()>)>& run,
                                                 std::function<void()> waitIdle, size_t slice) {
    auto batch = std::make_unique<TThreadMetaBatch>(owner, list, std::move(waitIdle));
    slice = std::max<size_t>(1, slice);
    const size_t count = entries.size();
    batch->entries_ = std::move(entries);
    batch->SetSlices((count + slice - 1) / slice);
    TThreadMetaBatch* self = batch.get();
    for (size_t first = 0; first < count; first += slice) {
        const size_t last = std::min(count, first + slice);
        try {
            // The batch outlives its bodies: it waits for them when it goes.
            run([self, first, last] { self->Resolve(first, last); });
        } catch (...) {
            // No thread took it: the rest of the items come back unresolved, slice by slice.
            self->Stop();
            for (size_t at = first; at < count; at += slice) self->Resolve(at, std::min(count, at + slice));
            break;
        }
    }
    return batch;
}

namespace {

std::atomic<uint64_t> gRefreshes{0};

}  // namespace

uint64_t RefreshCount() { return gRefreshes.load(); }

void RekeyFolderFromBytes(IFSItem* folder) {
    if (!folder) return;
    ++gRefreshes;
    {
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        if (TMetaManager* manager = MetaManager()) manager->ForgetKeysIn(folder->GetFullPath());
    }
    if (!folder->FilesLoaded()) return;
    for (const TFSItemList::Entry& entry : folder->GetFiles().Snapshot()) {
        if (!entry.item) continue;
        if (TRef<IKVMeta> meta = entry.item->GetMeta()) {
            // The records are read from their cache files again too, not from the index.
            if (meta->GetSize() > 0 || meta->GetKey() != 0) {
                std::lock_guard<TSlimMutex> guard(MetaManagerLock());
                if (TMetaManager* manager = MetaManager()) manager->ForgetIndexed(meta->GetKey(), meta->GetSize());
            }
            entry.item->SetMeta(nullptr);
        }
    }
}

void LoadImage(TLoadResult& result, IFSItem* item, const std::string& path) {
    result.fileName = path;
    std::vector<uint8_t> bytes;
    try {
        if (!item || !ReadItemBytes(item, bytes, TKVImage::kMaxFileBytes)) return;
        auto image = std::make_unique<TKVImage>();
        image->LoadFromMemory(bytes.data(), bytes.size(), path);
        result.image = std::move(image);
    } catch (const std::exception&) {
        result.image.reset();
    }
}


TImageLoader::TImageLoader(TLoaderWorker& worker, HWND owner, TRef<IFSItem> item, std::string path,
                           TImagePrepare prepare)
    : worker_(worker), owner_(owner), item_(std::move(item)), path_(std::move(path)), prepare_(std::move(prepare)) {
    worker_.Run([this] { Execute(); }, true);  // an image goes before the thumbnails waiting there
}

TImageLoader::~TImageLoader() { WaitUntilDone(); }

void TImageLoader::WaitUntilDone() {
    if (!loaded_) worker_.WaitIdle();
}

void TImageLoader::Execute() {
    LoadImage(result_, item_.Get(), path_);
    if (prepare_ && result_.image) {
        try {
            prepare_(*result_.image);
        } catch (...) {
            // The image is handed over unprepared.
        }
    }
    // From `loaded_` on, this object may be gone: only locals are used after it.
    const HWND owner = owner_;
    const LPARAM produced = result_.image ? 1 : 0;
    loaded_ = true;
    PostMessageW(owner, WM_TASKCOMPLETE, tkImage, produced);
}

std::unique_ptr<TKVImage> TImageLoader::GetImage() {
    if (!loaded_) throw Exception("Image not loaded yet");
    return std::move(result_.image);
}

TMetaLoader::TMetaLoader(TLoaderWorker& worker, HWND owner, TKVMetaList* list, TRef<IFSItem> item, bool keepLocked,
                         std::shared_ptr<TCompletionGate> gate)
    : worker_(worker), owner_(owner), list_(list), item_(std::move(item)), keepLocked_(keepLocked), gate_(std::move(gate)) {
    worker_.Run([this] { Execute(); });
}

TMetaLoader::~TMetaLoader() { WaitUntilDone(); }

void TMetaLoader::WaitUntilDone() {
    if (!loaded_) worker_.WaitIdle();
}

void TMetaLoader::Execute() {
    if (list_ && item_) LoadMeta(result_, item_.Get(), *list_, keepLocked_);
    // From `loaded_` on, this object may be gone: only locals are used after it.
    const HWND owner = owner_;
    const std::shared_ptr<TCompletionGate> gate = gate_;
    const LPARAM produced = result_.meta && !result_.failed ? 1 : 0;
    loaded_ = true;
    if (gate && !gate->Claim()) return;  // the report on its way takes this result in too
    if (!PostMessageW(owner, WM_TASKCOMPLETE, tkMeta, produced) && gate) gate->Release();
}

TRef<IKVMeta> TMetaLoader::GetMeta() {
    if (!loaded_) throw Exception("Meta data not loaded yet");
    return result_.failed ? TRef<IKVMeta>() : result_.meta;
}
