// The main window's file operations over the batch operations of the mount chain: what is handed
// over, what the undo record keeps, and what the status bar says afterwards.
#include "App/BrowserFileOps.h"

#include <algorithm>
#include <memory>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSPaths.h"
#include "Engine/KVStatusBar.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/MetaManager.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Dialogs.h"

namespace fileopstext {

std::string UndoHint(TFileOperation kind, const std::vector<std::string>& sources,
                     const std::vector<std::string>& dests) {
    static const char* const kWords[] = {"", "Copy", "Move", "Delete", "Rename"};
    std::string hint = std::string("Last Action:\r") + kWords[kind] + "\r";
    for (const std::string& s : sources) hint += s + "\r\n";
    hint += "to\r";
    for (const std::string& d : dests) hint += d + "\r\n";
    return hint;
}

std::string Report(int count, const std::string& verb, const std::string& noun) {
    if (count == 1) return "One " + noun + " sucessfully " + verb;
    return std::to_string(count) + " " + noun + "s sucessfully " + verb;
}

std::string Failure(const std::string& verb, const std::string& noun) { return noun + " not sucessfully " + verb; }

std::string NameTaken(const std::string& name, bool folder) {
    return std::string(folder ? "A folder" : "A file") + " named " + name + " already exists here.";
}

std::string RenameRefused(const std::string& shown, const std::string& why) {
    std::string text = "Can not rename " + shown + ".";
    if (!why.empty()) text += "\r\r" + why;
    return text;
}

}  // namespace fileopstext

namespace {

std::vector<std::string> Vec(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

}  // namespace

// Keeps the selecting flag set while a batch runs and restarts the load chain afterwards.
class TfrmBrowser::TBatchScope {
public:
    explicit TBatchScope(TfrmBrowser& w) : w_(w) { w_.SetSelecting(true); }
    ~TBatchScope() {
        w_.SetSelecting(false);
        w_.ScheduleNextTask();
    }

private:
    TfrmBrowser& w_;
};

namespace {

// Runs a batch whose lists say what it did, and records that for Undo whatever happens, also
// when the batch raises. `body` answers false after a failure it has shown.
template <class Record, class Body>
bool Recorded(Record record, Body body) {
    bool ok;
    try {
        ok = body();
    } catch (...) {
        record();
        throw;
    }
    record();
    return ok;
}

bool UseRecycleBin() { return Preferences && Preferences->General().GetOption(gpUseRecycleBin); }

// What is at the path now; null when nothing is (or it can not be reached).
TRef<IFSItem> ItemAt(const std::string& path) {
    try {
        return FileSystem()->GetItem(path);
    } catch (const EFSysError&) {
        return nullptr;
    }
}

// The size of a file as it is now: another program may have written a disk file since the
// item last read it.
uint64_t SizeNow(IFSItem* file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (IsOnDisk(file) && GetFileAttributesExW(Utf8ToWide(file->GetFullPath()).c_str(), GetFileExInfoStandard, &data))
        return (uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    return file->GetSize();
}

// Whether `copy` still is what copying `original` made: both of one kind, a file of the same
// size, a folder whose every item has its like (same name, kind and size) in the original, as
// both are now. Otherwise one of them changed since, or the original went, and the copy may be
// the only place left of what it holds.
bool StillACopyOf(IFSItem* copy, IFSItem* original) {
    const bool folder = TfrmBrowser::ItemIsFolder(copy);
    if (folder != TfrmBrowser::ItemIsFolder(original)) return false;
    if (!folder) return SizeNow(copy) == SizeNow(original);
    for (IFSItem* f : {copy, original}) {
        f->RefreshFolders();
        f->RefreshFiles();
    }
    for (TFSItemList* list : {&copy->GetFolders(), &copy->GetFiles()})
        for (const TFSItemList::Entry& e : list->Snapshot()) {
            TRef<IFSItem> like = original->FindChild(e.item->GetFileName());
            if (!like || !StillACopyOf(e.item.Get(), like.Get())) return false;
        }
    return true;
}

}  // namespace

void ForgetRememberedKeys(std::vector<std::string> paths, const std::vector<std::string>& more) {
    paths.insert(paths.end(), more.begin(), more.end());
    std::lock_guard<TSlimMutex> guard(MetaManagerLock());
    if (TMetaManager* manager = MetaManager()) manager->ForgetKeysOf(paths);
}

// ---- the Do operations ---------------------------------------------------------------------

bool TfrmBrowser::DoTransfer(TStringList& sources, TStringList& dests, bool isMove) {
    bool ok = true;
    TStringList replaced;
    fileOpDone_ = 0;
    const std::vector<std::string> handedSources = Vec(sources), handedDests = Vec(dests);
    // The lists hold the pairs done, also when the batch raises: those are recorded either way.
    auto record = [&] {
        ForgetRememberedKeys(handedSources, handedDests);
        fileOpDone_ = dests.Count();
        // What the user chose to overwrite is not undone: that would remove what was there before.
        std::vector<std::string> s = Vec(sources), d = Vec(dests);
        fileops::DropReplaced(s, d, Vec(replaced));
        RecordUndo(isMove ? foMove : foCopy, s, d);
    };
    return Recorded(record, [&] {
        try {
            std::unique_ptr<TListUpdateGuard> update(isMove ? new TListUpdateGuard(panes_.ListView1->Items()) : nullptr);
            TBatchScope scope(*this);
            if (isMove)
                FileSystem()->MoveFiles(sources, dests, &replaced);
            else
                FileSystem()->CopyFiles(sources, dests, &replaced);
        } catch (const EFSysCopyError& e) {
            ok = false;
            ShowErrorMessage(e.Message());
        } catch (const EFSysDeleteError&) {
            if (!isMove) throw;
            ok = false;
            ShowErrorMessage("Cannot move item. Access is denied.\r\rMake sure the disk is not full or write-protected\r"
                             "and that the item is not currently in use.");
        } catch (const EFSysOperationAborted& e) {
            ok = false;
            ShowStatusMessage(e.Message());
        }
        return ok;
    });
}

bool TfrmBrowser::DoCopyItems(TStringList& sources, TStringList& dests) { return DoTransfer(sources, dests, false); }

bool TfrmBrowser::DoMoveItems(TStringList& sources, TStringList& dests) { return DoTransfer(sources, dests, true); }

bool TfrmBrowser::DoDeleteItems(TStringList& sources, TStringList& dests) {
    bool ok = true;
    fileOpDone_ = 0;
    lastDeleted_.clear();
    const std::vector<std::string> handed = Vec(sources), partners = Vec(dests);
    TStringList deleted;
    // A delete is recorded as pairs: each path deleted with the entry of `dests` at its index
    // (where an undone copy came from). A plain delete hands no destinations: nothing can bring
    // its items back, so the record is cleared.
    auto record = [&] {
        ForgetRememberedKeys(handed);
        fileOpDone_ = deleted.Count();
        lastDeleted_ = Vec(deleted);
        std::vector<std::string> s, d;
        if (partners.size() == handed.size()) {
            std::vector<bool> gone = fileops::DoneMask(handed, lastDeleted_);
            for (size_t i = 0; i < handed.size(); ++i)
                if (gone[i]) {
                    s.push_back(handed[i]);
                    d.push_back(partners[i]);
                }
        }
        RecordUndo(foDelete, s, d);
    };
    return Recorded(record, [&] {
        try {
            TListUpdateGuard update(panes_.ListView1->Items());
            TBatchScope scope(*this);
            int recycled = 0;
            FileSystem()->DeleteFiles(sources, UseRecycleBin(), &recycled, &deleted);
            // Only what really went to a recycle bin gives it something to empty.
            if (recycled > 0) bars_.btnEmptyTrashcan->SetEnabled(true);
        } catch (const EFSysDeleteError& e) {
            ok = false;
            ShowErrorMessage(e.Message());
        } catch (const EFSysOperationAborted& e) {
            ok = false;
            ShowStatusMessage(e.Message());
        }
        return ok;
    });
}

bool TfrmBrowser::DoRenameItems(TStringList& oldPaths, TStringList& newPaths, bool showFailure) {
    bool ok = true;
    fileOpDone_ = 0;
    renameStop_ = TRenameStop{};
    std::pair<std::string, std::string> stoppedAt;
    const std::vector<std::string> handedOld = Vec(oldPaths), handedNew = Vec(newPaths);
    auto record = [&] {
        ForgetRememberedKeys(handedOld, handedNew);
        fileOpDone_ = newPaths.Count();
        RecordUndo(foRename, Vec(oldPaths), Vec(newPaths));
    };
    return Recorded(record, [&] {
        try {
            {
                TBatchScope scope(*this);
                FileSystem()->RenameFiles(oldPaths, newPaths, &stoppedAt);
            }
            panes_.ListView1->UpdateItemList();
            panes_.TreeView1->AlphaSortFolders();
        } catch (const EFSysRenameError& e) {
            ok = false;
            renameStop_ = {stoppedAt.first, stoppedAt.second, e.Message()};
            if (showFailure) ShowErrorMessage(e.Message());
        } catch (const EFSysOperationAborted& e) {
            ok = false;
            renameStop_ = {stoppedAt.first, stoppedAt.second, e.Message()};
            ShowStatusMessage(e.Message());
        }
        return ok;
    });
}

// ---- undo ----------------------------------------------------------------------------------

void TfrmBrowser::RecordUndo(int kind, const std::vector<std::string>& sources, const std::vector<std::string>& dests) {
    TUndo& u = *undo_;
    if (!sources.empty() && sources.size() == dests.size()) {
        u.action = kind;
        u.sources = sources;
        u.destinations = dests;
        bars_.btnUndo->SetHint(fileopstext::UndoHint(TFileOperation(kind), sources, dests));
        bars_.btnUndo->SetEnabled(true);
    } else {
        u = TUndo{};
        bars_.btnUndo->SetHint("Undo");
        bars_.btnUndo->SetEnabled(false);
    }
}

void TfrmBrowser::KeepLeftToUndo(const TUndo& before, const std::vector<std::string>& done) {
    // The undo batch was handed the record's destinations; the pairs it did not reach stay to be
    // undone as they were. When it reached every pair, its own record (the move or rename
    // swapped, the copies' delete) stands.
    std::vector<bool> reached = fileops::DoneMask(before.destinations, done);
    std::vector<std::string> s, d;
    for (size_t i = 0; i < before.destinations.size() && i < before.sources.size(); ++i)
        if (!reached[i]) {
            s.push_back(before.sources[i]);
            d.push_back(before.destinations[i]);
        }
    if (!s.empty()) RecordUndo(before.action, s, d);
}

void TfrmBrowser::UndoLastOperation() {
    // The record changes while the operation runs.
    const TUndo before = *undo_;
    // A rename is undone last pair first: a name an earlier pair gave up to a later one is free
    // again when the earlier item takes it back.
    const bool backwards = before.action == foRename;
    TStringList a, b;
    for (size_t k = 0; k < before.destinations.size(); ++k)
        a.Add(before.destinations[backwards ? before.destinations.size() - 1 - k : k]);
    for (size_t k = 0; k < before.sources.size(); ++k)
        b.Add(before.sources[backwards ? before.sources.size() - 1 - k : k]);
    auto done = [&] {
        if (before.action == foCopy) return lastDeleted_;
        std::vector<std::string> reached = Vec(a);
        if (backwards) std::reverse(reached.begin(), reached.end());
        return reached;
    };
    try {
        switch (before.action) {
        case foCopy: {
            // The copies go; their delete is recorded (nothing restores it). A copy whose
            // original went or changed since, or that changed itself, stays (and stays to undo):
            // it may hold what is nowhere else. A copy already gone is left to the delete to say.
            TStringList go, from;
            std::string kept;
            for (int i = 0; i < a.Count() && i < b.Count(); ++i) {
                TRef<IFSItem> copy = ItemAt(a[i]);
                TRef<IFSItem> original = copy ? ItemAt(b[i]) : TRef<IFSItem>();
                if (copy && (!original || !StillACopyOf(copy.Get(), original.Get()))) {
                    kept += "\r\n" + a[i];
                    continue;
                }
                go.Add(a[i]);
                from.Add(b[i]);
            }
            lastDeleted_.clear();
            if (go.Count() > 0) DoDeleteItems(go, from);
            if (!kept.empty())
                ShowErrorMessage("These copies were kept, since they or their originals were changed, moved or deleted "
                                 "after the copy was made:" + kept);
            break;
        }
        case foMove:
            DoMoveItems(a, b);
            break;
        case foRename:
            DoRenameItems(a, b);
            break;
        case foDelete: {
            TListUpdateGuard update(panes_.ListView1->Items());
            ShowInfoMessage("Feature Not Implemented");
            ScheduleNextTask();
            RecordUndo(foDelete, Vec(a), Vec(b));
            return;
        }
        default:
            ShowErrorMessage("Assert Error - foNone passed in Undo");
            return;
        }
    } catch (...) {
        KeepLeftToUndo(before, done());
        throw;
    }
    KeepLeftToUndo(before, done());
}

// ---- reports -------------------------------------------------------------------------------

bool TfrmBrowser::ReportTransfer(bool ok, const std::string& verb) {
    if (ok)
        BrowseStatusMessage(fileopstext::Report(fileOpDone_, verb), 0);
    else
        BrowseStatusMessage(fileopstext::Failure(verb), MB_ICONEXCLAMATION);
    return ok;
}

bool TfrmBrowser::CopyItemsWithReport(TStringList& sources, TStringList& dests) {
    return ReportTransfer(DoCopyItems(sources, dests), "copied");
}

bool TfrmBrowser::MoveItemsWithReport(TStringList& sources, TStringList& dests) {
    return ReportTransfer(DoMoveItems(sources, dests), "moved");
}

bool TfrmBrowser::DeleteItemsWithReport(TStringList& sources, TStringList& dests) {
    return ReportTransfer(DoDeleteItems(sources, dests), "deleted");
}

bool TfrmBrowser::RenameItems(const std::string& oldPath, const std::string& newPath) {
    TStringList& s = WorkSources();
    TStringList& d = WorkDestinations();
    s.Clear();
    d.Clear();
    s.Add(oldPath);
    d.Add(newPath);
    bool ok = ReportTransfer(DoRenameItems(s, d), "renamed");
    if (ok)
        if (TListItem* item = panes_.ListView1->Selected()) {
            panes_.sbBrowser->Panels()[1]->SetText(panes_.ListView1->GetItemText(item, 0));
            ShowFolderInStatusBar();
        }
    return ok;
}

bool TfrmBrowser::DeleteFileByPath(const std::string& path) {
    // The slide show may ask while a file operation of this window waits on a question: the work
    // lists and the undo record are that operation's.
    if (FileOperationRunning()) return false;
    TStringList& s = WorkSources();
    TStringList& d = WorkDestinations();
    s.Clear();
    d.Clear();
    s.Add(path);
    DoDeleteItems(s, d);
    // True only when the file is gone, whatever the batch said.
    return fileOpDone_ > 0 || (path.find('?') == std::string::npos && !FileExists(path) && !DirectoryExists(path));
}
