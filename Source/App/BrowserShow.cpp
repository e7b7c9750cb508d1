// The Show commands of the main window: toolbars and the status bar shown or hidden, their
// ticks, and the toolbar captions.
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

// ---- Show commands -----------------------------------------------------------------------


// Which control each entry shows: the toolbars, the CD toolbar and the status bar.
TControl* TfrmBrowser::ShowTarget(int entry) const {
    switch (entry) {
        case 0: return bars_.tbMain;
        case 1: return bars_.tbImage;
        case 2: return bars_.tbSorter;
        case 3: return bars_.tbFavorites1;
        case 4: return bars_.tbFavorites2;
        case 5: return bars_.tbFavorites3;
        case 6: return bars_.tbCD;
        default: return panes_.sbBrowser;
    }
}

namespace {

// One Show command: its menu and pop-up items and its Browser option bit.
struct TShowEntry {
    TMenuItem* TBrowserMenus::*menuItem;
    TMenuItem* TBrowserMenus::*popupItem;
    int optionBit;
};

const TShowEntry kShowEntries[] = {
    {&TBrowserMenus::mnuMain_Show_MainToolbar, &TBrowserMenus::popToolbarsShowMainToolbar, bpShowMainToolbar},
    {&TBrowserMenus::mnuMain_Show_ImageToolbar, &TBrowserMenus::popToolbarsShowImageToolbar, bpShowImageToolbar},
    {&TBrowserMenus::mnuMain_Show_SorterToolbar, &TBrowserMenus::popToolbarsShowSorterToolbar, bpShowSorterToolbar},
    {&TBrowserMenus::mnuMain_Show_FavoritesToolbar, &TBrowserMenus::popToolbarsShowFavoritesToolbar, bpShowFavorites1Toolbar},
    {&TBrowserMenus::mnuMain_Show_Favorites2Toolbar, &TBrowserMenus::popToolbarsShowFavorites2Toolbar, bpShowFavorites2Toolbar},
    {&TBrowserMenus::mnuMain_Show_Favorites3Toolbar, &TBrowserMenus::popToolbarsShowFavorites3Toolbar, bpShowFavorites3Toolbar},
    {&TBrowserMenus::mnuMain_Show_CDToolbar, &TBrowserMenus::popToolbarsShowCDToolbar, bpShowCDToolbar},
    {&TBrowserMenus::mnuMain_Show_StatusBar, &TBrowserMenus::popToolbarsShowStatusBar, bpShowStatusbar},
};
constexpr int kShowEntryCount = static_cast<int>(sizeof(kShowEntries) / sizeof(kShowEntries[0]));
constexpr int kStatusBarEntry = kShowEntryCount - 1;

}  // namespace

void TfrmBrowser::ToggleShow(int entry, bool writeOption) {
    const TShowEntry& e = kShowEntries[entry];
    TControl* target = ShowTarget(entry);
    const bool show = !target->Visible();
    target->SetVisible(show);
    (menus_.*e.menuItem)->SetChecked(show);
    (menus_.*e.popupItem)->SetChecked(show);
    if (writeOption) Preferences->Browser().SetOption(e.optionBit, show);
}

void TfrmBrowser::ApplyShowOptions(bool withCDToolbar) {
    const TBrowserPreferences& b = Preferences->Browser();
    for (int i = 0; i < kShowEntryCount; ++i)
        if (withCDToolbar || kShowEntries[i].optionBit != bpShowCDToolbar)
            ShowTarget(i)->SetVisible(b.GetOption(kShowEntries[i].optionBit));
}

void TfrmBrowser::UpdateShowTicks() {
    for (int i = 0; i < kShowEntryCount; ++i) {
        const TShowEntry& e = kShowEntries[i];
        // The status bar's tick follows the stored option, the toolbars' their visibility.
        const bool on = i == kStatusBarEntry ? Preferences->Browser().GetOption(e.optionBit) : ShowTarget(i)->Visible();
        (menus_.*e.menuItem)->SetChecked(on);
        (menus_.*e.popupItem)->SetChecked(on);
    }
    menus_.popToolbarsShowTextLabels->SetChecked(ToolbarCaptionsShown());
}

void TfrmBrowser::ToggleTextLabels() {
    if (ToolbarCaptionsShown())
        HideToolbarCaptions();
    else
        ShowToolbarCaptions();
    menus_.mnuMain_File_TextLabels->SetChecked(ToolbarCaptionsShown());
    menus_.popToolbarsShowTextLabels->SetChecked(ToolbarCaptionsShown());
}

void TfrmBrowser::WireShowCommands() {
    // A toolbar closed by its own button: the tick follows, the option waits for the end.
    for (TToolbar* bar : {bars_.tbMain, bars_.tbImage, bars_.tbSorter}) bar->OnClose = [this](TObject*) { UpdateShowTicks(); };
}
