// The main window's own commands wired to its menu items and buttons.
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
    WireShowCommands();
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
    WireLaunchers();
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
