// The main window after the preferences dialog.
#include "App/Browser.h"

#include <commctrl.h>

#include "Components/MdTray.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"

void TfrmBrowser::ApplyPreferencesFromDialog(const std::string& trayHint, bool keywordsChanged) {
    const TBrowserPreferences& b = Preferences->Browser();
    ApplyFontPreferences();
    panes_.KVPreview1->SetColor(static_cast<TColor>(b.PreviewColor()));
    // Grid lines are set directly on the list's window, with LVS_EX_GRIDLINES as the mask so no
    // other extended style is touched; until the list has a window handle there is nothing to send
    // this to.
    if (panes_.ListView1->HandleAllocated())
        SendMessageW(panes_.ListView1->Handle(), LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_GRIDLINES,
                     b.GetOption(bpGridLines) ? LVS_EX_GRIDLINES : 0);
    // The auto-select option turns hot tracking on or off in both the list and the tree.
    const bool hot = b.GetOption(bpAutoSelect);
    panes_.ListView1->SetHotTrack(hot);
    panes_.TreeView1->SetHotTrack(hot);
    // The tip is cut to at most 255 characters before it is stored and handed to the tray.
    trayHint_ = trayHint.substr(0, 255);
    panes_.Tray->SetTip(trayHint_);
    // Passing true reapplies the CD toolbar's visibility along with the other toolbars and the
    // status bar.
    ApplyShowOptions(true);
    SetPreviewQuality(b.PreviewQuality());
    // While the sorter layout is on, the view style and preview pane are left alone, because
    // SetListViewStyle rebuilds the normal layout through ApplyPreviewLayout.
    if (!bars_.btnSorter->Down()) {
        if (static_cast<int>(panes_.ListView1->KVViewStyle()) != b.ListviewView()) SetListViewStyle(b.ListviewView());
        const bool wasShown = panes_.KVPreview1->Visible();
        if (b.GetOption(bpShowPreview))
            ShowPreviewPane();
        else
            HidePreviewPane();
        // The preview button follows the pane; a pane switched on shows the image selected now.
        bars_.btnPreview->SetDown(panes_.KVPreview1->Visible());
        if (!wasShown && panes_.KVPreview1->Visible() && panes_.ListView1->SelCount() == 1) ShowSelectionInPreview();
    }
    if (panes_.KVPreview1->Stretch() != b.PreviewScaling()) panes_.KVPreview1->SetStretch(b.PreviewScaling());
    if (keywordsChanged) RefreshAfterPreferences();
    // The type filter is derived from the option bits, and the selected folder is reread only when
    // the filter actually changes.
    const auto filter = TypeFilterFromOptions(b.Options());
    if (panes_.ListView1->TypeFilter() != filter) {
        panes_.ListView1->SetTypeFilter(filter);
        RefreshSelectedFolder();
    }
}
