// What the main window's keys do beyond their commands' menu items (the keys themselves are in
// the command table): Delete and F2 by the focus, the keypad zoom of the preview, and the
// slide show in the stored layout.
#include "App/Browser.h"

#include <windows.h>

#include "App/BrowserState.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"

namespace {

constexpr TCursor kPanCursor = 102;  // "Pan", registered by the window

}  // namespace

bool TfrmBrowser::ListIsEditing() { return panes_.ListView1->IsEditing(); }

void TfrmBrowser::UpdatePreviewCursor() {
    if (panes_.KVPreview1->CanPan() && panes_.KVPreview1->Cursor() == crDefault && !previewOnly_)
        panes_.KVPreview1->SetCursor(kPanCursor);
    else if (!panes_.KVPreview1->CanPan() && panes_.KVPreview1->Cursor() == kPanCursor)
        panes_.KVPreview1->SetCursor(crDefault);
}

void TfrmBrowser::ZoomKey(int direction, TShiftState shift) {
    const std::optional<long double> step =
        browse::ZoomKeyStep((shift & ssShift) != 0, (shift & ssCtrl) != 0, (shift & ssAlt) != 0);
    if (!step) return;
    const long double zoom = panes_.KVPreview1->Zoom();
    const long double next = browse::SteppedZoom(zoom, direction, *step);
    if (next != zoom) panes_.KVPreview1->SetZoom(next);
    UpdatePreviewCursor();
}

// Delete: with the sorter on, the selected items; else with the tree focused, its folder when
// that can be deleted; else the list's selection when the list has the focus and Delete is on.
void TfrmBrowser::DeleteKey() {
    if (TreeIsEditing() || ListIsEditing()) return;
    if (previewOnly_) {
        DeleteSelectedFiles();
    } else if (panes_.TreeView1->Focused()) {
        IFSItem* folder = SelectedFolderItem();
        if (folder && folder->GetCapabilities(fscDelete)) DeleteSelectedFolder();
    } else if (bars_.btnDelete->Enabled() && panes_.ListView1->Focused()) {
        DeleteSelectedFiles();
    }
}

// F2: the tree's folder name when the tree has the focus, else the selected file's name when the
// list has it and Rename is on; nothing in the sorter layout.
void TfrmBrowser::RenameKey() {
    if (TreeIsEditing() || ListIsEditing() || previewOnly_) return;
    if (panes_.TreeView1->Focused())
        EditFolderName();
    else if (bars_.btnRename->Enabled() && panes_.ListView1->Focused())
        RenameSelectedFile();
}

void TfrmBrowser::StartSlideShowInStoredLayout(bool multiPane) {
    Preferences->SlideShowSet(0).SetPaneLayout(
        uint8_t(browse::SlideShowKeyLayout(ReadSetting(Setting::CurrentLayout), multiPane)));
    StartSlideShow(0);
}
