// Files dropped on the main window by other programs: the folder tree follows the drag (and
// gives its selection back when the drag leaves), a drop on the tree goes to the folder under
// the cursor, a drop on the list to the folder the list shows.
#include <windows.h>

#include "App/Browser.h"
#include "App/DropRules.h"
#include "App/ErrorHandler.h"
#include "Components/DragDrop.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "FileSys/FSPaths.h"
#include "FileSys/FileOps.h"
#include "Platform/Barrier.h"
#include "Platform/ComCtrls.h"
#include "Platform/SysUtils.h"

namespace {

struct TTreePoint {
    POINT at;
    DropRules::TAutoScroll bands;
};

TTreePoint TreeCursor(TTreeView* tree) {
    HWND wnd = tree->Handle();
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(wnd, &p);
    auto hasRange = [wnd](int bar) {
        int lo = 0, hi = 0;
        return GetScrollRange(wnd, bar, &lo, &hi) && lo != hi;
    };
    return {p, DropRules::AutoScrollAt(p.x, p.y, tree->ClientWidth(), tree->ClientHeight(), tree->Font().Height(),
                                       hasRange(SB_HORZ), hasRange(SB_VERT))};
}

// A dropped name as the disk spells it: some programs send short (8.3) paths, under which a file
// neither shows its own folder nor gives its copy its own name. A name the disk does not know is
// kept as it came.
std::string LongPathOf(const std::string& path) {
    const std::wstring wide = Utf8ToWide(path);
    DWORD size = GetLongPathNameW(wide.c_str(), nullptr, 0);
    if (size == 0) return path;
    std::wstring out(size, L'\0');
    DWORD n = GetLongPathNameW(wide.c_str(), out.data(), size);
    if (n == 0 || n >= size) return path;
    out.resize(n);
    return WideToUtf8(out);
}

bool IsDirectory(const std::string& path) {
    DWORD a = GetFileAttributesW(Utf8ToWide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

void TfrmBrowser::WireOleDrops() {
    panes_.DropFileSource_List = new TDropFileSource(this);
    panes_.DropFileSource_List->SetName("DropFileSource_List");
    panes_.DropFileSource_Tree = new TDropFileSource(this);
    panes_.DropFileSource_Tree->SetName("DropFileSource_Tree");
    panes_.DropFileTarget_Tree = new TDropFileTarget(this);
    panes_.DropFileTarget_Tree->SetName("DropFileTarget_Tree");
    panes_.DropFileTarget_List = new TDropFileTarget(this);
    panes_.DropFileTarget_List->SetName("DropFileTarget_List");
    for (TDropFileSource* s : {panes_.DropFileSource_List, panes_.DropFileSource_Tree}) {
        s->Dragtypes = DragTypeSet(dtCopy);
        s->OnDrop = [this](TObject*, TDragType, bool&) { RegisterDropTargets(); };
    }
    for (TDropFileTarget* t : {panes_.DropFileTarget_Tree, panes_.DropFileTarget_List}) {
        t->Dragtypes = DragTypeSet(dtCopy);
        t->GetDataOnEnter = false;
        t->OnEnter = [this](TObject*, POINT) { DropFileTarget_TreeEnter(); };
        t->OnLeave = [this](TObject*) { DropFileTarget_TreeLeave(); };
        // While a file operation runs (its questions let other programs' drags reach the window)
        // nothing is taken: the drop would use the work lists the operation is going through.
        t->OnGetDropEffect = [](TObject*, DWORD, DWORD& effect) {
            if (FileOperationRunning()) effect = DROPEFFECT_NONE;
        };
    }
    panes_.DropFileTarget_Tree->OnDragOver = [this](TObject*, POINT pt) { DropFileTarget_TreeDragOver(pt); };
    panes_.DropFileTarget_Tree->OnDrop = [this](TObject*, TDragType t, POINT) { DropFileTarget_TreeDrop(t); };
    panes_.DropFileTarget_List->OnDrop = [this](TObject*, TDragType t, POINT) { DropFileTarget_ListDrop(t); };
    // Registered after the first paint (RunDeferredStart).
    panes_.tmrScroll->OnTimer = [this](TObject*) { Guarded([this] { tmrScrollTimer(); }); };
    panes_.tmrExpand->OnTimer = [this](TObject*) { Guarded([this] { tmrExpandTimer(); }); };
    panes_.ListView1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        if (ListView1MouseDown(b, s)) BeginListDrag(b, x, y);
    };
    panes_.TreeView1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        if (TreeView1MouseDown(b, s, x, y)) BeginTreeDrag(x, y);
    };
}

void TfrmBrowser::RegisterDropTargets() {
    panes_.DropFileTarget_Tree->Register(panes_.TreeView1);
    panes_.DropFileTarget_List->Register(panes_.ListView1);
}

void TfrmBrowser::ParkDropTargets() {
    panes_.DropFileTarget_Tree->Register(panes_.pbFileOp);
    panes_.DropFileTarget_List->Register(panes_.pbFileOp);
}

void TfrmBrowser::DropFileTarget_TreeEnter() {
    // Nothing is taken while a file operation runs: the tree stays as it is.
    if (FileOperationRunning()) return;
    // Hovering moves the tree's selection; that must not load folders on the way.
    if (!oleHovering_) {
        oleHovering_ = true;
        oleHoverStart_ = panes_.TreeView1->Selected();
        oleSavedTreeChange_ = std::move(panes_.TreeView1->OnChange);
        panes_.TreeView1->OnChange = nullptr;
    }
    if (!panes_.tmrScroll->Enabled()) panes_.tmrScroll->SetEnabled(true);
}

void TfrmBrowser::DropFileTarget_TreeLeave() {
    if (!oleHovering_) return;
    oleHovering_ = false;
    // The drag went elsewhere: the tree shows again the folder the list shows.
    if (oleHoverStart_ != nullptr && panes_.TreeView1->Selected() != oleHoverStart_) panes_.TreeView1->SetSelected(oleHoverStart_);
    oleHoverStart_ = nullptr;
    panes_.TreeView1->OnChange = std::move(oleSavedTreeChange_);
    panes_.tmrScroll->SetEnabled(false);
    panes_.tmrExpand->SetEnabled(false);
}

void TfrmBrowser::DropFileTarget_TreeDragOver(POINT screen) {
    if (FileOperationRunning()) return;
    POINT p = screen;
    ::ScreenToClient(panes_.TreeView1->Handle(), &p);
    if (TTreeNode* node = panes_.TreeView1->GetNodeAt(p.x, p.y); node != nullptr && node != panes_.TreeView1->Selected())
        panes_.TreeView1->SetSelected(node);
}

void TfrmBrowser::DropFileTarget_TreeDrop(uint8_t dragType) {
    panes_.tmrScroll->SetEnabled(false);
    // The hover is over: the change event comes back and the folder dropped on loads now.
    oleHovering_ = false;
    oleHoverStart_ = nullptr;
    panes_.TreeView1->OnChange = std::move(oleSavedTreeChange_);
    panes_.tmrExpand->SetEnabled(false);
    try {
        RefreshSelectedFolder();
        RefreshFileList();
        DropFilesInto(panes_.DropFileTarget_Tree->Files(), NodeFolderPath(panes_.TreeView1->Selected()), dragType);
    } catch (...) {
        HandleAppException("DropFileTarget_TreeDrop", std::current_exception());
    }
}

void TfrmBrowser::DropFileTarget_ListDrop(uint8_t dragType) {
    // Hovering the list never moves the tree; its folder is the one the list shows.
    DropFileTarget_TreeLeave();
    try {
        DropFilesInto(panes_.DropFileTarget_List->Files(), CurrentFolderPath(), dragType);
    } catch (...) {
        HandleAppException("DropFileTarget_ListDrop", std::current_exception());
    }
    panes_.tmrScroll->SetEnabled(false);
}

void TfrmBrowser::DropFilesInto(const TStringList& files, const std::string& folder, uint8_t dragType) {
    // The work lists and the undo record belong to a file operation that is still running.
    if (FileOperationRunning()) return;
    ResetUndo();
    workSources_->Clear();
    workDestinations_->Clear();
    if (folder.empty() || dragType == dtLink) return;
    for (int i = 0; i < files.Count(); ++i) {
        const std::string source = LongPathOf(files[i]);
        // A drive's root has no name of its own for its copy to take: it is no file to drop.
        std::string named = source;
        NormalizePath(named);
        if (ExtractFileName(named).empty()) continue;
        // Nothing into the folder it comes from, no folder into itself or below itself, no
        // stealth drive's file into that drive.
        if (!DropRules::ListDropAllowed(folder, ExtractFilePath(source), {{source, IsDirectory(source)}})) continue;
        workSources_->Add(source);
        workDestinations_->Add(DropRules::DestinationOf(folder, source));
    }
    if (workSources_->Count() == 0) return;
    if (dragType == dtMove)
        MoveItemsWithReport(*workSources_, *workDestinations_);
    else
        CopyItemsWithReport(*workSources_, *workDestinations_);
}

bool TfrmBrowser::RunOleDrag(TDropFileSource* source, const std::vector<std::string>& files) {
    source->Files().Clear();
    for (const std::string& f : files) source->Files().Add(f);
    // The window must not take its own files: its targets wait on the progress bar meanwhile.
    ParkDropTargets();
    TDragResult result = TDragResult::drUnknown;
    try {
        result = source->Execute();
    } catch (...) {
        RegisterDropTargets();
        throw;
    }
    RegisterDropTargets();
    return result == TDragResult::drCopy || result == TDragResult::drMove || result == TDragResult::drLink;
}

bool TfrmBrowser::ListView1MouseDown(TMouseButton button, TShiftState shift) {
    EndDrag(false);
    panes_.tmrScroll->SetEnabled(false);
    panes_.tmrExpand->SetEnabled(false);
    if (button == TMouseButton::mbMiddle) return false;
    // Every drag starts with its own mark of the button that began it.
    panes_.ListView1->SetTag(button == TMouseButton::mbRight ? 1 : 0);
    if (!(shift & ssAlt)) return SelectionDraggable();
    std::vector<std::string> files;
    for (TListItem* item : SelectedListItems()) {
        IFSItem* fs = ListItemFS(item);
        if (fs == nullptr) continue;
        // Items inside a container file have no path another program could open.
        if (fs->GetCapabilities(fscContainer | fscCopy) != fscCopy) return false;
        files.push_back(fs->GetFullPath());
    }
    if (files.empty()) return false;
    try {
        RunOleDrag(panes_.DropFileSource_List, files);
    } catch (...) {
        HandleAppException("ListView1MouseDown", std::current_exception());
    }
    return false;
}

bool TfrmBrowser::TreeView1MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (!(shift & ssAlt)) {
        panes_.TreeView1->SetReadOnly(false);
        return button == TMouseButton::mbLeft;
    }
    if (button != TMouseButton::mbLeft && button != TMouseButton::mbRight) return false;
    // The folder pressed on: the tree selects a folder only when a press ends without a drag, so
    // the selection may still be the folder shown before.
    TTreeNode* pressed = x >= 0 && y >= 0 ? panes_.TreeView1->GetNodeAt(x, y) : nullptr;
    IFSItem* folder = pressed != nullptr ? NodeFolder(pressed) : SelectedFolderItem();
    if (folder == nullptr || folder->GetCapabilities(fscMove | fscContainer) != fscMove) return false;
    // No label editing while the folder is being dragged.
    panes_.TreeView1->SetReadOnly(true);
    try {
        RunOleDrag(panes_.DropFileSource_Tree, {folder->GetFullPath()});
    } catch (...) {
        HandleAppException("TreeView1MouseDown", std::current_exception());
    }
    panes_.TreeView1->SetReadOnly(false);
    return false;
}

void TfrmBrowser::tmrScrollTimer() {
    // The error report is open above a drag: the tree waits.
    if (ErrorReportShowing()) return;
    TTreePoint p = TreeCursor(panes_.TreeView1);
    if (!p.bands.inside) return;
    if (panes_.tmrExpand->Enabled() != p.bands.middle) panes_.tmrExpand->SetEnabled(p.bands.middle);
    HWND wnd = panes_.TreeView1->Handle();
    if (p.bands.lineUp) SendMessageW(wnd, WM_VSCROLL, SB_LINEUP, 0);
    if (p.bands.lineDown) SendMessageW(wnd, WM_VSCROLL, SB_LINEDOWN, 0);
    if (p.bands.pageLeft) SendMessageW(wnd, WM_HSCROLL, SB_PAGELEFT, 0);
    if (p.bands.pageRight) SendMessageW(wnd, WM_HSCROLL, SB_PAGERIGHT, 0);
}

void TfrmBrowser::tmrExpandTimer() {
    if (ErrorReportShowing()) return;
    TTreePoint p = TreeCursor(panes_.TreeView1);
    if (!p.bands.inside || !p.bands.middle) return;
    TTreeNode* node = panes_.TreeView1->GetNodeAt(p.at.x, p.at.y);
    if (node == nullptr || !node->HasChildren()) return;
    node->Expand(false);
    panes_.tmrExpand->SetEnabled(false);
}
