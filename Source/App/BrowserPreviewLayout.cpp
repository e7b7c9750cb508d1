// The list's five view styles and the sorter layout, in which the preview takes the list's place
// and the sorter toolbar steps through the images.
#include "App/Browser.h"

#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"

namespace {

// Indexed by the stored view number: 0 large icons, 1 small icons, 2 list, 3 details, 4
// thumbnails. The glyph and menu tables below use the same order.
constexpr TKVViewStyle kStyles[browse::kViewStyleCount] = {TKVViewStyle::vsIcon, TKVViewStyle::vsSmallIcon,
                                                           TKVViewStyle::vsList, TKVViewStyle::vsReport,
                                                           TKVViewStyle::vsThumbnail};

}  // namespace

// Returns the window to the normal layout. It enables again what the sorter mode disabled and puts
// the preview back in its own panel under the tree. The pane is then shown or hidden from the
// bpShowPreview option.
void TfrmBrowser::ApplyPreviewLayout() {
    previewOnly_ = false;
    bars_.btnPreview->SetEnabled(true);
    bars_.tbViews->SetEnabled(true);
    menus_.mnuMain_FileList->SetEnabled(true);
    menus_.mnuMain_File_DisplayPreview->SetEnabled(true);
    menus_.popViews_ShowPreview->SetVisible(true);
    // Reparenting is needed only after the sorter mode has moved the preview into the file list
    // panel.
    if (panes_.KVPreview1->Parent() != panes_.pnlOnlyPreview) {
        panes_.KVPreview1->SetParent(panes_.pnlOnlyPreview);
        panes_.KVPreview1->SetAlign(TAlign::alClient);
    }
    if (Preferences->Browser().GetOption(bpShowPreview))
        ShowPreviewPane();
    else
        HidePreviewPane();
    panes_.ListView1->SetVisible(true);
}

// A value outside the valid range is dropped before anything changes. A valid one is stored,
// applied to the list, and ticked in all three menus. It is also shown on the Views button as its
// caption, hint and glyph.
void TfrmBrowser::SetListViewStyle(int value) {
    if (!browse::ValidViewStyle(value)) return;
    ApplyPreviewLayout();
    Preferences->Browser().SetListviewView(uint8_t(value));
    panes_.ListView1->SetKVViewStyle(kStyles[value]);
    TickViewItems();
    const TBitmap* glyphs[browse::kViewStyleCount] = {&bars_.imgLargeIcons, &bars_.imgSmallIcons, &bars_.imgList, &bars_.imgDetails,
                                                       &bars_.imgThumbnails};
    bars_.tbViews->SetCaption(browse::ViewStyleCaption(value));
    bars_.tbViews->SetHint(browse::ViewStyleCaption(value));
    // An empty glyph leaves the button's previous image in place.
    if (!glyphs[value]->Empty()) bars_.tbViews->SetGlyph(*glyphs[value]);
}

// The ticks follow the stored view number, not the list's current style, which the sorter mode
// forces to details.
void TfrmBrowser::TickViewItems() {
    const int view = Preferences->Browser().ListviewView();
    TMenuItem* menus[3][browse::kViewStyleCount] = {
        {menus_.mnuMain_FileList_LargeIcons, menus_.mnuMain_FileList_SmallIcons, menus_.mnuMain_FileList_List, menus_.mnuMain_FileList_Details,
         menus_.mnuMain_FileList_Thumbnails},
        {menus_.popBrowser_FileList_LargeIcons, menus_.popBrowser_FileList_SmallIcons, menus_.popBrowser_FileList_List,
         menus_.popBrowser_FileList_Details, menus_.popBrowser_FileList_Thumbnails},
        {menus_.popViews_LargeIcons, menus_.popViews_SmallIcons, menus_.popViews_List, menus_.popViews_Details, menus_.popViews_Thumbnails}};
    // Null entries in the table are skipped.
    for (auto& menu : menus)
        for (int i = 0; i < browse::kViewStyleCount; ++i)
            if (menu[i]) menu[i]->SetChecked(i == view);
}

// Turning the mode off restores the stored view style, which rebuilds the normal layout. It then
// runs once any refresh flagged in pendingFolderRefresh_ and clears the flag.
void TfrmBrowser::SetPreviewOnlyMode(bool on) {
    if (!on) {
        SetListViewStyle(Preferences->Browser().ListviewView());
        if (pendingFolderRefresh_) {
            pendingFolderRefresh_ = false;
            RefreshAfterPreferences();
        }
        return;
    }
    // If the pane is hidden, the selection is loaded into the preview first, so the picture is
    // already there when the preview takes the list's place.
    if (!panes_.KVPreview1->Visible()) ShowSelectionInPreview();
    previewOnly_ = true;
    HidePreviewPane();
    Application->ProcessMessages();
    bars_.btnPreview->SetEnabled(false);
    bars_.tbViews->SetEnabled(false);
    menus_.mnuMain_FileList->SetEnabled(false);
    menus_.mnuMain_File_DisplayPreview->SetEnabled(false);
    menus_.popViews_ShowPreview->SetVisible(false);
    panes_.ListView1->SetVisible(false);
    // Only the hidden list changes style; the stored view number stays as it was, so leaving the
    // mode brings the user's style back.
    panes_.ListView1->SetKVViewStyle(TKVViewStyle::vsReport);
    panes_.KVPreview1->SetParent(panes_.pnlFileList);
    panes_.KVPreview1->SetAlign(TAlign::alClient);
    // When the selected item is not an image, the first image in the list is selected instead.
    if (!ItemIsImage(ListItemFS(panes_.ListView1->Selected()))) SelectFirstImage();
    panes_.KVPreview1->SetVisible(true);
}

// The sorter button's down state is the mode itself.
void TfrmBrowser::SorterButtonClick() { SetPreviewOnlyMode(bars_.btnSorter->Down()); }
