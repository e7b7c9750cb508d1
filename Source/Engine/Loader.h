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
enum : WPARAM { tkNext = 0, tkImage = 1, tkMeta = 2 };

struct TLoadResult {
    std::string fileName;               // the path that was loaded (image loads)
    std::unique_ptr<TKVImage> image;    // none when the image could not be loaded
    TRef<IFSItem> item;                 // the item a record was asked for (metadata loads)
    TRef<IKVMeta> meta;                 // its record, or a failure record when `failed`
    bool failed = false;                // the file's bytes could not be read or keyed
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
// "Refresh": the files of `folder` are keyed from their bytes again the next time they are asked
// for: their remembered keys are forgotten and their records let go of (user-interface thread).
void RekeyFolderFromBytes(IFSItem* folder);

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
