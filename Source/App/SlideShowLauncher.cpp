// The main window starts the slide show: it gathers the images of the selection or of the folder
// (and its sub-folders), shows the progress window while that takes, and shows the slide show.
#include "App/SlideShowLauncher.h"

#include <windows.h>

#include <memory>
#include <vector>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/HelpService.h"
#include "App/PrefsDialog.h"
#include "App/dlgAbout.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/SysUtils.h"
#include "Show/CDToolbar.h"
#include "Show/SlideShowHost.h"
#include "Show/SlideShowProgress.h"
#include "Show/SlideShowWindow.h"

namespace {

constexpr uint16_t kImageCapability = 0x200;
constexpr uint16_t kFolderCapability = 0x80;

class TBrowserSlideShowHost : public ISlideShowHost {
public:
    TTaskForm* Tasks() override { return frmTask; }
    void SlideShowCreated(TObject* show) override {
        slideShowRequester = show;
        leaving_ = false;
    }
    void SlideShowDestroyed() override { slideShowRequester = nullptr; }
    bool DeleteFileByPath(const std::string& path) override {
        // The main window's delete (recycle bin, undo record, list update); true only when gone.
        try {
            return frmBrowser && frmBrowser->DeleteFileByPath(path);
        } catch (...) {
            HandleAppException("SS Delete Image", std::current_exception());
            return false;
        }
    }
    void SelectItemByName(const std::string& name) override {
        if (frmBrowser) frmBrowser->SelectItemByName(name);
    }
    bool LeavingApplication() override { return leaving_; }
    void LeaveApplication() override {
        leaving_ = true;
        if (frmSlideShow) frmSlideShow->Hide();
        if (!frmBrowser) return;
        frmBrowser->SetLeavingFromSlideShow(true);
        PostMessageW(frmBrowser->Handle(), WM_BROWSER_EXITFROMSLIDESHOW, 0, 0);
    }
    void SlideShowClosed() override {
        if (!frmBrowser) return;
        if (!frmBrowser->Visible()) frmBrowser->Show();
        frmBrowser->PostScheduleRequest();
    }
    void HideSplash() override {
        if (frmSplash) frmSplash->Hide();
    }
    // The main window's CD controls go into the show's CD toolbar while it is open, and back
    // into the main window's, in the same order.
    void MoveCDControls(TWinControl* into) override {
        if (frmBrowser) frmBrowser->MoveCDControls(into);
    }
    void BossKey() override {
        if (frmBrowser) frmBrowser->BossKey();
    }
    bool ShowPreferences() override {
        // On OK the dialog's runner applies the settings to the open show itself.
        ShowPreferencesDialog(3);
        return false;
    }
    void ShowHelp(TSlideShowHelp help) override {
        switch (help) {
            case TSlideShowHelp::GettingStarted: HelpGettingStarted(); break;
            case TSlideShowHelp::ContentsAndIndex: HelpContentsAndIndex(); break;
            case TSlideShowHelp::KeyboardShortcuts: HelpKeyboardShortcuts(); break;
            case TSlideShowHelp::Support: HelpSupport(); break;
            case TSlideShowHelp::WhatIs: HelpWhatIs(); break;
            case TSlideShowHelp::HomePage: OpenWebPage(kHomePage); break;
            case TSlideShowHelp::About: ShowAboutBox(); break;
        }
    }
    std::string ToolbarKey() override { return SettingsSectionPath("SlideShow\\Toolbars\\"); }
    void ReportException(const std::string& place, std::exception_ptr e) override { HandleAppException(place, e); }

private:
    bool leaving_ = false;
};

// The hourglass and the disabled main window last as long as the start; both are undone on
// every way out.
class TStartGuard {
public:
    TStartGuard() : cursor_(Screen->Cursor()) { Screen->SetCursor(crHourGlass); }
    ~TStartGuard() {
        Screen->SetCursor(cursor_);
        if (frmBrowser) frmBrowser->SetEnabled(true);
    }

private:
    TCursor cursor_;
};

}  // namespace

ISlideShowHost& SlideShowHost() {
    static TBrowserSlideShowHost host;
    return host;
}

void TfrmBrowser::StartSlideShow(int settingsSet, bool selectionOnly, bool singleView) {
    TStartGuard guard;
    const bool created = frmSlideShow == nullptr;
    TfrmSlideShow* show = created ? new TfrmSlideShow(Application, SlideShowHost()) : frmSlideShow;
    // A start that ends without a show frees the window (one open before closes).
    auto dropShow = [&] {
        if (frmSlideShow != show) return;
        if (created)
            delete show;
        else
            show->Close();
    };
    show->SetStartPaused(singleView);
    if (singleView) show->SetShuffled(false);
    show->SelectSettings(settingsSet);
    TSlideShowPreferences& set = Preferences->SlideShowSet(settingsSet);

    std::string directory;
    if (settingsSet != 0) {
        directory = set.Directory();
        if (IsContainerPath(directory)) {
            // A folder inside a stealth drive that is not open: its password is asked and the
            // drive mounted; a cancel or a wrong password ends the start (the guard says so).
            bool mounted = false;
            try {
                mounted = EnsureStealthPathMounted(directory);
            } catch (...) {
                HandleAppException("Start Slide Show", std::current_exception());
            }
            if (!mounted) {
                dropShow();
                return;
            }
        }
        if (directory.empty()) directory = CurrentFolderPath();
        if (directory.empty() || !FolderExists(directory)) {
            if (!set.Directory().empty())
                ShowInfoMessage("The directory " + directory + " could not be found.\r\rShowing images in current directory.");
            directory = CurrentFolderPath();
        } else if (directory != CurrentFolderPath()) {
            GotoFolder(directory);
            ScheduleNextTask();
        }
    }

    show->ClearPlayList();
    const bool subFolders = set.GetUseSubdirectories() && !singleView;
    if (subFolders) selectionOnly = false;

    // The selected items when two or more are selected or the one selected is a folder;
    // otherwise the whole folder (so viewing one image shows its folder).
    TListItems& items = panes_.ListView1->Items();
    const int selected = panes_.ListView1->SelCount();
    TListItem* first = panes_.ListView1->Selected();
    const bool useSelection = selectionOnly && (selected >= 2 || (selected == 1 && ItemIsFolder(ListItemFS(first))));
    std::vector<std::string> folders;
    for (int i = 0; i < items.Count(); ++i) {
        if (useSelection && !items[i]->Selected()) continue;
        IFSItem* item = ListItemFS(items[i]);
        if (!item) continue;
        if (item->GetCapabilities(kImageCapability))
            show->AddImage(item->GetFullPath());
        else if (item->GetCapabilities(kFolderCapability))
            folders.push_back(item->GetFullPath());
    }

    std::unique_ptr<TfrmSlideShowProgress> progress;
    if (!singleView && subFolders && !folders.empty()) {
        SetEnabled(false);
        progress = std::make_unique<TfrmSlideShowProgress>(Application);
        progress->pbProgress->SetRange(0, int(folders.size()));
        progress->Show();
        show->SetProgress(progress.get());
        for (size_t i = 0; i < folders.size() && !progress->Cancelled(); ++i) {
            progress->pbProgress->SetPosition(int(i));
            progress->ShowFolder(folders[i]);
            Application->ProcessMessages();
            if (progress->Cancelled()) break;
            show->AddFiles(folders[i], true);
            progress->ShowCount(show->Count());
        }
        show->SetProgress(nullptr);
        if (progress->Cancelled()) {
            progress.reset();
            dropShow();
            return;
        }
        progress->pbProgress->SetPosition(int(folders.size()));
        progress->SetFinished();
    }

    if (show->Count() == 0) {
        progress.reset();
        ShowStatusMessage("");
        ShowInfoMessage(directory.empty() ? std::string("There are no images to show.\r\rCanceling slideshow.")
                                          : "There are no images in the directory '" + directory +
                                                "'.\r\rCanceling slideshow.");
        dropShow();
        return;
    }
    if (selectionOnly && first && ItemIsImage(ListItemFS(first))) show->SetStartFile(ListItemFS(first)->GetFullPath());
    show->Show();
}

bool StartCommandLineSlideShow(char letter, const std::string& argument) {
    const bool viewOne = letter == 'V';
    const std::string folder = viewOne ? ExtractFilePath(argument) : argument;
    if (!folder.empty()) Preferences->General().SetStartFolder(folder);
    if (frmSlideShow) return false;
    auto* show = new TfrmSlideShow(Application, SlideShowHost());
    show->SelectSettings(0);
    show->AddFiles(folder, !viewOne && Preferences->SlideShowSet(0).GetUseSubdirectories());
    bool usable = show->Count() > 0;
    if (usable && viewOne) {
        // The named file starts the show, in the folder's order.
        show->SetShuffled(false);
        show->SetViewOne(true);
        show->SetStartFile(argument);
        try {
            show->SetCurrentImage(argument);
            show->SetKeepIndex(true);
        } catch (const EListError&) {
            usable = false;
        }
    }
    if (!usable) {
        delete show;
        return false;
    }
    show->SetExitAppVisible(true);
    Application->SetShowMainForm(false);
    if (frmBrowser) frmBrowser->SetStartedAsSlideShow(true);
    show->Show();
    return true;
}

// One image of the selection in a single pane, paused, in its whole folder.
void TfrmBrowser::ViewSelectedImage() {
    Preferences->SlideShowSet(0).SetPaneLayout(0);
    StartSlideShow(0, true, true);
    if (frmSlideShow) frmSlideShow->Pause();
}
