// The main window's controls: docks, the tree over the preview pane on the left, the file list
// on the right, the status bar and the timers. The toolbars and menus are built by their tables
// (BrowserToolbars.cpp, BrowserMenus.cpp).
#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "App/BrowserState.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Platform/Colors.h"

namespace {

struct TColumnDesign {
    const char* caption;
    int width;  // -2: sized to its header and contents
    TAlignment alignment;
};

// The eight report columns; their index is the sort key of the column.
constexpr TColumnDesign kColumns[] = {
    {"Name", 200, taLeftJustify},   {"Size", 50, taRightJustify},      {"Type", 100, taLeftJustify},
    {"Modified", 100, taLeftJustify}, {"Dimensions", -2, taLeftJustify}, {"Depth", -2, taLeftJustify},
    {"Description", -2, taLeftJustify}, {"Keywords", -2, taLeftJustify},
};

}  // namespace

int BrowserColumnCount();

namespace {

template <class T>
T* Make(TfrmBrowser* form, TWinControl* parent, const char* name) {
    T* c = new T(form);
    c->SetName(name);
    if (parent) c->SetParent(parent);
    return c;
}

TTimer* MakeTimer(TfrmBrowser* form, const char* name, unsigned interval, bool enabled) {
    auto* t = new TTimer(form);
    t->SetName(name);
    t->SetEnabled(false);
    t->SetInterval(interval);
    t->SetEnabled(enabled);
    return t;
}

}  // namespace

int BrowserColumnCount() { return static_cast<int>(sizeof(kColumns) / sizeof(kColumns[0])); }
int BrowserColumnDesignWidth(int index) { return kColumns[index].width; }

// The width a column keeps, in every view style (the control answers the width query with the
// report view's widths only in that view on some systems).
int BrowserColumnWidth(TListView* list, int index) {
    if (!list->HandleAllocated()) return list->Columns()[index]->Width();
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    if (!SendMessageW(list->Handle(), LVM_GETCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column)))
        return list->Columns()[index]->Width();
    return column.cx;
}

void TfrmBrowser::CreateLayout() {
    // The status bar takes the bottom edge first, the docks the edges inside it, the panels fill
    // what is left.
    sbBrowser = Make<TkvStatusBar>(this, this, "sbBrowser");
    for (int width : browse::kStatusPanelWidths) sbBrowser->Panels().Add()->SetWidth(width);
    pbFileOp = Make<TProgressBar>(this, sbBrowser, "pbFileOp");
    pbFileOp->SetBounds(0, 2, 200, 18);
    pbFileOp->SetVisible(false);
    bars_.dockTop = Make<TDock>(this, this, "dockTop");
    bars_.dockTop->SetPosition(dpTop);
    bars_.dockBottom = Make<TDock>(this, this, "dockBottom");
    bars_.dockBottom->SetPosition(dpBottom);
    bars_.dockLeft = Make<TDock>(this, this, "dockLeft");
    bars_.dockLeft->SetPosition(dpLeft);
    bars_.dockRight = Make<TDock>(this, this, "dockRight");
    bars_.dockRight->SetPosition(dpRight);


    pnlPreview = Make<TPanel>(this, this, "pnlPreview");
    pnlPreview->SetAlign(alLeft);
    pnlPreview->SetWidth(257);
    pnlPreview->SetBevelOuter(bvNone);

    pnlOnlyPreview = Make<TPanel>(this, pnlPreview, "pnlOnlyPreview");
    pnlOnlyPreview->SetAlign(alBottom);
    pnlOnlyPreview->SetHeight(150);
    pnlOnlyPreview->SetBevelOuter(bvLowered);
    pnlOnlyPreview->SetColor(clBlack);

    splHoriz = Make<TSplitter>(this, pnlPreview, "splHoriz");
    splHoriz->SetAlign(alBottom);
    splHoriz->SetHeight(3);
    splHoriz->SetTop(pnlOnlyPreview->Top() - 3);

    TreeView1 = Make<TDirTreeView>(this, pnlPreview, "TreeView1");
    TreeView1->SetAlign(alClient);
    TreeView1->SetHotTrack(true);
    TreeView1->SetIndent(19);
    TreeView1->SetChangeDelay(50);

    KVPreview1 = Make<TKVPreview>(this, pnlOnlyPreview, "KVPreview1");
    KVPreview1->SetAlign(alClient);

    splVertical = Make<TSplitter>(this, this, "splVertical");
    splVertical->SetAlign(alLeft);
    splVertical->SetWidth(3);
    splVertical->SetLeft(pnlPreview->Left() + pnlPreview->Width());

    pnlFileList = Make<TPanel>(this, this, "pnlFileList");
    pnlFileList->SetAlign(alClient);
    pnlFileList->SetBevelOuter(bvNone);

    ListView1 = Make<TKVListView>(this, pnlFileList, "ListView1");
    ListView1->SetAlign(alClient);
    ListView1->SetBorderColor(clHighlight);
    ListView1->SetThumbnailSize(200, 200);
    ListView1->SetMultiSelect(true);
    ListView1->SetHotTrack(true);
    ListView1->SetAutoArrange(true);
    // The list comes with its eight columns; the window gives them its design widths.
    for (int i = 0; i < BrowserColumnCount() && i < ListView1->Columns().Count(); ++i) {
        TListColumn* column = ListView1->Columns()[i];
        column->SetCaption(kColumns[i].caption);
        column->SetWidth(kColumns[i].width);
        column->SetAlignment(kColumns[i].alignment);
    }

    pnlCDTime = Make<TPanel>(this, nullptr, "pnlCDTime");
    pnlCDTime->SetBevelOuter(bvLowered);
    pnlCDTime->SetColor(clBlack);
}

void TfrmBrowser::CreateTimers() {
    tmrTreeviewChanged = MakeTimer(this, "tmrTreeviewChanged", 250, false);
    tmrStatus = MakeTimer(this, "tmrStatus", 5000, false);
    tmrScroll = MakeTimer(this, "tmrScroll", 100, false);
    tmrExpand = MakeTimer(this, "tmrExpand", 1000, false);
    MoveTimer = MakeTimer(this, "MoveTimer", 1000, false);
    Ticker = MakeTimer(this, "Ticker", 1000, true);
}
