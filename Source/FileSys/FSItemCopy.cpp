// The generic copy and move of items through streams and the interfaces alone, used across
// file systems and inside containers.
//
// Nothing the user had is lost on the way: a file that replaces another is written beside it
// under a name of its own and takes the target's name only once it is complete; a source goes
// only after its copy was read back whole; a moved folder goes only when nothing is left in it.
#include <windows.h>

#include <cwchar>
#include <vector>

#include "FileSys/FSItem.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOps.h"
#include "Platform/Application.h"
#include "Platform/Streams.h"

namespace {

// Large enough that a container's sector chain is written in long runs.
constexpr int32_t kCopyBlock = 64 * 1024;

// Whether `folder` is `item` or lies below it, by identity of the items of one file system.
enum class Relation { none, same, inside };

Relation RelationTo(IFSItem* item, IFSItem* folder) {
    if (SameFSItem(item, folder)) return Relation::same;
    for (TRef<IFSItem> p = folder ? folder->GetParent() : nullptr; p; p = p->GetParent())
        if (SameFSItem(item, p.Get())) return Relation::inside;
    return Relation::none;
}


// Once per file of a folder copy the message loop runs, so that the progress window answers and
// its Cancel button can be pressed; a Cancel pressed meanwhile ends the copy before the next file.
void LetMessagesRun(bool isMove) {
    Application->ProcessMessages();
    IFileOpProgress* progress = RunningFileOpProgress();
    if (const auto& observe = FileOpHost().onProgress)
        observe(progress ? progress->BarPosition() : 0, progress ? progress->BarMax() : 0);
    progress = RunningFileOpProgress();
    if (progress && progress->Cancelled()) throw EFSysOperationAborted(isMove ? "Move Cancled." : "Copy Cancled.");
}

// A name nothing in the folder carries, for a file on its way in or one about to be replaced.
std::string FreeNameIn(IFSItem* folder) {
    static unsigned counter = 0;
    for (int tries = 0; tries < 1000; ++tries) {
        std::string name = "~glm" + std::to_string(++counter) + ".tmp";
        try {
            if (!FindExistingChild(folder, name)) return name;
        } catch (const EFSysCopyError&) {
            // held on the disk behind the listing: try the next
        }
    }
    throw EFSysCopyError(FormatFSysMessage("Unable to Copy %s", folder->GetFullPath()));
}

// Removes a file written here and not finished.
void RemoveOwnFile(IFSItem* folder, const std::string& name) {
    try {
        if (TRef<IFSItem> partial = folder->FindChild(name))
            if (!partial->GetFolderHandle()) partial->Delete(false);
    } catch (...) {
        // it stays under the name it was written to; nothing of the user's is touched
    }
}

// Whether a folder still holds anything, as its file system says now. A disk folder is also
// asked on the disk itself, which sees what a listing leaves out; a stealth drive's folder its
// records, which may hold items the listing hides.
bool HoldsAnything(IFSItem* folder) {
    folder->RefreshFolders();
    folder->RefreshFiles();
    if (folder->GetFolders().Count() > 0 || folder->GetFiles().Count() > 0) return true;
    if (auto* own = dynamic_cast<TFSItem*>(folder); own && own->HoldsUnlisted()) return true;
    if (!IsOnDisk(folder)) return false;
    WIN32_FIND_DATAW fd;
    std::wstring pattern = Utf8ToWide(IncludeTrailingBackslash(folder->GetFullPath()) + "*");
    HANDLE h = FindFirstFileW(pattern.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;  // nothing the disk can tell beyond the listing
    bool any = false;
    do {
        any = wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0;
    } while (!any && FindNextFileW(h, &fd));
    FindClose(h);
    return any;
}

// Copies the whole source into the target; returns the number of bytes.
int64_t CopyStream(TStream& source, TStream& target) {
    int64_t total = source.Seek(0, TSeekOrigin::soEnd);
    source.Seek(0, TSeekOrigin::soBeginning);
    std::vector<char> buffer(kCopyBlock);
    for (int64_t left = total; left > 0;) {
        int32_t n = left > kCopyBlock ? kCopyBlock : static_cast<int32_t>(left);
        int32_t got = 0;
        while (got < n) {
            int32_t r = source.Read(buffer.data() + got, n - got);
            if (r <= 0) throw EReadError("Stream read error");
            got += r;
        }
        for (int32_t put = 0; put < n;) {
            int32_t w = target.Write(buffer.data() + put, n - put);
            if (w <= 0) throw EWriteError("Stream write error");
            put += w;
        }
        left -= n;
    }
    return total;
}

}  // namespace

void PutWholeFile(IFSItem* folder, const std::string& name, const std::function<int64_t(TStream&)>& write,
                  const std::string& failure, const std::function<void(IFSItem* old, IFSItem* fresh)>& replaced) {
    // The file replaced is the one the disk would really write into, whatever name it carries
    // there. (A folder of that name is left to CreateFile, which refuses it.)
    TRef<IFSItem> existing = FindExistingChild(folder, name);
    if (existing && existing->GetFolderHandle()) existing.Reset();
    const std::string writeName = existing ? FreeNameIn(folder) : name;
    int64_t total = 0;
    {
        std::unique_ptr<TStream> target = folder->CreateFile(writeName);
        if (!target) throw EFSysCopyError(failure);
        try {
            total = write(*target);
        } catch (...) {
            // A half-written file is worse than none.
            target.reset();
            RemoveOwnFile(folder, writeName);
            throw;
        }
    }

    // The new file is read back as its file system holds it: all of it, or it goes again.
    TRef<IFSItem> written;
    try {
        written = FindExistingChild(folder, writeName);
        int64_t size = -1;
        if (written && !written->GetFolderHandle()) size = written->OpenStream(omRead)->Size();
        if (size != total) throw EFSysCopyError(failure);
    } catch (...) {
        RemoveOwnFile(folder, writeName);
        throw;
    }
    if (!existing) return;

    // The old file steps aside, the new one takes its name, and only then does the old one go.
    // Should the new one not take the name, the old file gets back its own, which may differ from
    // the one asked for (another letter case, a trailing dot the disk dropped).
    const std::string ownName = existing->GetFileName();
    std::string aside = FreeNameIn(folder);
    try {
        existing->Rename(aside);
    } catch (...) {
        RemoveOwnFile(folder, writeName);
        throw EFSysCopyError(failure);
    }
    try {
        written->Rename(name);
    } catch (...) {
        bool restored = false;
        try {
            existing->Rename(ownName);
            restored = true;
        } catch (...) {
        }
        // Without its name back the old file stays under `aside`, and the new one stays too.
        if (restored) RemoveOwnFile(folder, writeName);
        throw EFSysCopyError(failure);
    }
    if (replaced) {
        try {
            replaced(existing.Get(), written.Get());
        } catch (...) {
            // what goes with the file is its caller's; the file itself is in place
        }
    }
    try {
        existing->Delete(false);
    } catch (...) {
        // The replaced bytes stay beside the new file under `aside`: the file itself is done.
    }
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
    TRef<IFSItem> self(this);  // a move closes the item
    std::string name = newName.empty() ? fileName_ : newName;
    // Creating the target would truncate the source before a byte is read.
    TRef<IFSItem> parent = parent_;
    if (parent && SameFSItem(parent.Get(), dest) && SameText(name, fileName_))
        throw EFSysCopyError("Can not copy file into its self.");
    const char* failure = isMove ? "Unable to Move %s" : "Unable to Copy %s";

    std::unique_ptr<TStream> source = OpenStream(omRead);
    // The copy holds the source's bytes and so shows the source's keywords and description, as a
    // copy with nothing to replace does and a copy on the disk does. The replaced file's record
    // is not carried over onto that content: it would write over the source's own.
    PutWholeFile(
        dest, name,
        [&](TStream& target) {
            const int64_t total = CopyStream(*source, target);
            source.reset();
            return total;
        },
        FormatFSysMessage(failure, GetFullPath()));
    if (isMove) Delete(false);
}

void TFSItem::CopyFolderTo(IFSItem* dest, const std::string& newName, bool isMove) {
    TRef<IFSItem> self(this);  // a move closes the item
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
    bool created = false;
    try {
        target = dest->CreateFolder(name);
        created = true;
    } catch (const EFSysMkDirError&) {
        target = dest->FindChild(name);
        if (!target || !target->GetFolderHandle()) throw;
    }
    if (!target) target = dest->FindChild(name);
    if (!target || !target->GetFolderHandle())
        throw EFSysMkDirError(FormatFSysMessage("Unable to create folder %s.", name));

    try {
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            LetMessagesRun(isMove);
            it->item->CopyFileTo(target.Get(), std::string(), isMove);
        }
        for (auto it = folders.rbegin(); it != folders.rend(); ++it)
            it->item->CopyFolderTo(target.Get(), std::string(), isMove);
    } catch (...) {
        // A folder made here that received nothing goes again; whatever did arrive stays, and
        // what did not is still at its source.
        if (created) {
            try {
                if (!HoldsAnything(target.Get())) target->Delete(false);
            } catch (...) {
            }
        }
        throw;
    }
    if (isMove) {
        // Whatever the listing did not show (or a file that came meanwhile) is still here: the
        // folder stays with it.
        if (HoldsAnything(this))
            throw EFSysCopyError(FormatFSysMessage(
                "Unable to Move %s: the folder still holds items that were not moved.", GetFullPath()));
        Delete(false);
    }
}
