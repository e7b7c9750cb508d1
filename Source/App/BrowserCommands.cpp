// The main window's private messages, the application message hook, the status message, the
// Show commands, the menus' states on opening and the frame's own commands.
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

namespace {

constexpr int kStatusPanelWidth = 300;

}  // namespace

// ---- messages ----------------------------------------------------------------------------

void TfrmBrowser::WndProc(TMessage& m) {
    if (m.Msg == WM_BROWSER_SELECTIONCHANGED) selectionMessagePosted_ = false;
    if (HandleBrowsingMessage(m)) return;
    switch (m.Msg) {
        case WM_BROWSER_REFRESHTREE:
            TreeView1->RefreshNodes();
            return;
        case WM_BROWSER_REFRESHFOLDER:
            RefreshSelectedFolder();
            return;
        case WM_BROWSER_TREEDROPMENU:
        case WM_BROWSER_LISTDROPMENU: {
            POINT p{};
            GetCursorPos(&p);
            (m.Msg == WM_BROWSER_TREEDROPMENU ? popFileOp : popListViewDrop)->Popup(p.x, p.y);
            return;
        }
        case WM_BROWSER_EXITFROMSLIDESHOW:
            WMExitFromSlideShow();
            return;
        case WM_BROWSER_SCHEDULE:
            ScheduleNextTask();
            return;
        case WM_BROWSER_CLICKLIST:
            PostMessageW(ListView1->Handle(), WM_LBUTTONDOWN, 0, 0);
            PostMessageW(ListView1->Handle(), WM_LBUTTONUP, 0, 0);
            return;
        case WM_BROWSER_SHOWSETTINGMESSAGE:
            WMShowSettingMessage();
            return;
        case WM_CONTEXTMENU:
            if (ContextMenu(reinterpret_cast<HWND>(m.WParam), m.LParam)) return;
            break;
        default:
            break;
    }
    TForm::WndProc(m);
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

void TfrmBrowser::WMShowSettingMessage() { AppMessageBox(ReadSettingString("1\\", "1", ""), "", MB_OK); }

void TfrmBrowser::WMExitFromSlideShow() {
    ShowWindow(Application->Handle(), SW_HIDE);
    // The slide-show window is hidden, repainted and closed here when it exists.
    Application->ProcessMessages();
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
    if (hit(ListView1))
        menu = popBrowser;
    else if (hit(TreeView1))
        menu = popDirectory;
    else if (hit(KVPreview1))
        menu = previewOnly_ ? nullptr : popPreview;  // in the sorter the preview pops popBrowser itself
    else if (hit(sbBrowser))
        menu = popStatusBar;
    else if (hit(tbCD))
        menu = popCD;
    else
        for (TWinControl* c : std::initializer_list<TWinControl*>{tbMain, tbImage, tbSorter, tbFavorites1, tbFavorites2,
                                                                  tbFavorites3, dockTop, dockBottom, dockLeft, dockRight})
            if (hit(c)) {
                menu = popToolbars;
                break;
            }
    if (!menu) return false;
    if (menu->Items()->Count() > 0) menu->Popup(p.x, p.y);
    return true;
}

bool TfrmBrowser::IsShortCut(const MSG& msg) {
    // The slide-show window, while it exists, is asked first; it comes with the slide show.
    // No menu key while a label is edited: the edit box gets its own Ctrl+C, Ctrl+V ...
    if (ListView1->IsEditing() || TreeView1->IsEditing()) return TForm::IsShortCut(msg);
    if (MenuIsShortCut(mnuMain, msg)) return true;
    return TForm::IsShortCut(msg);
}

// ---- status message ----------------------------------------------------------------------

void TfrmBrowser::ShowStatusMessage(const std::string& text) {
    if (sbBrowser->Panels().Count() <= 3) sbBrowser->Panels().Add()->SetWidth(kStatusPanelWidth);
    sbBrowser->Panels()[3]->SetText(text);
    lastStatusMessage_ = text;
    tmrStatus->SetEnabled(false);
    tmrStatus->SetEnabled(true);
}

void TfrmBrowser::TmrStatusTimer() {
    tmrStatus->SetEnabled(false);
    if (sbBrowser->Panels().Count() > 3) sbBrowser->Panels().Delete(3);
    sbBrowser->Repaint();
}

void TfrmBrowser::ViewLastStatusMessage() { AppMessageBox(lastStatusMessage_, "", MB_OK | MB_ICONINFORMATION); }

void TfrmBrowser::NotYetImplemented() { ShowStatusMessage("{Not Yet Implemented}"); }

// ---- Show commands -----------------------------------------------------------------------

struct TfrmBrowser::TShowEntry {
    TMenuItem* TfrmBrowser::*menuItem;
    TMenuItem* TfrmBrowser::*popupItem;
    int optionBit;
};

// Which control each entry shows: the toolbars, the CD toolbar and the status bar.
TControl* TfrmBrowser::ShowTarget(int entry) const {
    switch (entry) {
        case 0: return tbMain;
        case 1: return tbImage;
        case 2: return tbSorter;
        case 3: return tbFavorites1;
        case 4: return tbFavorites2;
        case 5: return tbFavorites3;
        case 6: return tbCD;
        default: return sbBrowser;
    }
}

namespace {

const TfrmBrowser::TShowEntry kShowEntries[] = {
    {&TfrmBrowser::mnuMain_Show_MainToolbar, &TfrmBrowser::popToolbarsShowMainToolbar, bpShowMainToolbar},
    {&TfrmBrowser::mnuMain_Show_ImageToolbar, &TfrmBrowser::popToolbarsShowImageToolbar, bpShowImageToolbar},
    {&TfrmBrowser::mnuMain_Show_SorterToolbar, &TfrmBrowser::popToolbarsShowSorterToolbar, bpShowSorterToolbar},
    {&TfrmBrowser::mnuMain_Show_FavoritesToolbar, &TfrmBrowser::popToolbarsShowFavoritesToolbar, bpShowFavorites1Toolbar},
    {&TfrmBrowser::mnuMain_Show_Favorites2Toolbar, &TfrmBrowser::popToolbarsShowFavorites2Toolbar, bpShowFavorites2Toolbar},
    {&TfrmBrowser::mnuMain_Show_Favorites3Toolbar, &TfrmBrowser::popToolbarsShowFavorites3Toolbar, bpShowFavorites3Toolbar},
    {&TfrmBrowser::mnuMain_Show_CDToolbar, &TfrmBrowser::popToolbarsShowCDToolbar, bpShowCDToolbar},
    {&TfrmBrowser::mnuMain_Show_StatusBar, &TfrmBrowser::popToolbarsShowStatusBar, bpShowStatusbar},
};
constexpr int kShowEntryCount = static_cast<int>(sizeof(kShowEntries) / sizeof(kShowEntries[0]));
constexpr int kStatusBarEntry = kShowEntryCount - 1;

}  // namespace

void TfrmBrowser::ToggleShow(int entry, bool writeOption) {
    const TShowEntry& e = kShowEntries[entry];
    TControl* target = ShowTarget(entry);
    const bool show = !target->Visible();
    target->SetVisible(show);
    (this->*e.menuItem)->SetChecked(show);
    (this->*e.popupItem)->SetChecked(show);
    if (writeOption) Preferences->Browser().SetOption(e.optionBit, show);
}

void TfrmBrowser::UpdateShowTicks() {
    for (int i = 0; i < kShowEntryCount; ++i) {
        const TShowEntry& e = kShowEntries[i];
        // The status bar's tick follows the stored option, the toolbars' their visibility.
        const bool on = i == kStatusBarEntry ? Preferences->Browser().GetOption(e.optionBit) : ShowTarget(i)->Visible();
        (this->*e.menuItem)->SetChecked(on);
        (this->*e.popupItem)->SetChecked(on);
    }
    popToolbarsShowTextLabels->SetChecked(ToolbarCaptionsShown());
}

void TfrmBrowser::ToggleTextLabels() {
    if (ToolbarCaptionsShown())
        HideToolbarCaptions();
    else
        ShowToolbarCaptions();
    mnuMain_File_TextLabels->SetChecked(ToolbarCaptionsShown());
    popToolbarsShowTextLabels->SetChecked(ToolbarCaptionsShown());
}

// ---- menus on opening --------------------------------------------------------------------

void TfrmBrowser::FileMenuPopup() {
    mnuMain_File_TextLabels->SetChecked(ToolbarCaptionsShown());
    mnuMain_File_Edit->SetEnabled(btnViewer->Enabled());
    mnuMain_File_DisplayPreview->SetChecked(KVPreview1->Visible());
    mnuMain_View_SlideShow->SetEnabled(btnSlideShow->Enabled());
    mnuMain_File_UnMount->SetEnabled(mnuMain_File_UnMount->Count() > 0);
}

void TfrmBrowser::ImageMenuPopup() {
    mnuMain_File_Print->SetEnabled(btnPrint->Enabled());
    mnuMain_Image_Send->SetEnabled(btnSend->Enabled());
    mnuMain_Image_CopyTo->SetEnabled(btnProperties->Enabled());
    mnuMain_Image_MoveTo->SetEnabled(btnProperties->Enabled());
    // The favourite folders fill Copy To and Move To here when they come.
    mnuMain_File_Properties->SetEnabled(btnProperties->Enabled());
    mnuMain_Edit_Delete->SetEnabled(btnDelete->Enabled());
    mnuMain_Edit_Rename->SetEnabled(btnRename->Enabled());
    mnuMain_Edit_GroupRename->SetEnabled(btnSend->Enabled());
    mnuMain_Edit_GroupKeyword->SetEnabled(GroupKeywordAllowed());
    mnuMain_View_Viewer->SetEnabled(btnEditor->Enabled());
    mnuMain_Image_View->SetEnabled(btnViewer->Enabled());
    mnuMain_Edit_Undo->SetEnabled(btnUndo->Enabled());
    mnuMain_Image_Sorter->SetChecked(btnSorter->Down());
    mnuMain_Edit_Cut->SetEnabled(btnCut->Enabled());
    mnuMain_Edit_Copy->SetEnabled(btnCopy->Enabled());
    mnuMain_Edit_Paste->SetEnabled(btnPaste->Enabled());
    mnuMain_View_SlideShow_Default->SetEnabled(btnSlideShow->Enabled());
    mnuMain_Edit_SetWallpaper->SetEnabled(btnEditor->Enabled());
    const bool hasImage = KVPreview1->Image() != nullptr;
    mnuMain_Image_CopyToClipboard->SetEnabled(hasImage);
    mnuMain_Image_CopyToSep->SetEnabled(hasImage);
}

bool TfrmBrowser::GroupKeywordAllowed() {
    if (metadataRequestIssued_ || ListView1->SelCount() < 1) return false;
    for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected))) {
        auto* kv = dynamic_cast<TKVListItem*>(item);
        if (!kv || !kv->FSItem() || !(kv->FSItem()->GetCapabilities(0x200) & 0x200)) return false;
    }
    return true;
}

void TfrmBrowser::SlideShowMenuPopup() {
    for (int i = 0; i < 10; ++i) {
        const std::string& title = Preferences->SlideShowSet(i + 1).Title();
        if (!title.empty()) mnuMain_View_SlideShow_Custom_Setting[i]->SetCaption(title);
    }
}

void TfrmBrowser::BrowserPopup() {
    const bool none = ListView1->SelCount() == 0;
    TMenuItem* itemCommands[] = {popBrowser_ViewImage, popBrowser_Viewer, popBrowser_Print, popBrowser_Properties,
                                 popBrowser_Rename, popBrowser_Delete, popBrowser_Send, popBrowser_CopyTo,
                                 popBrowser_MoveTo, popBrowser_CopyToClipboard, popBrowser_ClipboardSep};
    if (none) {
        for (TMenuItem* item : itemCommands) item->SetEnabled(false);
    } else {
        popBrowser_ViewImage->SetEnabled(btnViewer->Enabled());
        popBrowser_Viewer->SetEnabled(btnEditor->Enabled());
        popBrowser_Print->SetEnabled(btnPrint->Enabled());
        popBrowser_Properties->SetEnabled(btnProperties->Enabled());
        popBrowser_Rename->SetEnabled(btnRename->Enabled());
        popBrowser_Delete->SetEnabled(btnDelete->Enabled());
        popBrowser_Send->SetEnabled(btnSend->Enabled());
        popBrowser_CopyTo->SetEnabled(btnDelete->Enabled());
        popBrowser_MoveTo->SetEnabled(btnDelete->Enabled());
        popBrowser_CopyToClipboard->SetEnabled(true);
        popBrowser_ClipboardSep->SetEnabled(true);
        popBrowser_Cut->SetEnabled(btnCut->Enabled());
        popBrowser_Copy->SetEnabled(btnCopy->Enabled());
        popBrowser_Paste->SetEnabled(btnPaste->Enabled());
        popBrowser_StartSlideshow->SetEnabled(btnSlideShow->Enabled());
        popBrowser_Sorter->SetChecked(btnSorter->Down());
        popBrowser_FileList->SetVisible(!btnSorter->Down());
        popBrowser_NewFolderSep->SetVisible(!btnSorter->Down());
        popBrowser_SetAsWallpaper->SetEnabled(btnEditor->Enabled());
        // The favourite folders fill Copy To and Move To here when they come.
    }
    // A drag the press may have begun in the list ends here without a drop (it comes with drag
    // and drop).
}

void TfrmBrowser::HelpMenuPopup() {
    TBitmap picture;
    try {
        picture.LoadFromResourceName(BrowserResourceModule(), "MENUICON");
    } catch (...) {
        return;  // the item goes without its picture
    }
    mnuMain_Help_About->SetBitmap(picture);
}

void TfrmBrowser::HelpPopupPopup() { popHelp_WhatIs->SetCaption("&What Is Glimmora..."); }

void TfrmBrowser::TrayMenuPopup() {
    popTray_Restore->SetVisible(TrayHidden());
    popTray_Sep->SetVisible(false);
}

void TfrmBrowser::TestingMenuPopup() {
    Paste1->SetEnabled(cutCopyAction_ != 0);
    Cut1->SetEnabled(btnDelete->Enabled());
    Copy1->SetEnabled(btnDelete->Enabled());
}

// ---- selection ---------------------------------------------------------------------------

void TfrmBrowser::SelectAllFiles() {
    TListUpdateGuard guard(ListView1->Items());
    for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, 0); item; item = ListView1->GetNextItem(item, TSearchDirection::sdAll, 0))
        item->SetSelected(true);
}

// ---- wiring ------------------------------------------------------------------------------

void TfrmBrowser::WireFrameCommands() {
    auto on = [](TMenuItem* item, std::function<void()> f) {
        item->OnClick = [f = std::move(f)](TObject*) { f(); };
    };
    auto onButton = [](TToolbarButton* b, std::function<void()> f) {
        b->OnClick = [f = std::move(f)](TObject*) { f(); };
    };
    // Menus on opening.
    on(mnuMain_File, [this] { FileMenuPopup(); });
    on(mnuMain_Image, [this] { ImageMenuPopup(); });
    on(mnuMain_View_SlideShow, [this] { SlideShowMenuPopup(); });
    on(mnuMain_Show, [this] { UpdateShowTicks(); });
    on(Testing1, [this] { TestingMenuPopup(); });
    on(mnuMain_Help, [this] { HelpMenuPopup(); });
    popToolbars->OnPopup = [this](TObject*) { UpdateShowTicks(); };
    popBrowser->OnPopup = [this](TObject*) { BrowserPopup(); };
    popHelp->OnPopup = [this](TObject*) { HelpPopupPopup(); };
    popTray->OnPopup = [this](TObject*) { TrayMenuPopup(); };
    WireTypeFilter();
    // Show commands.
    for (int i = 0; i < kShowEntryCount; ++i) {
        on(this->*kShowEntries[i].menuItem, [this, i] { ToggleShow(i, true); });
        on(this->*kShowEntries[i].popupItem, [this, i] { ToggleShow(i, true); });
    }
    on(mnuMain_File_TextLabels, [this] { ToggleTextLabels(); });
    on(popToolbarsShowTextLabels, [this] { ToggleTextLabels(); });
    // A toolbar closed by its own button: the tick follows, the option waits for the end.
    tbMain->OnClose = [this](TObject*) { UpdateShowTicks(); };
    tbImage->OnClose = [this](TObject*) { UpdateShowTicks(); };
    tbSorter->OnClose = [this](TObject*) { UpdateShowTicks(); };
    // The preview pane keeps its 30-pixel floor whenever its splitter has been moved.
    splHoriz->OnMoved = [this](TObject*) { KeepPreviewFloor(); };
    // Status messages.
    tmrStatus->OnTimer = [this](TObject*) { TmrStatusTimer(); };
    on(mnuMain_Show_ViewLastStatus, [this] { ViewLastStatusMessage(); });
    on(popStatusBar_ViewLastStatus, [this] { ViewLastStatusMessage(); });
    // Exit.
    on(mnuMain_File_Exit, [this] { Close(); });
    on(popTray_Exit, [this] { Close(); });
    // Commands of the frame.
    on(mnuMain_File_CompactDatabase, [this] { NotYetImplemented(); });
    on(mnuMain_File_EmptyRecycleBin, [this] { EmptyRecycleBin(); });
    onButton(btnEmptyTrashcan, [this] { EmptyRecycleBin(); });
    on(mnuMain_Edit_SelectAll, [this] { SelectAllFiles(); });
    on(popBrowser_SelectAll, [this] {
        Application->ProcessMessages();
        PostMessageW(ListView1->Handle(), WM_LBUTTONDOWN, 0, 0);
        PostMessageW(ListView1->Handle(), WM_LBUTTONUP, 0, 0);
        Application->ProcessMessages();
        SelectAllFiles();
    });
    on(mnuMain_Edit_DeselectAll, [this] {
        TListUpdateGuard guard(ListView1->Items());
        for (TListItem* item = ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
             item = ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected)))
            item->SetSelected(false);
    });
    // Commands whose work comes later, already wired to the operations that will do it.
    on(mnuMain_File_Boss, [this] { BossKey(); });
    for (TMenuItem* view : {mnuMain_Image_View, popBrowser_ViewImage}) on(view, [this] { ViewSelectedImage(); });
    onButton(btnViewer, [this] { ViewSelectedImage(); });
    on(mnuMain_View_SlideShow_Default, [this] { StartSlideShow(0); });
    for (TMenuItem* setting : mnuMain_View_SlideShow_Custom_Setting)
        on(setting, [this, setting] { StartSlideShow(static_cast<int>(setting->Tag())); });
    // The hidden test menu's commands that need nothing of later work.
    on(TestException1, [] { HandleAppException("Global", "It went boom!", "Exception type"); });
    on(Read1, [this] { ReadColumnOrder(); });
    on(Write1, [this] { WriteColumnOrder(); });
    on(Lookatstate1, [this] {
        static const char* const kActions[] = {"None \r", "Cut \r", "Copy \r"};
        std::string text = kActions[cutCopyAction_ <= 2 ? cutCopyAction_ : 0];
        for (int i = 0; i < cutCopyList_->Count(); ++i) text += (*cutCopyList_)[i] + "\r\n";
        ShowMessageBeep(text);
    });
}

// ---- column order of the hidden test menu ------------------------------------------------

namespace {

// The value "Order" of HKEY_CURRENT_USER\test\Columns (the key is made when missing).
std::string ReadOrderText() {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    std::string text;
    if (RegQueryValueExW(key, L"Order", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        text = WideToUtf8(buffer);
    RegCloseKey(key);
    return text;
}

void WriteOrderText(const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring w = Utf8ToWide(text);
    RegSetValueExW(key, L"Order", 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace

std::vector<int> ParseColumnOrder(const std::string& stored, int count) {
    std::vector<int> order(static_cast<size_t>(count));
    if (stored.empty()) {
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
        return order;
    }
    std::string rest = stored;
    for (int i = 0; i < count && !rest.empty(); ++i) {
        const size_t comma = rest.find(',');
        const std::string piece = rest.substr(0, comma);
        order[static_cast<size_t>(i)] = StrToIntDef(piece, 0);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return order;
}

void TfrmBrowser::WriteColumnOrder() {
    const int n = ListView1->Columns().Count();
    if (n < 1) return;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    SendMessageW(ListView1->Handle(), LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(order.data()));
    std::string text;
    for (int v : order) text += std::to_string(v) + ",";
    text.pop_back();
    WriteOrderText(text);
}

void TfrmBrowser::ReadColumnOrder() {
    const int n = ListView1->Columns().Count();
    if (n < 1) return;
    std::vector<int> order = ParseColumnOrder(ReadOrderText(), n);
    SendMessageW(ListView1->Handle(), LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(order.data()));
    ListView1->Repaint();
}
