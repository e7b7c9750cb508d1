// The preview pane under the tree: shown or hidden by btnPreview, its zoom, display style and
// quality items (with their ticks when a menu opens), panning with the left button, and its
// pop-up menu.
#include "App/Browser.h"

#include <windows.h>

#include "App/BrowserState.h"
#include "Components/TBButton.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Imaging/FitGeometry.h"

namespace {

int ZoomPercentOf(TMenuItem* item, int index) { return item->Tag() > 0 ? int(item->Tag()) : 25 * (index + 1); }

POINT CursorNow() {
    POINT p{};
    GetCursorPos(&p);
    return p;
}

}  // namespace

void TfrmBrowser::ShowPreviewPane() {
    panes_.pnlOnlyPreview->SetVisible(true);
    panes_.splHoriz->SetVisible(true);
    // The splitter belongs above the pane it sizes.
    panes_.splHoriz->SetTop(panes_.pnlOnlyPreview->Top() - panes_.splHoriz->Height());
    panes_.KVPreview1->SetVisible(true);
    Preferences->Browser().SetOption(bpShowPreview, true);
}

void TfrmBrowser::HidePreviewPane() {
    panes_.KVPreview1->SetVisible(false);
    panes_.splHoriz->SetVisible(false);
    panes_.pnlOnlyPreview->SetVisible(false);
}

void TfrmBrowser::PreviewButtonClick() {
    if (bars_.btnPreview->Down())
        ShowPreviewPane();
    else
        HidePreviewPane();
    Preferences->Browser().SetOption(bpShowPreview, bars_.btnPreview->Down());
    if (panes_.KVPreview1->Visible() && panes_.ListView1->SelCount() == 1) ShowSelectionInPreview();
}

void TfrmBrowser::SetPreviewZoom(int percent) {
    panes_.KVPreview1->SetZoom(browse::RoundZoom(percent / 100.0L));
    UpdatePreviewCursor();
}

void TfrmBrowser::SetPreviewStyle(int style) {
    panes_.KVPreview1->SetStretch(uint8_t(style));
    Preferences->Browser().SetPreviewScaling(uint8_t(style));
    UpdatePreviewCursor();
}

void TfrmBrowser::SetPreviewQuality(int quality) {
    if (quality < 0 || quality > 2) return;
    // Low, Medium and High are the control's none, low and high.
    panes_.KVPreview1->SetQuality(TPreviewQuality(quality));
    Preferences->Browser().SetPreviewQuality(uint8_t(quality));
}

void TfrmBrowser::TickPreviewItems(int menu) {
    for (int i = 0; i < 8; ++i)
        if (TMenuItem* item = menus_.zoomItems[menu][i])
            item->SetChecked(browse::ZoomItemTicked(panes_.KVPreview1->Zoom(), ZoomPercentOf(item, i)));
    for (int i = 0; i < 5; ++i)
        if (TMenuItem* item = menus_.styleItems[menu][i]) item->SetChecked(panes_.KVPreview1->Stretch() == i + 1);
    for (int i = 0; i < 3; ++i)
        if (TMenuItem* item = menus_.qualityItems[menu][i]) item->SetChecked(Preferences->Browser().PreviewQuality() == i);
}

// ---- mouse on the preview ------------------------------------------------------------------

void TfrmBrowser::KVPreview1MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == TMouseButton::mbRight) {
        const POINT p = CursorNow();
        if (previewOnly_)
            PopupBrowserOverPreview(p);
        else
            menus_.popPreview->Popup(p.x, p.y);
        return;
    }
    // In the sorter layout the picture stands for the selection and drags it.
    if (button == TMouseButton::mbLeft && previewOnly_ && !(shift & (ssMiddle | ssRight)) && panes_.KVPreview1->Image()) {
        BeginPreviewDrag(x, y);
        return;
    }
    // The control takes the capture itself for its click; another holder means a drag elsewhere.
    const HWND holder = GetCapture();
    if (button != TMouseButton::mbLeft || (shift & (ssMiddle | ssRight)) || (holder && holder != panes_.KVPreview1->Handle()) ||
        previewOnly_)
        return;
    // The preview holds the capture and stays put while it pans: its own coordinates serve.
    panFrom_ = POINT{x, y};
    panning_ = true;
    SetCapture(panes_.KVPreview1->Handle());
}

void TfrmBrowser::KVPreview1MouseMove(TShiftState shift, int x, int y) {
    if (panning_ && GetCapture() == panes_.KVPreview1->Handle()) {
        if ((shift & (ssLeft | ssMiddle | ssRight)) != ssLeft) return;
        panes_.KVPreview1->Pan(x - panFrom_.x, y - panFrom_.y);
        panFrom_ = POINT{x, y};
        return;
    }
    UpdatePreviewCursor();
}

void TfrmBrowser::KVPreview1MouseUp(TMouseButton button, TShiftState, int, int) {
    if (button != TMouseButton::mbLeft || !panning_) return;
    panning_ = false;
    if (GetCapture() == panes_.KVPreview1->Handle()) ReleaseCapture();
}

void TfrmBrowser::PopupBrowserOverPreview(POINT screen) {
    TMenuItem* extra[] = {menus_.popBrowser_PreviewSep, menus_.popBrowser_Zoom, menus_.popBrowser_DisplayStyle, menus_.popBrowser_Quality};
    for (TMenuItem* item : extra) item->SetVisible(true);
    struct Hide {
        TMenuItem** items;
        ~Hide() {
            for (int i = 0; i < 4; ++i) items[i]->SetVisible(false);
        }
    } hide{extra};
    menus_.popBrowser->Popup(screen.x, screen.y);
}
