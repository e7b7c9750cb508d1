// The generic copy and move of items through streams and the interfaces alone, used across
// file systems and inside containers.
#include <vector>

#include "Engine/FileSys/FSItem.h"
#include "Engine/FileSys/FSysErrors.h"
#include "Platform/Streams.h"

namespace {

// Large enough that a container's sector chain is written in long runs.
constexpr int32_t kCopyBlock = 64 * 1024;

TCopyProgressHook& ProgressHook() {
    static TCopyProgressHook hook;
    return hook;
}

// Whether `folder` is `item` or lies below it, by identity of the items of one file system.
enum class Relation { none, same, inside };

Relation RelationTo(IFSItem* item, IFSItem* folder) {
    if (SameFSItem(item, folder)) return Relation::same;
    for (TRef<IFSItem> p = folder ? folder->GetParent() : nullptr; p; p = p->GetParent())
        if (SameFSItem(item, p.Get())) return Relation::inside;
    return Relation::none;
}

}  // namespace

TCopyProgressHook SetCopyProgressHook(TCopyProgressHook hook) {
    TCopyProgressHook old = std::move(ProgressHook());
    ProgressHook() = std::move(hook);
    return old;
}

void TFSItem::CopyTo(IFSItem* destFolder, const std::string& newName) {
    if (folderHandle_)
        CopyFolderTo(destFolder, newName, false);
    else
        CopyFileTo(destFolder, newName, false);
}

void TFSItem::MoveTo(IFSItem* destFolder, const std::string& newName) {
    if (folderHandle_)
        CopyFolderTo(destFolder, newName, true);
    else
        CopyFileTo(destFolder, newName, true);
}

void TFSItem::CopyFileTo(IFSItem* dest, const std::string& newName, bool isMove) {
    std::string name = newName.empty() ? fileName_ : newName;
    // Creating the target would truncate the source before a byte is read.
    TRef<IFSItem> parent = parent_;
    if (parent && SameFSItem(parent.Get(), dest) && SameText(name, fileName_))
        throw EFSysCopyError("Can not copy file into its self.");
    std::unique_ptr<TStream> source = OpenStream(omRead);
    std::unique_ptr<TStream> target = dest->CreateFile(name);
    try {
        int64_t left = source->Seek(0, TSeekOrigin::soEnd);
        source->Seek(0, TSeekOrigin::soBeginning);
        std::vector<char> buffer(kCopyBlock);
        while (left > 0) {
            int32_t n = left > kCopyBlock ? kCopyBlock : static_cast<int32_t>(left);
            int32_t got = 0;
            while (got < n) {
                int32_t r = source->Read(buffer.data() + got, n - got);
                if (r <= 0) throw EReadError("Stream read error");
                got += r;
            }
            for (int32_t put = 0; put < n;) {
                int32_t w = target->Write(buffer.data() + put, n - put);
                if (w <= 0) throw EWriteError("Stream write error");
                put += w;
            }
            left -= n;
        }
    } catch (...) {
        // A half-written copy is worse than none.
        target.reset();
        source.reset();
        try {
            if (TRef<IFSItem> partial = dest->FindChild(name)) {
                if (!partial->GetFolderHandle()) partial->Delete(false);
            }
        } catch (...) {
        }
        throw;
    }
    target.reset();
    source.reset();
    if (isMove) Delete(false);
}

void TFSItem::CopyFolderTo(IFSItem* dest, const std::string& newName, bool isMove) {
    std::string name = newName.empty() ? fileName_ : newName;
    // Into itself or below itself: refused before anything is created.
    Relation r = RelationTo(this, dest);
    TRef<IFSItem> parent = parent_;
    if (r == Relation::same || (parent && SameFSItem(parent.Get(), dest) && SameText(name, fileName_)))
        throw EFSysCopyError("Can not copy file into its self.");
    if (r == Relation::inside) throw EFSysCopyError("Can not copy file into a subfolder of its self.");

    LoadFolders();
    LoadFiles();
    // The children as they are now: the copy must not pick up what it creates itself.
    std::vector<TFSItemList::Entry> files = files_.Snapshot();
    std::vector<TFSItemList::Entry> folders = folders_.Snapshot();

    TRef<IFSItem> target;
    try {
        target = dest->CreateFolder(name);
    } catch (const EFSysMkDirError&) {
        target = dest->FindChild(name);
        if (!target || !target->GetFolderHandle()) throw;
    }
    if (!target) target = dest->FindChild(name);
    if (!target || !target->GetFolderHandle())
        throw EFSysMkDirError(FormatFSysMessage("Unable to create folder %s.", name));

    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        if (ProgressHook() && ProgressHook()())
            throw EFSysOperationAborted(isMove ? "Move Cancled." : "Copy Cancled.");
        it->item->CopyFileTo(target.Get(), std::string(), isMove);
    }
    for (auto it = folders.rbegin(); it != folders.rend(); ++it)
        it->item->CopyFolderTo(target.Get(), std::string(), isMove);
    if (isMove) Delete(false);
}
