// Stealth drives from the main window: create, open with the password cascade, close from the
// close menu, scan, change the password, and Stealth.Dir at exit and at the next start.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <optional>

#include "App/DriveProperties.h"
#include "App/HelpService.h"
#include "App/PasswordPrompt.h"
#include "App/SettingRoutines.h"
#include "App/StealthLoad.h"
#include "BrowserFixture.h"
#include "FileSys/CFileSystem.h"
#include "Engine/CompoundEdit.h"
#include "Engine/CompoundScanForm.h"
#include "FileSys/DiskBytes.h"
#include "FileSys/FileSystem.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Fixture that answers the browser's modal forms and open-file dialogs from scripted fields, so
// each test can drive the stealth-drive menus with no user. A test sets chosen and typed before a
// click and then checks what was recorded in prompts, loadDialogs, dialogTitles and scans.
class BrowserStealthTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // The process id in the folder name keeps containers made by separate test processes
        // apart.
        folder = BrowseFolders().root + "stealth-" + IntToStr(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        listFile = BrowseFolders().root + "program\\Stealth.Dir";
        // Deleting the list file means each test starts with no Stealth.Dir unless it writes one
        // itself.
        DeleteFileW(Utf8ToWide(listFile).c_str());
        InstallStealthLoadHooks();
        // Each password prompt is recorded as "caption|text already in the box" and then answered
        // with the next entry of typed. When typed is empty the prompt is cancelled, so a prompt
        // the test did not script aborts its action. Example: typed = {"secret", "secret"} answers
        // Password and Verify, and a third prompt would be cancelled.
        SetModalService([this](TForm& form) -> std::optional<int> {
            if (auto* p = dynamic_cast<TfrmCheckPassword*>(&form)) {
                prompts.push_back(p->Caption() + "|" + p->txtPassword->Text());
                if (typed.empty()) return mrCancel;
                p->txtPassword->SetText(typed.front());
                typed.erase(typed.begin());
                return mrOk;
            }
            // Load dialogs are recorded by their message and are always cancelled, so none of them
            // mounts a drive.
            if (auto* s = dynamic_cast<TfrmStealthLoad*>(&form)) {
                loadDialogs.push_back(s->lblMessage->Caption());
                return mrCancel;
            }
            // The scan form is only counted and reported as OK; its own work does not run inside
            // this hook.
            if (dynamic_cast<TCompoundScan*>(&form)) {
                ++scans;
                return mrOk;
            }
            // The properties form goes to the test's handler when one is set; otherwise it falls
            // through to cancel like any other form.
            if (auto* d = dynamic_cast<TfrmProperties_Drives*>(&form); d && onDriveProperties)
                return onDriveProperties(*d);
            return mrCancel;
        });
        // Only open-file dialogs are answered, and only when chosen is set; returning false
        // behaves like the user cancelling. A title is recorded only for an answered dialog.
        SetCommonDialogService([this](TCommonDialog& d) -> std::optional<bool> {
            auto* o = dynamic_cast<TOpenDialog*>(&d);
            if (!o || chosen.empty()) return false;
            dialogTitles.push_back(o->Title);
            o->FileName = chosen;
            return true;
        });
    }
    // The list is emptied and the tree moved to a disk folder before anything is unmounted, so the
    // view no longer shows a stealth drive when they close. The folder is removed last, after the
    // containers in it are closed.
    void TearDown() override {
        if (browser) {
            W().LoadFolderIntoList(nullptr);
            W().SelectTreePath(BrowseFolders().pics);
            Pump();
        }
        UnmountAll();
        BrowserFixture::TearDown();
        SetModalService({});
        SetCommonDialogService({});
        SetHelpService({});
        CompoundOpenHooks() = {};
        RemoveTree(folder);
        DeleteFileW(Utf8ToWide(listFile).c_str());
    }
    void UnmountAll() { UnmountAllButTheDisks(); }
    // A closed container on disk.
    std::string Make(const std::string& name, const std::string& password) {
        std::string path = folder + name;
        TRef<TCFileSystem> fs = TCFileSystem::Create(path, password, kBrowserFileId, false, false);
        fs->GetRoot()->CreateFile("note.txt")->WriteBuffer("hi", 2);
        fs->Close();
        return path;
    }
    // Texts of the message boxes shown so far, oldest first.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> out;
        for (const auto& b : Boxes().shown) out.push_back(b.text);
        return out;
    }
    // The close menu holds one item per mounted stealth drive, as the tests below count it.
    int CloseItems() { return M().mnuMain_File_UnMount->Count(); }

    std::string folder, listFile, chosen;
    std::vector<std::string> typed, prompts, loadDialogs, dialogTitles;
    int scans = 0;
    // Optional per-test answer for the drive properties form; when it is empty the form is
    // cancelled.
    std::function<int(TfrmProperties_Drives&)> onDriveProperties;
};

TEST_F(BrowserStealthTest, NewDriveAsksThePasswordTwiceMountsItAndListsItsCloseItem) {
    OpenBrowser();
    chosen = folder + "Fresh.vkd";
    typed = {"secret", "secret"};
    // One click runs the whole chain: the back-up advice box, the file dialog, the Password prompt
    // and the Verify Password prompt. Both prompts start empty.
    M().mnuMain_File_Mount_NewStealth->Click();
    EXPECT_EQ(BoxTexts().front(), "It is recommended that you back up your files prior to using the Redivov Oride");
    EXPECT_EQ(dialogTitles, std::vector<std::string>{"New Redivov Oride"});
    EXPECT_EQ(prompts, (std::vector<std::string>{"Password|", "Verify Password|"}));
    EXPECT_TRUE(W().IsStealthDriveOpen(chosen));
    ASSERT_EQ(CloseItems(), 1);
    EXPECT_EQ(M().mnuMain_File_UnMount->Items(0)->Caption(), "Fresh.vkd");
    EXPECT_EQ(Panel(3), "Redivov oride created");
    // Creating a drive stores the folder of the new file as the place the next file dialog starts
    // in.
    EXPECT_EQ(ReadSettingString("Browser\\", "Stealth Dir Location", ""), folder);

    // Closing it from its item.
    M().mnuMain_File_UnMount->Items(0)->Click();
    // Clicking the item unmounts the drive and removes its own item.
    EXPECT_FALSE(W().IsStealthDriveOpen(chosen));
    EXPECT_EQ(CloseItems(), 0);
    EXPECT_EQ(Panel(3), "Redivov Oride Closed");
    // The drive opens with its password.
    TCFileSystem::Create(chosen, "secret", kBrowserFileId, true, false)->Close();
}

TEST_F(BrowserStealthTest, PasswordsThatDifferMakeNoDrive) {
    OpenBrowser();
    chosen = folder + "Never.vkd";
    typed = {"one", "two"};
    M().mnuMain_File_Mount_NewStealth->Click();
    // Different answers to the two prompts stop creation before any file is written.
    EXPECT_EQ(BoxTexts().back(), "The passwords do not match.\r\rAborting new stealth drive.");
    EXPECT_FALSE(FileExists(chosen));
    EXPECT_EQ(CloseItems(), 0);
}

TEST_F(BrowserStealthTest, ADriveThatCannotBeMadeSaysWhyInsteadOfTheErrorReport) {
    OpenBrowser();
    chosen = folder + "no such folder\\New.vkd";
    typed = {"secret", "secret"};
    // The count taken before the click shows that the failure is given as a plain message box and
    // adds no error report.
    const int reports = ErrorReportsAnswered();
    M().mnuMain_File_Mount_NewStealth->Click();
    EXPECT_EQ(ErrorReportsAnswered(), reports);
    ASSERT_FALSE(Boxes().shown.empty());
    // rfind with position 0 is true only when the message begins with the expected text; any
    // detail after it is allowed.
    EXPECT_EQ(Boxes().shown.back().text.rfind("Cannot create file \"" + chosen + "\".", 0), 0u)
        << Boxes().shown.back().text;
    EXPECT_FALSE(FileExists(chosen));
    EXPECT_EQ(CloseItems(), 0);
    // The "unchanged" default proves that a failed creation writes no start folder.
    EXPECT_EQ(ReadSettingString("Browser\\", "Stealth Dir Location", "unchanged"), "unchanged");
}

TEST_F(BrowserStealthTest, OpenTriesTheEmptyAndTheApplicationPasswordBeforeAsking) {
    // The application password is stored scrambled. Opening tries the empty password and then this
    // one before it prompts, so Open.vkd and App.vkd below mount with no prompt.
    Preferences->General().SetPassword(ScrambleText("app"));
    OpenBrowser();
    const std::string open = Make("Open.vkd", ""), app = Make("App.vkd", "app"), own = Make("Own.vkd", "own");
    for (const std::string& path : {open, app}) {
        chosen = path;
        M().mnuMain_File_Mount_ExistingStealth->Click();
        EXPECT_TRUE(W().IsStealthDriveOpen(path)) << path;
    }
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Panel(3), "Redivov oride opened");

    // A password of its own is asked for; a wrong one is said so.
    chosen = own;
    // One wrong answer is scripted: the failed open shows a box and leaves the drive closed. The
    // next click reads typed again.
    typed = {"wrong"};
    M().mnuMain_File_Mount_ExistingStealth->Click();
    EXPECT_EQ(prompts, std::vector<std::string>{"Redivov Oride: " + own + "|"});
    EXPECT_EQ(BoxTexts().back(), "Invalid Stealth Password");
    EXPECT_FALSE(W().IsStealthDriveOpen(own));
    typed = {"own"};
    M().mnuMain_File_Mount_ExistingStealth->Click();
    EXPECT_TRUE(W().IsStealthDriveOpen(own));
    EXPECT_EQ(CloseItems(), 3);

    // Open again: said so, nothing changes.
    Boxes().shown.clear();
    // chosen still names Own.vkd, which is mounted, so the open stops with a notice and adds no
    // close item.
    M().mnuMain_File_Mount_ExistingStealth->Click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This stealth drive is already open."});
    EXPECT_EQ(CloseItems(), 3);
}

TEST_F(BrowserStealthTest, ARecentFileThatIsGoneIsSaidSo) {
    OpenBrowser();
    // A recent entry whose file is missing gives a message and opens nothing.
    W().MRUClick(folder + "Gone.vkd");
    EXPECT_EQ(BoxTexts().back(), "I cannot find the file '" + folder + "Gone.vkd'.\r\rThe stealth drive was not loaded.");
}

// A recent drive that is open already is said so, as File > Open says it; its own open handle
// would otherwise refuse the second open with an error report.
TEST_F(BrowserStealthTest, ARecentFileThatIsOpenIsSaidSo) {
    OpenBrowser();
    const std::string path = Make("Recent.vkd", "");
    W().MRUClick(path);
    ASSERT_TRUE(W().IsStealthDriveOpen(path));
    ASSERT_EQ(CloseItems(), 1);
    Boxes().shown.clear();
    // The second click of the same recent entry is refused before the drive is opened again, so
    // the mounted drive and its single close item stay.
    W().MRUClick(path);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"This stealth drive is already open."});
    EXPECT_EQ(CloseItems(), 1);
    EXPECT_TRUE(W().IsStealthDriveOpen(path));
}

TEST_F(BrowserStealthTest, ScanRefusesAMountedDriveAndRepairsAClosedOne) {
    OpenBrowser();
    const std::string path = Make("Scan.vkd", "");
    chosen = path;
    M().mnuMain_File_Mount_ExistingStealth->Click();
    ASSERT_TRUE(W().IsStealthDriveOpen(path));
    Boxes().shown.clear();
    // A mounted drive is refused with one box, and the scan form never opens.
    M().mnuMain_File_Scan->Click();
    EXPECT_EQ(scans, 0);
    EXPECT_EQ(BoxTexts().size(), 1u);

    M().mnuMain_File_UnMount->Items(0)->Click();
    std::vector<uint8_t> left = ReadDisk(path);
    // Setting the header's mounted byte to 1 makes the closed container look as if it was not shut
    // down. The scan reports errors and writes the byte back to 0.
    left[kHeaderMountedOffset] = 1;
    WriteDisk(path, left);
    Boxes().shown.clear();
    M().mnuMain_File_Scan->Click();
    EXPECT_EQ(scans, 1);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Done. There were errors detected."});
    EXPECT_EQ(ReadDisk(path)[kHeaderMountedOffset], 0);
}

TEST_F(BrowserStealthTest, PasswordChangeOfTheSelectedDrive) {
    OpenBrowser();
    const std::string path = Make("Pw.vkd", "");
    chosen = path;
    M().mnuMain_File_Mount_ExistingStealth->Click();
    ASSERT_TRUE(W().IsStealthDriveOpen(path));  // mounting selected its root
    typed = {"a", "b"};
    // "a" and "b" differ, so the password stays as it was; the next call uses matching answers.
    W().ChangeStealthDrivePassword();
    EXPECT_EQ(BoxTexts().back(), "The passwords do not match.\r\rPassword not changed.");
    typed = {"new", "new"};
    W().ChangeStealthDrivePassword();
    EXPECT_EQ(Panel(3), "Redivov Oride Password Changed");
    M().mnuMain_File_UnMount->Items(0)->Click();
    // After the change the old empty password is rejected and only "new" opens the container.
    EXPECT_THROW(TCFileSystem::Create(path, "", kBrowserFileId, true, false), EFSysInvalidPassword);
    TCFileSystem::Create(path, "new", kBrowserFileId, true, false)->Close();
}

TEST_F(BrowserStealthTest, FolderPropertiesShowTheContainerFileAndChangeItsPassword) {
    Preferences->General().SetPassword(ScrambleText("app"));
    OpenBrowser();
    // Made with the application password, so mounting takes it with no prompt.
    const std::string path = Make("Props.vkd", "app");
    {
        // The container is reopened to add a folder for the later check of a folder inside the
        // drive.
        TRef<TCFileSystem> fs = TCFileSystem::Create(path, "app", kBrowserFileId, true, false);
        fs->GetRoot()->CreateFolder("Trips");
        fs->Close();
    }
    chosen = path;
    M().mnuMain_File_Mount_ExistingStealth->Click();
    ASSERT_TRUE(W().IsStealthDriveOpen(path));  // mounting selected its root
    // The selected root's text is the first part of the properties caption.
    const std::string rootText = Panes().TreeView1->GetNodeText(Panes().TreeView1->Selected());
    ASSERT_FALSE(rootText.empty());
    std::vector<int> topics;
    SetHelpService([&](int topic) { topics.push_back(topic); });
    struct TSeen {
        std::string caption, path;
        bool canChange;
    };
    std::vector<TSeen> seen;
    // The first call shows the form, checks that no control is cut off, runs two password changes
    // and presses help. Later calls only record what the form showed.
    onDriveProperties = [&](TfrmProperties_Drives& d) {
        seen.push_back({d.Caption(), d.lblPath->Caption(), d.Button1->Enabled()});
        if (seen.size() > 1) return mrOk;
        d.Show();
        Pump();
        SaveWindowShot(d.Handle(), "drive-properties");
        EXPECT_EQ(CutOffControls(d.Handle()), std::vector<std::string>{});
        d.Hide();
        // Both Password prompts open with "app" already in the box, which the prompts check below
        // shows. The first change fails because "app" and "other" differ; the second, with new and
        // new, succeeds.
        typed = {"app", "other"};  // the second prompt starts empty, not refilled
        d.Button1->Click();
        typed = {"new", "new"};
        d.Button1->Click();
        d.btnHelp->Click();
        return mrOk;
    };
    // The label shows the container file: its drive and name, with "..." for folders too wide.
    auto showsFile = [&](const std::string& shown) {
        const std::string tail = "\\Props.vkd";
        return shown.size() >= tail.size() && shown.compare(shown.size() - tail.size(), tail.size(), tail) == 0 &&
               Lower(shown.substr(0, 3)) == Lower(path.substr(0, 3)) &&
               (shown == path || shown.find("\\...\\") != std::string::npos);
    };
    M().mnuMain_Folder->Click();
    ASSERT_TRUE(M().mnuMain_Folder_Properties->Enabled());
    M().mnuMain_Folder_Properties->Click();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, rootText + " Properties");
    EXPECT_TRUE(showsFile(seen[0].path)) << seen[0].path;
    EXPECT_TRUE(seen[0].canChange);
    EXPECT_EQ(prompts, (std::vector<std::string>{"Password|app", "Verify Password|", "Password|app",
                                                 "Verify Password|"}));
    EXPECT_EQ(BoxTexts().back(), "The passwords do not match.\r\rPassword not changed.");
    EXPECT_EQ(Panel(3), "Redivov Oride Password Changed");
    // Pressing help once passes topic 46 to the help hook.
    EXPECT_EQ(topics, std::vector<int>{46});

    // A folder inside the drive shows the drive's file; a disk folder has no password to change.
    W().SelectTreePath(path + "?\\Trips");
    ASSERT_EQ(Panes().TreeView1->GetNodeText(Panes().TreeView1->Selected()), "Trips");
    Run("Folder properties");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].caption, "Trips Properties");
    EXPECT_TRUE(showsFile(seen[1].path)) << seen[1].path;
    W().SelectTreePath(BrowseFolders().pics);
    Run("Folder properties");
    ASSERT_EQ(seen.size(), 3u);
    // A folder on the disk has no container, so its change button is disabled.
    EXPECT_FALSE(seen[2].canChange);
    EXPECT_TRUE(BarrierExceptions().empty());

    UnmountAll();
    // After unmounting, the changed password is the only one the file accepts.
    EXPECT_THROW(TCFileSystem::Create(path, "app", kBrowserFileId, true, false), EFSysInvalidPassword);
    TCFileSystem::Create(path, "new", kBrowserFileId, true, false)->Close();
}

TEST_F(BrowserStealthTest, StealthDirKeepsWhatCannotBeMountedAndNeverWritesANonContainer) {
    // The application password is the empty one, scrambled, so only drives with their own password
    // prompt.
    Preferences->General().SetPassword(ScrambleText(""));
    const std::string good = Make("Good.vkd", "");
    const std::string missing = folder + "Missing.vkd";
    const std::string text = folder + "Notes.vkd";
    // A .vkd name with plain text in it, which is not a container.
    WriteDisk(text, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'r', 'i', 'v', 'e'});
    const std::string locked = Make("Locked.vkd", "lock");
    const std::string later = Make("Later.vkd", "");
    WriteDisk(listFile, std::vector<uint8_t>{});
    {
        TStringList lines;
        // Each line is a container path followed by "?".
        for (const std::string& p : {good, missing, text, locked, later}) lines.Add(p + "?");
        lines.SaveToFile(listFile);
    }
    OpenBrowser();
    // Good mounts, Missing is absent, Notes is not a container, Locked prompts and is cancelled,
    // and Later still mounts after the failures.
    B().LoadStealthDriveList();  // the prompt for Locked is cancelled
    EXPECT_TRUE(W().IsStealthDriveOpen(good));
    EXPECT_TRUE(W().IsStealthDriveOpen(later));  // after a missing file the others still mount
    EXPECT_FALSE(W().IsStealthDriveOpen(locked));
    EXPECT_EQ(prompts, std::vector<std::string>{"Redivov Oride: " + locked + "|"});
    // Both the missing file and the non-container are named in a single box.
    ASSERT_EQ(BoxTexts().size(), 1u);  // reported once
    EXPECT_NE(BoxTexts()[0].find(missing), std::string::npos);
    EXPECT_NE(BoxTexts()[0].find(text), std::string::npos);
    EXPECT_NE(Panel(3), "Redivov oride opened");  // start-up says nothing of each drive
    // Loading the list leaves the text file's bytes untouched.
    EXPECT_TRUE(ReadDisk(text) == (std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'd', 'r', 'i', 'v', 'e'}));

    // At exit the open drives and the kept lines are written back.
    W().SaveStealthDriveList();
    TStringList saved;
    saved.LoadFromFile(listFile);
    std::vector<std::string> lines;
    for (int i = 0; i < saved.Count(); ++i) lines.push_back(saved[i]);
    // The drives that are open come first, in the order they mounted, then the lines that could
    // not be mounted, in their list order.
    EXPECT_EQ(lines, (std::vector<std::string>{good + "?", later + "?", missing + "?", text + "?", locked + "?"}));
    std::vector<uint8_t> raw = ReadDisk(listFile);
    // Each saved line ends with CR LF.
    EXPECT_EQ(std::string(raw.begin(), raw.begin() + good.size() + 3), good + "?\r\n");
}

TEST_F(BrowserStealthTest, StealthDirWithAMissingListOrNothingOpen) {
    OpenBrowser();
    // With no list file, loading shows nothing.
    B().LoadStealthDriveList();  // no file: nothing happens
    EXPECT_TRUE(Boxes().shown.empty());
    // No list before and nothing open: an empty list is written all the same.
    ASSERT_FALSE(FileExists(listFile));
    W().SaveStealthDriveList();
    ASSERT_TRUE(FileExists(listFile));
    EXPECT_TRUE(ReadDisk(listFile).empty());
    // A stale line is overwritten: with nothing open the saved list is empty.
    WriteDisk(listFile, {'x', '\r', '\n'});
    W().SaveStealthDriveList();
    EXPECT_TRUE(ReadDisk(listFile).empty());  // nothing open: an empty list
}

TEST_F(BrowserStealthTest, AStartThatStopsBeforeTheListIsReadKeepsTheList) {
    // The imaging library failing at start ends the run before the list is read; the window
    // still goes, and its lines must be there for the next start (with a drive opened since).
    const std::string away = folder + "Away.vkd";
    WriteDisk(listFile, std::vector<uint8_t>{});
    {
        TStringList lines;
        lines.Add(away + "?");
        lines.SaveToFile(listFile);
    }
    OpenBrowser();
    const std::string opened = Make("Opened.vkd", "");
    chosen = opened;
    M().mnuMain_File_Mount_ExistingStealth->Click();
    ASSERT_TRUE(W().IsStealthDriveOpen(opened));
    W().SaveStealthDriveList();
    TStringList saved;
    saved.LoadFromFile(listFile);
    std::vector<std::string> lines;
    for (int i = 0; i < saved.Count(); ++i) lines.push_back(saved[i]);
    // The drive opened in this run comes first; the line from the earlier list is kept after it.
    EXPECT_EQ(lines, (std::vector<std::string>{opened + "?", away + "?"}));
}

TEST_F(BrowserStealthTest, PathRulesAndTheTestMenusLoadDialogs) {
    // Spaces are trimmed and the part from "?" on is dropped, so " C:\a.vkd ?\x" gives "C:\a.vkd".
    EXPECT_EQ(TBrowserTestAccess::ContainerPathOf(" C:\\a.vkd ?\\x"), "C:\\a.vkd");
    EXPECT_EQ(TBrowserTestAccess::ContainerPathOf("C:\\plain "), "C:\\plain");
    EXPECT_TRUE(TBrowserTestAccess::IsContainerPath("C:\\a.vkd?\\x"));
    // Without "?" a path is not treated as a path inside a container.
    EXPECT_FALSE(TBrowserTestAccess::IsContainerPath("C:\\a.vkd"));
    OpenBrowser();
    M().LoadStealth1->Click();
    M().LoadStealthOldVersion1->Click();
    M().LoadStealthCorrupt1->Click();
    // Each of the three menus raises one load dialog, which the hook cancels, so no drive mounts.
    ASSERT_EQ(loadDialogs.size(), 3u);
    EXPECT_EQ(loadDialogs[0], "This stealth drive was not properly shut down.");
    EXPECT_EQ(CloseItems(), 0);
}

}  // namespace

namespace {

TEST_F(BrowserStealthTest, TestMenuCutAndCopyTakeTheListsSelectionWhateverHasTheFocus) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const std::string name = BrowseFolders().images.front().name;
    SelectOnly(name);
    // The focus is moved to the tree, yet Cut still takes the list's selection.
    Panes().TreeView1->SetFocus();
    M().Cut1->Click();
    ASSERT_EQ(W().CutCopyList().Count(), 1);
    EXPECT_EQ(W().CutCopyList()[0], BrowseFolders().pics + "\\" + name);
    EXPECT_TRUE(Item(name)->Cut());
    EXPECT_TRUE(Bars().btnPaste->Enabled());
    M().Lookatstate1->Click();
    EXPECT_EQ(BoxTexts().back(), "Cut \r" + BrowseFolders().pics + "\\" + name + "\r\n");
    M().Copy1->Click();
    // Copying replaces the cut, so the item is no longer shown as cut.
    EXPECT_FALSE(Item(name)->Cut());  // the copy clears the ghosting of the cut
    M().Lookatstate1->Click();
    EXPECT_EQ(BoxTexts().back().substr(0, 6), "Copy \r");
    // Nothing selected: nothing changes.
    for (TListItem* item = Panes().ListView1->Selected(); item; item = Panes().ListView1->Selected()) item->SetSelected(false);
    M().Cut1->Click();
    EXPECT_EQ(W().CutCopyList().Count(), 1);
    // Resets the action so the cut state does not carry over into teardown.
    W().SetCutCopyAction(0);
}

TEST_F(BrowserStealthTest, TestMenuReadAppliesOnlyAWholeColumnOrder) {
    OpenBrowser();
    // Reads the list's current column order from the control.
    auto order = [&] {
        std::vector<int> o(size_t(Panes().ListView1->Columns().Count()));
        SendMessageW(Panes().ListView1->Handle(), LVM_GETCOLUMNORDERARRAY, o.size(), reinterpret_cast<LPARAM>(o.data()));
        return o;
    };
    // REG_SZ length is given in bytes and counts the terminator, two bytes per wide character.
    auto store = [](const std::wstring& text) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
        RegSetValueExW(key, L"Order", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), DWORD((text.size() + 1) * 2));
        RegCloseKey(key);
    };
    store(L"2,0,1,3,4,5,6,7");
    M().Read1->Click();
    EXPECT_EQ(order(), (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7}));
    // A duplicate index, too few entries, an index out of range and non-numbers are each rejected,
    // and the order stays as it was.
    for (const wchar_t* bad : {L"0,0,1,2,3,4,5,6", L"1,2", L"9,0,1,2,3,4,5,6", L"x,y"}) {
        store(bad);
        M().Read1->Click();
        EXPECT_EQ(order(), (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7}));
    }
    // Writes the current order back under the same value.
    M().Write1->Click();
    HKEY key = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, KEY_READ, &key);
    wchar_t text[64] = {};
    // Two bytes are held back so the read string always ends in a terminator.
    DWORD size = sizeof text - 2;
    RegQueryValueExW(key, L"Order", nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    EXPECT_EQ(std::wstring(text), L"2,0,1,3,4,5,6,7");
    // Removes the whole test key so no later run reads it.
    RegDeleteTreeW(HKEY_CURRENT_USER, L"test");
}

TEST_F(BrowserStealthTest, EditStealthOpensTheSectorEditorOnTheChosenFile) {
    OpenBrowser();
    chosen = Make("Edit.vkd", "");
    int editors = 0;
    // Replaces the fixture's modal hook for this test only, to count sector editor forms; the file
    // dialog hook from SetUp still answers with chosen.
    SetModalService([&](TForm& f) -> std::optional<int> {
        editors += dynamic_cast<TCompoundEdit*>(&f) != nullptr;
        return mrCancel;
    });
    M().EditStealth1->Click();
    EXPECT_EQ(editors, 1);
    EXPECT_EQ(dialogTitles, std::vector<std::string>{"Open Redivov Oride"});
    // Opening a file for editing stores its folder as the stealth start location, the same as
    // creating a drive does.
    EXPECT_EQ(ReadSettingString("Browser\\", "Stealth Dir Location", ""), folder);
}

}  // namespace
