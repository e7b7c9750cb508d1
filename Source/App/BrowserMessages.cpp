// The main window's private messages, the application message hook, the pop-ups of right-
// clicked controls, the menu keys and the status message.
#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowWindow.h"

// ---- messages ----------------------------------------------------------------------------

void TfrmBrowser::WndProc(TMessage& m) {
    if (m.Msg == WM_BROWSER_SELECTIONCHANGED) selectionMessagePosted_ = false;
    if (HandleBrowsingMessage(m)) return;
    switch (m.Msg) {
        case WM_BROWSER_REFRESHTREE:
            panes_.TreeView1->RefreshNodes();
            return;
        case WM_BROWSER_REFRESHFOLDER:
            RefreshSelectedFolder();
            return;
        case WM_BROWSER_TREEDROPMENU:
        case WM_BROWSER_LISTDROPMENU: {
            POINT p{};
            GetCursorPos(&p);
            (m.Msg == WM_BROWSER_TREEDROPMENU ? menus_.popFileOp : menus_.popListViewDrop)->Popup(p.x, p.y);
            return;
        }
        case WM_BROWSER_EXITFROMSLIDESHOW:
            WMExitFromSlideShow();
            return;
        case WM_BROWSER_SCHEDULE:
            ScheduleNextTask();
            return;
        case WM_BROWSER_CLICKLIST:
            PostMessageW(panes_.ListView1->Handle(), WM_LBUTTONDOWN, 0, 0);
            PostMessageW(panes_.ListView1->Handle(), WM_LBUTTONUP, 0, 0);
            return;
        case WM_BROWSER_RESORT:
            ResortAfterChanges();
            return;
        case WM_BROWSER_SHOWSETTINGMESSAGE:
            WMShowSettingMessage();
            return;
        case WM_BROWSER_AFTERFIRSTPAINT:
            RunDeferredStart();
            return;
        case WM_CONTEXTMENU:
            if (ContextMenu(reinterpret_cast<HWND>(m.WParam), m.LParam)) return;
            break;
        default:
            break;
    }
    TForm::WndProc(m);
    if (m.Msg == WM_SIZE) {
        if (m.WParam == SIZE_MAXIMIZED) restoresMaximized_ = true;
        else if (m.WParam == SIZE_RESTORED) restoresMaximized_ = false;
    }
    if (m.Msg == WM_GETMINMAXINFO) {
        auto* info = reinterpret_cast<MINMAXINFO*>(m.LParam);
        info->ptMinTrackSize.x = 425;
        info->ptMinTrackSize.y = 200;
    }
}

void TfrmBrowser::PostSelectionMessage() {
    if (selecting_ || selectionMessagePosted_) return;
    selectionMessagePosted_ = true;
    PostMessageW(Handle(), WM_BROWSER_SELECTIONCHANGED, 0, 0);
}

void TfrmBrowser::AppMessage(MSG& msg, bool& handled) {
    if (msg.message != WM_BROWSER_ASKSETTINGMESSAGE) return;
    PostMessageW(Handle(), WM_BROWSER_SHOWSETTINGMESSAGE, 0, 0);
    handled = true;
}

void TfrmBrowser::WMShowSettingMessage() { AppMessageBox(ReadSetting(Setting::PostedMessageText), "", MB_OK); }

void TfrmBrowser::WMExitFromSlideShow() {
    ShowWindow(Application->Handle(), SW_HIDE);
    // The slide-show window, when it exists, is hidden and repainted, then closed.
    if (frmSlideShow) {
        frmSlideShow->Hide();
        frmSlideShow->Repaint();
    }
    Application->ProcessMessages();
    // Closed before this window: it gives the CD controls back, which this window reads as it
    // ends (the show would otherwise free them with itself at the program's end).
    if (frmSlideShow) frmSlideShow->Close();
    Close();
    ShowWindow(Application->Handle(), SW_HIDE);
}

// The pop-up of the control that was right-clicked. The request climbs from the control to the
// window; on the way up the window it names may become the parent it passed (Wine names each
// window it passes), so a control also matches when the named window holds it and the point lies
// on it.
bool TfrmBrowser::ContextMenu(HWND target, LPARAM at) {
    POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    const bool fromKeyboard = at == -1;
    if (fromKeyboard) GetCursorPos(&p);
    auto hit = [&](TWinControl* c) {
        if (!c->HandleAllocated() || !c->Showing()) return false;
        const HWND wnd = c->Handle();
        if (target == wnd) return true;
        if (!IsChild(target, wnd)) return false;
        RECT r{};
        GetWindowRect(wnd, &r);
        return PtInRect(&r, p) != FALSE;
    };
    TPopupMenu* menu = nullptr;
    if (hit(panes_.ListView1))
        menu = menus_.popBrowser;
    else if (hit(panes_.TreeView1))
        menu = menus_.popDirectory;
    else if (hit(panes_.KVPreview1))
        menu = previewOnly_ ? nullptr : menus_.popPreview;  // in the sorter the preview pops popBrowser itself
    else if (hit(panes_.sbBrowser))
        menu = menus_.popStatusBar;
    else if (hit(bars_.tbCD))
        menu = menus_.popCD;
    else
        for (TWinControl* c : std::initializer_list<TWinControl*>{bars_.tbMain, bars_.tbImage, bars_.tbSorter, bars_.tbFavorites1, bars_.tbFavorites2,
                                                                  bars_.tbFavorites3, bars_.dockTop, bars_.dockBottom, bars_.dockLeft, bars_.dockRight})
            if (hit(c)) {
                menu = menus_.popToolbars;
                break;
            }
    if (!menu) return false;
    if (menu->Items()->Count() > 0) menu->Popup(p.x, p.y);
    return true;
}

bool TfrmBrowser::IsShortCut(const MSG& msg) {
    // No menu key while a label is edited, neither this window's nor the slide show's: the edit
    // box gets its own Ctrl+C, Delete ...
    if (panes_.ListView1->IsEditing() || panes_.TreeView1->IsEditing()) return TForm::IsShortCut(msg);
    // While a slide show is open its keys come first, and its answer stands: this window's menu
    // keys wait until the show has closed.
    if (frmSlideShow) return frmSlideShow->IsShortCut(msg);
    if (MenuIsShortCut(menus_.mnuMain, msg)) return true;
    return TForm::IsShortCut(msg);
}

// ---- status message ----------------------------------------------------------------------

void TfrmBrowser::ShowStatusMessage(const std::string& text) {
    // An empty message takes the one showing away; it is not a message to remember.
    if (text.empty()) {
        if (panes_.sbBrowser->Panels().Count() > 3) panes_.sbBrowser->Panels().Delete(3);
        FitStatusPanels();
        return;
    }
    if (panes_.sbBrowser->Panels().Count() <= 3) panes_.sbBrowser->Panels().Add();
    panes_.sbBrowser->Panels()[3]->SetText(text);
    FitStatusPanels();
    lastStatusMessage_ = text;
    panes_.tmrStatus->SetEnabled(false);
    panes_.tmrStatus->SetEnabled(true);
    // Painted now: the message often comes before long work that holds the message loop.
    panes_.sbBrowser->Repaint();
}

void TfrmBrowser::TmrStatusTimer() {
    panes_.tmrStatus->SetEnabled(false);
    if (panes_.sbBrowser->Panels().Count() > 3) panes_.sbBrowser->Panels().Delete(3);
    FitStatusPanels();
    panes_.sbBrowser->Repaint();
}

void TfrmBrowser::ViewLastStatusMessage() { AppMessageBox(lastStatusMessage_, "", MB_OK | MB_ICONINFORMATION); }
