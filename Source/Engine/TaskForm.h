// The hidden task window: runs background image and metadata loads strictly one at a time and
// calls each requester back on the user-interface thread. Image requests (one pending per
// requester slot: 0 the slide show, 1 spare, 2 the main window) go before the one pending
// metadata request; within a slot only the latest request survives.
//
// A load's result is attached on the user-interface thread: the record goes to its item
// (IFSItem::SetMeta, whose events redraw the list there) before the requester hears of it. A
// request that cannot start, or whose file can not be read, still completes (with none), and
// the next one starts: the chain of requests never stops nor loops on a bad file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Engine/Loader.h"
#include "Platform/Forms.h"

class TKVMetaList;

// (the path that was loaded, the image or none: the requester owns it, the requester's tag)
using TImageTaskEvent = std::function<void(const std::string& fileName, std::unique_ptr<TKVImage> image, int tag)>;
// (the record or none, the requester's tag)
using TMetaTaskEvent = std::function<void(TRef<IKVMeta> meta, int tag)>;

// Makes the loaders; the real one runs TImageLoader and TMetaLoader on one loader thread. Either
// may raise, and the request then completes with none.
class ILoaderFactory {
public:
    virtual ~ILoaderFactory() = default;
    virtual std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem> item, const std::string& path) = 0;
    virtual std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList* list, TRef<IFSItem> item,
                                                         bool keepLocked) = 0;
    // The item of a path for an image request; raises when no mounted file system owns it.
    virtual TRef<IFSItem> ResolvePath(const std::string& path);
    // Ends what the factory keeps running (the loader thread); called at shut-down.
    virtual void Stop() {}
};

// The real factory: TImageLoader and TMetaLoader on one loader thread of its own.
std::unique_ptr<ILoaderFactory> NewThreadLoaderFactory();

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
    // Exception "Unknown caller" when no slot names the requester.
    void AddImageTask(TObject* requester, const std::string& path, int tag, TImageTaskEvent onComplete);
    // Queues the metadata load, replacing a pending one. With a requester, a result that
    // arrives after it has gone is dropped (and the lock taken for it given back).
    void AddMetaTask(TKVMetaList* list, TRef<IFSItem> item, TMetaTaskEvent onComplete, int tag, bool keepLocked,
                     TObject* requester = nullptr);

    // Stops new starts, waits for a running loader (sent messages are still handled) and drops
    // its result. The program calls it before the cache manager and the imaging library go.
    void Shutdown();

    bool Busy() const { return current_ != nullptr; }
    // Nothing runs, nothing waits to start and no completion or start is posted.
    bool Idle();
    bool Closing() const { return closing_; }
    // The running load's slot (kMetaSlot for metadata), or -1.
    int CurrentSlot() const { return current_ ? currentSlot_ : -1; }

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
        int tag = 0;
    };
    struct MetaRequest {
        TKVMetaList* list = nullptr;
        TRef<IFSItem> item;
        TMetaTaskEvent onComplete;
        int tag = 0;
        bool keepLocked = false;
        TObject* requester = nullptr;
    };
    // What the running load was asked with.
    struct Running {
        std::string path;
        int tag = 0;
        TObject* requester = nullptr;
        MetaRequest meta;
    };

    void TaskMessage(WPARAM kind);
    void StartNext();
    bool RequesterPresent(int slot, TObject* requester) const;
    void CompleteImage(int slot, const Running& request, std::unique_ptr<TKVImage> image);
    void CompleteMeta(const MetaRequest& request, TLoadResult& result);

    ImageSlot slots_[kSlotCount];
    MetaRequest metaTask_;
    Running running_;
    std::unique_ptr<TBackgroundLoader> current_;
    int currentSlot_ = -1;
    bool closing_ = false;
    bool starting_ = false;
    std::unique_ptr<ILoaderFactory> factory_;
};
