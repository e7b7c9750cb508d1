// After every change of the list's selection (WM_USER+100, posted once per burst of changes):
// the item counts of status panel 0, the caption and path panels, and the enabled state of the
// item commands and their menu items.
#include "App/Browser.h"

#include <windows.h>

#include <algorithm>
#include <utility>

#include "App/BrowserSort.h"
#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "Engine/KVStatusBar.h"
#include "Platform/FitText.h"
#include "FileSys/FSIntf.h"
#include "FileSys/FSPaths.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Imaging/KVImage.h"
#include "Platform/Dialogs.h"
#include "Platform/ServiceSlot.h"

namespace {

// A default printer exists (winspool is only asked when the command state needs it).
bool SystemPrinterInstalled() {
    static HMODULE spool = LoadLibraryW(L"winspool.drv");
    if (!spool) return false;
    using TGetDefaultPrinter = BOOL(WINAPI*)(LPWSTR, LPDWORD);
    static auto get = reinterpret_cast<TGetDefaultPrinter>(
        reinterpret_cast<void*>(GetProcAddress(spool, "GetDefaultPrinterW")));
    if (!get) return false;
    DWORD size = 0;
    get(nullptr, &size);
    return size > 0;
}

TServiceSlot<std::function<bool()>>& PrinterProbe() {
    static TServiceSlot<std::function<bool()>> probe(SystemPrinterInstalled);
    return probe;
}

}  // namespace

TfrmBrowser::TPrinterProbe TfrmBrowser::SetPrinterProbe(TPrinterProbe probe) {
    return PrinterProbe().Replace(std::move(probe));
}

bool TfrmBrowser::HandleBrowsingMessage(TMessage& m) {
    switch (m.Msg) {
        case WM_BROWSER_SELECTIONCHANGED:
            WMSelectionChanged();
            return true;
        case WM_BROWSER_SCHEDULE:
            ScheduleNextTask();
            return true;
        case WM_BROWSER_LISTCHANGED:
            ListContentsChanged();
            return true;
        default:
            return false;
    }
}

void TfrmBrowser::ListView1SelectItem(TListItem*, bool) {
    if (selecting_ || selectionMessagePosted_ || !HandleAllocated()) return;
    selectionMessagePosted_ = true;
    PostMessageW(Handle(), WM_BROWSER_SELECTIONCHANGED, 0, 0);
}

void TfrmBrowser::WMSelectionChanged() {
    selectionMessagePosted_ = false;
    UpdateStatusBar();
    TKVPreview* target = previewTarget_ ? previewTarget_ : panes_.KVPreview1;
    const int count = panes_.ListView1->SelCount();
    if (count == 1) {
        UpdateSelectionState();
        if (panes_.KVPreview1->Visible()) ShowSelectionInPreview();
        return;
    }
    if (count == 0)
        UpdateNoSelectionState();
    else
        UpdateMultiSelectionState();
    // No single image to show: an image still waiting for its turn is not loaded either.
    pendingPreviewPath_.clear();
    target->SetImage(nullptr);
}

void TfrmBrowser::SetSelecting(bool v) {
    selecting_ = v;
    if (!v && std::exchange(listChangeHeld_, false)) PostListChange();
}

void TfrmBrowser::PostListChange() {
    if (listChangePosted_ || !HandleAllocated()) return;
    listChangePosted_ = PostMessageW(Handle(), WM_BROWSER_LISTCHANGED, 0, 0) != FALSE;
}

void TfrmBrowser::ListContentsChanged() {
    listChangePosted_ = false;
    // A file operation still running changes the list further; its end lets this follow.
    if (selecting_) {
        listChangeHeld_ = true;
        return;
    }
    // Rows that came (files restored, moved back, saved by the editor) take their place in the
    // order instead of staying at the end.
    if (!browse::ListInOrder(*panes_.ListView1, sortKey_, sortForward_)) panes_.ListView1->UpdateItemList();
    // First, Last, Next and Previous step through the images there are now.
    const bool images = EnsureSelection();
    for (TToolbarButton* b : {bars_.btnFirst, bars_.btnLast, bars_.btnNext, bars_.btnPrevious}) b->SetEnabled(images);
    // Rows that went took their selection with them without a word from the control: the
    // counts, the commands and the preview are those of what is selected now.
    const int count = panes_.ListView1->SelCount();
    if (count != 1) panes_.sbBrowser->Panels()[1]->SetText(std::string());
    // A selection message on its way does the rest.
    if (selectionMessagePosted_) return;
    if (count == 1)
        if (IFSItem* item = ListItemFS(panes_.ListView1->Selected())) {
            const std::string path = item->GetFullPath();
            auto same = [&](const std::string& p) { return !p.empty() && CompareText(p, path) == 0; };
            TKVPreview* target = previewTarget_ ? previewTarget_ : panes_.KVPreview1;
            const TKVImage* shown = target->Image();
            // The picture selected is still the one showing, or on its way: it is not read again.
            if ((shown && same(shown->FileName())) || same(pendingPreviewPath_) || same(previewRequestPath_)) {
                UpdateStatusBar();
                UpdateSelectionState();
                return;
            }
        }
    WMSelectionChanged();
}

void TfrmBrowser::UpdateStatusBar() {
    uint64_t selectedSize = 0;
    int selected = 0;
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected))) {
        ++selected;
        if (IFSItem* fs = ListItemFS(item)) selectedSize += fs->GetFullSize();
    }
    const std::string counts =
        browse::ItemCountsText(panes_.ListView1->Items().Count(), panes_.ListView1->TotalSize(), selected, selectedSize);
    TStatusPanel* panel = panes_.sbBrowser->Panels()[0];
    panel->SetText(counts);
    panel->SetWidth(std::max(browse::kStatusPanelWidths[0], panes_.sbBrowser->PanelWidthFor(counts)));
    FitStatusPanels();
}

void TfrmBrowser::ShowFolderInStatusBar() {
    panes_.sbBrowser->Panels()[2]->SetText(MakeDrivePath(CurrentFolderPath()));
    FitStatusPanels();
}

namespace {

constexpr int kStatusMessageWidth = 300;  // the least width of a status message's panel

}  // namespace

void TfrmBrowser::FitStatusPanels() {
    TkvStatusBar& bar = *panes_.sbBrowser;
    TStatusPanels& panels = bar.Panels();
    if (panels.Count() < 3) return;
    int path = std::max(browse::kStatusPanelWidths[2], bar.PanelWidthFor(panels[2]->Text()));
    if (panels.Count() > 3) {
        const int message = std::max(kStatusMessageWidth, bar.PanelWidthFor(panels[3]->Text()));
        const int room = bar.ClientWidth() - panels[0]->Width() - panels[1]->Width() - message;
        path = std::max(browse::kStatusPanelWidths[2], std::min(path, room));
        panels[3]->SetWidth(message);
    }
    panels[2]->SetWidth(path);
}

void TfrmBrowser::DrawStatusPanel(TStatusPanel* panel, const RECT& rect) {
    TCanvas& canvas = panes_.sbBrowser->Canvas();
    canvas.FillRect(rect);
    RECT text = rect;
    InflateRect(&text, -2, 0);
    // The path shortened in its middle when the panel is narrower than it (drive and last names
    // stay readable).
    const std::string shown = FitPathToWidth(panel->Text(), panes_.sbBrowser->Font(), text.right - text.left);
    canvas.DrawText(shown, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TfrmBrowser::UpdateNoSelectionState() { ApplyCommandState(0); }
void TfrmBrowser::UpdateSelectionState() { ApplyCommandState(1); }
void TfrmBrowser::UpdateMultiSelectionState() { ApplyCommandState(panes_.ListView1->SelCount()); }

bool TfrmBrowser::CurrentFolderHasFlag20() {
    IFSItem* folder = SelectedFolderItem();
    return folder && folder->GetCapabilities(fscContainer) != 0;
}

bool TfrmBrowser::AllSelectedAreImages() {
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected)))
        if (!ItemIsImage(ListItemFS(item))) return false;
    return true;
}

void TfrmBrowser::ApplyCommandState(int selectedCount) {
    browse::TSelectionSummary s;
    s.count = selectedCount;
    TListItem* first = panes_.ListView1->Selected();
    IFSItem* item = ListItemFS(first);
    s.firstCapabilities = item ? item->GetCapabilities(0xFFFF) : 0;
    s.allImages = AllSelectedAreImages();
    s.listFocused = panes_.ListView1->Focused();
    s.containerFolder = CurrentFolderHasFlag20();
    s.printerInstalled = selectedCount == 1 && ItemIsImage(item) && PrinterProbe().Get()();
    const browse::TCommandState c = browse::CommandStateFor(s);

    if (c.panel1 == browse::TPanelText::Caption && first) panes_.sbBrowser->Panels()[1]->SetText(panes_.ListView1->GetItemText(first, 0));
    if (c.panel1 == browse::TPanelText::Empty) panes_.sbBrowser->Panels()[1]->SetText(std::string());
    ShowFolderInStatusBar();

    // Each command's buttons and items by its rule (the command table).
    UpdateCommandStates(&s);
    if (c.editHint) bars_.btnEditor->SetHint("Edit Image");
}

void TfrmBrowser::BrowseStatusMessage(const std::string& text, int sound) {
    if (sound != -1) AppBeep(unsigned(sound));
    ShowStatusMessage(text);
}
