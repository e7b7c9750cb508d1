#include "Engine/TaskForm.h"

#include "Engine/FileSys/FileSystem.h"
#include "Engine/KVMetaList.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"

namespace {

class TThreadLoaderFactory : public ILoaderFactory {
public:
    std::unique_ptr<TBackgroundLoader> StartImage(HWND owner, TRef<IFSItem> item, const std::string& path) override {
        return std::make_unique<TImageLoader>(Worker(), owner, std::move(item), path);
    }
    std::unique_ptr<TBackgroundLoader> StartMeta(HWND owner, TKVMetaList* list, TRef<IFSItem> item,
                                                 bool keepLocked) override {
        return std::make_unique<TMetaLoader>(Worker(), owner, list, std::move(item), keepLocked);
    }
    void Stop() override { worker_.reset(); }

private:
    TLoaderWorker& Worker() {
        if (!worker_) worker_ = std::make_unique<TLoaderWorker>();
        return *worker_;
    }
    std::unique_ptr<TLoaderWorker> worker_;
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

}  // namespace

std::unique_ptr<ILoaderFactory> NewThreadLoaderFactory() { return std::make_unique<TThreadLoaderFactory>(); }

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

void TTaskForm::AddImageTask(TObject* requester, const std::string& path, int tag, TImageTaskEvent onComplete) {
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
    s.tag = tag;
    PostMessageW(Handle(), WM_TASKCOMPLETE, tkNext, 0);
}

void TTaskForm::AddMetaTask(TKVMetaList* list, TRef<IFSItem> item, TMetaTaskEvent onComplete, int tag,
                            bool keepLocked, TObject* requester) {
    metaTask_ = MetaRequest{list, std::move(item), std::move(onComplete), tag, keepLocked, requester};
    PostMessageW(Handle(), WM_TASKCOMPLETE, tkNext, 0);
}

void TTaskForm::DoClose(TCloseAction& action) {
    closing_ = true;
    TForm::DoClose(action);
}

void TTaskForm::Shutdown() {
    closing_ = true;
    std::unique_ptr<TBackgroundLoader> loader = std::move(current_);
    currentSlot_ = -1;
    if (!loader) {
        if (factory_) factory_->Stop();
        return;
    }
    loader->WaitUntilDone();
    // Nobody hears of it now: the image goes, a lock taken for the requester is given back.
    TLoadResult& result = loader->Result();
    if (result.meta && running_.meta.keepLocked && !result.failed) result.meta->UnlockThumbnail();
    running_ = Running{};
    loader.reset();
    if (factory_) factory_->Stop();  // the loader thread ends before the cache and imaging go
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
    if (Busy() || metaTask_.item) return false;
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
        if (!Busy()) StartNext();
        return;
    }
    if (kind != tkImage && kind != tkMeta) {
        AppMessageBox("Unknown Task Completed", "", MB_OK | MB_ICONERROR);
        return;
    }
    // Only the running loader's own report counts; one left over from a dropped load does not.
    if (!current_ || !current_->Loaded()) return;
    std::unique_ptr<TBackgroundLoader> loader = std::move(current_);
    const int slot = currentSlot_;
    currentSlot_ = -1;
    Running request = std::move(running_);
    running_ = Running{};
    TLoadResult result = std::move(loader->Result());
    loader.reset();
    if (slot == kMetaSlot)
        CompleteMeta(request.meta, result);
    else
        CompleteImage(slot, request, std::move(result.image));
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

void TTaskForm::StartNext() {
    // A callback run from here may queue more: this loop takes them in turn.
    if (starting_) return;
    starting_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{starting_};
    while (!Busy() && !closing_) {
        int slot = -1;
        for (int i = 0; i < kSlotCount; ++i)
            if (slots_[i].pending) {
                slot = i;
                break;
            }
        if (slot >= 0) {
            ImageSlot& s = slots_[slot];
            Running request;
            request.path = std::move(s.pendingFile);
            request.tag = s.tag;
            request.requester = s.requester;
            s.pendingFile.clear();
            s.pending = false;
            try {
                TRef<IFSItem> item = factory_->ResolvePath(request.path);
                current_ = factory_->StartImage(Handle(), item, request.path);
            } catch (...) {
                current_.reset();
            }
            if (current_) {
                currentSlot_ = slot;
                running_ = std::move(request);
                return;
            }
            CompleteImage(slot, request, nullptr);  // could not start: completes with none
            continue;
        }
        if (!metaTask_.item) return;
        MetaRequest request = std::move(metaTask_);
        metaTask_ = MetaRequest{};
        try {
            current_ = factory_->StartMeta(Handle(), request.list, request.item, request.keepLocked);
        } catch (...) {
            current_.reset();
        }
        if (current_) {
            currentSlot_ = kMetaSlot;
            running_ = Running{};
            running_.meta = std::move(request);
            return;
        }
        TLoadResult none;
        CompleteMeta(request, none);
    }
}
