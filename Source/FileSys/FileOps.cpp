// The batch file operations of the mount chain: copy, move, delete and rename whole lists of
// paths on any mix of disks and containers, with their questions and progress (through the
// installed windows). On return (also when they raise) the lists hold exactly what was done.
#include "FileSys/FileOps.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <memory>
#include <vector>

#include "FileSys/DiskNames.h"
#include "FileSys/FSItem.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileSystem.h"
#include "Platform/Application.h"
#include "Platform/StringList.h"

#define FILEOP_ASSERT(cond, message)                                                                       \
    do {                                                                                                   \
        if (!(cond)) throw EFileOpAssertion(std::string(message) + " (" + __FILE__ + ", line " + std::to_string(__LINE__) + ")"); \
    } while (0)

namespace {

TFileOpHost& Host() {
    static TFileOpHost host;
    return host;
}

TFileOpWindows& Windows() {
    static TFileOpWindows windows;
    return windows;
}

IFileOpProgress* gProgress = nullptr;

// A question of the installed windows; Cancel when none is installed.
template <class Question, class... Args>
int Ask(const Question& question, Args&&... args) {
    return question ? question(std::forward<Args>(args)...) : foaCancel;
}

// The progress of a batch when no window shows it: the bar's numbers alone, never cancelled.
class TUnseenProgress : public IFileOpProgress {
public:
    void Begin(int count) override {
        max_ = std::max(count, 0);
        position_ = count == 1 ? max_ : 0;
    }
    void Step() override {
        int next = position_ + 1;
        position_ = std::min(next > max_ ? next - max_ : next, max_);
    }
    int BarPosition() const override { return position_; }
    int BarMax() const override { return max_; }
    void ShowPaths(const std::string&, const std::string&, bool) override {}
    bool Cancelled() const override { return false; }

private:
    int position_ = 0;
    int max_ = 0;
};

std::unique_ptr<IFileOpProgress> OpenProgress(uint8_t mode, const std::string& caption, const std::string& title) {
    std::unique_ptr<IFileOpProgress> progress;
    if (Windows().openProgress) progress = Windows().openProgress(mode, caption, title);
    if (!progress) progress = std::make_unique<TUnseenProgress>();
    return progress;
}

bool gRunning = false;

// One batch at a time; the main window is disabled while it runs. A batch refused while another
// runs did nothing, and its lists say so: a caller records from them what it may undo.
class TBatchGuard {
public:
    explicit TBatchGuard(std::initializer_list<TStringList*> lists) {
        if (gRunning) {
            for (TStringList* list : lists) list->Clear();
            throw EFSysOperationAborted("Another file operation is running.");
        }
        gRunning = true;
        window_ = Host().mainWindow ? Host().mainWindow() : nullptr;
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

bool Option(int bit) { return Host().getOption && Host().getOption(bit); }

// Asks a confirmation when its option is on; ticking "Don't show" turns the option off.
bool Confirmed(int bit, const std::function<int(bool&)>& ask) {
    if (!Option(bit)) return true;
    bool dontShow = false;
    int answer = ask(dontShow);
    if (Host().setOption) Host().setOption(bit, !dontShow);
    return answer != foaCancel;
}

void Progressed(IFileOpProgress& progress) {
    if (Host().onProgress) Host().onProgress(progress.BarPosition(), progress.BarMax());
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

const TTransferTexts kCopyTexts{"Stringlists to Copy must be equal length", kConfirmCopyBit, "Copy Aborted", fpmCopy,
                                "Copying Files...", "Copy cancled.", "Overwrite aborted", false};
const TTransferTexts kMoveTexts{"Stringlists to Move must be equal length", kConfirmMoveBit, "Move Aborted", fpmMove,
                                "Moving Files...", "Move cancled.", "Overwrite Aborted", true};

// A pair the user chose to skip after its error leaves the lists, unless it was partly done.
void SkipPair(TStringList& sources, TStringList& dests, int& i, bool partlyDone) {
    if (partlyDone) {
        ++i;
        return;
    }
    sources.Delete(i);
    dests.Delete(i);
}

bool IsFolder(IFSItem* item) { return item->GetFolderHandle() != nullptr; }

// A disk item on a path Windows would take for another item's is refused before the path is
// even looked up: the lookup itself may answer the other item ("odd." finds "odd").
template <class Error>
void RefuseAlteredPath(const std::string& path) {
    if (!fileops::IsContainerPath(path)) RefuseDiskPath<Error>(path);
}

// A name the disk would change or give to a device is refused before anything happens.
void RefuseDiskName(const std::string& name) {
    if (std::string why = DiskNameRefusal(name); !why.empty()) throw EFSysCopyError(why);
}

// The key under which the disk tells names apart: letter case does not count, in any script.
std::wstring DiskNameKey(const std::string& name) {
    std::wstring key = Utf8ToWide(name);
    if (!key.empty()) CharUpperBuffW(key.data(), static_cast<DWORD>(key.size()));
    return key;
}

// A folder that goes onto the disk through the generic copy (from a container) is created name
// by name: every name below it must be one the disk can hold as written, and no two names of one
// folder may be the same name to the disk ("photo.jpg" and "PHOTO.JPG" may share a container
// folder), else one file would land on another without a question. Checked before anything is
// copied, so a refusal leaves both sides as they were.
void RefuseUnfitTree(IFSItem* folder) {
    folder->LoadFolders();
    folder->LoadFiles();
    std::vector<TFSItemList::Entry> folders = folder->GetFolders().Snapshot();
    std::map<std::wstring, std::string> seen;
    for (const std::vector<TFSItemList::Entry>& list : {folders, folder->GetFiles().Snapshot()})
        for (const TFSItemList::Entry& e : list) {
            std::string name = e.item->GetFileName();
            RefuseDiskName(name);
            auto [at, fresh] = seen.emplace(DiskNameKey(name), name);
            if (!fresh)
                throw EFSysCopyError("The names \"" + at->second + "\" and \"" + name + "\" in " + folder->GetFullPath() +
                                     " are one name on a disk.");
        }
    for (const TFSItemList::Entry& e : folders) RefuseUnfitTree(e.item.Get());
}

// A file does not replace a folder, nor a folder a file: no file system can honour that Yes.
void RefuseKindClash(IFSItem* source, IFSItem* existing) {
    if (IsFolder(source) != IsFolder(existing))
        throw EFSysCopyError(KindClashRefusal(existing->GetFullPath(), IsFolder(existing)));
}

// Whether the folder is one the disk itself holds, so that the disk can be asked what is in it.
// An item may say it is on the disk and still be no place there (a folder of the shell's own,
// an in-memory stand-in): its listing is all there is to ask.
bool HeldByDisk(IFSItem* folder) {
    if (!IsOnDisk(folder)) return false;
    DWORD a = GetFileAttributesW(Utf8ToWide(folder->GetFullPath()).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// After a transfer reported done, the destination must hold an item of the source's kind under
// the name: nothing is listed as done on a file system's word alone. The disk is asked itself
// (its listing may leave out hidden system files), a folder of another file system its listing.
bool Arrived(IFSItem* destFolder, const std::string& name, bool folder) {
    if (HeldByDisk(destFolder)) {
        DWORD a = GetFileAttributesW(Utf8ToWide(IncludeTrailingBackslash(destFolder->GetFullPath()) + name).c_str());
        return a != INVALID_FILE_ATTRIBUTES && ((a & FILE_ATTRIBUTE_DIRECTORY) != 0) == folder;
    }
    TRef<IFSItem> made = destFolder->FindChild(name);
    return made && IsFolder(made.Get()) == folder;
}

void Transfer(TFileSystem& chain, TStringList& sources, TStringList& dests, TStringList* replaced, const TTransferTexts& t) {
    FILEOP_ASSERT(sources.Count() == dests.Count(), t.assertion);
    TBatchGuard busy({&sources, &dests});
    if (replaced) replaced->Clear();
    std::vector<std::string> src = ToVector(sources), dst = ToVector(dests);
    NormalizePathList(src);
    NormalizePathList(dst);
    fileops::TTransferCheck check = fileops::CheckTransfer(src, dst);
    if (check != fileops::TTransferCheck::ok) {
        sources.Clear();
        dests.Clear();
        throw EFSysCopyError(fileops::TransferRefusal(check));
    }
    FromVector(sources, src);
    FromVector(dests, dst);
    if (sources.Count() == 0) return;

    std::string firstFolder = fileops::FolderOf(dests[0]);
    if (!Confirmed(t.confirmBit, [&](bool& dontShow) {
            return Ask(t.isMove ? Windows().confirmMove : Windows().confirmCopy, sources[0], firstFolder,
                       sources.Count(), dontShow);
        })) {
        sources.Clear();
        dests.Clear();
        throw EFSysOperationAborted(t.confirmAborted);
    }

    std::unique_ptr<IFileOpProgress> progressShown = OpenProgress(t.mode, t.caption, "From:");
    IFileOpProgress& progress = *progressShown;
    progress.Begin(sources.Count());

    int answer = foaYes;
    int i = 0;
    // A folder pair that ends part way (Cancel between its files, a failure inside it) leaves at
    // its new destination what did arrive: the pair is then listed as done, so that an undo
    // takes back exactly that. (A folder merged into one that was there before is not.)
    TRef<IFSItem> pairFolder;
    std::string pairName;
    bool pairNewFolder = false;
    auto partlyDone = [&] {
        if (!pairNewFolder) return false;
        try {
            return pairFolder->FindChild(pairName) || FindExistingChild(pairFolder.Get(), pairName);
        } catch (const Exception&) {
            return true;  // something of that name is there
        }
    };
    // The pair's error dialog: true when the user chose to skip the pair and go on.
    auto skipAfterError = [&] {
        std::string folder = fileops::FolderOf(dests[i]);
        return Ask(t.isMove ? Windows().moveError : Windows().copyError, sources[i], folder) == foaSkip;
    };
    try {
        while (i < sources.Count()) {
            pairNewFolder = false;
            try {
                Application->ProcessMessages();
                Progressed(progress);
                if (progress.Cancelled()) throw EFSysOperationAborted(t.cancelled);
                RefuseAlteredPath<EFSysCopyError>(sources[i]);
                RefuseAlteredPath<EFSysCopyError>(fileops::FolderOf(dests[i]));
                TRef<IFSItem> source = chain.GetItem(sources[i]);
                progress.ShowPaths(MakeDrivePath(sources[i]), MakeDrivePath(dests[i]), i + 1 == sources.Count());
                std::string folderPath = fileops::FolderOf(dests[i]);
                std::string name = fileops::NameOf(dests[i]);
                // A destination without a name keeps the source's own (and is asked about as such).
                if (name.empty()) name = source->GetFileName();
                TRef<IFSItem> destFolder = chain.GetItem(folderPath);
                // Whatever can not be done is refused before the question, so no Yes is asked
                // for that can not be honoured.
                const bool toDisk = IsOnDisk(destFolder.Get());
                if (toDisk) {
                    RefuseDiskName(name);
                    if (IsFolder(source.Get()) && !IsOnDisk(source.Get())) RefuseUnfitTree(source.Get());
                }
                TRef<IFSItem> existing = FindExistingChild(destFolder.Get(), name);
                // The name may find the source itself (its short name): nothing to ask about.
                if (existing && SameFSItem(source.Get(), existing.Get()))
                    throw EFSysCopyError("Can not copy file into its self.");
                // (Under "Skip All" such a clash is skipped like any other.)
                if (existing && answer != foaSkipAll) RefuseKindClash(source.Get(), existing.Get());
                if (existing && answer != foaSkipAll && answer != foaYesToAll) {
                    const std::string asked = name;
                    answer = Ask(Windows().confirmOverwrite, source.Get(), existing.Get(), destFolder, name,
                                 i + 1 != sources.Count());
                    if (answer == foaCancel) throw EFSysOperationAborted(t.overwriteAborted);
                    if (answer == foaYes && !SameText(name, asked)) {
                        // Renamed: the copy goes to the new name, which the list must say.
                        dests.Put(i, IncludeTrailingBackslash(folderPath) + name);
                        if (toDisk) RefuseDiskName(name);
                        existing = FindExistingChild(destFolder.Get(), name);
                        if (existing) throw EFSysCopyError(FormatFSysMessage("%s already exists.", dests[i]));
                    }
                }
                if (!existing || answer == foaYes || answer == foaYesToAll) {
                    pairFolder = destFolder;
                    pairName = name;
                    pairNewFolder = !existing && source->GetFolderHandle();
                    const bool folder = IsFolder(source.Get());
                    if (t.isMove)
                        source->MoveTo(destFolder.Get(), name);
                    else
                        source->CopyTo(destFolder.Get(), name);
                    pairNewFolder = false;
                    if (!Arrived(destFolder.Get(), name, folder))
                        throw EFSysCopyError(FormatFSysMessage(t.isMove ? "Unable to Move %s" : "Unable to Copy %s", sources[i]));
                    if (existing && replaced) replaced->Add(dests[i]);
                    ++i;
                } else {
                    sources.Delete(i);
                    dests.Delete(i);
                }
                progress.Step();
            } catch (const EFSysInvalidPath& e) {
                if (!skipAfterError())
                    throw EFSysCopyError(e.Message());
                SkipPair(sources, dests, i, partlyDone());
                pairNewFolder = false;
            } catch (const EFSysCopyError&) {
                if (!skipAfterError())
                    throw;
                SkipPair(sources, dests, i, partlyDone());
                pairNewFolder = false;
            } catch (const EFSysMkDirError& e) {
                // A folder that could not be made at the destination fails this pair only.
                if (!skipAfterError())
                    throw EFSysCopyError(e.Message());
                SkipPair(sources, dests, i, partlyDone());
                pairNewFolder = false;
            }
        }
    } catch (...) {
        // Only the pairs done stay, so that the caller records nothing that did not happen.
        int done = i + (i < sources.Count() && partlyDone() ? 1 : 0);
        Truncate(sources, done);
        Truncate(dests, done);
        throw;
    }
}

}  // namespace

TFileOpHost SetFileOpHost(TFileOpHost host) {
    TFileOpHost old = std::move(Host());
    Host() = std::move(host);
    return old;
}

const TFileOpHost& FileOpHost() { return Host(); }

TFileOpWindows SetFileOpWindows(TFileOpWindows windows) {
    TFileOpWindows old = std::move(Windows());
    Windows() = std::move(windows);
    return old;
}

const TFileOpWindows& FileOpWindows() { return Windows(); }

IFileOpProgress::IFileOpProgress() { gProgress = this; }

IFileOpProgress::~IFileOpProgress() {
    if (gProgress == this) gProgress = nullptr;
}

IFileOpProgress* RunningFileOpProgress() { return gProgress; }

bool FileOperationRunning() { return gRunning; }

TRef<IFSItem> FindExistingChild(IFSItem* folder, const std::string& name) {
    if (!folder || name.empty()) return nullptr;
    // A folder the disk itself holds is answered by the disk; any other (a container's, one
    // that is no place on the disk) by its listing.
    if (!HeldByDisk(folder)) return folder->FindChild(name);
    const std::string path = IncludeTrailingBackslash(folder->GetFullPath()) + name;
    // Nothing there on the disk, nothing to replace, whatever the listing still shows.
    if (GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
    // The item the disk would hit may carry another name than the one asked for: a trailing dot
    // or space dropped, another letter case, a short name. Its own name finds it in the listing.
    std::string hit = name;
    if (name.find_first_of("*?") == std::string::npos) {
        WIN32_FIND_DATAW found{};
        HANDLE h = FindFirstFileW(Utf8ToWide(path).c_str(), &found);
        if (h != INVALID_HANDLE_VALUE) {
            hit = WideToUtf8(found.cFileName);
            FindClose(h);
        }
    }
    auto listed = [&] {
        TRef<IFSItem> child = folder->FindChild(hit);
        if (!child && hit != name) child = folder->FindChild(name);
        return child;
    };
    if (TRef<IFSItem> child = listed()) return child;
    // The disk has it and the listing does not know it yet: read again. Still missing, it is
    // refused, so that nothing is ever written over unasked.
    folder->RefreshFolders();
    folder->RefreshFiles();
    if (TRef<IFSItem> child = listed()) return child;
    throw EFSysCopyError(FormatFSysMessage("%s already exists.", path));
}

void TFileSystem::CopyFiles(TStringList& sources, TStringList& dests, TStringList* replaced) {
    Transfer(*this, sources, dests, replaced, kCopyTexts);
}

void TFileSystem::MoveFiles(TStringList& sources, TStringList& dests, TStringList* replaced) {
    Transfer(*this, sources, dests, replaced, kMoveTexts);
}

int TFileSystem::DeleteFiles(TStringList& paths, bool toRecycleBin, int* recycled, TStringList* deletedPaths) {
    if (recycled) *recycled = 0;
    if (deletedPaths) deletedPaths->Clear();
    TBatchGuard busy({&paths});
    Normalize(paths);
    if (paths.Count() == 0) return 0;
    // What goes for good is said so in the question: a stealth drive has no recycle bin.
    int permanent = 0;
    for (int i = 0; i < paths.Count(); ++i) permanent += !toRecycleBin || fileops::IsContainerPath(paths[i]);
    if (!Confirmed(kConfirmDeleteBit,
                   [&](bool& dontShow) { return Ask(Windows().confirmDelete, paths[0], paths.Count(), permanent, dontShow); })) {
        paths.Clear();
        throw EFSysOperationAborted("Delete Aborted");
    }
    std::unique_ptr<IFileOpProgress> progressShown = OpenProgress(fpmDelete, "Deleting Files...", "Delete:");
    IFileOpProgress& progress = *progressShown;
    progress.Begin(paths.Count());
    int deleted = 0;
    while (paths.Count() > 0) {
        try {
            Application->ProcessMessages();
            Progressed(progress);
            // Checked before the item goes, so an aborted list still names every path not deleted.
            if (progress.Cancelled()) throw EFSysOperationAborted("Delete cancled.");
            RefuseAlteredPath<EFSysDeleteError>(paths[0]);
            TRef<IFSItem> item = GetItem(paths[0]);
            progress.ShowPaths(MakeDrivePath(paths[0]), std::string(), paths.Count() == 1);
            bool onDisk = IsOnDisk(item.Get());
            item->Delete(toRecycleBin);
            ++deleted;
            if (deletedPaths) deletedPaths->Add(paths[0]);
            if (recycled && toRecycleBin && onDisk) ++*recycled;
        } catch (const EFSysInvalidPath& e) {
            if (Ask(Windows().deleteError, paths[0]) != foaSkip) throw EFSysDeleteError(e.Message());
        } catch (const EFSysDeleteError&) {
            if (Ask(Windows().deleteError, paths[0]) != foaSkip) throw;
        }
        paths.Delete(0);
        progress.Step();
    }
    return deleted;
}

void TFileSystem::RenameFiles(TStringList& oldPaths, TStringList& newPaths, std::pair<std::string, std::string>* stoppedAt) {
    if (stoppedAt) *stoppedAt = {};
    FILEOP_ASSERT(oldPaths.Count() == newPaths.Count(), "Rename stringlist must be of equal length");
    TBatchGuard busy({&oldPaths, &newPaths});
    Normalize(oldPaths);
    Normalize(newPaths);
    if (oldPaths.Count() == 0) return;
    if (!Confirmed(kConfirmRenameBit,
                   [&](bool& dontShow) { return Ask(Windows().confirmRename, oldPaths[0], newPaths[0], dontShow); })) {
        oldPaths.Clear();
        newPaths.Clear();
        throw EFSysOperationAborted("Rename Aborted");
    }
    int i = 0;
    try {
        while (i < oldPaths.Count()) {
            FILEOP_ASSERT(SameText(fileops::FolderOf(oldPaths[i]), fileops::FolderOf(newPaths[i])),
                          "Rename source and destiation must be in the same directory");
            std::string newName = fileops::NameOf(newPaths[i]);
            try {
                RefuseAlteredPath<EFSysRenameError>(oldPaths[i]);
                TRef<IFSItem> item = GetItem(oldPaths[i]);
                // An item that bears the very name asked for has it already: nothing to do (a
                // stealth drive would refuse the name as taken by the item itself).
                if (newName == item->GetFileName()) {
                    ++i;
                    continue;
                }
                // The disk would silently give the item another name than the one asked for.
                if (IsOnDisk(item.Get()))
                    if (std::string why = DiskNameRefusal(newName); !why.empty()) throw EFSysRenameError(why);
                // A rename never replaces another item: only a change of letter case may find itself.
                if (!SameText(newName, item->GetFileName()))
                    if (TRef<IFSItem> parent = item->GetParent())
                        if (FindExistingChild(parent.Get(), newName))
                            throw EFSysRenameError(FormatFSysMessage("Unable to rename %s: the name is taken.", newName));
                item->Rename(newName);
                ++i;
            } catch (const EFSysInvalidPath& e) {
                if (Ask(Windows().renameError, oldPaths[i], newName) != foaSkip) throw EFSysRenameError(e.Message());
                oldPaths.Delete(i);
                newPaths.Delete(i);
            } catch (const EFSysRenameError&) {
                if (Ask(Windows().renameError, oldPaths[i], newName) != foaSkip) throw;
                oldPaths.Delete(i);
                newPaths.Delete(i);
            }
        }
    } catch (...) {
        if (stoppedAt && i < oldPaths.Count() && i < newPaths.Count()) *stoppedAt = {oldPaths[i], newPaths[i]};
        Truncate(oldPaths, i);
        Truncate(newPaths, i);
        throw;
    }
}
