// The program's dialogs as they open: every caption, label and button shows its whole text, and
// no control hangs out of the window.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App/DriveProperties.h"
#include "App/FavoriteDialogs.h"
#include "App/FindDialogs.h"
#include "App/PasswordPrompt.h"
#include "App/PrefsDialog.h"
#include "App/RenameDialogs.h"
#include "App/StealthLoad.h"
#include "App/UpdateStealthPassword.h"
#include "Engine/FileOpDialog.h"
#include "Engine/FileOpProgress.h"
#include "Engine/Preferences.h"
#include "FileSys/FileOps.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// One dialog to inspect: a factory that builds it and, for paged dialogs, the page count and a
// callback that brings page i to the front before it is measured.
struct TDialogCase {
    const char* name;
    std::function<std::unique_ptr<TForm>()> make;
    int pages = 1;  // a page control's pages, each looked at in turn
    std::function<void(TForm&, int)> showPage = {};
};

// A file-operation question with six buttons and the normally hidden check box made visible, so
// Arrange has to fit every one of them.
std::unique_ptr<TForm> OverwriteQuestion() {
    auto d = std::make_unique<TFileOpDialog>(nullptr);
    d->SetMessage("Confirm File Copy", "Are you sure you want to copy 'C:\\Pictures\\Holiday\\beach.jpg' to 'D:\\Backup'?",
                  IDI_QUESTION);
    for (TFileOpButton b : {TFileOpButton::fbCancel, TFileOpButton::fbRename, TFileOpButton::fbSkipAll,
                            TFileOpButton::fbSkip, TFileOpButton::fbYes, TFileOpButton::fbYesToAll})
        d->AddButton(b);
    d->chkDontShow->SetVisible(true);
    d->Arrange();
    return d;
}

TEST(DialogLayout, EveryTextStandsWholeInsideItsControl) {
    // The global Preferences is created with default values before any dialog is built and freed
    // after the last one.
    Preferences = new TPreferences();
    Preferences->ResetDefaults();
    // Building a favourites dialog can leave this file beside the executable; it is deleted at the
    // end only when it was not there before, so an existing file is kept.
    const std::string favorites = ExtractFilePath(Application->ExeName()) + "Favorite Directories.Dir";
    const bool hadFavorites = FileExists(favorites);
    const TDialogCase cases[] = {
        {"Preferences", [] { return std::make_unique<TfrmPreferences>(nullptr); }, 8,
         [](TForm& f, int page) { static_cast<TfrmPreferences&>(f).pcOptions->SetActivePageIndex(page); }},
        {"Update stealth password", [] { return std::make_unique<TfrmUpdateStealthPassword>(nullptr); }},
        {"Password", [] { return std::make_unique<TfrmCheckPassword>(nullptr); }},
        {"Find", [] { return std::make_unique<TfrmFind>(nullptr); }},
        {"Find keyword", [] { return std::make_unique<TfrmFindKeyword>(nullptr); }},
        {"Rename file", [] { return std::make_unique<TfrmRenameFile>(nullptr); }},
        {"Drive properties",
         [] {
             auto d = std::make_unique<TfrmProperties_Drives>(nullptr);
             // A long drive name and a long path put the dialog's labels at their widest.
             d->SetDrive("The evenings on the terrace by the sea, second week of the holidays",
                         "C:\\Users\\Ana\\Pictures\\Family\\Summer holidays by the sea\\Private.vkd");
             return d;
         }},
        {"Stealth load", [] { return std::make_unique<TfrmStealthLoad>(nullptr); }},
        {"Favourite buttons", [] { return std::make_unique<TfrmFavoritesNotBinded>(nullptr); }},
        {"Select favourite", [] { return std::make_unique<TfrmSelectFavoriteDirectory>(nullptr); }},
        {"File operation question", OverwriteQuestion},
        {"Long path question",
         [] {
             auto d = std::make_unique<TFileOpDialog>(nullptr);
             d->SetMessage("Confirm File Delete",
                           "Are you sure you want to delete 'C:\\Users\\Ana\\Pictures\\Family\\SummerHolidaysByTheSea\\"
                           "SecondWeek\\TheEveningsOnTheTerrace\\Private\\IMG_20260814_213000.jpg'?",
                           IDI_QUESTION);
             d->AddButton(TFileOpButton::fbCancel);
             d->AddButton(TFileOpButton::fbYes);
             d->Arrange();
             return d;
         }},
        {"File operation progress",
         [] {
             auto p = std::make_unique<TFileOpProgress>(fpmCopy, "Copying Files...", "From:");
             p->ShowPaths("C:\\Pictures\\Holiday\\beach.jpg", "D:\\Backup\\Holiday", true);
             return p;
         }},
        {"Transfer rename",
         [] {
             // An empty item reference with a long proposed name, so the name alone decides the
             // layout.
             return std::make_unique<TfrmFORename>(
                 nullptr, TRef<IFSItem>(), "The evenings on the terrace by the sea, second week of the holidays 2026.jpg");
         }},
        {"Delete progress", [] { return std::make_unique<TFileOpProgress>(fpmDelete, "Deleting Files...", "Delete:"); }},
    };
    // Each dialog is shown, each of its pages brought up and messages pumped so layout has run; a
    // picture is saved and every control CutOffControls reports becomes a separate failure. The
    // form is destroyed before the next dialog is built.
    for (const TDialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TForm> form = c.make();
        form->Show();
        for (int page = 0; page < c.pages; ++page) {
            SCOPED_TRACE(page);
            if (c.showPage) c.showPage(*form, page);
            PumpMessages();
            // Dialog name and page number in the shot's name keep each page's picture apart.
            SaveWindowShot(form->Handle(), std::string("layout_") + c.name + "_" + std::to_string(page));
            for (const std::string& cut : CutOffControls(form->Handle())) ADD_FAILURE() << cut;
        }
        form.reset();
    }
    if (!hadFavorites) DeleteFileW(Utf8ToWide(favorites).c_str());
    FreeAndNil(Preferences);
}

// The stealth drive's questions, as the mount asks them: each text whole inside the window.
TEST(DialogLayout, TheStealthDriveQuestionsStandWhole) {
    std::vector<std::string> shown;
    // Each question reaches this replacement modal service instead of waiting for a user: it is
    // shown, checked for cut-off controls and answered with Cancel, and the previous service is
    // restored afterwards.
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        form.Show();
        PumpMessages();
        shown.push_back(form.Caption());
        SaveWindowShot(form.Handle(), "layout_stealth_" + std::to_string(shown.size()));
        for (const std::string& cut : CutOffControls(form.Handle())) ADD_FAILURE() << form.Caption() << ": " << cut;
        form.Hide();
        return mrCancel;
    });
    TfrmStealthLoad::AskNotShutDown();
    TfrmStealthLoad::AskUpdateVersion();
    TfrmStealthLoad::ShowStealthError("C:\\Users\\Ana\\Pictures\\Private.vkd?");
    SetModalService(previous);
    // One question is expected from each of the three calls.
    EXPECT_EQ(shown.size(), 3u);
}

}  // namespace
