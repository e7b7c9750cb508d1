// The main window's menus on opening and the frame's own events; the commands of the menus,
// buttons and keys are wired from the command table.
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
    // Menus on opening.
    on(menus_.mnuMain_File, [this] { FileMenuPopup(); });
    on(menus_.mnuMain_Image, [this] { ImageMenuPopup(); });
    on(menus_.mnuMain_View_SlideShow, [this] { SlideShowMenuPopup(); });
    on(menus_.mnuMain_Show, [this] { UpdateShowTicks(); });
    on(menus_.Testing1, [this] { UpdateCommandStates(); });
    on(menus_.mnuMain_Help, [this] { HelpMenuPopup(); });
    on(menus_.mnuMain_Arrange, [this] { ArrangeMenuPopup(); });
    menus_.popToolbars->OnPopup = [this](TObject*) { UpdateShowTicks(); };
    menus_.popBrowser->OnPopup = [this](TObject*) { BrowserPopup(); };
    menus_.popHelp->OnPopup = [this](TObject*) { HelpPopupPopup(); };
    menus_.popTray->OnPopup = [this](TObject*) { TrayMenuPopup(); };
    WireTypeFilter();
    WireShowCommands();
    // The preview pane keeps its 30-pixel floor whenever its splitter has been moved.
    panes_.splHoriz->OnMoved = [this](TObject*) { KeepPreviewFloor(); };
    // Status messages.
    panes_.tmrStatus->OnTimer = [this](TObject*) { TmrStatusTimer(); };
    // The commands, their keys and what enables them (BrowserCommandTable.cpp).
    WireCommands();
    WireStealthCommands();
}
