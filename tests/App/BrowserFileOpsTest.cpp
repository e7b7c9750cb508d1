// The main window's file commands over folders of its own: copy, move, delete, paste, rename,
// new folder, group rename and undo, with what the status bar and the undo button say.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/AppGlobals.h"
#include "App/FolderPicker.h"
#include "App/BrowserFileOps.h"
#include "App/RenameDialogs.h"
#include "App/dlgGroupKeywords.h"
#include "Components/DragDrop.h"
#include "Components/TBButton.h"
#include "BrowserFixture.h"
#include "Engine/DirTreeView.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "Engine/FileOpDialog.h"
#include "FileSys/FileSystem.h"
#include "Engine/Keywords.h"
#include "Engine/Preferences.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "FileSys/FSIntf.h"
#include "FileSys/KVMetaIntf.h"
#include "support/TestSupport.h"

namespace {

std::string ReadAll(const std::string& path) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return "(missing)";
    std::string out(GetFileSize(h, nullptr), '\0');
    DWORD done = 0;
    ::ReadFile(h, out.data(), DWORD(out.size()), &done, nullptr);
    CloseHandle(h);
    return out;
}

void WriteAll(const std::string& path, const std::string& bytes) {
    HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    CloseHandle(h);
}

}  // namespace

class BrowserFileOpsTest : public BrowserScratchFixture {
protected:
    void PrepareFolders() override {
        WriteAll(there + "\\img02.bmp", "the user's own");
        CreateDirectoryW(Utf8ToWide(root + "other").c_str(), nullptr);
        WriteAll(root + "other\\x.bmp", "X");
    }
    void SetUp() override {
        BrowserScratchFixture::SetUp();
        Boxes().shown.clear();
    }
};

TEST_F(BrowserFileOpsTest, CopyReportsRecordsAndUndoLeavesTheUsersFileAlone) {
    // img02.bmp exists at the destination: the user keeps it (Skip).
    TModalService previous = SetModalService([](TForm& f) -> std::optional<int> {
        EXPECT_EQ(f.Caption(), "Confirm Overwrite");
        return foaSkip;
    });
    Select({"img01.bmp", "img02.bmp", "img03.bmp"});
    W().CopySelectedItems(there);
    SetModalService(previous);
    EXPECT_EQ(Status(), "2 items sucessfully copied");
    EXPECT_TRUE(Bars().btnUndo->Enabled());
    EXPECT_EQ(Bars().btnUndo->Hint(), "Last Action:\rCopy\r" + here + "\\img01.bmp\r\n" + here + "\\img03.bmp\r\nto\r" +
                                       there + "\\img01.bmp\r\n" + there + "\\img03.bmp\r\n");
    // The next command first resets the button only; the record stays until that command writes it.
    W().ResetUndo();
    EXPECT_FALSE(Bars().btnUndo->Enabled());
    EXPECT_EQ(Bars().btnUndo->Hint(), "Undo");
    EXPECT_EQ(W().Undo().action, foCopy);
    EXPECT_EQ(W().Undo().sources.size(), 2u);
    Run("Undo");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
    EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
    // Undoing a copy leaves the record of the copies' delete: what went and where it came from.
    const std::vector<std::string> copies{there + "\\img01.bmp", there + "\\img03.bmp"};
    const std::vector<std::string> originals{here + "\\img01.bmp", here + "\\img03.bmp"};
    EXPECT_EQ(W().Undo().action, foDelete);
    EXPECT_EQ(W().Undo().sources, copies);
    EXPECT_EQ(W().Undo().destinations, originals);
    EXPECT_TRUE(Bars().btnUndo->Enabled());
    EXPECT_EQ(Bars().btnUndo->Hint(), fileopstext::UndoHint(foDelete, copies, originals));
    // Nothing brings a delete back: the next Undo says so and touches no file.
    const std::string img01 = ReadAll(here + "\\img01.bmp");
    Boxes().shown.clear();
    Run("Undo");
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Feature Not Implemented");
    EXPECT_EQ(ReadAll(here + "\\img01.bmp"), img01);
    EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
    EXPECT_EQ(W().Undo().action, foDelete);
    EXPECT_EQ(W().Undo().sources.size(), W().Undo().destinations.size());
}

TEST_F(BrowserFileOpsTest, AnUndoOfACopyThatStopsPartWayKeepsTheCopiesStillThere) {
    // The second copy is held open by another program: its delete fails; the user cancels the
    // batch, or skips that copy.
    for (int answer : {foaCancel, foaSkip}) {
        SCOPED_TRACE(answer);
        Select({"img01.bmp", "img03.bmp"});
        W().CopySelectedItems(there);
        ASSERT_EQ(Status(), "2 items sucessfully copied");
        const std::string held = there + "\\img03.bmp";
        HANDLE h = CreateFileW(Utf8ToWide(held).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        std::vector<std::string> asked;
        TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
            asked.push_back(f.Caption());
            return answer;
        });
        Run("Undo");
        EXPECT_EQ(asked, std::vector<std::string>{"Delete Error"});
        EXPECT_EQ(ReadAll(there + "\\img01.bmp"), "(missing)");
        // The record is the copy still there, nothing else: the next Undo deletes it.
        EXPECT_EQ(W().Undo().action, foCopy);
        EXPECT_EQ(W().Undo().sources, std::vector<std::string>{here + "\\img03.bmp"});
        EXPECT_EQ(W().Undo().destinations, std::vector<std::string>{held});
        EXPECT_TRUE(Bars().btnUndo->Enabled());
        EXPECT_EQ(Bars().btnUndo->Hint(), fileopstext::UndoHint(foCopy, {here + "\\img03.bmp"}, {held}));
        CloseHandle(h);
        asked.clear();
        Run("Undo");
        SetModalService(previous);
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(ReadAll(held), "(missing)");
        EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
        EXPECT_EQ(W().Undo().action, foDelete);
        EXPECT_EQ(W().Undo().sources, std::vector<std::string>{held});
        EXPECT_EQ(W().Undo().destinations, std::vector<std::string>{here + "\\img03.bmp"});
    }
}

// Undoing a copy takes only copies that still are what was copied: a copy whose original another
// program deleted since is the only one left, and one changed since (or whose original changed)
// holds something the copy did not; both are kept and the user is told. Copies still like their
// originals go as before.
TEST_F(BrowserFileOpsTest, AnUndoOfACopyKeepsACopyWhoseOriginalWentOrChanged) {
    CreateDirectoryW(Utf8ToWide(here + "\\album").c_str(), nullptr);
    WriteAll(here + "\\album\\p.bmp", "P");
    WriteAll(here + "\\plain.txt", "plain");
    W().RefreshFileList();
    Select({"img01.bmp", "img03.bmp", "plain.txt", "album"});
    W().CopySelectedItems(there);
    ASSERT_EQ(Status(), "4 items sucessfully copied");
    // Meanwhile another program: the original of one copy is deleted, one copy is edited, and a
    // file inside the copied folder's original is gone.
    const std::string lastOne = ReadAll(here + "\\img01.bmp");
    ASSERT_TRUE(DeleteFileW(Utf8ToWide(here + "\\img01.bmp").c_str()));
    WriteAll(there + "\\img03.bmp", "edited after the copy");
    ASSERT_TRUE(DeleteFileW(Utf8ToWide(here + "\\album\\p.bmp").c_str()));
    Boxes().shown.clear();
    Run("Undo");
    EXPECT_TRUE(ReadAll(there + "\\img01.bmp") == lastOne) << "the last copy of img01.bmp is gone";
    EXPECT_EQ(ReadAll(there + "\\img03.bmp"), "edited after the copy");
    EXPECT_EQ(ReadAll(there + "\\album\\p.bmp"), "P");
    EXPECT_EQ(ReadAll(there + "\\plain.txt"), "(missing)");
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(Boxes().shown[0].text.find(there + "\\img01.bmp"), std::string::npos) << Boxes().shown[0].text;
    EXPECT_NE(Boxes().shown[0].text.find(there + "\\img03.bmp"), std::string::npos) << Boxes().shown[0].text;
    EXPECT_NE(Boxes().shown[0].text.find(there + "\\album"), std::string::npos) << Boxes().shown[0].text;
    // What was kept stays to undo.
    EXPECT_EQ(W().Undo().action, foCopy);
    EXPECT_EQ(W().Undo().destinations,
              (std::vector<std::string>{there + "\\album", there + "\\img01.bmp", there + "\\img03.bmp"}));
}

TEST_F(BrowserFileOpsTest, AnUndoOfAMoveOrRenameThatStopsPartWayKeepsThePairsStillToUndo) {
    Select({"img01.bmp", "img03.bmp"});
    W().MoveSelectedItems(there);
    ASSERT_EQ(Status(), "2 items sucessfully moved");
    // Meanwhile another img03.bmp came where the second came from; the user cancels its overwrite.
    WriteAll(here + "\\img03.bmp", "newcomer");
    TModalService previous = SetModalService([](TForm& f) -> std::optional<int> {
        EXPECT_EQ(f.Caption(), "Confirm Overwrite");
        return foaCancel;
    });
    Run("Undo");
    SetModalService(previous);
    EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "newcomer");
    EXPECT_NE(ReadAll(there + "\\img03.bmp"), "(missing)");
    // Still to undo: img03.bmp's move, as it was recorded.
    EXPECT_EQ(W().Undo().action, foMove);
    EXPECT_EQ(W().Undo().sources, std::vector<std::string>{here + "\\img03.bmp"});
    EXPECT_EQ(W().Undo().destinations, std::vector<std::string>{there + "\\img03.bmp"});
    EXPECT_TRUE(Bars().btnUndo->Enabled());
    // With the newcomer gone the next Undo finishes the job, and then offers the redo.
    DeleteFileW(Utf8ToWide(here + "\\img03.bmp").c_str());
    Run("Undo");
    EXPECT_NE(ReadAll(here + "\\img03.bmp"), "newcomer");
    EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(W().Undo().action, foMove);
    EXPECT_EQ(W().Undo().sources, std::vector<std::string>{there + "\\img03.bmp"});
    EXPECT_EQ(W().Undo().destinations, std::vector<std::string>{here + "\\img03.bmp"});

    // Two renames; the last old name (where the undo begins) is taken again before the undo, which
    // the user cancels.
    TStringList olds, news;
    olds.Add(here + "\\img01.bmp");
    olds.Add(here + "\\img03.bmp");
    news.Add(here + "\\one.bmp");
    news.Add(here + "\\three.bmp");
    ASSERT_TRUE(B().DoRenameItems(olds, news));
    WriteAll(here + "\\img03.bmp", "taken");
    previous = SetModalService([](TForm& f) -> std::optional<int> {
        EXPECT_EQ(f.Caption(), "Rename Error");
        return foaCancel;
    });
    Run("Undo");
    SetModalService(previous);
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "taken");
    EXPECT_NE(ReadAll(here + "\\one.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\three.bmp"), "(missing)");
    EXPECT_EQ(W().Undo().action, foRename);
    EXPECT_EQ(W().Undo().sources, (std::vector<std::string>{here + "\\img01.bmp", here + "\\img03.bmp"}));
    EXPECT_EQ(W().Undo().destinations, (std::vector<std::string>{here + "\\one.bmp", here + "\\three.bmp"}));
}

TEST_F(BrowserFileOpsTest, ItemsFromSeveralFoldersGoIntoOneOfThemWithoutThoseAlreadyThere) {
    const std::string other = root + "other";
    // As a selection gathered from several folders hands them over.
    TStringList s, d;
    for (const std::string& path : {here + "\\img01.bmp", there + "\\img02.bmp", other + "\\x.bmp"}) {
        s.Add(path);
        d.Add(there + "\\" + ExtractFileName(path));
    }
    Boxes().shown.clear();
    std::vector<std::string> asked;
    TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
        asked.push_back(f.Caption());
        if (auto* dlg = dynamic_cast<TFileOpDialog*>(&f)) asked.push_back(dlg->lblMessage->Caption());
        return foaCancel;
    });
    EXPECT_TRUE(W().CopyItemsWithReport(s, d));
    SetModalService(previous);
    EXPECT_EQ(asked, std::vector<std::string>{});
    EXPECT_TRUE(Boxes().shown.empty());
    EXPECT_EQ(Status(), "2 items sucessfully copied");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), ReadAll(here + "\\img01.bmp"));
    EXPECT_EQ(ReadAll(there + "\\x.bmp"), "X");
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
    EXPECT_EQ(W().Undo().sources, (std::vector<std::string>{here + "\\img01.bmp", other + "\\x.bmp"}));
    // Only the item already there: the user is told and nothing is recorded.
    s.Clear();
    d.Clear();
    s.Add(there + "\\img02.bmp");
    d.Add(there + "\\img02.bmp");
    EXPECT_FALSE(W().CopyItemsWithReport(s, d));
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "The source and destination are the same.");
    EXPECT_EQ(Status(), "Items not sucessfully copied");
    EXPECT_EQ(W().Undo().action, foNone);
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
}

TEST_F(BrowserFileOpsTest, TheDeleteQuestionSaysWhenNothingCanBringTheFilesBack) {
    const std::string box = root + "box.vkd";
    TRef<TCFileSystem> drive = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, true);
    drive->GetRoot()->CreateFile("a.jpg")->WriteBuffer("A", 1);
    Preferences->General().SetOption(gpConfirmFileDeletions, true);
    Preferences->General().SetOption(gpUseRecycleBin, true);
    std::vector<std::string> texts;
    TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* d = dynamic_cast<TFileOpDialog*>(&f)) texts.push_back(d->lblMessage->Caption());
        return foaCancel;
    });
    B().DeleteFileByPath(box + "?\\a.jpg");
    B().DeleteFileByPath(here + "\\img01.bmp");
    Preferences->General().SetOption(gpUseRecycleBin, false);
    B().DeleteFileByPath(here + "\\img01.bmp");
    SetModalService(previous);
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Delete " + box + "?\\a.jpg? It will not go to the Recycle Bin and cannot be restored.",
                         "Delete " + here + "\\img01.bmp?",
                         "Delete " + here + "\\img01.bmp? It will not go to the Recycle Bin and cannot be restored.",
                     }));
    // Cancelled: everything is still there.
    TRef<IFSItem> kept = drive->GetRoot()->FindChild("a.jpg");
    EXPECT_TRUE(kept);
    EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
    FileSystem()->Unmount(drive.Get());
}

TEST_F(BrowserFileOpsTest, CuttingATreeFolderMarksItsNodeUntilTheNextCutOrCopy) {
    TTreeNode* node = NodeOf(there);
    ASSERT_NE(node, nullptr);
    Panes().TreeView1->SetSelected(node);
    W().AddTreeFolderToCutCopy(2);
    EXPECT_FALSE(node->Cut());
    W().AddTreeFolderToCutCopy(1);
    EXPECT_TRUE(node->Cut());
    EXPECT_EQ(W().CutCopyList().Count(), 1);
    EXPECT_TRUE(SameText(W().CutCopyList()[0], there));
    EXPECT_TRUE(Bars().btnPaste->Enabled());
    Select({"img01.bmp"});
    W().AddSelectedItemsToCutCopy(2);
    EXPECT_FALSE(node->Cut());
}

TEST_F(BrowserFileOpsTest, MoveUndoRedoAndNothingSelected) {
    Select({"img01.bmp"});
    W().MoveSelectedItems(there);
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_NE(ReadAll(there + "\\img01.bmp"), "(missing)");
    Run("Undo");
    EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), "(missing)");
    Run("Undo");
    EXPECT_NE(ReadAll(there + "\\img01.bmp"), "(missing)");
    Select({});
    W().CopyToFolder(there);
    EXPECT_EQ(Status(), "Cannot copy: no files selected");
    W().MoveToFolder(here);
    EXPECT_EQ(Status(), "Cannot move: no files selected");
}

TEST_F(BrowserFileOpsTest, PasteRefusesTheSameFolderAndCutPasteMovesOnce) {
    Select({"img03.bmp"});
    W().AddSelectedItemsToCutCopy(1);
    EXPECT_TRUE(Item("img03.bmp")->Cut());
    EXPECT_TRUE(Bars().btnPaste->Enabled());
    Run("Paste");
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Cannot paste here. The source and destination are the same.");
    W().GotoFolder(there);
    Run("Paste");
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_NE(ReadAll(there + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "(missing)");
    EXPECT_FALSE(Bars().btnPaste->Enabled());
    EXPECT_EQ(W().CutCopyList().Count(), 0);
}

TEST_F(BrowserFileOpsTest, DeleteToTheRecycleBinClearsUndoAndEnablesEmptying) {
    Preferences->General().SetOption(gpUseRecycleBin, true);
    Bars().btnEmptyTrashcan->SetEnabled(false);
    Select({"img01.bmp", "img02.bmp"});
    Run("Delete");
    EXPECT_EQ(Status(), "2 items sucessfully deleted");
    EXPECT_EQ(ReadAll(here + "\\img01.bmp"), "(missing)");
    EXPECT_TRUE(Bars().btnEmptyTrashcan->Enabled());
    EXPECT_FALSE(Bars().btnUndo->Enabled());
    EXPECT_EQ(Bars().btnUndo->Hint(), "Undo");
    EXPECT_TRUE(B().DeleteFileByPath(here + "\\img03.bmp"));
    // A path that is not there asks Skip or Cancel; nothing of it is left, so the answer is true.
    TModalService previous = SetModalService([](TForm& f) -> std::optional<int> {
        EXPECT_EQ(f.Caption(), "Delete Error");
        return foaSkip;
    });
    EXPECT_TRUE(B().DeleteFileByPath(there + "\\img02.bmp\\never there.bmp"));
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
    SetModalService(previous);
}

TEST_F(BrowserFileOpsTest, InPlaceRenameRules) {
    struct {
        const char* typed;
        const char* expectedFile;
        bool renamed;
    } rows[] = {
        {"holiday", "holiday.bmp", true},
        {"a|b", "holiday.bmp", false},
        {"HOLIDAY", "holiday.bmp", false},
        {"img02", "holiday.bmp", false},  // taken by another file
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.typed);
        TListItem* item = Item(r.renamed ? "img01.bmp" : "holiday.bmp");
        ASSERT_NE(item, nullptr);
        std::string text = r.typed;
        W().ListView1Edited(item, text);
        EXPECT_NE(ReadAll(here + "\\" + r.expectedFile), "(missing)");
    }
    EXPECT_NE(ReadAll(here + "\\img02.bmp"), "(missing)");
    EXPECT_EQ(W().Undo().action, foRename);
    EXPECT_EQ(W().Undo().destinations, std::vector<std::string>{here + "\\holiday.bmp"});
}

// A label edited in the list: a rename puts the new name in the status bar at once; an edit that
// renames nothing leaves the bar alone.
TEST_F(BrowserFileOpsTest, InPlaceRenameNamesTheSelectedItemInTheStatusBar) {
    struct {
        const char* typed;
        const char* panel;
    } rows[] = {
        {"IMG01", "stale"},           // only the case differs: nothing happens
        {"holiday", "holiday.bmp"},  // renamed, the extension kept
    };
    Select({"img01.bmp"});
    Pump();
    for (auto& r : rows) {
        SCOPED_TRACE(r.typed);
        TListItem* item = Panes().ListView1->Selected();
        ASSERT_NE(item, nullptr);
        Panes().sbBrowser->Panels()[1]->SetText("stale");
        RenameInPlace(*Panes().ListView1, *item, r.typed);
        if (HasFatalFailure()) return;
        // Read before any queued selection message could set the panel itself.
        EXPECT_EQ(Panel(1), r.panel);
        Pump();
    }
    EXPECT_NE(ReadAll(here + "\\holiday.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(here + "\\img01.bmp"), "(missing)");
}

TEST_F(BrowserFileOpsTest, NewFolderTakesTheNextFreeName) {
    CreateDirectoryW(Utf8ToWide(here + "\\New Folder").c_str(), nullptr);
    CreateDirectoryW(Utf8ToWide(here + "\\New Folder1").c_str(), nullptr);
    Panes().ListView1->SetFocus();
    // The virtual display may give no window the focus: then nothing is created.
    if (PumpUntil([&] { return Panes().ListView1->Focused(); }, 3000)) {
        Run("New folder");
        EXPECT_TRUE(DirectoryExists(here + "\\New Folder2"))
            << B().CurrentFolderPath() << " | " << (Boxes().shown.empty() ? std::string() : Boxes().shown[0].text);
    }
    // The tree's root is never deleted.
    Panes().TreeView1->SetSelected(Panes().TreeView1->Items().GetFirstNode());
    Run("Delete folder");
    EXPECT_TRUE(DirectoryExists(here));
}

TEST_F(BrowserFileOpsTest, GroupRenameLeavesATakenNameToTheBatchWhichSkipsOrCancels) {
    EXPECT_EQ(GroupRenameName("Beach", 7, 2, ".jpg"), "Beach007.jpg");
    EXPECT_EQ(GroupRenameName("x", 100, 1, ".png"), "x100.png");
    // img01 -> img03 is taken (by the next file to be renamed), img03 -> img04 is free.
    for (int answer : {foaCancel, foaSkip}) {
        SCOPED_TRACE(answer);
        Boxes().shown.clear();
        Select({"img01.bmp", "img03.bmp"});
        TfrmGroupRename form(nullptr, B());
        form.txtFilename->SetText("img0");
        form.seInc->SetValue(3);
        form.rgIncrement->SetItemIndex(0);
        form.UpdatePreview();
        ASSERT_EQ(form.NewPaths().Count(), 2);
        std::vector<std::string> asked;
        TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
            asked.push_back(f.Caption());
            return answer;
        });
        const bool closes = form.OKClick();
        SetModalService(previous);
        EXPECT_EQ(asked, std::vector<std::string>{"Rename Error"});
        EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
        if (answer == foaCancel) {
            // Nothing renamed; the dialog stays open and says so.
            EXPECT_FALSE(closes);
            EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
            ASSERT_FALSE(Boxes().shown.empty());
            // It says so, and which file it stopped at, and why.
            EXPECT_EQ(Boxes().shown.back().text,
                      "The group rename was not successfull.\r\rimg01.bmp was not renamed to img03.bmp.\r" +
                          B().LastRenameStop().why);
            EXPECT_NE(B().LastRenameStop().why.find("taken"), std::string::npos) << B().LastRenameStop().why;
        } else {
            // The taken name is skipped, the rest renamed, and the dialog closes.
            EXPECT_TRUE(closes);
            EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "(missing)");
            EXPECT_NE(ReadAll(here + "\\img04.bmp"), "(missing)");
        }
    }
    Select({"img01.bmp", "img02.bmp"});
    TfrmGroupRename form(nullptr, B());
    form.txtFilename->SetText("Beach");
    form.seInc->SetValue(7);
    form.rgIncrement->SetItemIndex(2);
    EXPECT_TRUE(form.OKClick());
    EXPECT_NE(ReadAll(here + "\\Beach007.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\Beach008.bmp"), "(missing)");
}

namespace {

// The text a list control shows in a cell, asked of the control itself.
std::string CellText(TListView& list, int row, int column) {
    wchar_t buffer[260] = {};
    LVITEMW it{};
    it.iSubItem = column;
    it.pszText = buffer;
    it.cchTextMax = 260;
    SendMessageW(list.Handle(), LVM_GETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&it));
    return WideToUtf8(buffer);
}

}  // namespace

// Image > Group Rename... as a user goes through it: the list shows each old name beside its new
// one; a taken name stops the batch (the user cancels at the rename error) and the dialog says
// which file and why and stays open; another prefix then renames both.
TEST_F(BrowserFileOpsTest, GroupRenameFromTheMenuShowsOldNamesAndSaysWhatStoppedIt) {
    Select({"img01.bmp", "img02.bmp"});
    ASSERT_TRUE(PumpUntil([&] { return Bars().btnSend->Enabled(); }));
    M().mnuMain_Image->Click();
    ASSERT_TRUE(M().mnuMain_Edit_GroupRename->Enabled());

    using TRows = std::vector<std::vector<std::string>>;
    std::vector<TRows> seen;
    std::vector<std::string> asked, told;
    auto rows = [](TfrmGroupRename& g) {
        TRows out;
        for (int r = 0; r < g.lvFiles->Items().Count(); ++r)
            out.push_back({CellText(*g.lvFiles, r, 0), CellText(*g.lvFiles, r, 1)});
        return out;
    };
    TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
        auto* g = dynamic_cast<TfrmGroupRename*>(&f);
        if (!g) {
            asked.push_back(f.Caption());
            return foaCancel;  // the rename error: stop the batch
        }
        g->Show();
        g->rgIncrement->SetItemIndex(0);
        g->seInc->SetValue(3);
        g->txtFilename->SetText("img0");
        seen.push_back(rows(*g));
        g->OK->Click();
        told.push_back(Boxes().shown.empty() ? std::string() : Boxes().shown.back().text);
        EXPECT_EQ(g->ModalResult(), mrNone) << "the dialog stays open";
        g->txtFilename->SetText("Beach");
        seen.push_back(rows(*g));
        g->OK->Click();
        g->Hide();
        return g->ModalResult();
    });
    M().mnuMain_Edit_GroupRename->Click();
    SetModalService(previous);

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (TRows{{"img01.bmp", "img03.bmp"}, {"img02.bmp", "img04.bmp"}}));
    EXPECT_EQ(seen[1], (TRows{{"img01.bmp", "Beach3.bmp"}, {"img02.bmp", "Beach4.bmp"}}));
    EXPECT_EQ(asked, std::vector<std::string>{"Rename Error"});
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The group rename was not successfull.\r\rimg01.bmp was not renamed to img03.bmp.\r", 0), 0u)
        << told[0];
    EXPECT_NE(told[0].find("taken"), std::string::npos) << told[0];
    EXPECT_EQ(ReadAll(here + "\\img01.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\Beach3.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\Beach4.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
}

TEST(GroupRenameFailureText, NamesTheFileAndTheReasonWhenKnown) {
    struct {
        const char *oldPath, *newPath, *why, *text;
    } rows[] = {
        {"C:\\p\\a.jpg", "C:\\p\\b.jpg", "Unable to rename b.jpg: the name is taken.",
         "The group rename was not successfull.\r\ra.jpg was not renamed to b.jpg.\rUnable to rename b.jpg: the name is taken."},
        {"", "", "Rename Aborted", "The group rename was not successfull.\r\rRename Aborted"},
        {"", "", "", "The group rename was not successfull."},
    };
    for (auto& r : rows) EXPECT_EQ(GroupRenameFailureText(r.oldPath, r.newPath, r.why), r.text) << r.why;
}

// A label edited in the list to a name that is taken: the message says whose name it is.
TEST_F(BrowserFileOpsTest, InPlaceRenameToATakenNameSaysWhy) {
    CreateDirectoryW(Utf8ToWide(here + "\\album.bmp").c_str(), nullptr);
    struct {
        const char* typed;
        const char* message;
    } rows[] = {
        {"img02", "Can not rename img01.bmp.\r\rA file named img02.bmp already exists here."},
        {"album", "Can not rename img01.bmp.\r\rA folder named album.bmp already exists here."},
    };
    for (auto& r : rows) {
        SCOPED_TRACE(r.typed);
        Boxes().shown.clear();
        Select({"img01.bmp"});
        TListItem* item = Item("img01.bmp");
        ASSERT_NE(item, nullptr);
        RenameInPlace(*Panes().ListView1, *item, r.typed);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PumpUntil([&] { return !Boxes().shown.empty(); }));
        EXPECT_EQ(Boxes().shown.back().text, r.message);
        EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
        EXPECT_NE(ReadAll(here + "\\img02.bmp"), "(missing)");
    }
}

// A prefix is part of a name: a folder separator in it would name another folder. The dialog
// says so plainly and stays open; no file moves and nothing is asked file by file.
TEST_F(BrowserFileOpsTest, GroupRenameRefusesAPrefixWithAFolderSeparator) {
    CreateDirectoryW(Utf8ToWide(here + "\\sub").c_str(), nullptr);
    for (const char* prefix : {"sub\\x", "..\\x", "sub/x", "\\x"}) {
        SCOPED_TRACE(prefix);
        Boxes().shown.clear();
        const int reports = ErrorReportsAnswered();
        Select({"img01.bmp", "img03.bmp"});
        TfrmGroupRename form(nullptr, B());
        form.txtFilename->SetText(prefix);
        form.seInc->SetValue(1);
        form.rgIncrement->SetItemIndex(0);
        std::vector<std::string> asked;
        TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
            asked.push_back(f.Caption());
            return foaCancel;
        });
        bool closes = true;
        try {
            closes = form.OKClick();
        } catch (const std::exception&) {
            ADD_FAILURE() << "the refusal escaped the dialog";
        }
        SetModalService(previous);
        EXPECT_FALSE(closes);
        EXPECT_TRUE(asked.empty());
        EXPECT_EQ(ErrorReportsAnswered(), reports);
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_EQ(Boxes().shown[0].text, "The group rename was not successfull.\r\r"
                                         "A file prefix can not hold \"\\\" or \"/\".");
        EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");
        EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
        EXPECT_EQ(ReadAll(here + "\\sub\\x1.bmp"), "(missing)");
        EXPECT_EQ(ReadAll(root + "x1.bmp"), "(missing)");
    }
    EXPECT_TRUE(BarrierExceptions().empty());
}

// A group rename in which one file takes the name another gave up (img02 -> img01, then
// img03 -> img02) is undone last file first: each name is free again when its file takes it back.
TEST_F(BrowserFileOpsTest, UndoOfAGroupRenameWhoseNamesPassOnRestoresEveryName) {
    const std::string two = ReadAll(here + "\\img02.bmp"), three = ReadAll(here + "\\img03.bmp");
    ASSERT_NE(two, three);
    {
        TStringList from, to;
        from.Add(here + "\\img01.bmp");
        to.Add(here + "\\first.bmp");
        ASSERT_TRUE(B().DoRenameItems(from, to));
    }
    Select({"img02.bmp", "img03.bmp"});
    {
        TfrmGroupRename form(nullptr, B());
        form.txtFilename->SetText("img0");
        form.seInc->SetValue(1);
        form.rgIncrement->SetItemIndex(0);
        ASSERT_TRUE(form.OKClick());
    }
    ASSERT_TRUE(ReadAll(here + "\\img01.bmp") == two);
    ASSERT_TRUE(ReadAll(here + "\\img02.bmp") == three);
    std::vector<std::string> asked;
    SetModalService([&](TForm& f) -> std::optional<int> {
        asked.push_back(f.Caption());
        return foaCancel;
    });
    Run("Undo");
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_EQ(ReadAll(here + "\\img01.bmp"), "(missing)");
    EXPECT_TRUE(ReadAll(here + "\\img02.bmp") == two);
    EXPECT_TRUE(ReadAll(here + "\\img03.bmp") == three);
    // Undone again, the group rename is done again, first file first.
    asked.clear();
    Run("Undo");
    EXPECT_TRUE(asked.empty()) << asked.front();
    EXPECT_TRUE(ReadAll(here + "\\img01.bmp") == two);
    EXPECT_TRUE(ReadAll(here + "\\img02.bmp") == three);
}

TEST_F(BrowserFileOpsTest, GroupRenameStartIsASpinEditFromOneToAMillion) {
    TfrmGroupRename form(nullptr, B());
    EXPECT_GE(form.seInc->Value(), 1);
    form.seInc->SetValue(0);
    EXPECT_EQ(form.seInc->Value(), 1);
    form.seInc->SetValue(2000000);
    EXPECT_EQ(form.seInc->Value(), 1000000);
    form.seInc->Step(1);
    EXPECT_EQ(form.seInc->Value(), 1000000);
    form.seInc->SetValue(41);
    form.seInc->Step(1);
    EXPECT_EQ(form.seInc->Text(), "42");
}

// The group rename dialog as it opens over three selected files: every text whole, nothing
// hanging out of the window.
TEST_F(BrowserFileOpsTest, GroupRenameDialogAsItShows) {
    Select({"img01.bmp", "img02.bmp", "img03.bmp"});
    TfrmGroupRename form(nullptr, B());
    form.txtFilename->SetText("Holiday");
    form.UpdatePreview();
    form.Show();
    Pump();
    SaveWindowShot(form.Handle(), "group_rename");
    EXPECT_EQ(CutOffControls(form.Handle()), std::vector<std::string>{});
    ASSERT_EQ(ListView_GetItemCount(form.lvFiles->Handle()), 3);
    EXPECT_EQ(CellText(*form.lvFiles, 0, 0), "img01.bmp");
    EXPECT_EQ(CellText(*form.lvFiles, 2, 1), "Holiday3.bmp");
    form.Hide();
}

TEST_F(BrowserFileOpsTest, OverwriteQuestionShowsBothPictures) {
    CopyFileW(Utf8ToWide(here + "\\img03.bmp").c_str(), Utf8ToWide(there + "\\img02.bmp").c_str(), FALSE);
    TRef<IFSItem> folder = FileSystem()->GetItem(there);
    folder->RefreshFiles();
    TRef<IFSItem> source = FileSystem()->GetItem(here + "\\img02.bmp");
    TRef<IFSItem> existing = FileSystem()->GetItem(there + "\\img02.bmp");
    std::unique_ptr<TFileOpDialog> d = CreateOverwriteDialog(source.Get(), existing.Get(), folder, "img02.bmp", true);
    d->Show();
    Pump();
    EXPECT_TRUE(d->pnlImages->Visible());
    EXPECT_NE(d->lblSourceValues->Caption().find("Size: "), std::string::npos);
    EXPECT_NE(d->lblDestValues->Caption().find("Modified: "), std::string::npos);
    // The buttons stand in one row from the right edge, Cancel rightmost.
    EXPECT_GT(d->Button[5]->Left(), d->Button[4]->Left());
    EXPECT_EQ(d->Button[5]->Caption(), "&Cancel");
    EXPECT_EQ(d->Button[0]->Caption(), "Y&es To All");
    SaveWindowBitmap(d->Handle(), root + "overwrite.bmp");
    EXPECT_EQ(CutOffControls(d->Handle()), std::vector<std::string>{});
    if (const char* keep = getenv("GLIMMORA_SHOTS")) SaveWindowBitmap(d->Handle(), std::string(keep) + "\\overwrite.bmp");
    d->Hide();
}

TEST_F(BrowserFileOpsTest, SorterRenamePromptKeepsTheExtensionAndRefusesBadNames) {
    Bars().btnSorter->Click();
    ASSERT_TRUE(Bars().btnSorter->Down());
    struct {
        const char* typed;
        const char* expectedFile;
    } rows[] = {{"x:y", "img01.bmp"}, {"beach", "beach.bmp"}};
    for (auto& r : rows) {
        SCOPED_TRACE(r.typed);
        Select({std::string(ReadAll(here + "\\img01.bmp") != "(missing)" ? "img01.bmp" : "beach.bmp")});
        std::string offered;
        TModalService previous = SetModalService([&](TForm& f) -> std::optional<int> {
            auto& form = dynamic_cast<TfrmRenameFile&>(f);
            EXPECT_EQ(form.Caption(), "Rename File");
            offered = form.txtRename->Text();
            form.txtRename->SetText(r.typed);
            return mrOk;
        });
        Run("Rename file");
        SetModalService(previous);
        EXPECT_EQ(offered, "img01.bmp");
        EXPECT_NE(ReadAll(here + "\\" + r.expectedFile), "(missing)");
    }
    EXPECT_EQ(Status(), "One item sucessfully renamed");
    Bars().btnSorter->Click();
}

TEST(FileOpsText, ReportsAndHints) {
    EXPECT_EQ(fileopstext::Report(1, "copied"), "One item sucessfully copied");
    EXPECT_EQ(fileopstext::Report(0, "copied"), "0 items sucessfully copied");
    EXPECT_EQ(fileopstext::Report(3, "deleted", "folder"), "3 folders sucessfully deleted");
    EXPECT_EQ(fileopstext::Failure("moved"), "Items not sucessfully moved");
    EXPECT_EQ(fileopstext::UndoHint(foMove, {"a", "b"}, {"c", "d"}), "Last Action:\rMove\ra\r\nb\r\nto\rc\r\nd\r\n");
}

TEST_F(BrowserFileOpsTest, FavouriteButtonsCopyAndMoveTheSelectionButNeverIntoItsOwnFolder) {
    TToolbarButton* fav = Bars().btnFav[0];
    fav->SetTag(1);
    fav->SetHint(here);  // the list's own folder: neither zone does anything
    Select({"img01.bmp"});
    W().SetLastStatusMessage("");
    W().FavoriteMouseDown(fav, 5);
    W().FavoriteMouseDown(fav, 30);
    EXPECT_EQ(Status(), "");
    EXPECT_NE(ReadAll(here + "\\img01.bmp"), "(missing)");

    fav->SetHint(there);
    W().FavoriteMouseDown(fav, 5);  // copy zone
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), ReadAll(here + "\\img01.bmp"));
    Select({"img03.bmp"});
    W().FavoriteMouseDown(fav, 30);  // move zone
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "(missing)");
    EXPECT_NE(ReadAll(there + "\\img03.bmp"), "(missing)");
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");
    EXPECT_TRUE(Boxes().shown.empty());
}

TEST_F(BrowserFileOpsTest, DroppedFilesAreCopiedOrMovedExceptIntoTheirOwnFolder) {
    TStringList files;
    files.Add(there + "\\img02.bmp");  // already in the target folder: left out
    W().SetLastStatusMessage("");
    W().DropFilesInto(files, there, dtCopy);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(ReadAll(there + "\\img02.bmp"), "the user's own");

    files.Add(here + "\\img01.bmp");
    W().DropFilesInto(files, there, dtCopy);
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), ReadAll(here + "\\img01.bmp"));
    files.Clear();
    files.Add(here + "\\img03.bmp");
    W().DropFilesInto(files, there, dtLink);  // links are not made
    EXPECT_NE(ReadAll(here + "\\img03.bmp"), "(missing)");
    W().DropFilesInto(files, there, dtMove);
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "(missing)");
    EXPECT_NE(ReadAll(there + "\\img03.bmp"), "(missing)");
}

TEST_F(BrowserFileOpsTest, GroupKeywordAssignGivesTheChosenKeywordToEverySelectedImage) {
    Select({"img01.bmp", "img02.bmp"});
    std::vector<std::string> shown;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        shown.push_back(form.Caption());
        auto* dialog = dynamic_cast<TfrmGroupKeywordAssign*>(&form);
        if (!dialog) return mrCancel;
        dialog->Show();
        dialog->cklstKeywords->Toggle(3);
        dialog->btnOk->Click();
        dialog->Hide();
        return mrOk;
    });
    Run("Group keyword assign");
    SetModalService(previous);
    EXPECT_EQ(shown, (std::vector<std::string>{"Group Keyword Assign"}));
    for (const char* name : {"img01.bmp", "img02.bmp", "img03.bmp"}) {
        TRef<IFSItem> item = FileSystem()->GetItem(here + "\\" + name);
        ASSERT_TRUE(item) << name;
        TRef<IKVMeta> meta = item->GetMeta();
        ASSERT_TRUE(meta) << name;
        EXPECT_EQ(HasKeyword(meta->GetKeywords(), 3), std::string(name) != "img03.bmp") << name;
    }
}

TEST_F(BrowserFileOpsTest, CopyAndMoveToAPickedFolderStartAtTheListsFolderAndStopOnCancel) {
    // The picker is answered as a user would: the folder chosen in its tree, then OK.
    std::vector<std::string> starts, captions;
    std::string answer;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectDir*>(&form);
        if (!picker) return std::nullopt;
        starts.push_back(picker->SelectedPath());
        captions.push_back(picker->Caption());
        if (answer.empty()) return mrCancel;
        picker->tvFolders->SetPath(answer);
        return mrOk;
    });
    Select({"img01.bmp"});
    W().SetLastStatusMessage("");
    Run("Copy to a folder");  // cancelled
    Run("Move to a folder");
    EXPECT_EQ(Status(), "");
    answer = there;
    Run("Copy to a folder");
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_EQ(ReadAll(there + "\\img01.bmp"), ReadAll(here + "\\img01.bmp"));
    Select({"img03.bmp"});
    Run("Move to a folder");
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_EQ(ReadAll(here + "\\img03.bmp"), "(missing)");
    Select({});
    Run("Copy to a folder");
    EXPECT_EQ(Status(), "Cannot copy: no files selected");
    SetModalService(previous);
    ASSERT_EQ(starts.size(), 5u);
    for (const std::string& s : starts) EXPECT_TRUE(SameText(s, here)) << s;
    EXPECT_TRUE(SameText(captions[0], "Select Directory - " + here)) << captions[0];
}

// The keys of a name being edited belong to its edit box: Delete, F2, Ctrl+C, Ctrl+X, Ctrl+V,
// Ctrl+Z and Ctrl+A edit the text and touch no file, in the list's editor and in the tree's.
class BrowserLabelEditKeysTest : public BrowserFileOpsTest {
protected:
    void PrepareFolders() override {
        BrowserFileOpsTest::PrepareFolders();
        CreateDirectoryW(Utf8ToWide(here + "\\album").c_str(), nullptr);
    }
    // The key posted to the edit box with the modifiers held, run by the message loop.
    void PressIn(HWND edit, WORD key, bool ctrl) {
        BYTE state[256], saved[256];
        GetKeyboardState(state);
        std::copy(std::begin(state), std::end(state), std::begin(saved));
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        SetKeyboardState(state);
        PostMessageW(edit, WM_KEYDOWN, key, 1);
        PostMessageW(edit, WM_KEYUP, key, 0xC0000001);
        Pump();
        SetKeyboardState(saved);
    }
    void PressAll(HWND edit) {
        const struct {
            WORD key;
            bool ctrl;
        } keys[] = {{VK_DELETE, false}, {VK_F2, false}, {'C', true}, {'X', true}, {'V', true}, {'Z', true}, {'A', true}, {VK_DELETE, false}};
        for (const auto& k : keys) PressIn(edit, k.key, k.ctrl);
    }
    // Opens the editor with `open`, sends every key into it and checks that nothing was touched.
    // Another test's window on the shared display may take the focus and so close the editor
    // part way: then it is opened again, until the keys met an editor that stayed open.
    void PressAllInEditor(const std::function<HWND()>& open, const std::function<bool()>& editing) {
        bool stayed = false;
        for (int attempt = 0; attempt < 5 && !stayed; ++attempt) {
            const HWND edit = open();
            ASSERT_NE(edit, nullptr);
            PressAll(edit);
            stayed = editing();
            ExpectNothingTouched();
            if (IsWindow(edit)) SendMessageW(edit, WM_KEYDOWN, VK_ESCAPE, 0);
            Pump();
        }
        EXPECT_TRUE(stayed) << "the editor never stayed open";
    }
    void ExpectNothingTouched() {
        for (const char* name : {"img01.bmp", "img02.bmp", "img03.bmp"}) EXPECT_NE(ReadAll(here + "\\" + name), "(missing)") << name;
        EXPECT_TRUE(DirectoryExists(here + "\\album"));
        EXPECT_TRUE(DirectoryExists(here));
        EXPECT_EQ(W().CutCopyList().Count(), 0);
        EXPECT_EQ(W().Undo().action, foNone);
        EXPECT_TRUE(Boxes().shown.empty());
    }
};

TEST_F(BrowserLabelEditKeysTest, KeysInTheListsNameEditorStayInIt) {
    Select({"img01.bmp", "img02.bmp"});
    Pump();
    TListItem* item = Item("img01.bmp");
    ASSERT_NE(item, nullptr);
    PressAllInEditor(
        [&] {
            Panes().ListView1->SetFocus();
            item->EditCaption();
            return reinterpret_cast<HWND>(SendMessageW(Panes().ListView1->Handle(), LVM_GETEDITCONTROL, 0, 0));
        },
        [&] { return Panes().ListView1->IsEditing(); });
}

TEST_F(BrowserLabelEditKeysTest, KeysInTheTreesNameEditorStayInIt) {
    TTreeNode* node = NodeOf(here + "\\album");
    ASSERT_NE(node, nullptr);
    Panes().TreeView1->SetSelected(node);
    Pump();
    PressAllInEditor(
        [&] {
            Panes().TreeView1->SetFocus();
            node->EditText();
            return reinterpret_cast<HWND>(SendMessageW(Panes().TreeView1->Handle(), TVM_GETEDITCONTROL, 0, 0));
        },
        [&] { return Panes().TreeView1->IsEditing(); });
}

// While a batch runs only the main window is disabled: a toolbar floating beside it and the tray
// icon's menu still take clicks. A command clicked there waits for nothing and does nothing: the
// running move keeps its lists and its Undo record, and no error window comes up.
TEST_F(BrowserFileOpsTest, CommandsClickedWhileABatchRunsDoNothing) {
    Select({"img01.bmp", "img03.bmp"});
    Pump();
    ASSERT_TRUE(Bars().btnDelete->Enabled());
    const int reports = ErrorReportsAnswered();
    TFileOpHost host = SetFileOpHost({});
    TFileOpHost clicking = host;
    int clicks = 0;
    clicking.onProgress = [&](int, int) {
        if (clicks++ > 0) return;
        Bars().btnDelete->Click();
    };
    SetFileOpHost(clicking);
    W().MoveSelectedItems(there);
    SetFileOpHost(host);
    EXPECT_GT(clicks, 0);
    EXPECT_NE(ReadAll(there + "\\img01.bmp"), "(missing)");
    EXPECT_NE(ReadAll(there + "\\img03.bmp"), "(missing)");
    EXPECT_NE(ReadAll(here + "\\img02.bmp"), "(missing)");
    EXPECT_EQ(W().Undo().action, foMove);
    EXPECT_EQ(W().Undo().sources, (std::vector<std::string>{here + "\\img01.bmp", here + "\\img03.bmp"}));
    EXPECT_EQ(W().CutCopyList().Count(), 0);
    EXPECT_EQ(ErrorReportsAnswered(), reports);
    EXPECT_TRUE(Boxes().shown.empty());
}
