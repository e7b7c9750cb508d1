/*
 * Keeps one process-wide TFileSystem, counted by AcquireFileSystem and ReleaseFileSystem, whose
 * mounted file systems form a singly linked chain through each one's GetNext/SetNext, starting at
 * head_. A path is normalized, then offered to each file system in mount order, and the first
 * whose OwnsPath accepts it (possibly rewriting it) finds the item or opens the stream. Listeners
 * are kept as copied handler records under a mutex and hear of mounts and unmounts; a new listener
 * first gets a replay of every current mount.
 */
#include "FileSys/FileSystem.h"

#include <vector>

#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "Platform/Streams.h"

namespace {

// g_instance and g_acquired change only under g_instanceLock.
TFileSystem* g_instance = nullptr;
int g_acquired = 0;
std::mutex g_instanceLock;

}  // namespace

// Each acquire must be matched by one release; the first acquire creates the instance.
TFileSystem* AcquireFileSystem() {
    std::lock_guard<std::mutex> lock(g_instanceLock);
    if (!g_instance) g_instance = new TFileSystem();
    ++g_acquired;
    return g_instance;
}

void ReleaseFileSystem() {
    TFileSystem* dead = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceLock);
        // A release with no acquire outstanding is ignored, so the count never goes below zero.
        if (g_acquired == 0) return;
        if (--g_acquired == 0) dead = std::exchange(g_instance, nullptr);
    }
    // The delete runs after the lock is dropped, so the destructor's Close calls run outside the
    // instance lock.
    delete dead;
}

TFileSystem* FileSystem() { return g_instance; }

// Each listener is stored as a copied record of sizeof(TFSNotifyEvent) bytes.
TFileSystem::TFileSystem() : listeners_(sizeof(TFSNotifyEvent)) {}

TFileSystem::~TFileSystem() {
    // Each file system is unlinked before it is closed, and a Close that throws does not stop the
    // rest from being closed.
    while (head_) {
        TRef<IFileSystem> fs = head_;
        head_ = fs->GetNext();
        fs->SetNext(nullptr);
        try {
            fs->Close();
        } catch (...) {
            // shutting down: a file system that fails to close is still let go
        }
    }
}

void TFileSystem::Notify(TFSEvent event, IFSItem* item) {
    // Walk a copy: a listener may add or remove listeners while it runs.
    std::vector<TFSNotifyEvent> snapshot;
    {
        std::lock_guard<std::mutex> lock(listenersLock_);
        for (int i = 0; i < listeners_.Count(); ++i)
            snapshot.push_back(*static_cast<const TFSNotifyEvent*>(listeners_.Get(i)));
    }
    for (const TFSNotifyEvent& handler : snapshot) {
        try {
            handler(item, event);
        } catch (...) {
            // a failing listener must not keep the others from hearing of the change
        }
    }
}

void TFileSystem::AddListener(TFSNotifyEvent handler) {
    // The replay runs before the handler is stored, so Notify does not reach it during the replay.
    for (TRef<IFileSystem> fs = head_; fs; fs = fs->GetNext()) {
        TRef<IFSItem> root = fs->GetRoot();
        handler(root.Get(), fseMounted);
    }
    std::lock_guard<std::mutex> lock(listenersLock_);
    listeners_.Add(&handler);
}

void TFileSystem::RemoveListener(TFSNotifyEvent handler) {
    std::lock_guard<std::mutex> lock(listenersLock_);
    listeners_.Remove(&handler);
}

bool TFileSystem::IsMounted(IFileSystem* fs) const {
    for (TRef<IFileSystem> link = head_; link; link = link->GetNext())
        if (link.Get() == fs) return true;
    return false;
}

bool TFileSystem::Mount(IFileSystem* fs) {
    if (!fs || IsMounted(fs)) return false;  // a second link to one file system would make the chain a loop
    TRef<IFileSystem> keep(fs);
    fs->SetNext(nullptr);
    if (!head_) {
        head_ = keep;
    } else {
        TRef<IFileSystem> last = head_;
        // The new file system goes to the tail, so mount order is also the order FindOwner tries
        // paths in.
        for (TRef<IFileSystem> next; (next = last->GetNext());) last = next;
        last->SetNext(fs);
    }
    TRef<IFSItem> root = fs->GetRoot();
    Notify(fseMounted, root.Get());
    return true;
}

void TFileSystem::Unmount(IFileSystem* fs) {
    if (!fs) return;
    TRef<IFileSystem> keep(fs);  // the chain's reference may be the last one
    if (head_ == fs) {
        head_ = fs->GetNext();
        fs->SetNext(nullptr);
    } else {
        // Searches for the predecessor; a file system not in the chain is left as is but still
        // announced as unmounted and closed.
        for (TRef<IFileSystem> link = head_; link; link = link->GetNext()) {
            if (link->GetNext() == fs) {
                link->SetNext(fs->GetNext().Get());
                fs->SetNext(nullptr);
                break;
            }
        }
    }
    TRef<IFSItem> root = fs->GetRoot();
    Notify(fseUnmounted, root.Get());
    fs->Close();
}

TRef<IFileSystem> TFileSystem::FindOwner(std::string& path) {
    for (TRef<IFileSystem> fs = head_; fs; fs = fs->GetNext()) {
        // Each candidate works on a copy, so one that rejects the path cannot leave it rewritten
        // for the next.
        std::string inner = path;
        if (fs->OwnsPath(inner)) {
            path = std::move(inner);
            return fs;
        }
    }
    return nullptr;
}

TRef<IFSItem> TFileSystem::GetItem(std::string path) {
    NormalizePath(path);
    // The normalized outer path is kept apart from the rewritten one, so the error message shows
    // the path as given.
    std::string inner = path;
    TRef<IFileSystem> owner = FindOwner(inner);
    if (!owner) throw EFSysInvalidPath(FormatFSysMessage("%s not Mounted", path));
    return owner->FindItem(inner);
}

std::unique_ptr<TStream> TFileSystem::OpenFile(std::string path, TFSOpenMode mode) {
    NormalizePath(path);
    TRef<IFileSystem> owner = FindOwner(path);
    // Unlike GetItem, an unowned path gives null here rather than an exception.
    if (!owner) return nullptr;
    return owner->OpenFile(path, mode);
}

void TFileSystem::EmptyRecycleBins() {
    for (TRef<IFileSystem> fs = head_; fs; fs = fs->GetNext()) fs->EmptyRecycleBin();
}
