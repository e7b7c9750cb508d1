#include "Engine/KVMeta.h"

#include <algorithm>
#include <utility>

#include "Engine/DibSize.h"

#include "Engine/Crc32.h"
#include "FileSys/FSIntf.h"
#include "Engine/MetaCacheFile.h"
#include "Engine/MetaManager.h"
#include "Engine/ThumbnailMaker.h"
#include "Imaging/FitGeometry.h"
#include "Platform/Threads.h"

using namespace kvmeta_file;

namespace {

// The largest tail read as a thumbnail: a 4096 x 4096 24-bit bitmap and a little more.
constexpr int64_t kMaxTail = int64_t(4096) * 4096 * 3 + 4096;
// The largest content a record is made for: its size is a signed 32-bit field.
constexpr int64_t kMaxContent = INT32_MAX;

}  // namespace

TKVMeta::TKVMeta(uint32_t key, int32_t size, std::string path) : key_(key), size_(size), path_(std::move(path)) {
    // Room for the listeners a record usually has (its item, and an editor or viewer), taken
    // where the record is made, mostly on a loader thread, not when the item takes it on the
    // interface thread.
    listeners_.reserve(2);
}

TKVMeta::~TKVMeta() {
    if (detached_) return;
    std::lock_guard<TSlimMutex> guard(MetaManagerLock());
    if (TMetaManager* manager = MetaManager()) manager->UnregisterLive(this, key_, size_);
}

TRef<TKVMeta> TKVMeta::Open(uint32_t key, int32_t size, bool withThumbnail) {
    std::string path;
    TIndexedRecord indexed;
    bool fromIndex = false;
    {
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        TMetaManager* manager = MetaManager();
        if (!manager) throw Exception("Meta data cache not available");
        path = manager->CachePath(key, size);
        // A record wanted with its thumbnail opens its cache file anyway, and reads the header
        // in the same read.
        fromIndex = !withThumbnail && manager->IndexedRecord(key, size, indexed);
    }
    // The index stands for the cache file while the file shows the length and time it had
    // then; a file changed, replaced or gone behind the program's back is read.
    uint64_t length = 0, lastWrite = 0;
    fromIndex = fromIndex && CacheFileStamp(path, length, lastWrite) && length == indexed.fileLength &&
                lastWrite == indexed.lastWrite;
    TRef<TKVMeta> meta(new TKVMeta(key, size, std::move(path)));
    meta->detached_ = true;  // not registered yet: a failed read must not unregister
    if (fromIndex)
        meta->header_ = indexed.header;  // the thumbnail, when drawn, is read from the cache file
    else
        meta->ReadRecord(withThumbnail);
    std::lock_guard<TSlimMutex> guard(MetaManagerLock());
    TMetaManager* manager = MetaManager();
    if (!manager) throw Exception("Meta data cache not available");
    manager->RegisterLive(meta.Get(), key, size);
    meta->detached_ = false;
    return meta;
}

namespace {

// Held while a record is looked for and made, so that two threads asking at once share one.
TSlimMutex gCreating;

}  // namespace

void TKVMeta::FindIndexedMany(const std::vector<std::pair<uint32_t, int32_t>>& wanted,
                              std::vector<TRef<TKVMeta>>& found) {
    const size_t n = wanted.size();
    found.assign(n, nullptr);
    std::vector<TIndexedRecord> indexed(n);
    std::vector<uint8_t> stamped(n, 0);
    std::string folder;
    {
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        TMetaManager* manager = MetaManager();
        if (!manager) return;
        folder = manager->Folder();
        for (size_t i = 0; i < n; ++i) {
            const auto [key, size] = wanted[i];
            if ((found[i] = manager->FindLive(key, size))) continue;
            stamped[i] = manager->IndexedRecord(key, size, indexed[i]) ? 1 : 0;
        }
    }
    // The cache files' stamps are looked at, and the records that they vouch for made, outside
    // every lock, so that the loader threads do this side by side; under the locks below each
    // record is only checked against the index and registered.
    std::vector<TRef<TKVMeta>> made(n);
    bool any = false;
    for (size_t i = 0; i < n; ++i) {
        if (!stamped[i]) continue;
        const auto [key, size] = wanted[i];
        std::string path = folder + CacheFileName(key, size);
        uint64_t length = 0, lastWrite = 0;
        if (!CacheFileStamp(path, length, lastWrite) || length != indexed[i].fileLength ||
            lastWrite != indexed[i].lastWrite)
            continue;
        TRef<TKVMeta> meta(new TKVMeta(key, size, std::move(path)));
        meta->detached_ = true;  // not registered yet: going now must not unregister (nor lock)
        meta->header_ = indexed[i].header;  // the thumbnail, when drawn, is read from the cache file
        made[i] = std::move(meta);
        any = true;
    }
    if (!any) return;
    {
        std::lock_guard<TSlimMutex> creating(gCreating);
        std::lock_guard<TSlimMutex> guard(MetaManagerLock());
        TMetaManager* manager = MetaManager();
        if (!manager) return;  // the records made go, unregistered
        for (size_t i = 0; i < n; ++i) {
            if (!made[i]) continue;
            const auto [key, size] = wanted[i];
            // Made meanwhile by another thread (or for the same content earlier in this batch):
            // that one. Its cache file written meanwhile (the index then holds another stamp, or
            // none): none, and the file is read the long way.
            if ((found[i] = manager->FindLive(key, size))) continue;
            uint64_t length = 0, lastWrite = 0;
            if (!manager->IndexedStamp(key, size, length, lastWrite) || length != indexed[i].fileLength ||
                lastWrite != indexed[i].lastWrite)
                continue;
            manager->RegisterLive(made[i].Get(), key, size);
            made[i]->detached_ = false;
            found[i] = std::move(made[i]);
        }
    }
    // The records not taken go here, after the locks: still unregistered, they take none.
}

TRef<TKVMeta> TKVMeta::Find(uint32_t key, int32_t size, bool withThumbnail) {
    // Looking and making are one step, so that two threads asking at once share one record.
    std::lock_guard<TSlimMutex> guard(gCreating);
    {
        std::lock_guard<TSlimMutex> managerGuard(MetaManagerLock());
        if (TMetaManager* manager = MetaManager())
            if (TRef<TKVMeta> live = manager->FindLive(key, size)) return live;
    }
    return Open(key, size, withThumbnail);
}

TRef<IKVMeta> TKVMeta::CreateFailed() {
    TRef<TKVMeta> meta(new TKVMeta(0, 0, std::string()));
    meta->detached_ = true;
    meta->failed_ = true;
    return TRef<IKVMeta>(meta.Get());
}

void TKVMeta::Release() noexcept {
    if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool TKVMeta::TryAddRef() noexcept {
    int n = refs_.load(std::memory_order_relaxed);
    while (n > 0)
        if (refs_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
}

// ---- file access ----------------------------------------------------------------------------

void TKVMeta::Sanitize(TKVMetaHeader& h, const uint8_t* tail, size_t headLength, int64_t tailLength,
                       size_t* dibSize) {
    bool trusted = h.ThumbWidth() > 0 && h.ThumbHeight() > 0 && h.ImageWidth() > 0 && h.ImageHeight() > 0;
    if (trusted) {
        // The tail's own header must describe a bitmap of the recorded size that fits the tail.
        trusted = tailLength > 0 && headLength >= 40 &&
                  ThumbnailTailValid(tail, size_t(std::min<int64_t>(tailLength, kMaxTail)), h.ThumbWidth(),
                                     h.ThumbHeight(), dibSize);
    }
    if (!trusted) {
        h.SetInt(kThumbWidthOffset, 0);
        h.SetInt(kThumbHeightOffset, 0);
    }
}

void TKVMeta::ReadRecord(bool withThumbnail) {
    TMetaCacheFile file;
    if (file.OpenRead(path_) == TMetaCacheFile::TOpen::NotFound) {
        WithManager([&](TMetaManager& manager) { manager.ForgetIndexed(key_, size_); });
        return;
    }
    TIndexedRecord indexed;  // the file's length and time before its first byte is read
    const bool stamped = file.Stamp(indexed.fileLength, indexed.lastWrite);
    TKVMetaHeader h;
    const int64_t fileSize = stamped ? int64_t(indexed.fileLength) : file.Size();
    int64_t tailLength = fileSize - int64_t(kHeaderSize);
    std::vector<uint8_t> whole;  // header and thumbnail, when the thumbnail is wanted
    size_t got = 0, tailGot = 0;
    uint8_t tailStart[64] = {};  // otherwise only the tail's bitmap header is looked at
    const uint8_t* tail = tailStart;
    if (withThumbnail && tailLength > 0 && tailLength <= kMaxTail) {
        whole.resize(size_t(fileSize));
        const size_t all = file.ReadAt(0, whole.data(), whole.size());
        got = std::min(all, kHeaderSize);
        std::copy_n(whole.begin(), got, h.bytes.begin());
        tailGot = all - got;
        tailLength = int64_t(tailGot);  // a file cut short since its size was asked has only this
        tail = whole.data() + kHeaderSize;
    } else {
        got = file.ReadAt(0, h.bytes.data(), h.bytes.size());
        if (got == kHeaderSize && tailLength > 0)
            tailGot = file.ReadAt(int64_t(kHeaderSize), tailStart, sizeof tailStart);
    }
    if (got < kHeaderSize) {
        // A short file: what is there, the rest zero; no thumbnail.
        h.SetInt(kThumbWidthOffset, 0);
        h.SetInt(kThumbHeightOffset, 0);
    }
    size_t dibSize = 0;
    Sanitize(h, tail, tailGot, tailLength, &dibSize);
    std::vector<uint8_t> thumbnail;
    if (!whole.empty() && h.ThumbWidth() > 0 && dibSize > 0) {
        // The thumbnail moves to the front; an older, larger one may lie behind it.
        whole.erase(whole.begin(), whole.begin() + ptrdiff_t(kHeaderSize));
        whole.resize(dibSize);
        thumbnail = std::move(whole);
    }
    file.Close();
    indexed.header = h;
    WithManager([&](TMetaManager& manager) {
        if (stamped)
            manager.IndexRecord(key_, size_, indexed);
        else
            manager.ForgetIndexed(key_, size_);
    });
    std::lock_guard<std::mutex> guard(lock_);
    header_ = h;
    thumbnail_ = std::move(thumbnail);
}

template <class F>
void TKVMeta::WithManager(F&& f) const {
    std::lock_guard<TSlimMutex> guard(MetaManagerLock());
    if (TMetaManager* manager = MetaManager()) f(*manager);
}

template <class F>
void TKVMeta::ChangeRecord(F&& write, const TKVMetaHeader& header) {
    WithManager([](TMetaManager& manager) { manager.BeginRecordChange(); });
    try {
        write();
    } catch (...) {
        // What the file holds now is not known: it is read again when next asked for.
        WithManager([&](TMetaManager& manager) {
            manager.ForgetIndexed(key_, size_);
            manager.EndRecordChange();
        });
        throw;
    }
    TIndexedRecord indexed;
    indexed.header = header;
    const bool stamped = CacheFileStamp(path_, indexed.fileLength, indexed.lastWrite);
    WithManager([&](TMetaManager& manager) {
        if (stamped)
            manager.IndexRecord(key_, size_, indexed);
        else
            manager.ForgetIndexed(key_, size_);
        manager.EndRecordChange();
    });
}

bool TKVMeta::ReadThumbnailLocked() {
    thumbnail_.clear();
    // A size of 0 means no thumbnail for the current box: whatever the tail holds is stale.
    if (detached_ || header_.ThumbWidth() <= 0 || header_.ThumbHeight() <= 0) return false;
    TMetaCacheFile file;
    if (file.OpenRead(path_) == TMetaCacheFile::TOpen::NotFound) {
        // The cache file went: the thumbnail it held is made again.
        header_.SetInt(kThumbWidthOffset, 0);
        header_.SetInt(kThumbHeightOffset, 0);
        return false;
    }
    const int64_t n = file.Size() - int64_t(kHeaderSize);
    std::vector<uint8_t> tail;
    size_t dibSize = 0;
    if (n > 0 && n <= kMaxTail) {
        tail.resize(size_t(n));
        tail.resize(file.ReadAt(int64_t(kHeaderSize), tail.data(), tail.size()));
    }
    if (tail.empty() ||
        !ThumbnailTailValid(tail.data(), tail.size(), header_.ThumbWidth(), header_.ThumbHeight(), &dibSize)) {
        // Not drawable: forget the size, so that the thumbnail is made again.
        header_.SetInt(kThumbWidthOffset, 0);
        header_.SetInt(kThumbHeightOffset, 0);
        return false;
    }
    tail.resize(dibSize);  // an older, larger thumbnail may lie behind it
    thumbnail_ = std::move(tail);
    return true;
}

void TKVMeta::WriteHeader(const TKVMetaHeader& header) {
    ChangeRecord(
        [&] {
            TMetaCacheFile file;
            file.OpenWrite(path_);
            file.WriteAt(0, header.bytes.data(), header.bytes.size());
        },
        header);
}

// ---- listeners ------------------------------------------------------------------------------

void TKVMeta::AddChangeListener(TKVMetaListener listener) {
    std::lock_guard<std::mutex> guard(lock_);
    listeners_.push_back(listener);
}

void TKVMeta::RemoveChangeListener(TKVMetaListener listener) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = std::find(listeners_.rbegin(), listeners_.rend(), listener);
    if (it != listeners_.rend()) listeners_.erase(std::next(it).base());
}

void TKVMeta::NotifyChange(uint8_t reason) {
    std::vector<TKVMetaListener> listeners;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (GetCurrentThreadId() != MainThreadID()) {  // the user-interface thread
            pending_ |= 1u << (reason & 31);
            return;
        }
        listeners = listeners_;
    }
    // Last registered first; a failing listener does not keep the others from hearing it.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            (*it)(reason);
        } catch (...) {
        }
    }
}

void TKVMeta::DeliverPendingChanges() {
    uint32_t pending;
    {
        std::lock_guard<std::mutex> guard(lock_);
        pending = std::exchange(pending_, 0u);
    }
    for (uint8_t reason = 0; pending != 0; ++reason, pending >>= 1)
        if (pending & 1) NotifyChange(reason);
}

// ---- thumbnail ------------------------------------------------------------------------------

void TKVMeta::LockThumbnail() {
    bool read = false;
    bool unusable = false;  // the cache file's thumbnail turned out not drawable
    {
        std::lock_guard<std::mutex> guard(lock_);
        const bool sized = header_.ThumbWidth() > 0 && header_.ThumbHeight() > 0;
        if (!thumbnail_.empty() && lockCount_ <= 0) {
            read = true;  // it came with the record's first read
        } else if (thumbnail_.empty()) {
            try {
                read = ReadThumbnailLocked();
                unusable = sized && !read && !detached_;
            } catch (const EMetaCacheError&) {
                // Busy file: no thumbnail for now; the lock still counts.
            }
        }
        ++lockCount_;
    }
    // The record is read from its cache file next time, as it is now (without a thumbnail, or
    // without a file).
    if (unusable) WithManager([&](TMetaManager& manager) { manager.ForgetIndexed(key_, size_); });
    // A thumbnail that came, or one the record no longer has (whoever shows it asks for a new one).
    if (read || unusable) NotifyChange(kmcThumbnail);
}

void TKVMeta::UnlockThumbnail() {
    bool freed = false;
    {
        std::lock_guard<std::mutex> guard(lock_);
        if (--lockCount_ < 1) {
            lockCount_ = 0;
            freed = !thumbnail_.empty();
            std::vector<uint8_t>().swap(thumbnail_);
        }
    }
    if (freed) NotifyChange(kmcThumbnail);
}

void TKVMeta::FreeThumbnail() {
    std::lock_guard<std::mutex> guard(lock_);
    lockCount_ = 0;
    std::vector<uint8_t>().swap(thumbnail_);
    header_.SetInt(kThumbWidthOffset, 0);
    header_.SetInt(kThumbHeightOffset, 0);
}

void TKVMeta::CreateThumbnail(IFSItem* item, const uint8_t* bytes, size_t size, int boxWidth, int boxHeight,
                              uint8_t style) {
    CreateThumbnailFromMemory(item ? item->GetFileName() : std::string(), bytes, size, boxWidth, boxHeight, style);
}

void TKVMeta::CreateThumbnailFromMemory(const std::string& fileName, const uint8_t* bytes, size_t size,
                                        int boxWidth, int boxHeight, uint8_t style) {
    if (style != isFit && style != isFill) throw Exception("Invalid stretch option");
    TThumbnail made;
    try {
        made = MakeThumbnail(fileName, bytes, size, boxWidth, boxHeight, style);
    } catch (...) {
        std::lock_guard<std::mutex> guard(lock_);
        failed_ = true;
        throw;
    }
    TKVMetaHeader header;
    {
        // The old thumbnail goes only now, in one step with the new one coming: whoever draws
        // it meanwhile still has a whole bitmap.
        std::lock_guard<std::mutex> guard(lock_);
        header_.SetInt(kImageWidthOffset, made.imageWidth);
        header_.SetInt(kImageHeightOffset, made.imageHeight);
        header_.SetInt(kBitCountOffset, made.bitCount);
        header_.SetInt(kPageCountOffset, made.pageCount);
        header_.SetInt(kThumbWidthOffset, made.width);
        header_.SetInt(kThumbHeightOffset, made.height);
        thumbnail_ = made.dib;
        ++lockCount_;
        header = header_;
    }
    NotifyChange(kmcThumbnail);
    if (detached_) return;
    // The thumbnail first, then the header that describes it: a crash in between leaves the
    // old header, whose size no longer matches the tail, so the thumbnail is made again. The
    // header written is the record's as it is now: information written since the thumbnail
    // came stays in the file.
    std::lock_guard<std::mutex> writing(writing_);
    ChangeRecord(
        [&] {
            TMetaCacheFile file;
            file.OpenWrite(path_);
            file.WriteAt(int64_t(kHeaderSize), made.dib.data(), made.dib.size());
            header = Header();
            file.WriteAt(0, header.bytes.data(), header.bytes.size());
        },
        header);
}

bool TKVMeta::DrawThumbnail(HDC dc, const RECT& rect) {
    std::lock_guard<std::mutex> guard(lock_);
    if (thumbnail_.empty()) return false;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(thumbnail_.data());
    const int w = info->bmiHeader.biWidth;
    const int h = info->bmiHeader.biHeight < 0 ? -info->bmiHeader.biHeight : info->bmiHeader.biHeight;
    StretchDIBits(dc, rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1, 0, 0, w, h,
                  thumbnail_.data() + DibHeaderSize(thumbnail_.data()), info, DIB_RGB_COLORS, SRCCOPY);
    return true;
}

bool TKVMeta::HasThumbnail() {
    std::lock_guard<std::mutex> guard(lock_);
    return !thumbnail_.empty();
}

bool TKVMeta::ThumbnailFailed() {
    std::lock_guard<std::mutex> guard(lock_);
    return failed_;
}

bool TKVMeta::NeedsThumbnail(int boxWidth, int boxHeight) {
    std::lock_guard<std::mutex> guard(lock_);
    if (failed_ || !thumbnail_.empty()) return false;
    const int tw = header_.ThumbWidth(), th = header_.ThumbHeight();
    if (detached_ || tw <= 0 || th <= 0) return true;
    // The cache file holds one: needed only when it is not of the box's size.
    int fitWidth = 0, fitHeight = 0;
    CalcThumbnailSize(isFit, header_.ImageWidth(), header_.ImageHeight(), boxWidth, boxHeight, fitWidth, fitHeight);
    return tw != fitWidth || th != fitHeight;
}

// ---- information ----------------------------------------------------------------------------

void TKVMeta::SetInfo(const TKeywordSet& keywords, const std::string& description, const std::string& collection,
                      const std::string& collectionName) {
    static const size_t offsets[3] = {kDescriptionOffset, kCollectionOffset, kCollectionNameOffset};
    static const char* const names[3] = {"Description", "Collection", "CollectionName"};
    const std::string* given[3] = {&description, &collection, &collectionName};
    {
        // One header write of this record at a time, each from what the one before left: a
        // thumbnail written meanwhile must not put the old keywords back into the file.
        std::lock_guard<std::mutex> writing(writing_);
        TKVMetaHeader header;
        {
            std::lock_guard<std::mutex> guard(lock_);
            header = header_;
        }
        // The file keeps texts in the system ANSI code page. A text given back as the record's own
        // bytes read keeps those bytes; any other must be one the code page holds whole: a character
        // it has no place for would turn into "?" or a look-alike letter without a word.
        std::string texts[3];
        for (int i = 0; i < 3; ++i) {
            const std::string stored = header.GetText(offsets[i]);
            const bool unchanged = *given[i] == AnsiToUtf8(stored);
            texts[i] = unchanged ? stored : Utf8ToAnsi(*given[i]);
            if (texts[i].size() >= kMaxTextLength) throw Exception(std::string(names[i]) + " to long.");
            if (!unchanged && AnsiToUtf8(texts[i]) != *given[i])
                throw Exception(std::string(names[i]) + " holds characters that can not be kept.");
        }
        if (detached_) throw Exception("Meta data not available");
        header.SetKeywords(keywords);
        header.SetText(kDescriptionOffset, texts[0]);
        header.SetText(kCollectionOffset, texts[1]);
        header.SetText(kCollectionNameOffset, texts[2]);
        WriteHeader(header);  // a failure leaves the record as it was
        {
            std::lock_guard<std::mutex> guard(lock_);
            header_.SetKeywords(keywords);
            header_.SetText(kDescriptionOffset, texts[0]);
            header_.SetText(kCollectionOffset, texts[1]);
            header_.SetText(kCollectionNameOffset, texts[2]);
        }
    }
    NotifyChange(kmcInfo);
}

TKeywordSet TKVMeta::GetKeywords() {
    std::lock_guard<std::mutex> guard(lock_);
    return header_.GetKeywords();
}

std::string TKVMeta::GetDescription() {
    std::lock_guard<std::mutex> guard(lock_);
    return AnsiToUtf8(header_.GetText(kDescriptionOffset));
}

std::string TKVMeta::GetCollection() {
    std::lock_guard<std::mutex> guard(lock_);
    return AnsiToUtf8(header_.GetText(kCollectionOffset));
}

std::string TKVMeta::GetCollectionName() {
    std::lock_guard<std::mutex> guard(lock_);
    return AnsiToUtf8(header_.GetText(kCollectionNameOffset));
}

int32_t TKVMeta::Field(size_t offset) const {
    std::lock_guard<std::mutex> guard(lock_);
    return header_.GetInt(offset);
}

TKVMetaHeader TKVMeta::Header() const {
    std::lock_guard<std::mutex> guard(lock_);
    return header_;
}

int TKVMeta::LockCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lockCount_;
}

std::vector<uint8_t> TKVMeta::Thumbnail() const {
    std::lock_guard<std::mutex> guard(lock_);
    return thumbnail_;
}

// ---- new content ----------------------------------------------------------------------------

TRef<IKVMeta> TKVMeta::Rekey(TStream& content) {
    if (detached_) return nullptr;  // a failure record: the new content is looked at afresh
    const int64_t length = content.Size();
    if (length < 0 || length > kMaxContent) throw Exception("File too large for meta data");
    // Keyed in pieces: a large file need not fit in memory whole.
    std::vector<uint8_t> buffer(size_t(256) << 10);
    content.SetPosition(0);
    uint32_t key = 0;
    for (int64_t done = 0; done < length;) {
        const int32_t chunk = int32_t(std::min<int64_t>(length - done, int64_t(buffer.size())));
        content.ReadBuffer(buffer.data(), chunk);
        key = Crc32Update(key, buffer.data(), size_t(chunk));
        done += chunk;
    }
    const int32_t size = int32_t(length);
    if (key == key_ && size == size_) return TRef<IKVMeta>(this);

    UnlockThumbnail();
    // One content, one record: a record alive anywhere in the process is taken over.
    TRef<TKVMeta> renewed = Find(key, size);
    TKVMetaHeader header = Header();
    header.SetInt(kThumbWidthOffset, 0);
    header.SetInt(kThumbHeightOffset, 0);
    {
        std::lock_guard<std::mutex> writing(renewed->writing_);
        renewed->WriteHeader(header);
        std::lock_guard<std::mutex> guard(renewed->lock_);
        renewed->header_ = header;
    }
    NotifyChange(kmcThumbnail);
    return TRef<IKVMeta>(renewed.Get());
}
