// The browsing half's event handlers, assigned once when the window has made its controls.
#include "App/Browser.h"

#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/Loader.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"

// Each handler is a lambda that captures this, drops the sender and any argument the window's
// method does not use, and forwards to that method. The menus' handlers are assigned last, in
// WireBrowsingMenus.
void TfrmBrowser::WireBrowsing() {
    previewTarget_ = panes_.KVPreview1;

    panes_.TreeView1->OnChange = [this](TObject*, TTreeNode* node) { TreeView1Change(node); };
    panes_.TreeView1->OnDeletion = [this](TObject*, TTreeNode* node) { TreeView1Deletion(node); };
    panes_.TreeView1->OnEditing = [this](TObject*, TTreeNode* node, bool& allow) { TreeView1Editing(node, allow); };
    panes_.TreeView1->OnKeyPress = [this](TObject*, wchar_t& key) { TreeView1KeyPress(key); };
    panes_.TreeView1->OnEnter = [this](TObject*) { UpdateClipboardButtons(panes_.TreeView1->Selected()); };
    panes_.TreeView1->OnCompare = [this](TTreeNode* a, TTreeNode* b, LPARAM) { return TreeView1Compare(a, b); };
    // Only the position is kept. DirectoryPopup reads it when the tree's pop-up opens and selects
    // the node under it, so the pop-up acts on that folder.
    panes_.TreeView1->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) { treeMouseUp_ = POINT{x, y}; };

    panes_.ListView1->OnSelectItem = [this](TObject*, TListItem* item, bool selected) { ListView1SelectItem(item, selected); };
    panes_.ListView1->OnDblClick = [this](TObject*) { ListView1DblClick(); };
    panes_.ListView1->OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { ListView1KeyDown(key, shift); };
    panes_.ListView1->OnEditing = [this](TObject*, TListItem* item, bool& allow) { ListView1Editing(item, allow); };
    // Neither list change is handled here: both are handed on through the two Post methods.
    panes_.ListView1->OnItemsChange = [this](TObject*) { PostScheduleRequest(); };
    panes_.ListView1->OnContentsChange = [this](TObject*) { PostListChange(); };
    panes_.ListView1->OnCompare = [this](TListItem* a, TListItem* b, LPARAM) { return ListView1Compare(a, b); };
    // Only the clicked column's index reaches ListView1ColumnClick, not the column object.
    panes_.ListView1->OnColumnClick = [this](TObject*, TListColumn* column) { ListView1ColumnClick(column->Index()); };
    panes_.ListView1->OnMetaChange = [this](TObject*, TKVListItem*) { ListView1MetaChange(); };

    panes_.KVPreview1->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        KVPreview1MouseDown(b, s, x, y);
    };
    panes_.KVPreview1->OnMouseMove = [this](TObject*, TShiftState s, int x, int y) { KVPreview1MouseMove(s, x, y); };
    panes_.KVPreview1->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState s, int x, int y) {
        KVPreview1MouseUp(b, s, x, y);
    };

    // The key handler of the window itself: FormKeyDown matches each key against the command
    // table's keys.
    panes_.tmrTreeviewChanged->OnTimer = [this](TObject*) { TmrTreeviewChangedTimer(); };
    OnKeyDown = [this](TObject*, WORD& key, TShiftState shift) { FormKeyDown(key, shift); };

    WireBrowsingMenus();
}

// The menus of browsing on opening: their ticks (the commands are the command table's).
void TfrmBrowser::WireBrowsingMenus() {
    // Row m holds the three openers of one menu: 0 the main menu, 1 the list's pop-up, 2 the
    // preview's pop-up. TickPreviewItems(m) ticks the items of that row's menu.
    TMenuItem* openers[3][3] = {{menus_.mnuMain_Image_Zoom, menus_.mnuMain_Image_DisplayStyle, menus_.mnuMain_Image_Quality},
                                {menus_.popBrowser_Zoom, menus_.popBrowser_DisplayStyle, menus_.popBrowser_Quality},
                                {menus_.popPreview_Zoom, menus_.popPreview_DisplayStyle, menus_.popPreview_Quality}};
    for (int m = 0; m < 3; ++m)
        for (TMenuItem* opener : openers[m]) opener->OnClick = [this, m](TObject*) { TickPreviewItems(m); };
    // The preview's pop-up ticks its items when it opens, as well as when one of its openers is
    // clicked.
    menus_.popPreview->OnPopup = [this](TObject*) { TickPreviewItems(2); };
    menus_.mnuMain_FileList->OnClick = [this](TObject*) { TickViewItems(); };
    menus_.popBrowser_FileList->OnClick = [this](TObject*) { TickViewItems(); };
    // The views pop-up also ticks Show Preview from whether the preview pane is visible.
    menus_.popViews->OnPopup = [this](TObject*) {
        TickViewItems();
        menus_.popViews_ShowPreview->SetChecked(panes_.KVPreview1->Visible());
    };
    // Opening the Folder menu works out the enabled state of its items again. The directory pop-up
    // does the same in DirectoryPopup, after selecting the node that was clicked.
    menus_.mnuMain_Folder->OnClick = [this](TObject*) { UpdateCommandStates(); };
    menus_.popDirectory->OnPopup = [this](TObject*) { DirectoryPopup(); };
}
