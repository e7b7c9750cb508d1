// The main window's file commands: the selection copied, moved or deleted, renames in place and
// by dialog, new folders, cut/copy/paste through the window's own list, and their wiring.
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "App/Browser.h"
#include "App/BrowserFileOps.h"
#include "App/FolderPicker.h"
#include "App/ErrorHandler.h"
#include "App/RenameDialogs.h"
#include "App/dlgGroupKeywords.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "Engine/FileOpDialog.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Imaging/KVImage.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Barrier.h"

// Collects the selected rows into a vector before any caller acts on them. Each GetNextItem call
// continues after the previous item, so changing the selection while walking would disturb the
// walk. Callers such as NewFolder can deselect every entry of the returned vector safely, because
// the vector is a snapshot.
std::vector<TListItem*> TfrmBrowser::SelectedListItems() {
    std::vector<TListItem*> out;
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected)))
        out.push_back(item);
    return out;
}

// ---- the selection into a folder -----------------------------------------------------------

void TfrmBrowser::FillWorkLists(const std::string& destFolder) {
    // Both lists are shared work lists, so they are cleared first; otherwise a previous batch's
    // paths would run again.
    TStringList& s = WorkSources();
    TStringList& d = WorkDestinations();
    s.Clear();
    d.Clear();
    // Rows without a file-system item are skipped. When a destination folder is given, each kept
    // source gets exactly one destination, so the two lists stay index-parallel. For example,
    // "C:\a\x.jpg" into "D:\Pics" gets the folder with a trailing backslash followed by the name
    // NameOf gives. An empty folder fills only the sources, which is how delete uses it.
    for (TListItem* item : SelectedListItems())
        if (IFSItem* fs = ListItemFS(item)) {
            std::string path = fs->GetFullPath();
            s.Add(path);
            if (!destFolder.empty()) d.Add(IncludeTrailingBackslash(destFolder) + fileops::NameOf(path));
        }
}

void TfrmBrowser::UpdateNavigationButtons() {
    bool images = false;
    // Scans every row, not just the selection. With an empty list, or a list with no image, images
    // stays false.
    for (TKVListItem* item : panes_.ListView1->ItemList()) images = images || ItemIsImage(item->FSItem());
    // Slide show stays enabled either way; only the four stepping buttons follow whether the list
    // holds any image.
    bars_.btnSlideShow->SetEnabled(true);
    for (TToolbarButton* b : {bars_.btnFirst, bars_.btnLast, bars_.btnNext, bars_.btnPrevious}) b->SetEnabled(images);
}

void TfrmBrowser::SelectAfterRemoval() {
    // After a removal, the focused row, which the list moved to a surviving item, becomes the
    // selection again.
    if (TListItem* focused = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isFocused)))
        focused->SetSelected(true);
    // In sorter mode the selection must rest on an image. If nothing is selected, or the selection
    // is a folder or another file, SelectNextImage moves it on.
    if (bars_.btnSorter->Down()) {
        TListItem* selected = panes_.ListView1->Selected();
        if (!selected || !ItemIsImage(ListItemFS(selected))) SelectNextImage();
    }
}

void TfrmBrowser::CopySelectedItems(const std::string& destFolder) {
    // Undo is reset before the batch, so an undo never mixes this batch with an earlier one.
    ResetUndo();
    FillWorkLists(destFolder);
    // A failed or refused copy stops here, and sorter mode does not advance.
    if (!CopyItemsWithReport(WorkSources(), WorkDestinations())) return;
    if (bars_.btnSorter->Down()) {
        bool images = false;
        for (TKVListItem* item : panes_.ListView1->ItemList()) images = images || ItemIsImage(item->FSItem());
        // In sorter mode a successful copy advances to the next picture by firing the Next
        // button's own click handler, but only when the list holds an image to step to.
        if (images) bars_.btnNext->Click();
    }
}

void TfrmBrowser::MoveSelectedItems(const std::string& destFolder) {
    ResetUndo();
    FillWorkLists(destFolder);
    // The selection is repaired only after a successful move. The navigation buttons are
    // recomputed either way, since the list's contents may have changed.
    if (MoveItemsWithReport(WorkSources(), WorkDestinations())) SelectAfterRemoval();
    UpdateNavigationButtons();
}

void TfrmBrowser::CopyToFolder(const std::string& destFolder) {
    // With nothing selected, the command only reports it in the status bar; no dialog appears and
    // the work lists are untouched.
    if (!panes_.ListView1->Selected()) {
        BrowseStatusMessage("Cannot copy: no files selected", MB_ICONEXCLAMATION);
        return;
    }
    CopySelectedItems(destFolder);
}

void TfrmBrowser::MoveToFolder(const std::string& destFolder) {
    if (!panes_.ListView1->Selected()) {
        BrowseStatusMessage("Cannot move: no files selected", MB_ICONEXCLAMATION);
        return;
    }
    MoveSelectedItems(destFolder);
}

// Copy To and Move To a folder the user picks, starting at the list's folder; nothing on Cancel.
void TfrmBrowser::CopyToSelectedDirectory() {
    const std::string folder = SelectDirectory(CurrentFolderPath());
    if (!folder.empty()) CopyToFolder(folder);
}

void TfrmBrowser::MoveToSelectedDirectory() {
    const std::string folder = SelectDirectory(CurrentFolderPath());
    if (!folder.empty()) MoveToFolder(folder);
}

// ---- delete ----------------------------------------------------------------------------------

void TfrmBrowser::DeleteSelectedFiles() {
    // Unlike copy and move, an empty selection returns silently.
    if (!panes_.ListView1->Selected()) return;
    try {
        ResetUndo();
        // An empty destination fills only the source list, which is what the delete batch reads.
        FillWorkLists(std::string());
        if (DeleteItemsWithReport(WorkSources(), WorkDestinations())) SelectAfterRemoval();
        UpdateNavigationButtons();
        // Status panel 1 names the selected item, and that item may just have been deleted, so the
        // panel is blanked.
        panes_.sbBrowser->Panels()[1]->SetText(std::string());
        PostSelectionMessage();
    } catch (...) {
        // Any exception, not only file-system errors, ends up with HandleAppException under this
        // command's name.
        HandleAppException("DeleteSelectedFiles", std::current_exception());
    }
}

void TfrmBrowser::DeleteSelectedFolder() {
    // Only a folder of a file system, never a root: an empty item-ID list is the desktop itself.
    TTreeNode* node = panes_.TreeView1->Selected();
    IFSItem* folder = NodeFolder(node);
    // GetCapabilities is asked about the delete bit alone, and the result is tested for that same
    // bit. A missing tree parent or a missing file-system parent refuses the delete.
    if (!node || !node->Parent() || !folder || !(folder->GetCapabilities(fscDelete) & fscDelete) || !folder->GetParent())
        return;
    TStringList& s = WorkSources();
    TStringList& d = WorkDestinations();
    s.Clear();
    d.Clear();
    // Exactly one source and no destinations: the selected tree folder is the batch.
    s.Add(folder->GetFullPath());
    // This uses DoDeleteItems rather than the reporting variant, so the outcome is reported here
    // in the status bar: fileOpDone_ gives the count on success.
    if (DoDeleteItems(s, d))
        BrowseStatusMessage(fileopstext::Report(fileOpDone_, "deleted", "folder"), 0);
    else
        BrowseStatusMessage(fileopstext::Failure("deleted", "Folder"), MB_ICONEXCLAMATION);
}

// ---- rename ----------------------------------------------------------------------------------

void TfrmBrowser::RenameSelectedFile() {
    // A label edit already running is left alone; starting another would end it.
    if (panes_.ListView1->IsEditing()) return;
    TListItem* item = panes_.ListView1->Selected();
    IFSItem* fs = ListItemFS(item);
    if (!fs) return;
    // Outside sorter mode the rename happens in place. The label edit ends in ListView1Edited,
    // which does the checking and renaming through RenameEdited.
    if (!bars_.btnSorter->Down()) {
        item->EditCaption();
        return;
    }
    std::string path = fs->GetFullPath();
    std::string typed;
    // AskRenameFile returns false on Cancel, and nothing happens.
    if (!AskRenameFile(fileops::NameOf(path), typed)) return;
    std::string name;
    // A folder is checked as a non-file. On acceptance, name receives the name to use, which is
    // the one actually applied below.
    fileops::TNameCheck check = fileops::CheckNewName(fs->GetFileName(), typed, !ItemIsFolder(fs), name);
    // An unchanged name is dropped silently; every other refusal shows NameRefusal's text.
    if (check == fileops::TNameCheck::unchanged) return;
    if (check != fileops::TNameCheck::accepted) {
        ShowErrorMessage(fileops::NameRefusal(check));
        return;
    }
    // ExtractFilePath keeps the trailing backslash, so "C:\a\x.jpg" renamed to "y.jpg" gives
    // "C:\a\y.jpg" in the same folder.
    RenameItems(path, ExtractFilePath(path) + name);
}

// Renames an item in place after its label was edited; false when nothing was renamed.
bool TfrmBrowser::RenameEdited(IFSItem* fs, const std::string& shown, std::string& text, bool isFile) {
    // SameText ignores case, so an edit that only changes letter case, such as "a.jpg" to "A.jpg",
    // is treated as no change. Restoring text makes the control keep its old label.
    if (!fs || text.empty() || SameText(text, shown)) {
        text = shown;
        return false;
    }
    std::string name;
    fileops::TNameCheck check = fileops::CheckNewName(fs->GetFileName(), text, isFile, name);
    if (check != fileops::TNameCheck::accepted) {
        // A bad character is left to IsValidFileName to report. An unchanged name says nothing,
        // and other refusals show NameRefusal's text.
        if (check == fileops::TNameCheck::badChar)
            IsValidFileName(text);
        else if (check != fileops::TNameCheck::unchanged)
            ShowErrorMessage(fileops::NameRefusal(check));
        // On every refusal the edited text goes back to the shown name, so the label never shows a
        // name the disk does not have.
        text = shown;
        return false;
    }
    std::string oldPath = fs->GetFullPath();
    std::string newPath = ExtractFilePath(oldPath) + name;
    try {
        TRef<IFSItem> parent = fs->GetParent();
        // Looks for an existing child with the new name in the item's parent. A hit throws
        // EFSysRenameError, which the catch below turns into a message naming the taken item and
        // whether it is a folder. An item without a parent skips this check.
        if (TRef<IFSItem> taken = parent ? FindExistingChild(parent.Get(), name) : TRef<IFSItem>())
            throw EFSysRenameError(fileopstext::NameTaken(taken->GetFileName(), ItemIsFolder(taken.Get())));
        // The selecting flag is set around Rename. It is cleared, and ScheduleNextTask runs, on
        // both the normal and the failing path, so the flag never stays set. The rethrow lets the
        // outer catch report the error.
        SetSelecting(true);
        try {
            fs->Rename(name);
        } catch (...) {
            SetSelecting(false);
            ScheduleNextTask();
            throw;
        }
        SetSelecting(false);
        ScheduleNextTask();
    } catch (const EFSysError& e) {
        ShowErrorMessage(fileopstext::RenameRefused(shown, e.Message()));
        text = shown;
        return false;
    }
    // Remembered keys for both paths are dropped, and the rename is recorded with its old and new
    // path so it can be undone.
    ForgetRememberedKeys({oldPath, newPath});
    RecordUndo(foRename, {oldPath}, {newPath});
    panes_.ListView1->UpdateItemList();
    // The tree is re-sorted because a renamed folder can change position among its siblings.
    panes_.TreeView1->AlphaSortFolders();
    // The control shows the checked name, which can differ from what was typed.
    text = name;
    return true;
}

void TfrmBrowser::ListView1Edited(TListItem* item, std::string& text) {
    IFSItem* fs = ListItemFS(item);
    // The name the row shows: the list's rows take their text from their items, not a caption.
    if (!RenameEdited(fs, panes_.ListView1->GetItemText(item, 0), text, fs && !ItemIsFolder(fs))) return;
    // The status bar names the selected item; the edited one shows its new name (the list puts
    // it on the label only after this handler).
    if (TListItem* selected = panes_.ListView1->Selected())
        panes_.sbBrowser->Panels()[1]->SetText(selected == item ? text : panes_.ListView1->GetItemText(selected, 0));
}

void TfrmBrowser::TreeView1Edited(TTreeNode* node, std::string& text) {
    IFSItem* folder = NodeFolder(node);
    // A null node leaves text as it was. A root node gets its own text back, so a root is never
    // renamed.
    if (!node || !node->Parent()) {
        text = node ? node->Text() : text;
        return;
    }
    // Tree nodes are always folders, so isFile is false.
    RenameEdited(folder, node->Text(), text, false);
}

void TfrmBrowser::GroupRename() {
    if (!panes_.ListView1->Selected()) return;
    // The dialog receives this window as owner and as the browser to work on. The unique_ptr frees
    // it once the modal run returns.
    std::unique_ptr<TfrmGroupRename> form(new TfrmGroupRename(this, *this));
    form->ShowModal();
}

void TfrmBrowser::ShowGroupKeywordAssign() {
    // Every selected item's metadata; one without it is counted by the dialog and left alone.
    std::vector<TRef<IKVMeta>> metas;
    for (TListItem* item : SelectedListItems()) {
        IFSItem* fs = ListItemFS(item);
        metas.push_back(fs ? fs->GetMeta() : TRef<IKVMeta>());
    }
    // A row without metadata still pushes an empty entry, so the vector is empty only when nothing
    // is selected.
    if (metas.empty()) return;
    std::unique_ptr<TfrmGroupKeywordAssign> form(new TfrmGroupKeywordAssign(this, std::move(metas)));
    form->ShowModal();
}

// ---- new folder ------------------------------------------------------------------------------

void TfrmBrowser::NewFolder() {
    const bool treeFocused = panes_.TreeView1->Focused();
    const bool listFocused = panes_.ListView1->Focused();
    IFSItem* parent = SelectedFolderItem();
    // A new folder is made only when the tree or the list has focus and a folder is selected. The
    // focus captured here later decides whether the tree node or a list row gets its name edited.
    if ((!treeFocused && !listFocused) || !parent) return;
    std::string base = CurrentFolderPath();
    // Asked of the disk too: a folder made by another program may not be listed yet.
    // A stealth drive's folder is asked itself: a file in it is no file of the disk.
    auto taken = [&](const std::string& n) {
        std::string p = IncludeTrailingBackslash(base) + n;
        if (FolderExists(p) || DirectoryExists(p) || FileExists(p)) return true;
        try {
            return bool(FindExistingChild(parent, n));
        } catch (const Exception&) {
            return true;  // something of that name is there
        }
    };
    // FreeFolderName chooses the starting name by asking taken about candidates.
    std::string name = fileops::FreeFolderName(taken);
    auto change = panes_.TreeView1->OnChange;
    // The tree's change handler is detached so that selecting the new folder at creation does not
    // fire it. It is restored once the update guard's scope ends.
    panes_.TreeView1->OnChange = nullptr;
    bool made = false;
    {
        // The list's item updates are held for this scope, so the new folder's arrival is applied
        // in one go.
        TListUpdateGuard update(panes_.ListView1->Items());
        // Only a name taken meanwhile is tried again, a bounded number of times.
        for (int counter = 1; counter <= 100 && !made; ++counter) {
            try {
                TRef<IFSItem> folder = parent->CreateFolder(name);
                made = true;
                if (treeFocused && folder) SelectTreePath(folder->GetFullPath());
            } catch (const EFSysMkDirError& e) {
                // A mkdir error on a name that is still free is a real failure: it is shown, and
                // no other name is tried.
                if (!taken(name)) {
                    ShowErrorMessage(e.Message());
                    break;
                }
                name = "NewFolder" + std::to_string(counter);
            } catch (const EFSysError& e) {
                ShowErrorMessage(e.Message());
                break;
            }
        }
        // The message appears only when the loop gave up on a taken name. After a shown error with
        // a free name it stays silent.
        if (!made && taken(name))
            ShowInfoMessage("A directory with that name already exists. Please choose another name.");
    }
    panes_.TreeView1->OnChange = change;
    if (!made) return;
    if (treeFocused) {
        // In the tree, SelectTreePath has already selected the new folder, so its name is edited
        // there.
        EditFolderName();
    } else {
        // In the list, every old selection is cleared, the new folder is found by name, and its
        // label edit starts. If it is not found, nothing is edited.
        for (TListItem* item : SelectedListItems()) item->SetSelected(false);
        SelectItemByName(name);
        if (TListItem* item = panes_.ListView1->Selected()) item->EditCaption();
    }
}

// ---- cut, copy and paste ---------------------------------------------------------------------

void TfrmBrowser::ClearGhosted() {
    // Clears the cut mark from every list row before the tree is walked.
    for (TKVListItem* item : panes_.ListView1->ItemList()) item->SetCut(false);
    // A folder cut from the tree before is no longer in the cut/copy list either.
    std::vector<TTreeNode*> todo = {panes_.TreeView1->Items().GetFirstNode()};
    while (!todo.empty()) {
        TTreeNode* n = todo.back();
        todo.pop_back();
        for (; n; n = n->GetNextSibling()) {
            if (n->Cut()) n->SetCut(false);
            if (TTreeNode* child = n->GetFirstChild()) todo.push_back(child);
        }
    }
}

void TfrmBrowser::AddSelectedItemsToCutCopy(uint8_t action) {
    // With no selection, the previous cut/copy list and its marks stay as they were.
    if (!panes_.ListView1->Selected()) return;
    // Old cut marks and the old list go first, so the new selection replaces rather than extends
    // them.
    ClearGhosted();
    cutCopyList_->Clear();
    {
        TListUpdateGuard update(panes_.ListView1->Items());
        for (TListItem* item : SelectedListItems())
            if (IFSItem* fs = ListItemFS(item)) {
                // Action 1 is a cut: those rows are marked. Paste accepts only 1 and 2.
                if (action == 1) item->SetCut(true);
                cutCopyList_->Add(fs->GetFullPath());
            }
    }
    cutCopyAction_ = action;
    // Rows without a file-system item add nothing, so Paste can stay disabled even with a
    // selection.
    bars_.btnPaste->SetEnabled(cutCopyList_->Count() > 0);
}

void TfrmBrowser::AddTreeFolderToCutCopy(uint8_t action) {
    IFSItem* folder = NodeFolder(panes_.TreeView1->Selected());
    if (!folder) return;
    ClearGhosted();
    cutCopyList_->Clear();
    // Only the tree's selected node is marked as cut, and the list holds that single folder path.
    if (action == 1) panes_.TreeView1->Selected()->SetCut(true);
    cutCopyList_->Add(folder->GetFullPath());
    cutCopyAction_ = action;
    bars_.btnPaste->SetEnabled(cutCopyList_->Count() > 0);
}

void TfrmBrowser::Paste() {
    try {
        // Nothing is pasted from an empty list or an action other than cut or copy. After a
        // successful move the action is 0, so a second paste does nothing.
        if (cutCopyList_->Count() == 0 || (cutCopyAction_ != 1 && cutCopyAction_ != 2)) return;
        std::string here = CurrentFolderPath();
        std::vector<std::string> s, d;
        for (int i = 0; i < cutCopyList_->Count(); ++i) {
            s.push_back((*cutCopyList_)[i]);
            // Each destination is the current folder plus the source's name, index-parallel to the
            // sources.
            d.push_back(IncludeTrailingBackslash(here) + fileops::NameOf((*cutCopyList_)[i]));
        }
        // Nothing is pasted into the folder the first item was cut or copied from; of a list
        // gathered from several folders, the items already here are left out and the rest go.
        std::vector<std::string> checkS = s, checkD = d;
        fileops::TTransferCheck check = fileops::CheckTransfer(checkS, checkD);
        // s[0] exists because the count was checked above.
        if (fileops::SamePath(fileops::FolderOf(s[0]), here) || check == fileops::TTransferCheck::sameFile) {
            ShowInfoMessage("Cannot paste here. The source and destination are the same.");
            return;
        }
        if (check == fileops::TTransferCheck::intoItself) {
            ShowInfoMessage("Cannot paste here. The destination is inside a folder being pasted.");
            return;
        }
        TStringList& ws = WorkSources();
        TStringList& wd = WorkDestinations();
        ws.Clear();
        wd.Clear();
        for (size_t i = 0; i < s.size(); ++i) {
            ws.Add(s[i]);
            wd.Add(d[i]);
        }
        // A copy keeps the list and the action, so the same items can be pasted again into other
        // folders.
        if (cutCopyAction_ == 2) {
            CopyItemsWithReport(ws, wd);
            panes_.ListView1->UpdateItemList();
        } else if (MoveItemsWithReport(ws, wd)) {
            cutCopyAction_ = 0;
            cutCopyList_->Clear();
            bars_.btnPaste->SetEnabled(false);
            panes_.ListView1->UpdateItemList();
        }
    } catch (...) {
        HandleAppException("Error in paste", std::current_exception());
    }
}

void TfrmBrowser::EnableCutCopy() {
    bars_.btnCopy->SetEnabled(true);
    bars_.btnCut->SetEnabled(true);
}

void TfrmBrowser::DisableCutCopy() {
    bars_.btnCopy->SetEnabled(false);
    bars_.btnCut->SetEnabled(false);
}

// ---- wiring ----------------------------------------------------------------------------------

void TfrmBrowser::WireFileOps() {
    // The menu items, buttons and keys run these operations through the command table.
    panes_.ListView1->OnEdited = [this](TObject*, TListItem* item, std::string& text) {
        Guarded([&] { ListView1Edited(item, text); });
    };
    panes_.TreeView1->OnEdited = [this](TObject*, TTreeNode* node, std::string& text) {
        Guarded([&] { TreeView1Edited(node, text); });
    };
    // The host is installed after the edit handlers, once per wiring.
    InstallFileOpHost();
}

void TfrmBrowser::InstallFileOpHost() {
    TFileOpHost host;
    // With no Preferences loaded, every option reads as off and setting one does nothing.
    host.getOption = [](int bit) { return Preferences && Preferences->General().GetOption(bit); };
    host.setOption = [](int bit, bool on) {
        if (Preferences) Preferences->General().SetOption(bit, on);
    };
    // Asking about the window never creates its handle; before the handle exists the host gets a
    // null HWND.
    host.mainWindow = [this] { return HandleAllocated() ? Handle() : HWND(nullptr); };
    host.sorterMode = [this] { return bars_.btnSorter->Down(); };
    host.statusProgress = [this](bool show) {
        // Showing progress needs a visible status bar. Otherwise the answer is false and the
        // progress bar is left alone.
        if (show && !panes_.sbBrowser->Visible()) return false;
        panes_.pbFileOp->SetVisible(show);
        return true;
    };
    host.formatSize = [](int64_t size) { return FormatFileSize(size); };
    // The format gives the weekday name, month name, day, year and 12-hour time with an am/pm
    // marker.
    host.formatTime = [](const TFSFileTime& t) { return FormatFileTime(t.Value(), "dddd, mmmm dd, yyyy h:nn:ss ampm"); };
    // The overwrite question shows both images, best fit, each in its frame.
    host.showPreview = [](TWinControl* frame, IFSItem* item) {
        // The frame owns and parents the preview, and alClient makes it fill the frame.
        auto* preview = new TKVPreview(frame);
        preview->SetParent(frame);
        preview->SetAlign(alClient);
        preview->SetStretch(isFit);
        try {
            // The image reaches the preview only after it loaded. On failure the unique_ptr frees
            // it, and the preview stays empty.
            auto image = std::make_unique<TKVImage>();
            image->LoadFromItem(item);
            preview->SetImage(std::move(image));
        } catch (const std::exception&) {
            // A picture that can not be read shows an empty frame; the question still stands.
        }
    };
    // SetFileOpHost returns the host it replaces, kept here so it can be put back.
    TFileOpHost previous = SetFileOpHost(std::move(host));
    // The questions and the progress window of the batches go with the host.
    TFileOpWindows previousWindows = SetFileOpWindows(ProgramFileOpWindows());
    // The host speaks of this window: it goes with it.
    fileOpHost_ = std::shared_ptr<void>(nullptr, [previous, previousWindows](void*) mutable {
        SetFileOpWindows(std::move(previousWindows));
        SetFileOpHost(std::move(previous));
    });
}
