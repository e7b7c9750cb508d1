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
#include "Platform/Barrier.h"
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
    panes_.sbBrowser = Make<TkvStatusBar>(this, this, "sbBrowser");
    for (int width : browse::kStatusPanelWidths) panes_.sbBrowser->Panels().Add()->SetWidth(width);
    // The folder's path is drawn by the window, shortened when the panel cannot hold it.
    panes_.sbBrowser->Panels()[2]->SetStyle(TStatusPanelStyle::psOwnerDraw);
    panes_.sbBrowser->OnDrawPanel = [this](TStatusBar*, TStatusPanel* panel, const RECT& rect) {
        Guarded([&] { DrawStatusPanel(panel, rect); });
    };
    panes_.sbBrowser->OnResize = [this](TObject*) { Guarded([&] { FitStatusPanels(); }); };
    panes_.pbFileOp = Make<TProgressBar>(this, panes_.sbBrowser, "pbFileOp");
    panes_.pbFileOp->SetBounds(0, 2, 200, 18);
    panes_.pbFileOp->SetVisible(false);
    bars_.dockTop = Make<TDock>(this, this, "dockTop");
    bars_.dockTop->SetPosition(dpTop);
    bars_.dockBottom = Make<TDock>(this, this, "dockBottom");
    bars_.dockBottom->SetPosition(dpBottom);
    bars_.dockLeft = Make<TDock>(this, this, "dockLeft");
    bars_.dockLeft->SetPosition(dpLeft);
    bars_.dockRight = Make<TDock>(this, this, "dockRight");
    bars_.dockRight->SetPosition(dpRight);


    panes_.pnlPreview = Make<TPanel>(this, this, "pnlPreview");
    panes_.pnlPreview->SetAlign(alLeft);
    panes_.pnlPreview->SetWidth(257);
    panes_.pnlPreview->SetBevelOuter(bvNone);

    panes_.pnlOnlyPreview = Make<TPanel>(this, panes_.pnlPreview, "pnlOnlyPreview");
    panes_.pnlOnlyPreview->SetAlign(alBottom);
    panes_.pnlOnlyPreview->SetHeight(150);
    panes_.pnlOnlyPreview->SetBevelOuter(bvLowered);
    panes_.pnlOnlyPreview->SetColor(clBlack);

    panes_.splHoriz = Make<TSplitter>(this, panes_.pnlPreview, "splHoriz");
    panes_.splHoriz->SetAlign(alBottom);
    panes_.splHoriz->SetHeight(3);
    panes_.splHoriz->SetTop(panes_.pnlOnlyPreview->Top() - 3);

    panes_.TreeView1 = Make<TDirTreeView>(this, panes_.pnlPreview, "TreeView1");
    panes_.TreeView1->SetAlign(alClient);
    panes_.TreeView1->SetHotTrack(true);
    panes_.TreeView1->SetIndent(19);
    panes_.TreeView1->SetChangeDelay(50);

    panes_.KVPreview1 = Make<TKVPreview>(this, panes_.pnlOnlyPreview, "KVPreview1");
    panes_.KVPreview1->SetAlign(alClient);

    panes_.splVertical = Make<TSplitter>(this, this, "splVertical");
    panes_.splVertical->SetAlign(alLeft);
    panes_.splVertical->SetWidth(3);
    panes_.splVertical->SetLeft(panes_.pnlPreview->Left() + panes_.pnlPreview->Width());

    panes_.pnlFileList = Make<TPanel>(this, this, "pnlFileList");
    panes_.pnlFileList->SetAlign(alClient);
    panes_.pnlFileList->SetBevelOuter(bvNone);

    panes_.ListView1 = Make<TKVListView>(this, panes_.pnlFileList, "ListView1");
    panes_.ListView1->SetAlign(alClient);
    panes_.ListView1->SetBorderColor(clHighlight);
    panes_.ListView1->SetThumbnailSize(200, 200);
    panes_.ListView1->SetMultiSelect(true);
    panes_.ListView1->SetRowSelect(true);
    panes_.ListView1->SetHotTrack(true);
    panes_.ListView1->SetAutoArrange(true);
    // The list comes with its eight columns; the window gives them its design widths.
    for (int i = 0; i < BrowserColumnCount() && i < panes_.ListView1->Columns().Count(); ++i) {
        TListColumn* column = panes_.ListView1->Columns()[i];
        column->SetCaption(kColumns[i].caption);
        column->SetWidth(kColumns[i].width);
        column->SetAlignment(kColumns[i].alignment);
        // Its design width is the least; the report view widens it for the texts it holds.
        panes_.ListView1->SetColumnMinWidth(i, kColumns[i].width);
    }

    panes_.pnlCDTime = Make<TPanel>(this, nullptr, "pnlCDTime");
    panes_.pnlCDTime->SetBevelOuter(bvLowered);
    panes_.pnlCDTime->SetColor(clBlack);
}

void TfrmBrowser::CreateTimers() {
    panes_.tmrTreeviewChanged = MakeTimer(this, "tmrTreeviewChanged", 250, false);
    panes_.tmrStatus = MakeTimer(this, "tmrStatus", 5000, false);
    panes_.tmrScroll = MakeTimer(this, "tmrScroll", 100, false);
    panes_.tmrExpand = MakeTimer(this, "tmrExpand", 1000, false);
    panes_.MoveTimer = MakeTimer(this, "MoveTimer", 1000, false);
    panes_.Ticker = MakeTimer(this, "Ticker", 1000, true);
}
