// The keys the main window sees before its controls: the boss key, paging through the images in
// the sorter layout, Delete and F2, the keypad zoom of the preview, and the two slide-show keys.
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

constexpr TShiftState kModifiers = ssShift | ssAlt | ssCtrl;
constexpr TCursor kPanCursor = 102;  // "Pan", registered by the window

}  // namespace

bool TfrmBrowser::ListIsEditing() { return ListView1->IsEditing(); }

void TfrmBrowser::UpdatePreviewCursor() {
    if (KVPreview1->CanPan() && KVPreview1->Cursor() == crDefault && !previewOnly_)
        KVPreview1->SetCursor(kPanCursor);
    else if (!KVPreview1->CanPan() && KVPreview1->Cursor() == kPanCursor)
        KVPreview1->SetCursor(crDefault);
}

void TfrmBrowser::ZoomKey(int direction, TShiftState shift) {
    const std::optional<long double> step =
        browse::ZoomKeyStep((shift & ssShift) != 0, (shift & ssCtrl) != 0, (shift & ssAlt) != 0);
    if (!step) return;
    const long double zoom = KVPreview1->Zoom();
    const long double next = browse::SteppedZoom(zoom, direction, *step);
    if (next != zoom) KVPreview1->SetZoom(next);
    UpdatePreviewCursor();
}

void TfrmBrowser::FormKeyDown(WORD& key, TShiftState shift) {
    const TShiftState mods = shift & kModifiers;
    const bool editing = TreeIsEditing() || ListIsEditing();
    switch (key) {
        case VK_SPACE:
            if (mods == ssCtrl || (mods == 0 && !editing && Preferences->General().GetOption(gpBossKeySpaceBar))) {
                key = 0;
                BossKey();
            }
            return;
        case VK_PRIOR:
        case VK_NEXT:
        case VK_END:
        case VK_HOME: {
            if (!previewOnly_) return;
            TToolbarButton* button = key == VK_PRIOR ? btnPrevious : key == VK_NEXT ? btnNext
                                   : key == VK_END   ? btnLast
                                                     : btnFirst;
            key = 0;
            button->Click();
            return;
        }
        case VK_DELETE:
            if (editing) return;
            if (previewOnly_) {
                DeleteSelectedFiles();
            } else if (TreeView1->Focused()) {
                IFSItem* folder = SelectedFolderItem();
                if (folder && folder->GetCapabilities(fscDelete)) DeleteSelectedFolder();
            } else if (btnDelete->Enabled() && ListView1->Focused()) {
                DeleteSelectedFiles();
            }
            return;
        case VK_F2:
            if (editing || previewOnly_) return;
            if (TreeView1->Focused())
                EditFolderName();
            else if (btnRename->Enabled() && ListView1->Focused())
                RenameSelectedFile();
            return;
        case VK_ADD:
        case VK_SUBTRACT:
            ZoomKey(key == VK_ADD ? 1 : -1, mods);
            key = 0;
            return;
        case 'M':
        case 'S':
            if (mods != ssCtrl) return;
            Preferences->SlideShowSet(0).SetPaneLayout(uint8_t(browse::SlideShowKeyLayout(
                ReadSetting(Setting::CurrentLayout), key == 'M')));
            key = 0;
            StartSlideShow(0);
            return;
        default:
            return;
    }
}
