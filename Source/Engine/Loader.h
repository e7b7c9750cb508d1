// Background loads: one image decoded, or the metadata record of one file found or made with its
// thumbnail. A loader runs on the loader thread (TLoaderWorker) and reports to its owner window
// by posting WM_USER (wParam 1 image, 2 metadata; lParam 1 when it produced its result). The
// thread reads the file, the cache and the imaging library only: it never attaches the record to
// the item and never touches a window; the task window does both on the user-interface thread.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/FSIntf.h"
#include "Imaging/KVImage.h"
#include "Engine/LoaderWorker.h"

class TKVMetaList;

constexpr UINT WM_TASKCOMPLETE = WM_USER;
enum : WPARAM { tkNext = 0, tkImage = 1, tkMeta = 2, tkBatch = 3 };

struct TLoadResult {
    std::string fileName;               // the path that was loaded (image loads)
    std::unique_ptr<TKVImage> image;    // none when the image could not be loaded
    TRef<IFSItem> item;                 // the item a record was asked for (metadata loads)
    TRef<IKVMeta> meta;                 // its record, or a failure record when `failed`
    bool failed = false;                // the file's bytes could not be read or keyed
    bool trusted = false;               // the record is a remembered key's, the file not read
};

// Shared by a window and the loads that report to it: one completion report on its way serves
// every load that ends before the window takes the results in, so a stream of short loads posts
// one message per round of the window's queue rather than one per load.
class TCompletionGate {
public:
    // A load has ended: whether it is to post the report (none is on its way).
    bool Claim() noexcept { return !posted_.exchange(true); }
    // The report could not be posted after all: the next load posts.
    void Release() noexcept { posted_.store(false); }
    // The window is about to take the results in: a load that ends from now on posts again.
    void Open() noexcept { posted_.store(false); }

private:
    std::atomic<bool> posted_{false};
};

// One running load, as the task window sees it.
class TBackgroundLoader {
public:
    virtual ~TBackgroundLoader() = default;
    // Waits until the load's body has ended; on the user-interface thread sent messages are
    // still handled meanwhile.
    virtual void WaitUntilDone() = 0;
    // The result is complete and the body no longer touches it (it may still be ending).
    bool Loaded() const { return loaded_; }
    TLoadResult& Result() { return result_; }

protected:
    TLoadResult result_;
    std::atomic<bool> loaded_{false};
};

// The file's whole content, or false when it can not be read (or is 2 GiB or more, or larger
// than `limit`).
bool ReadItemBytes(IFSItem* item, std::vector<uint8_t>& bytes, int64_t limit = INT32_MAX);

// The CRC-32 and size of the file's content, read in large pieces; false when it can not be read
// whole (or is 2 GiB or more).
bool KeyItem(IFSItem* item, uint32_t& key, int32_t& size);

// The steps of a metadata load, on the calling thread: the item's record, else the record of its
// content from the list (found or made); then the thumbnail made again when it does not suit the
// list's box, or locked for the requester when `keepLocked`. An unreadable file gives a failure
// record in `result.meta` and `result.failed`.
void LoadMeta(TLoadResult& result, IFSItem* item, TKVMetaList& list, bool keepLocked);
// One item of a batch of metadata requests: what was asked, and what the batch found.
struct TMetaBatchEntry {
    TRef<IFSItem> item;
    bool keepLocked = false;
    int tag = 0;  // the requester's
    // The record found without reading the file (carrying one lock for the requester when
    // `keepLocked`), or none: the item is then asked for on its own.
    TRef<IKVMeta> meta;
    // The file's size and time as its folder listed them when the batch was asked for.
    uint32_t listedSize = 0;
    uint64_t listedTime = 0;
    // RefreshCount when the batch was asked for.
    uint64_t listedRefreshes = 0;
};
using TMetaBatchChunk = std::vector<TMetaBatchEntry>;

// The record of a file found without reading a byte of it: the file has no record yet, its
// remembered key is trusted, and its record is in the list, alive elsewhere, or made from the
// cache folder's index (the cache file still showing the length and time indexed); the record's
// thumbnail suits the list's box, and with `keepLocked` is locked and there. False, holding
// nothing, in every other case: the file is then loaded by LoadMeta.
bool LoadTrustedMeta(TLoadResult& result, IFSItem* item, TKVMetaList& list, bool keepLocked);
// LoadTrustedMeta for each entry (its `meta` set or cleared), the shared locks taken once for
// all of them rather than once per file.
void ResolveTrustedMeta(std::vector<TMetaBatchEntry>& entries, TKVMetaList& list);

// Many metadata requests at once, resolved by ResolveTrustedMeta on the loader threads, a slice of
// items per body; each slice comes back as one chunk, in the order of the items within it. A
// slice that ends posts WM_TASKCOMPLETE (tkBatch) to its owner unless a report of the batch is
// on its way already: one message serves every chunk ready when it is handled.
class TMetaBatch {
public:
    virtual ~TMetaBatch() = default;
    // Moves the chunks ready into `chunks` and lets the next slice that ends post again; true
    // once every chunk has been taken.
    virtual bool TakeReady(std::vector<TMetaBatchChunk>& chunks) = 0;
    // The slices not begun yet end at once with their items unresolved; waits until no slice
    // runs. Their chunks are then ready to take.
    virtual void Stop() = 0;
};

// The batch of `entries` (in the order they are to be resolved) on loader threads: `run` hands
// a body to one, `waitIdle` waits until the threads' bodies have ended. Slices of `slice` items.
std::unique_ptr<TMetaBatch> StartThreadMetaBatch(HWND owner, TKVMetaList* list, std::vector<TMetaBatchEntry> entries,
                                                 const std::function<void(std::function<void()>)>& run,
                                                 std::function<void()> waitIdle, size_t slice = 64);

// "Refresh": the files of `folder` are keyed from their bytes again the next time they are asked
// for: their remembered keys are forgotten and their records let go of (user-interface thread).
void RekeyFolderFromBytes(IFSItem* folder);
// How many times RekeyFolderFromBytes has run: a record that a load found from a remembered key
// before the count moved may be the very one the user refreshed to be rid of.
uint64_t RefreshCount();

// The steps of an image load: the decoded image or none.
void LoadImage(TLoadResult& result, IFSItem* item, const std::string& path);

// Work on a freshly decoded image on the loader thread, before the image is handed over (such
// as scaling it for where it will be shown). Whatever it raises is dropped.
using TImagePrepare = std::function<void(const TKVImage& image)>;

class TImageLoader : public TBackgroundLoader {
public:
    // Starts the load on the loader thread at once; `prepare` (may be empty) runs there on the
    // decoded image before the owner hears of it.
    TImageLoader(TLoaderWorker& worker, HWND owner, TRef<IFSItem> item, std::string path,
                 TImagePrepare prepare = nullptr);
    ~TImageLoader() override;
    void WaitUntilDone() override;
    // The image (the caller owns it) or none; "Image not loaded yet" before the end.
    std::unique_ptr<TKVImage> GetImage();

private:
    void Execute();

    TLoaderWorker& worker_;
    HWND owner_;
    TRef<IFSItem> item_;
    std::string path_;
    TImagePrepare prepare_;
};

class TMetaLoader : public TBackgroundLoader {
public:
    // With a `gate`, the end is reported only when no report to `owner` is on its way.
    TMetaLoader(TLoaderWorker& worker, HWND owner, TKVMetaList* list, TRef<IFSItem> item, bool keepLocked,
                std::shared_ptr<TCompletionGate> gate = nullptr);
    ~TMetaLoader() override;
    void WaitUntilDone() override;
    // The record or none; "Meta data not loaded yet" before the end.
    TRef<IKVMeta> GetMeta();

private:
    void Execute();

    TLoaderWorker& worker_;
    HWND owner_;
    TKVMetaList* list_;
    TRef<IFSItem> item_;
    bool keepLocked_;
    std::shared_ptr<TCompletionGate> gate_;
};
