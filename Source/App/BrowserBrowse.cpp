// Browsing: following the folder tree into the file list. A change of the tree's selection is
// held back by tmrTreeviewChanged (250 ms, on top of the tree's own delay), so quick changes
// load one folder: the last.
#include "App/Browser.h"

#include "App/AppGlobals.h"
#include "App/BrowserState.h"
#include "App/ErrorHandler.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

IFSItem* TfrmBrowser::SelectedFolderItem() { return NodeFolder(panes_.TreeView1->Selected()); }

// ---- folder change ---------------------------------------------------------------------

void TfrmBrowser::UpdateClipboardButtons(TTreeNode* node) {
    IFSItem* folder = NodeFolder(node);
    const bool copyable = folder && folder->GetCapabilities(fscCopy) != 0;
    bars_.btnCut->SetEnabled(copyable);
    bars_.btnCopy->SetEnabled(copyable);
    bars_.btnPaste->SetEnabled(copyable && CutCopyList().Count() > 0);
}

void TfrmBrowser::TreeView1Change(TTreeNode* node) {
    UpdateClipboardButtons(node);
    panes_.tmrTreeviewChanged->SetEnabled(false);
    panes_.tmrTreeviewChanged->SetEnabled(true);
    ScheduleNextTask();
}

void TfrmBrowser::TreeView1Deletion(TTreeNode* node) {
    // The node is about to be freed: the folder it named is gone, so the next change loads anew.
    if (node == currentNode_) currentNode_ = nullptr;
    // A drag from another program hovering the tree has nothing to give back to.
    if (node == oleHoverStart_) oleHoverStart_ = nullptr;
}

void TfrmBrowser::TmrTreeviewChangedTimer() {
    // The error report is open: try again on the next tick.
    if (ErrorReportShowing()) return;
    panes_.tmrTreeviewChanged->SetEnabled(false);
    if (!Visible() || panes_.TreeView1->Selected() == currentNode_) return;
    LoadSelectedFolder();
}

void TfrmBrowser::LoadSelectedFolder() {
    try {
        findKind_ = 0;
        findText_.clear();
        findKeywords_ = TKeywordSet{};
        currentNode_ = panes_.TreeView1->Selected();
        ShowFolderInStatusBar();
        panes_.sbBrowser->Panels()[1]->SetText(std::string());
        {
            TListUpdateGuard update(panes_.ListView1->Items());
            LoadFolderIntoList(NodeFolder(currentNode_));
        }
        ScheduleNextTask();
        bars_.btnSlideShow->SetEnabled(true);
        const bool images = EnsureSelection();
        if (images)
            SelectFirstImage();
        else
            // Nothing gets selected, so no selection message would come: the counts, the commands
            // and the preview would still tell of the folder before.
            ListView1SelectItem(nullptr, false);
        for (TToolbarButton* b : {bars_.btnFirst, bars_.btnLast, bars_.btnNext, bars_.btnPrevious}) b->SetEnabled(images);
    } catch (...) {
        const ExceptionInfo info = DescribeException(std::current_exception());
        HandleAppException(info.className == "EOleSysError" ? "OnTreeView1Change" : "OnTreeView1Change2",
                           info.message, info.className);
    }
}

void TfrmBrowser::RefreshFileList() {
    if (!Visible()) return;
    panes_.tmrTreeviewChanged->SetEnabled(false);
    LoadSelectedFolder();
}

void TfrmBrowser::RefreshSelectedFolder() {
    if (IFSItem* folder = SelectedFolderItem()) {
        folder->RefreshFolders();
        folder->RefreshFiles();
    }
    ScheduleNextTask();
}

void TfrmBrowser::LoadFolderIntoList(IFSItem* folder) {
    // A metadata request still out belongs to the list that goes.
    requestItem_.Reset();
    if (folder) {
        folder->RefreshFolders();
        folder->RefreshFiles();
        ++folderLoads_;
    }
    panes_.ListView1->SetFolder(folder);
}

void TfrmBrowser::SelectTreePath(const std::string& path) { panes_.TreeView1->SetPath(path); }

void TfrmBrowser::GotoFolder(const std::string& path) {
    SelectTreePath(path);
    // Loaded here and known as loaded: the tree's change timer, started by the selection, must
    // not load the same folder again (its rows, and the thumbnails they hold, built twice).
    panes_.tmrTreeviewChanged->SetEnabled(false);
    LoadSelectedFolder();
}

bool TfrmBrowser::CheckPathMounted(const std::string& path) {
    TFileSystem* fs = FileSystem();
    if (!fs) throw Exception("No file system");
    fs->GetItem(path);
    return true;
}

void TfrmBrowser::ShowStartFolder() {
    if (TTreeNode* node = panes_.TreeView1->Selected()) node->MakeVisible();
    TmrTreeviewChangedTimer();
}

void TfrmBrowser::ApplySavedView() {
    if (TTreeNode* node = panes_.TreeView1->Selected()) node->Expand(false);
    const int view = Preferences->Browser().ListviewView();
    if (browse::ValidViewStyle(view)) SetListViewStyle(view);
}

void TfrmBrowser::SelectItemByName(const std::string& name) {
    // A file name, matched with each item's file name: where the shell hides extensions the
    // caption of photo.jpg is "photo", and the caption "photo.jpg" may be photo.jpg.png.
    TListItems& items = panes_.ListView1->Items();
    for (int i = 0; i < items.Count(); ++i) {
        TListItem* item = items[i];
        IFSItem* fs = ListItemFS(item);
        if (!fs || CompareText(fs->GetFileName(), name) != 0) continue;
        ClearSelection();
        SelectAndShow(item);
        return;
    }
}

void TfrmBrowser::RestoreViewForSave() {
    const int view = Preferences->Browser().ListviewView();
    if (browse::ValidViewStyle(view)) SetListViewStyle(view);
}
