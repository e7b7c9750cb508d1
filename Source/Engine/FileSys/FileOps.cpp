// The batch file operations of the mount chain: copy, move, delete and rename whole lists of
// paths on any mix of disks and containers, with their questions and progress window. On return
// (also when they raise) the lists hold exactly what was done.
#include "Engine/FileSys/FileOps.h"

#include <memory>
#include <vector>

#include "Engine/FileSys/FSPaths.h"
#include "Engine/FileSys/FSysErrors.h"
#include "Engine/FileSys/FileOpDialog.h"
#include "Engine/FileSys/FileOpProgress.h"
#include "Engine/FileSys/FileOpRules.h"
#include "Engine/FileSys/FileSystem.h"
#include "Platform/Application.h"
#include "Platform/StringList.h"

// Raises EFileOpAssertion with the message and its source location instead of aborting;
// do/while(0) makes the macro a single statement.
#define FILEOP_ASSERT(cond, message)                                                                       \
    do {                                                                                                   \
        if (!(cond)) throw EFileOpAssertion(std::string(message) + " (" + __FILE__ + ", line " + std::to_string(__LINE__) + ")"); \
    } while (0)

namespace {

// Holds the callbacks the host installs. Each one is checked before use, so an empty host just
// skips them.
TFileOpHost& Host() {
    static TFileOpHost host;
    return host;
}

// Set only by TBatchGuard and read by FileOperationRunning.
bool gRunning = false;

// One batch at a time; the main window is disabled while it runs.
class TBatchGuard {
public:
    TBatchGuard() {
        // Throws before touching any state, so the running batch keeps its guard.
        if (gRunning) throw EFSysOperationAborted("Another file operation is running.");
        gRunning = true;
        window_ = Host().mainWindow ? Host().mainWindow() : nullptr;
        // EnableWindow returns zero when the window was enabled before, so only a window this
        // guard disabled is re-enabled later.
        if (window_) wasEnabled_ = EnableWindow(window_, FALSE) == 0;
    }
    ~TBatchGuard() {
        if (window_ && wasEnabled_) EnableWindow(window_, TRUE);
        gRunning = false;
    }
    TBatchGuard(const TBatchGuard&) = delete;
    TBatchGuard& operator=(const TBatchGuard&) = delete;

private:
    HWND window_ = nullptr;
    bool wasEnabled_ = false;
};

std::vector<std::string> ToVector(const TStringList& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list[i]);
    return out;
}

void FromVector(TStringList& list, const std::vector<std::string>& v) {
    list.Clear();
    for (const std::string& s : v) list.Add(s);
}

void Normalize(TStringList& list) {
    std::vector<std::string> v = ToVector(list);
    NormalizePathList(v);
    FromVector(list, v);
}

// Keeps the first `count` entries.
void Truncate(TStringList& list, int count) {
    while (list.Count() > count) list.Delete(list.Count() - 1);
}

// With no getOption callback, every option reads as off.
bool Option(int bit) { return Host().getOption && Host().getOption(bit); }

// Asks a confirmation when its option is on; ticking "Don't show" turns the option off.
bool Confirmed(int bit, const std::function<int(bool&)>& ask) {
    // When the option is off, the batch goes ahead without asking.
    if (!Option(bit)) return true;
    bool dontShow = false;
    int answer = ask(dontShow);
    // Writes the option after every answer, even a cancel: on unless "Don't show" was ticked.
    if (Host().setOption) Host().setOption(bit, !dontShow);
    // Any answer other than foaCancel counts as consent.
    return answer != foaCancel;
}

void Progressed(TFileOpProgress& progress) {
    // Reports the bar's state to the host before each item.
    if (Host().onProgress) Host().onProgress(progress.ProgressBar1->Position(), progress.ProgressBar1->Max());
}

struct TTransferTexts {
    const char* assertion;
    int confirmBit;
    const char* confirmAborted;
    uint8_t mode;
    const char* caption;
    const char* cancelled;
    const char* overwriteAborted;
    bool isMove;
};

// The two tables differ only in texts, the confirm bit, the progress mode and the move flag.
const TTransferTexts kCopyTexts{"Stringlists to Copy must be equal length", kConfirmCopyBit, "Copy Aborted", fpmCopy,
                                "Copying Files...", "Copy cancled.", "Overwrite aborted", false};
const TTransferTexts kMoveTexts{"Stringlists to Move must be equal length", kConfirmMoveBit, "Move Aborted", fpmMove,
                                "Moving Files...", "Move cancled.", "Overwrite Aborted", true};

void Transfer(TFileSystem& chain, TStringList& sources, TStringList& dests, TStringList* replaced, const TTransferTexts& t) {
    // Checked before the guard, so mismatched lists raise without blocking the main window.
    FILEOP_ASSERT(sources.Count() == dests.Count(), t.assertion);
    TBatchGuard busy;
    if (replaced) replaced->Clear();
    std::vector<std::string> src = ToVector(sources), dst = ToVector(dests);
    NormalizePathList(src);
    NormalizePathList(dst);
    fileops::TTransferCheck check = fileops::CheckTransfer(src, dst);
    // A refused batch empties both lists, since nothing was done.
    if (check != fileops::TTransferCheck::ok) {
        sources.Clear();
        dests.Clear();
        throw EFSysCopyError(fileops::TransferRefusal(check));
    }
    // The lists given back hold the normalized paths.
    FromVector(sources, src);
    FromVector(dests, dst);
    if (sources.Count() == 0) return;

    std::string firstFolder = fileops::FolderOf(dests[0]);
    // The question names the first source, the first target's folder and the number of items.
    if (!Confirmed(t.confirmBit, [&](bool& dontShow) {
            return t.isMove ? ConfirmMove(sources[0], firstFolder, sources.Count(), dontShow)
                            : ConfirmCopy(sources[0], firstFolder, sources.Count(), dontShow);
        })) {
        sources.Clear();
        dests.Clear();
        throw EFSysOperationAborted(t.confirmAborted);
    }

    // The progress window lives on the stack, so every exit path destroys it, which unregisters it
    // and restores the status bar.
    TFileOpProgress progress(t.mode, t.caption, "From:");
    progress.ProgressBar1->SetMax(sources.Count());
    progress.UpdateShow();
    if (sources.Count() == 1) progress.ProgressBar1->SetPosition(progress.ProgressBar1->Max());

    // The answer carries across items: after foaYesToAll or foaSkipAll, later existing targets are
    // not asked about.
    int answer = foaYes;
    int i = 0;
    try {
        // i moves on only after a pair is done, and skipped pairs are deleted, so entries before i
        // are always completed pairs.
        while (i < sources.Count()) {
            try {
                // Lets a click on Cancel reach the form before the flag is read.
                Application->ProcessMessages();
                Progressed(progress);
                if (progress.Cancelled()) throw EFSysOperationAborted(t.cancelled);
                TRef<IFSItem> source = chain.GetItem(sources[i]);
                // The last item is always drawn, so the throttle cannot leave a stale path
                // showing.
                progress.ShowPaths(MakeDrivePath(sources[i]), MakeDrivePath(dests[i]), i + 1 == sources.Count());
                std::string folderPath = fileops::FolderOf(dests[i]);
                std::string name = fileops::NameOf(dests[i]);
                TRef<IFSItem> destFolder = chain.GetItem(folderPath);
                TRef<IFSItem> existing = FindExistingChild(destFolder.Get(), name);
                if (existing && answer != foaSkipAll && answer != foaYesToAll) {
                    // name can come back changed; the check below compares it with the name the
                    // list still holds.
                    answer = ConfirmOverwrite(source.Get(), existing.Get(), destFolder, name, i + 1 != sources.Count());
                    if (answer == foaCancel) throw EFSysOperationAborted(t.overwriteAborted);
                    if (answer == foaYes && !SameText(name, fileops::NameOf(dests[i]))) {
                        // Renamed: the copy goes to the new name, which the list must say.
                        dests.Put(i, IncludeTrailingBackslash(folderPath) + name);
                        existing = FindExistingChild(destFolder.Get(), name);
                        // The new name is taken too, which goes to the error dialog like any copy
                        // error.
                        if (existing) throw EFSysCopyError(FormatFSysMessage("%s already exists.", dests[i]));
                    }
                }
                // An existing target with an answer other than yes is dropped from both lists.
                if (!existing || answer == foaYes || answer == foaYesToAll) {
                    if (t.isMove)
                        source->MoveTo(destFolder.Get(), name);
                    else
                        source->CopyTo(destFolder.Get(), name);
                    // Records the target path only when an existing item was replaced.
                    if (existing && replaced) replaced->Add(dests[i]);
                    ++i;
                } else {
                    sources.Delete(i);
                    dests.Delete(i);
                }
                progress.ProgressBar1->StepIt();
            } catch (const EFSysInvalidPath& e) {
                if ((t.isMove ? MoveErrorDialog(sources[i], fileops::FolderOf(dests[i]))
                              : CopyErrorDialog(sources[i], fileops::FolderOf(dests[i]))) != foaSkip)
                    throw EFSysCopyError(e.Message());
                sources.Delete(i);
                dests.Delete(i);
            } catch (const EFSysCopyError&) {
                if ((t.isMove ? MoveErrorDialog(sources[i], fileops::FolderOf(dests[i]))
                              : CopyErrorDialog(sources[i], fileops::FolderOf(dests[i]))) != foaSkip)
                    throw;
                sources.Delete(i);
                dests.Delete(i);
            }
        }
    } catch (...) {
        // Only the pairs done stay, so that the caller records nothing that did not happen.
        Truncate(sources, i);
        Truncate(dests, i);
        throw;
    }
}

}  // namespace

// Returns the previous host so the caller can put it back.
TFileOpHost SetFileOpHost(TFileOpHost host) {
    TFileOpHost old = std::move(Host());
    Host() = std::move(host);
    return old;
}

const TFileOpHost& FileOpHost() { return Host(); }

bool FileOperationRunning() { return gRunning; }

TRef<IFSItem> FindExistingChild(IFSItem* folder, const std::string& name) {
    // A null folder or an empty name finds nothing.
    if (!folder || name.empty()) return nullptr;
    const bool onDisk = (folder->GetCapabilities(fscDisk) & fscDisk) != 0;
    std::string path = onDisk ? IncludeTrailingBackslash(folder->GetFullPath()) + name : std::string();
    // On disk the file system itself answers first: nothing there, nothing to list.
    if (onDisk && GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    TRef<IFSItem> child = folder->FindChild(name);
    // Off disk the item's own lists are the only answer.
    if (child || !onDisk) return child;
    // The disk has the name but the lists did not: they are reloaded once before giving up.
    folder->RefreshFolders();
    folder->RefreshFiles();
    child = folder->FindChild(name);
    // Still not listed although present on disk: reported as taken.
    if (!child) throw EFSysCopyError(FormatFSysMessage("%s already exists.", path));
    return child;
}

void TFileSystem::CopyFiles(TStringList& sources, TStringList& dests, TStringList* replaced) {
    Transfer(*this, sources, dests, replaced, kCopyTexts);
}

void TFileSystem::MoveFiles(TStringList& sources, TStringList& dests, TStringList* replaced) {
    Transfer(*this, sources, dests, replaced, kMoveTexts);
}

int TFileSystem::DeleteFiles(TStringList& paths, bool toRecycleBin, int* recycled, TStringList* deletedPaths) {
    TBatchGuard busy;
    if (recycled) *recycled = 0;
    if (deletedPaths) deletedPaths->Clear();
    Normalize(paths);
    if (paths.Count() == 0) return 0;
    // What goes for good is said so in the question: a stealth drive has no recycle bin.
    int permanent = 0;
    // Counts the items deleted for good. With the recycle bin on, three paths and one inside a
    // container give 1; with the bin off, all three count.
    for (int i = 0; i < paths.Count(); ++i) permanent += !toRecycleBin || fileops::IsContainerPath(paths[i]);
    if (!Confirmed(kConfirmDeleteBit,
                   [&](bool& dontShow) { return ConfirmDelete(paths[0], paths.Count(), permanent, dontShow); })) {
        paths.Clear();
        throw EFSysOperationAborted("Delete Aborted");
    }
    TFileOpProgress progress(fpmDelete, "Deleting Files...", "Delete:");
    progress.ProgressBar1->SetMax(paths.Count());
    progress.UpdateShow();
    if (paths.Count() == 1) progress.ProgressBar1->SetPosition(progress.ProgressBar1->Max());
    int deleted = 0;
    while (paths.Count() > 0) {
        try {
            Application->ProcessMessages();
            Progressed(progress);
            // Checked before the item goes, so an aborted list still names every path not deleted.
            if (progress.Cancelled()) throw EFSysOperationAborted("Delete cancled.");
            TRef<IFSItem> item = GetItem(paths[0]);
            progress.ShowPaths(MakeDrivePath(paths[0]), std::string(), paths.Count() == 1);
            // Read before Delete, because the item may not answer afterwards.
            bool onDisk = (item->GetCapabilities(fscDisk) & fscDisk) != 0;
            item->Delete(toRecycleBin);
            ++deleted;
            if (deletedPaths) deletedPaths->Add(paths[0]);
            // Counts only disk items sent to the recycle bin.
            if (recycled && toRecycleBin && onDisk) ++*recycled;
        } catch (const EFSysInvalidPath& e) {
            if (DeleteErrorDialog(paths[0]) != foaSkip) throw EFSysDeleteError(e.Message());
        } catch (const EFSysDeleteError&) {
            // A failure that is not skipped leaves the failing path and all after it in the list.
            if (DeleteErrorDialog(paths[0]) != foaSkip) throw;
        }
        // Reached both after a delete and after a skip.
        paths.Delete(0);
        progress.ProgressBar1->StepIt();
    }
    // Counts only real deletions; skipped paths are not included.
    return deleted;
}

void TFileSystem::RenameFiles(TStringList& oldPaths, TStringList& newPaths) {
    // Renames show no progress window.
    FILEOP_ASSERT(oldPaths.Count() == newPaths.Count(), "Rename stringlist must be of equal length");
    TBatchGuard busy;
    Normalize(oldPaths);
    Normalize(newPaths);
    if (oldPaths.Count() == 0) return;
    if (!Confirmed(kConfirmRenameBit, [&](bool& dontShow) { return ConfirmRename(oldPaths[0], newPaths[0], dontShow); })) {
        oldPaths.Clear();
        newPaths.Clear();
        throw EFSysOperationAborted("Rename Aborted");
    }
    int i = 0;
    try {
        while (i < oldPaths.Count()) {
            // Raised outside the inner try, so it skips the error dialog and goes straight to the
            // truncation below.
            FILEOP_ASSERT(SameText(fileops::FolderOf(oldPaths[i]), fileops::FolderOf(newPaths[i])),
                          "Rename source and destiation must be in the same directory");
            std::string newName = fileops::NameOf(newPaths[i]);
            try {
                TRef<IFSItem> item = GetItem(oldPaths[i]);
                // A rename never replaces another item: only a change of letter case may find itself.
                if (!SameText(newName, item->GetFileName()))
                    if (TRef<IFSItem> parent = item->GetParent())
                        if (FindExistingChild(parent.Get(), newName))
                            throw EFSysRenameError(FormatFSysMessage("Unable to rename %s: the name is taken.", newName));
                item->Rename(newName);
                // As in Transfer, entries before i are the completed renames.
                ++i;
            } catch (const EFSysInvalidPath& e) {
                if (RenameErrorDialog(oldPaths[i], newName) != foaSkip) throw EFSysRenameError(e.Message());
                oldPaths.Delete(i);
                newPaths.Delete(i);
            } catch (const EFSysRenameError&) {
                if (RenameErrorDialog(oldPaths[i], newName) != foaSkip) throw;
                oldPaths.Delete(i);
                newPaths.Delete(i);
            }
        }
    } catch (...) {
        Truncate(oldPaths, i);
        Truncate(newPaths, i);
        throw;
    }
}
