// The hidden task window: runs background image and metadata loads, as many at once as the
// loader factory has workers (one image at a time), and calls each requester back on the
// user-interface thread. Image requests (one pending per requester slot: 0 the slide show,
// 1 spare, 2 the main window) go before the metadata requests, which start in the order asked;
// within a slot only the latest image request survives. While an image request waits, no new
// metadata load starts. Metadata results are handed over in the order they finish.
//
// A load's result is attached on the user-interface thread: the record goes to its item
// (IFSItem::SetMeta, whose events redraw the list there) before the requester hears of it. A
// request that cannot start, or whose file can not be read, still completes (with none), and
// the next one starts: the chain of requests never stops nor loops on a bad file.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Loader.h"
#include "Platform/Forms.h"

class TKVMetaList;

// (the path that was loaded, the image or none: the requester owns it, the requester's tag)
using TImageTaskEvent = std::function<void(const std::string& fileName, std::unique_ptr<TKVImage> image, int tag)>;
// (the record or none, the requester's tag)
using TMetaTaskEvent = std::function<void(TRef<IKVMeta> meta, int tag)>;
// (a chunk of a batch, each item with the record found or none; whether it is the batch's last)
using TMetaBatchEvent = std::function<void(TMetaBatchChunk& chunk, bool last)>;

// Makes the loaders; the real one runs TImageLoader and TMetaLoader on one loader thread. Either
// may raise, and the request then completes with none.
class ILoaderFactory {
public:
    virtual ~ILoaderFactory() = default;
    virtual std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem> item, const std::string& path,
                                                          TImagePrepare prepare) = 0;
    // A load that ends posts its report to `owner` only when it claims `gate` (a report already
    // on its way takes its result in too); a load may also post every time.
    virtual std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList* list, TRef<IFSItem> item,
                                                         bool keepLocked,
                                                         const std::shared_ptr<TCompletionGate>& gate) = 0;
    // A batch of metadata requests resolved without reading the files (TMetaBatch); none, or
    // raising, hands every item back unresolved. By default no item is resolved in a batch.
    virtual std::unique_ptr<TMetaBatch> StartMetaBatch(HWND owner, TKVMetaList* list,
                                                       std::vector<TMetaBatchEntry> entries);
    // The item of a path for an image request; raises when no mounted file system owns it.
    virtual TRef<IFSItem> ResolvePath(const std::string& path);
    // Ends what the factory keeps running (the loader threads); called at shut-down.
    virtual void Stop() {}
    // How many loads may run at once.
    virtual int Workers() const { return 1; }
};

// The real factory: TImageLoader and TMetaLoader on loader threads of its own, as many as the
// processor has cores while the process's free address space holds what each may need at once
// (LoaderThreadsFor), with two loads handed over for each thread: the threads take them from one
// line, an image ahead of the thumbnails waiting there.
std::unique_ptr<ILoaderFactory> NewThreadLoaderFactory();

// What one loader thread may hold at once at most: a file read whole for its thumbnail (up to
// 64 MiB) and a picture decoded beside it (128 MiB: 32 megapixels at 32 bits).
constexpr uint64_t kLoaderThreadBytes = uint64_t(192) << 20;
// Address space left to the rest of the program (windows, the preview's picture, thumbnails).
constexpr uint64_t kLoaderReserveBytes = uint64_t(512) << 20;
// The loader threads for `cores` processors and `freeAddressSpace` bytes of address space the
// process has free: one per core while each has kLoaderThreadBytes after the reserve; at least one.
int LoaderThreadsFor(int cores, uint64_t freeAddressSpace);

class TTaskForm : public TForm {
public:
    static constexpr int kSlotCount = 3;
    static constexpr int kMetaSlot = kSlotCount;

    explicit TTaskForm(TComponent* owner);
    // Shuts down first (see Shutdown).
    ~TTaskForm() override;

    // The variable that holds a requester's window while that window exists (slot 0 the slide
    // show, 2 the main window). A requester is known by the window it names; a result whose
    // requester has gone (the variable emptied or naming another window) is freed unseen.
    void SetSlotKey(int slot, TObject* const* windowVariable);
    void SetLoaderFactory(std::unique_ptr<ILoaderFactory> factory);

    // Queues an image load for the requester's slot, replacing what was pending there;
    // Exception "Unknown caller" when no slot names the requester. `prepare` goes with this
    // request only and runs on the loader thread.
    void AddImageTask(TObject* requester, const std::string& path, int tag, TImageTaskEvent onComplete,
                      TImagePrepare prepare = nullptr);
    // Queues a metadata load behind those waiting. With a requester, a result that arrives
    // after it has gone is dropped (and the lock taken for it given back).
    void AddMetaTask(TKVMetaList* list, TRef<IFSItem> item, TMetaTaskEvent onComplete, int tag, bool keepLocked,
                     TObject* requester = nullptr);

    // Asks for the records of many items at once, started at once beside the loads: the loader
    // threads find those that need no byte of their files read, and the chunks come back in
    // turn, each item's record attached to it before `onChunk` hears of the chunk. An item
    // whose record was not found comes back with none, for the requester to ask for on its
    // own. With a requester, a chunk that arrives after it has gone is dropped (and the locks
    // taken for it given back).
    void AddMetaBatch(TKVMetaList* list, std::vector<TMetaBatchEntry> entries, TMetaBatchEvent onChunk,
                      TObject* requester = nullptr);

    // Stops new starts, waits for a running loader (sent messages are still handled) and drops
    // its result. The program calls it before the cache manager and the imaging library go.
    void Shutdown();
    // A record list that is about to go (with the window that owns it): its metadata loads and
    // batches still waiting are dropped, those running are waited for and their results dropped
    // (the locks taken for them given back). No loader thread works on the list once this
    // returns; the loads of other lists go on.
    void ForgetList(TKVMetaList* list);

    bool Busy() const { return current_ != nullptr || !runningMeta_.empty() || !batches_.empty(); }
    // How many loads run at once at most.
    int Capacity() const;
    // Nothing runs, nothing waits to start and no completion or start is posted.
    bool Idle();
    bool Closing() const { return closing_; }
    // The running image load's slot, else kMetaSlot while metadata loads run, else -1.
    int CurrentSlot() const { return current_ ? currentSlot_ : runningMeta_.empty() ? -1 : kMetaSlot; }

protected:
    void WndProc(TMessage& m) override;
    void DoClose(TCloseAction& action) override;

private:
    struct ImageSlot {
        TObject* const* key = nullptr;
        std::string pendingFile;
        bool pending = false;
        TObject* requester = nullptr;
        TImageTaskEvent onComplete;
        TImagePrepare prepare;
        int tag = 0;
    };
    struct MetaRequest {
        TKVMetaList* list = nullptr;
        TRef<IFSItem> item;
        TMetaTaskEvent onComplete;
        int tag = 0;
        bool keepLocked = false;
        TObject* requester = nullptr;
        // The file's size and time as its folder listed them when the load began: a load that
        // ends after the listing showed the file rewritten made its record of the old content.
        uint32_t startSize = 0;
        uint64_t startTime = 0;
        // RefreshCount when the load began: a remembered key's record found before a refresh
        // is not attached.
        uint64_t startRefreshes = 0;
    };
    // What the running image load was asked with.
    struct Running {
        std::string path;
        int tag = 0;
        TObject* requester = nullptr;
    };
    struct RunningMeta {
        std::unique_ptr<TBackgroundLoader> loader;
        MetaRequest request;
    };

    struct RunningBatch {
        std::unique_ptr<TMetaBatch> batch;   // none: every item comes back unresolved at once
        std::vector<TMetaBatchEntry> unresolved;
        TMetaBatchEvent onChunk;
        TObject* requester = nullptr;
        TKVMetaList* list = nullptr;
    };
    // A load or batch nobody hears of any more: waited for, the locks taken for it given back.
    static void DropRunningMeta(RunningMeta& m);
    static void DropBatch(RunningBatch& b);

    void TaskMessage(WPARAM kind);
    // Hands out the chunks of every batch that are ready.
    void CompleteBatches();
    void CompleteChunk(const TMetaBatchEvent& onChunk, TObject* requester, TMetaBatchChunk& chunk, bool last);
    // Posts a tkNext unless one is on its way already.
    void PostNext();
    void StartNext();
    // Starts the first pending image request; false when none waits.
    bool StartImage();
    bool RequesterPresent(int slot, TObject* requester) const;
    void CompleteImage(int slot, const Running& request, std::unique_ptr<TKVImage> image);
    void CompleteMeta(const MetaRequest& request, TLoadResult& result);
    // The request's file was listed as rewritten while it loaded: the result is let go of (with
    // the lock taken for it) and the file waits to be loaded again, first of those waiting.
    bool RequeueIfRewritten(MetaRequest& request, TLoadResult& result);

    ImageSlot slots_[kSlotCount];
    std::deque<MetaRequest> metaQueue_;
    std::vector<RunningMeta> runningMeta_;
    std::vector<std::unique_ptr<RunningBatch>> batches_;
    Running running_;
    std::unique_ptr<TBackgroundLoader> current_;  // the running image load
    int currentSlot_ = -1;
    bool closing_ = false;
    bool starting_ = false;
    bool nextPosted_ = false;  // a tkNext is on its way: the next start takes every request queued since
    bool completing_ = false;  // results are being handed out: a start follows them, no tkNext is needed
    std::unique_ptr<ILoaderFactory> factory_;
    // One metadata report on its way at a time; opened as the results are taken in.
    std::shared_ptr<TCompletionGate> metaGate_ = std::make_shared<TCompletionGate>();
};
