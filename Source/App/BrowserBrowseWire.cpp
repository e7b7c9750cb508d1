// The browsing half's event handlers, assigned once when the window has made its controls.
#include "App/Browser.h"

#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/Loader.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"

void TfrmBrowser::WireBrowsing() {
    previewTarget_ = KVPreview1;

    TreeView1->OnChange = [this](TObject*, TTreeNode* node) { TreeView1Change(node); };
    TreeView1->OnDeletion = [this](TObject*, TTreeNode* node) { TreeView1Deletion(node); };
    TreeView1->OnEditing = [this](TObject*, TTreeNode* node, bool& allow) { TreeView1Editing(node, allow); };
    TreeView1->OnKeyPress = [this](TObject*, wchar_t& key) { TreeView1KeyPress(key); };
    TreeView1->OnEnter = [this](TObject*) { UpdateClipboardButtons(TreeView1->Selected()); };
    TreeView1->OnCompare = [this](TTreeNode* a, TTreeNode* b, LPARAM) { return TreeView1Compare(a, b); };
    TreeView1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) { treeMouseUp_ = POINT{x, y}; };

    ListView1->OnSelectItem = [this](TObject*, TListItem* item, bool selected) { ListView1SelectItem(item, selected); };
    ListView1->OnDblClick = [this](TObject*) { ListView1DblClick(); };
    ListView1->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { ListView1KeyDown(key, shift); };
    ListView1->OnEditing = [this](TObject*, TListItem* item, bool& allow) { ListView1Editing(item, allow); };
    ListView1->OnItemsChange = [this](TObject*) { PostScheduleRequest(); };
    ListView1->OnCompare = [this](TListItem* a, TListItem* b, LPARAM) { return ListView1Compare(a, b); };
    ListView1->OnColumnClick = [this](TObject*, TListColumn* column) { ListView1ColumnClick(column->Index()); };
    ListView1->OnMetaChange = [this](TObject*, TKVListItem*) { ListView1MetaChange(); };

    KVPreview1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        KVPreview1MouseDown(b, s, x, y);
    };
    KVPreview1->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { KVPreview1MouseMove(s, x, y); };
    KVPreview1->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        KVPreview1MouseUp(b, s, x, y);
    };

    tmrTreeviewChanged->OnTimer = [this](TObject*) { TmrTreeviewChangedTimer(); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { FormKeyDown(key, shift); };

    btnPreview->OnClick = [this](TObject*) { PreviewButtonClick(); };
    btnSorter->OnClick = [this](TObject*) { SorterButtonClick(); };
    tbViews->OnClick = [this](TObject*) {
        SetListViewStyle(browse::NextViewStyle(Preferences->Browser().ListviewView()));
    };
    btnFirst->OnClick = [this](TObject*) { SelectFirstImage(); };
    btnLast->OnClick = [this](TObject*) { SelectLastImage(); };
    btnNext->OnClick = [this](TObject*) { SelectNextImage(); };
    btnPrevious->OnClick = [this](TObject*) { SelectPreviousImage(); };

    WireBrowsingMenus();
}

void TfrmBrowser::WireBrowsingMenus() {
    auto clickOf = [](TToolbarButton* button) { return [button](TObject*) { button->Click(); }; };
    mnuMain_File_DisplayPreview->OnClick = clickOf(btnPreview);
    popViews_ShowPreview->OnClick = clickOf(btnPreview);
    mnuMain_Image_Sorter->OnClick = clickOf(btnSorter);
    popBrowser_Sorter->OnClick = clickOf(btnSorter);

    // Zoom, display style and quality in the Image menu, popBrowser and popPreview.
    TMenuItem* openers[3][3] = {{mnuMain_Image_Zoom, mnuMain_Image_DisplayStyle, mnuMain_Image_Quality},
                                {popBrowser_Zoom, popBrowser_DisplayStyle, popBrowser_Quality},
                                {popPreview_Zoom, popPreview_DisplayStyle, popPreview_Quality}};
    for (int m = 0; m < 3; ++m) {
        for (TMenuItem* opener : openers[m])
            if (opener) opener->OnClick = [this, m](TObject*) { TickPreviewItems(m); };
        for (int i = 0; i < 8; ++i)
            if (TMenuItem* item = zoomItems[m][i]) {
                const int percent = item->Tag() > 0 ? int(item->Tag()) : 25 * (i + 1);
                item->OnClick = [this, percent](TObject*) { SetPreviewZoom(percent); };
            }
        for (int i = 0; i < 5; ++i)
            if (TMenuItem* item = styleItems[m][i]) item->OnClick = [this, i](TObject*) { SetPreviewStyle(i + 1); };
        for (int i = 0; i < 3; ++i)
            if (TMenuItem* item = qualityItems[m][i]) item->OnClick = [this, i](TObject*) { SetPreviewQuality(i); };
    }
    popPreview->OnPopup = [this](TObject*) { TickPreviewItems(2); };

    // The list's view styles. Large Icons from the File List menu also reloads the folder,
    // from popViews it reloads it without the folder change; Thumbnails sorts again.
    TMenuItem* styles[3][browse::kViewStyleCount] = {
        {mnuMain_FileList_LargeIcons, mnuMain_FileList_SmallIcons, mnuMain_FileList_List, mnuMain_FileList_Details,
         mnuMain_FileList_Thumbnails},
        {popBrowser_FileList_LargeIcons, popBrowser_FileList_SmallIcons, popBrowser_FileList_List,
         popBrowser_FileList_Details, popBrowser_FileList_Thumbnails},
        {popViews_LargeIcons, popViews_SmallIcons, popViews_List, popViews_Details, popViews_Thumbnails}};
    for (int m = 0; m < 3; ++m)
        for (int v = 0; v < browse::kViewStyleCount; ++v)
            if (TMenuItem* item = styles[m][v])
                item->OnClick = [this, m, v](TObject*) {
                    SetListViewStyle(v);
                    if (v == 0 && m < 2) {
                        RefreshSelectedFolder();
                        RefreshFileList();
                    } else if (v == 0) {
                        RefreshSelectedFolder();
                    } else if (v == 4) {
                        ListView1->UpdateItemList();
                    }
                };
    mnuMain_FileList->OnClick = [this](TObject*) { TickViewItems(); };
    popBrowser_FileList->OnClick = [this](TObject*) { TickViewItems(); };
    popViews->OnPopup = [this](TObject*) {
        TickViewItems();
        popViews_ShowPreview->SetChecked(KVPreview1->Visible());
    };

    // The folder commands.
    mnuMain_Folder_Expand->OnClick = [this](TObject*) { ExpandSelectedFolder(); };
    popDirectory_Expand->OnClick = [this](TObject*) { ExpandSelectedFolder(); };
    mnuMain_Folder_Collapse->OnClick = [this](TObject*) { CollapseSelectedFolder(); };
    popDirectory_Collapse->OnClick = [this](TObject*) { CollapseSelectedFolder(); };
    mnuMain_Folder_CollapseAll->OnClick = [this](TObject*) { CollapseAllFolders(); };
    popDirectory_CollapseAll->OnClick = [this](TObject*) { CollapseAllFolders(); };
    mnuMain_Folder_Refresh->OnClick = [this](TObject*) {
        RekeyFolderFromBytes(SelectedFolderItem());  // the pictures are read again, not trusted
        RefreshSelectedFolder();
        RefreshFileList();
    };
    mnuMain_Folder->OnClick = [this](TObject*) { FolderMenuPopup(); };
    popDirectory->OnPopup = [this](TObject*) { DirectoryPopup(); };
}
