#include "Engine/TaskForm.h"

#include <algorithm>
#include <exception>

#include "FileSys/FileSystem.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaManager.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"

namespace {

class TThreadLoaderFactory : public ILoaderFactory {
public:
    std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem> item, const std::string& path,
                                                  TImagePrepare prepare) override {
        return std::make_unique<TImageLoader>(Worker(), owner, std::move(item), path, std::move(prepare));
    }
    std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList* list, TRef<IFSItem> item, bool keepLocked,
                                                 const std::shared_ptr<TCompletionGate>& gate) override {
        return std::make_unique<TMetaLoader>(Worker(), owner, list, std::move(item), keepLocked, gate);
    }
    std::unique_ptr<TMetaBatch> StartMetaBatch(HWND owner, TKVMetaList* list,
                                               std::vector<TMetaBatchEntry> entries) override {
        // Every slice goes through Worker(), which adds threads while slices wait.
        return StartThreadMetaBatch(owner, list, std::move(entries),
                                    [this](std::function<void()> body) { Worker().Run(std::move(body)); },
                                    [line = Line()] { line->WaitIdle(); });
    }
    void Stop() override { workers_.clear(); }
    // A load waits in line for each thread: a thread that finishes one goes on with the next at
    // once instead of waiting for the user-interface thread to take the result and hand it one.
    int Workers() const override { return kLoadsPerThread * Threads(); }

private:
    static constexpr int kLoadsPerThread = 2;
    // Taken once, before the threads take any of the address space they are counted for.
    int Threads() const {
        if (threads_ == 0) {
            SYSTEM_INFO info{};
            GetSystemInfo(&info);
            MEMORYSTATUSEX memory{};
            memory.dwLength = sizeof memory;
            const uint64_t free = GlobalMemoryStatusEx(&memory) ? memory.ullAvailVirtual : 0;
            threads_ = LoaderThreadsFor(int(info.dwNumberOfProcessors), free);
        }
        return threads_;
    }
    mutable int threads_ = 0;
    // A thread of the shared line; one more while the loads handed over outnumber the threads
    // and there are fewer than Threads().
    TLoaderWorker& Worker() {
        if (!line_) line_ = std::make_shared<TLoaderLine>();
        if (int(workers_.size()) < Threads() && line_->Pending() >= int(workers_.size()))
            workers_.push_back(std::make_unique<TLoaderWorker>(line_));
        return *workers_.front();
    }
    std::shared_ptr<TLoaderLine> Line() {
        if (!line_) line_ = std::make_shared<TLoaderLine>();
        return line_;
    }
    std::shared_ptr<TLoaderLine> line_;
    std::vector<std::unique_ptr<TLoaderWorker>> workers_;
};

// A requester's callback behind the application's exception handling: whatever it raises, the
// chain goes on.
template <class F>
void CallBack(TObject* sender, F&& f) {
    try {
        f();
    } catch (...) {
        Application->HandleException(sender);
    }
}

void SaveCacheListsGuarded() {
    std::lock_guard<TSlimMutex> guard(MetaManagerLock());
    if (TMetaManager* manager = MetaManager()) {
        manager->SaveKeyList();
        manager->SaveRecordIndex();
    }
}

}  // namespace

int LoaderThreadsFor(int cores, uint64_t freeAddressSpace) {
    const uint64_t room = freeAddressSpace > kLoaderReserveBytes ? freeAddressSpace - kLoaderReserveBytes : 0;
    const uint64_t fit = room / kLoaderThreadBytes;
    return int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(std::max(cores, 1)), fit)));
}

std::unique_ptr<ILoaderFactory> NewThreadLoaderFactory() { return std::make_unique<TThreadLoaderFactory>(); }

std::unique_ptr<TMetaBatch> ILoaderFactory::StartMetaBatch(HWND, TKVMetaList*, std::vector<TMetaBatchEntry>) {
    return nullptr;
}

TRef<IFSItem> ILoaderFactory::ResolvePath(const std::string& path) {
    TFileSystem* fs = FileSystem();
    if (!fs) throw Exception("No file system");
    return fs->GetItem(path);
}

TTaskForm::TTaskForm(TComponent* owner) : TForm(owner), factory_(NewThreadLoaderFactory()) {
    SetName("TaskForm");
    SetCaption("TaskForm");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetBorderIcons(0);
    SetEnabled(false);
}

TTaskForm::~TTaskForm() { Shutdown(); }

void TTaskForm::SetSlotKey(int slot, TObject* const* windowVariable) {
    if (slot >= 0 && slot < kSlotCount) slots_[slot].key = windowVariable;
}

void TTaskForm::SetLoaderFactory(std::unique_ptr<ILoaderFactory> factory) {
    factory_ = factory ? std::move(factory) : NewThreadLoaderFactory();
}

void TTaskForm::AddImageTask(TObject* requester, const std::string& path, int tag, TImageTaskEvent onComplete,
                             TImagePrepare prepare) {
    // The main window's slot first, then the slide show's, then the spare one.
    static const int order[kSlotCount] = {2, 0, 1};
    int found = -1;
    for (int slot : order)
        if (requester && slots_[slot].key && *slots_[slot].key == requester) {
            found = slot;
            break;
        }
    if (found < 0) throw Exception("Unknown caller");
    ImageSlot& s = slots_[found];
    s.pendingFile = path;
    s.pending = true;
    s.requester = requester;
    s.onComplete = std::move(onComplete);
    s.prepare = std::move(prepare);
    s.tag = tag;
    PostNext();
}

void TTaskForm::PostNext() {
    if (completing_) return;  // the start after the results takes what their callbacks queue
    if (!nextPosted_) nextPosted_ = PostMessageW(Handle(), WM_TASKCOMPLETE, tkNext, 0) != FALSE;
}

int TTaskForm::Capacity() const { return factory_ ? std::max(1, factory_->Workers()) : 1; }

void TTaskForm::AddMetaTask(TKVMetaList* list, TRef<IFSItem> item, TMetaTaskEvent onComplete, int tag,
                            bool keepLocked, TObject* requester) {
    metaQueue_.push_back(MetaRequest{list, std::move(item), std::move(onComplete), tag, keepLocked, requester});
    PostNext();
}

void TTaskForm::AddMetaBatch(TKVMetaList* list, std::vector<TMetaBatchEntry> entries, TMetaBatchEvent onChunk,
                             TObject* requester) {
    auto running = std::make_unique<RunningBatch>();
    running->onChunk = std::move(onChunk);
    running->requester = requester;
    running->list = list;
    if (entries.empty()) return;
    for (TMetaBatchEntry& e : entries) {
        e.meta.Reset();
        if (e.item) {
            e.listedSize = e.item->GetSize();
            e.listedTime = e.item->GetModifiedTime().Value();
        }
        e.listedRefreshes = RefreshCount();
    }
    if (!closing_) {
        try {
            running->batch = factory_->StartMetaBatch(Handle(), list, entries);
        } catch (...) {
            running->batch.reset();
        }
    }
    // Without a batch every item comes back unresolved, in a report of its own.
    if (!running->batch) {
        running->unresolved = std::move(entries);
        PostMessageW(Handle(), WM_TASKCOMPLETE, tkBatch, 0);
    }
    batches_.push_back(std::move(running));
}

void TTaskForm::CompleteBatches() {
    // The batches as they are now; a callback may start another, or shut the window down.
    std::vector<RunningBatch*> batches;
    for (const std::unique_ptr<RunningBatch>& b : batches_) batches.push_back(b.get());
    for (RunningBatch* b : batches) {
        auto it = std::find_if(batches_.begin(), batches_.end(),
                               [b](const std::unique_ptr<RunningBatch>& r) { return r.get() == b; });
        if (it == batches_.end()) continue;  // gone meanwhile
        std::vector<TMetaBatchChunk> chunks;
        bool done = true;
        if (b->batch)
            done = b->batch->TakeReady(chunks);
        else
            chunks.push_back(std::move(b->unresolved));
        // What the chunks go to, held here: the batch may go while they are handed out.
        const TMetaBatchEvent onChunk = b->onChunk;
        TObject* const requester = b->requester;
        if (done) batches_.erase(it);
        for (size_t i = 0; i < chunks.size(); ++i)
            CompleteChunk(onChunk, requester, chunks[i], done && i + 1 == chunks.size());
    }
}

void TTaskForm::CompleteChunk(const TMetaBatchEvent& onChunk, TObject* requester, TMetaBatchChunk& chunk, bool last) {
    for (TMetaBatchEntry& e : chunk)
        if (e.item && e.meta) {
            if (e.item->GetSize() != e.listedSize || e.item->GetModifiedTime().Value() != e.listedTime ||
                e.listedRefreshes != RefreshCount()) {
                // Listed as rewritten since, the record is the old content's; refreshed since,
                // its remembered key is not to be trusted. The item comes back unresolved, to be
                // loaded on its own.
                if (e.keepLocked) e.meta->UnlockThumbnail();
                e.meta.Reset();
                continue;
            }
            CallBack(this, [&] { e.item->SetMeta(e.meta.Get()); });
            e.meta->DeliverPendingChanges();
        }
    if (!RequesterPresent(-1, requester)) {
        for (TMetaBatchEntry& e : chunk)
            if (e.meta && e.keepLocked) e.meta->UnlockThumbnail();
        return;
    }
    if (onChunk) CallBack(this, [&] { onChunk(chunk, last); });
}

void TTaskForm::DoClose(TCloseAction& action) {
    closing_ = true;
    TForm::DoClose(action);
}

void TTaskForm::Shutdown() {
    closing_ = true;
    metaQueue_.clear();
    std::unique_ptr<TBackgroundLoader> image = std::move(current_);
    currentSlot_ = -1;
    std::vector<RunningMeta> metas = std::move(runningMeta_);
    runningMeta_.clear();
    std::vector<std::unique_ptr<RunningBatch>> batches = std::move(batches_);
    batches_.clear();
    for (std::unique_ptr<RunningBatch>& b : batches) DropBatch(*b);
    batches.clear();
    // Nobody hears of them now: an image goes, a lock taken for a requester is given back.
    if (image) image->WaitUntilDone();
    for (RunningMeta& m : metas) DropRunningMeta(m);
    running_ = Running{};
    image.reset();
    metas.clear();
    if (factory_) factory_->Stop();  // the loader threads end before the cache and imaging go
}

void TTaskForm::DropRunningMeta(RunningMeta& m) {
    m.loader->WaitUntilDone();
    TLoadResult& result = m.loader->Result();
    if (result.meta && m.request.keepLocked && !result.failed) result.meta->UnlockThumbnail();
}

void TTaskForm::DropBatch(RunningBatch& b) {
    // The slices not begun end at once; the locks taken for chunks nobody hears of go back.
    if (!b.batch) return;
    b.batch->Stop();
    std::vector<TMetaBatchChunk> chunks;
    b.batch->TakeReady(chunks);
    for (TMetaBatchChunk& chunk : chunks)
        for (TMetaBatchEntry& e : chunk)
            if (e.meta && e.keepLocked) e.meta->UnlockThumbnail();
}

void TTaskForm::ForgetList(TKVMetaList* list) {
    if (!list) return;
    metaQueue_.erase(std::remove_if(metaQueue_.begin(), metaQueue_.end(),
                                    [list](const MetaRequest& r) { return r.list == list; }),
                     metaQueue_.end());
    // Taken out of the running ones first: a report handled while they are waited for (sent
    // messages are) must not hand them out.
    std::vector<RunningMeta> metas;
    for (auto it = runningMeta_.begin(); it != runningMeta_.end();) {
        if (it->request.list == list) {
            metas.push_back(std::move(*it));
            it = runningMeta_.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<std::unique_ptr<RunningBatch>> batches;
    for (auto it = batches_.begin(); it != batches_.end();) {
        if ((*it)->list == list) {
            batches.push_back(std::move(*it));
            it = batches_.erase(it);
        } else {
            ++it;
        }
    }
    for (std::unique_ptr<RunningBatch>& b : batches) DropBatch(*b);
    for (RunningMeta& m : metas) DropRunningMeta(m);
    // Their places are free for the loads of others.
    if (!metas.empty() && !closing_) PostNext();
}

void TTaskForm::WndProc(TMessage& m) {
    if (m.Msg == WM_TASKCOMPLETE) {
        try {
            TaskMessage(m.WParam);
        } catch (...) {
            Application->HandleException(this);
        }
        return;
    }
    TForm::WndProc(m);
}

bool TTaskForm::Idle() {
    if (Busy() || !metaQueue_.empty()) return false;
    for (const ImageSlot& s : slots_)
        if (s.pending) return false;
    MSG msg;
    return !HandleAllocated() || !PeekMessageW(&msg, Handle(), WM_TASKCOMPLETE, WM_TASKCOMPLETE, PM_NOREMOVE);
}

bool TTaskForm::RequesterPresent(int slot, TObject* requester) const {
    if (!requester) return true;
    if (slot >= 0 && slot < kSlotCount) return slots_[slot].key && *slots_[slot].key == requester;
    for (const ImageSlot& s : slots_)
        if (s.key && *s.key == requester) return true;
    return false;
}

void TTaskForm::TaskMessage(WPARAM kind) {
    if (kind == tkNext) {
        StartNext();
        return;
    }
    // Whatever the callbacks below queue is started by the StartNext at the end (or, should one
    // of them raise, by the tkNext posted then).
    struct TCompleting {
        TTaskForm* form;
        explicit TCompleting(TTaskForm* f) : form(f) { form->completing_ = true; }
        ~TCompleting() {
            form->completing_ = false;
            if (std::uncaught_exceptions() > 0) form->PostNext();
        }
    } completing(this);
    if (kind == tkImage) {
        // Only the running loader's own report counts; one left over from a dropped load does not.
        if (current_ && current_->Loaded()) {
            std::unique_ptr<TBackgroundLoader> loader = std::move(current_);
            const int slot = currentSlot_;
            currentSlot_ = -1;
            Running request = std::move(running_);
            running_ = Running{};
            std::unique_ptr<TKVImage> image = std::move(loader->Result().image);
            loader.reset();
            CompleteImage(slot, request, std::move(image));
        }
    } else if (kind == tkMeta) {
        // Every metadata load whose result is in, in the order they were started; taken out of
        // the running ones first, so that what their callbacks start finds the places free. A
        // load that ends after the gate opens posts a report of its own.
        metaGate_->Open();
        std::vector<RunningMeta> done;
        for (auto it = runningMeta_.begin(); it != runningMeta_.end();) {
            if (it->loader->Loaded()) {
                done.push_back(std::move(*it));
                it = runningMeta_.erase(it);
            } else {
                ++it;
            }
        }
        for (RunningMeta& m : done) {
            TLoadResult result = std::move(m.loader->Result());
            m.loader.reset();
            if (!RequeueIfRewritten(m.request, result)) CompleteMeta(m.request, result);
        }
        // The keys of the files just read and the headers of their records are kept once the
        // loads have run dry (a list that can not be written now is tried again next time).
        if (runningMeta_.empty() && metaQueue_.empty()) SaveCacheListsGuarded();
    } else if (kind == tkBatch) {
        CompleteBatches();
        if (runningMeta_.empty() && metaQueue_.empty() && batches_.empty()) SaveCacheListsGuarded();
    } else {
        AppMessageBox("Unknown Task Completed", "", MB_OK | MB_ICONERROR);
        return;
    }
    completing_ = false;
    StartNext();
}

void TTaskForm::CompleteImage(int slot, const Running& request, std::unique_ptr<TKVImage> image) {
    if (slot < 0 || slot >= kSlotCount || !RequesterPresent(slot, request.requester)) return;  // freed unseen
    // The slot's callback as it is now; the path and tag of the load that ran.
    TImageTaskEvent callback = slots_[slot].requester == request.requester ? slots_[slot].onComplete : nullptr;
    if (!callback) return;
    CallBack(this, [&] { callback(request.path, std::move(image), request.tag); });
}

void TTaskForm::CompleteMeta(const MetaRequest& request, TLoadResult& result) {
    // Attached here, on the user-interface thread: the item's events and the list's redraw
    // happen where the list lives.
    if (result.item && result.meta) {
        CallBack(this, [&] { result.item->SetMeta(result.meta.Get()); });
        result.meta->DeliverPendingChanges();
    }
    TRef<IKVMeta> meta = result.failed ? TRef<IKVMeta>() : result.meta;
    if (!RequesterPresent(-1, request.requester)) {
        if (meta && request.keepLocked) meta->UnlockThumbnail();
        return;
    }
    if (request.onComplete) CallBack(this, [&] { request.onComplete(meta, request.tag); });
}

bool TTaskForm::RequeueIfRewritten(MetaRequest& request, TLoadResult& result) {
    IFSItem* item = request.item.Get();
    if (closing_ || !item) return false;
    const bool rewritten =
        item->GetSize() != request.startSize || item->GetModifiedTime().Value() != request.startTime;
    // Refreshed meanwhile: a record found from a remembered key is found from the bytes instead.
    const bool refreshed = result.trusted && !result.failed && request.startRefreshes != RefreshCount();
    if (!rewritten && !refreshed) return false;
    if (result.meta && request.keepLocked && !result.failed) result.meta->UnlockThumbnail();
    result = TLoadResult{};
    metaQueue_.push_front(std::move(request));
    return true;
}

bool TTaskForm::StartImage() {
    int slot = -1;
    for (int i = 0; i < kSlotCount; ++i)
        if (slots_[i].pending) {
            slot = i;
            break;
        }
    if (slot < 0) return false;
    ImageSlot& s = slots_[slot];
    Running request;
    request.path = std::move(s.pendingFile);
    request.tag = s.tag;
    request.requester = s.requester;
    TImagePrepare prepare = std::move(s.prepare);
    s.prepare = nullptr;
    s.pendingFile.clear();
    s.pending = false;
    try {
        TRef<IFSItem> item = factory_->ResolvePath(request.path);
        current_ = factory_->StartImage(Handle(), item, request.path, std::move(prepare));
    } catch (...) {
        current_.reset();
    }
    if (current_) {
        currentSlot_ = slot;
        running_ = std::move(request);
    } else {
        CompleteImage(slot, request, nullptr);  // could not start: completes with none
    }
    return true;
}

void TTaskForm::StartNext() {
    nextPosted_ = false;  // what was queued until now is started here
    // A callback run from here may queue more: this loop takes them in turn.
    if (starting_) return;
    starting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{starting_};
    while (!closing_) {
        if (int(runningMeta_.size()) + (current_ ? 1 : 0) >= Capacity()) return;
        bool imageWaits = false;
        for (const ImageSlot& s : slots_) imageWaits = imageWaits || s.pending;
        if (imageWaits) {
            // One image at a time; the metadata waits behind it.
            if (current_) return;
            StartImage();
            continue;
        }
        if (metaQueue_.empty()) return;
        MetaRequest request = std::move(metaQueue_.front());
        metaQueue_.pop_front();
        if (request.item) {
            request.startSize = request.item->GetSize();
            request.startTime = request.item->GetModifiedTime().Value();
        }
        request.startRefreshes = RefreshCount();
        std::unique_ptr<TBackgroundLoader> loader;
        try {
            loader = factory_->StartMeta(Handle(), request.list, request.item, request.keepLocked, metaGate_);
        } catch (...) {
            loader.reset();
        }
        if (loader) {
            runningMeta_.push_back(RunningMeta{std::move(loader), std::move(request)});
            continue;
        }
        TLoadResult none;
        CompleteMeta(request, none);
    }
}
