// Files dropped on the main window by another program, through the window's own drop targets
// at the COM level: hovering the tree moves its selection without loading folders and gives it
// back when the drag leaves; a drop on the list goes to the list's folder; files never go into
// the folder they come from, the others are copied there.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/Browser.h"
#include "App/BrowserFixture.h"
#include "App/ErrorHandler.h"
#include "App/dlgException.h"
#include "Platform/Dialogs.h"
#include "Components/DragDrop.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/KVStatusBar.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

class BrowserOleDropsTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        Preferences->General().SetOption(gpEmptyRecycleBinOnExit, false);
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
    TKVTreeNode* NodeOf(const std::string& path) {
        std::vector<TTreeNode*> todo = {Panes().TreeView1->Items().GetFirstNode()};
        while (!todo.empty()) {
            TTreeNode* n = todo.back();
            todo.pop_back();
            for (; n != nullptr; n = n->GetNextSibling()) {
                auto* kv = dynamic_cast<TKVTreeNode*>(n);
                if (kv && kv->Folder() && SameText(kv->Folder()->GetFullPath(), path)) return kv;
                if (n->GetFirstChild()) todo.push_back(n->GetFirstChild());
            }
        }
        return nullptr;
    }
    POINTL ScreenPointOf(TTreeNode* node) {
        RECT r = node->DisplayRect(true);
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(Panes().TreeView1->Handle(), &p);
        return POINTL{p.x, p.y};
    }
    std::string StatusMessage() { return Panel(3); }
};

TEST_F(BrowserOleDropsTest, HoveringTheTreeGivesTheSelectionBackWhenTheDragLeaves) {
    TTreeNode* start = Panes().TreeView1->Selected();
    TKVTreeNode* other = NodeOf(BrowseFolders().other);
    ASSERT_NE(other, nullptr);
    TDropFileSource source(nullptr);
    source.Files().Add(BrowseFolders().pics + "\\" + BrowseFolders().images[0].name);
    IDropTarget* target = Panes().DropFileTarget_Tree->DropTarget();
    DWORD effect = 0;
    ASSERT_EQ(target->DragEnter(source.DataObject(), MK_LBUTTON, ScreenPointOf(other), &effect), S_OK);
    EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_COPY));
    EXPECT_EQ(target->DragOver(MK_LBUTTON, ScreenPointOf(other), &effect), S_OK);
    EXPECT_EQ(Panes().TreeView1->Selected(), other);
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_EQ(Panes().TreeView1->Selected(), start);
    // Whatever the tree's delayed change notice does afterwards, the list stays in its folder.
    Pump();
    FireFolderTimer();
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_TRUE(SameText(B().CurrentFolderPath(), BrowseFolders().pics));
    EXPECT_EQ(Panes().TreeView1->Selected(), start);
}

// The folder the hover started from may go while the drag is on (another program deleted it):
// when the drag leaves there is nothing to give back, and the tree keeps a node it has.
TEST_F(BrowserOleDropsTest, AStartFolderGoneDuringTheHoverIsNotGivenBack) {
    TTreeNode* start = Panes().TreeView1->Selected();
    TKVTreeNode* other = NodeOf(BrowseFolders().other);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(static_cast<TTreeNode*>(other), start);
    TDropFileSource source(nullptr);
    source.Files().Add(BrowseFolders().pics + "\\" + BrowseFolders().images[0].name);
    IDropTarget* target = Panes().DropFileTarget_Tree->DropTarget();
    DWORD effect = 0;
    ASSERT_EQ(target->DragEnter(source.DataObject(), MK_LBUTTON, ScreenPointOf(other), &effect), S_OK);
    target->DragOver(MK_LBUTTON, ScreenPointOf(other), &effect);
    ASSERT_EQ(Panes().TreeView1->Selected(), static_cast<TTreeNode*>(other));
    start->Delete();
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_EQ(Panes().TreeView1->Selected(), static_cast<TTreeNode*>(other));
    EXPECT_FALSE(Panes().tmrScroll->Enabled());
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(BrowserOleDropsTest, DropsGoToTheFolderUnderTheCursorOrTheListsFolder) {
    Preferences->General().SetOption(gpConfirmFileCopy, false);
    TDropFileSource fromPics(nullptr);
    fromPics.Files().Add(BrowseFolders().pics + "\\" + BrowseFolders().images[0].name);
    DWORD effect = 0;
    // On the list, files from the list's own folder go nowhere.
    IDropTarget* list = Panes().DropFileTarget_List->DropTarget();
    POINTL anywhere{10, 10};
    ASSERT_EQ(list->DragEnter(fromPics.DataObject(), MK_LBUTTON, anywhere, &effect), S_OK);
    EXPECT_EQ(list->Drop(fromPics.DataObject(), 0, anywhere, &effect), S_OK);
    EXPECT_NE(StatusMessage(), "{Not Yet Implemented}");

    // On the tree they go to the folder dropped on; that folder loads.
    IDropTarget* tree = Panes().DropFileTarget_Tree->DropTarget();
    TKVTreeNode* other = NodeOf(BrowseFolders().other);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(tree->DragEnter(fromPics.DataObject(), MK_LBUTTON, ScreenPointOf(other), &effect), S_OK);
    tree->DragOver(MK_LBUTTON, ScreenPointOf(other), &effect);
    EXPECT_EQ(tree->Drop(fromPics.DataObject(), 0, ScreenPointOf(other), &effect), S_OK);
    EXPECT_EQ(StatusMessage(), "One item sucessfully copied");
    EXPECT_TRUE(PumpUntil([&] { return SameText(B().CurrentFolderPath(), BrowseFolders().other); }));
    EXPECT_TRUE(Panes().DropFileTarget_Tree->Files().Count() == 0);
    // The copy is there; it goes again, as the other tests know the folder with its one image.
    const std::string copied = BrowseFolders().other + "\\" + BrowseFolders().images[0].name;
    EXPECT_TRUE(FileExists(copied));
    DeleteFileW(Utf8ToWide(copied).c_str());
}

// A drop that brings no file names (here: a list the sender cannot spell in its code page) ends
// the hover all the same: the tree shows the list's folder again and follows clicks again.
TEST_F(BrowserOleDropsTest, ADropWithoutNamesEndsTheHoverLikeALeave) {
    TTreeNode* start = Panes().TreeView1->Selected();
    TKVTreeNode* other = NodeOf(BrowseFolders().other);
    ASSERT_NE(other, nullptr);
    TDropFileSource unreadable(nullptr);
    unreadable.Files().Add(BrowseFolders().root + "\u5199\u771f-not-there.jpg");
    for (TDropFileTarget* t : {Panes().DropFileTarget_Tree, Panes().DropFileTarget_List}) {
        IDropTarget* target = t->DropTarget();
        DWORD effect = DROPEFFECT_COPY;
        ASSERT_EQ(target->DragEnter(unreadable.DataObject(), MK_LBUTTON, ScreenPointOf(other), &effect), S_OK);
        target->DragOver(MK_LBUTTON, ScreenPointOf(other), &effect);
        EXPECT_EQ(target->Drop(unreadable.DataObject(), 0, ScreenPointOf(other), &effect), S_OK);
        EXPECT_EQ(effect, static_cast<DWORD>(DROPEFFECT_NONE));
        EXPECT_EQ(Panes().TreeView1->Selected(), start) << t->Name();
        EXPECT_FALSE(Panes().tmrScroll->Enabled()) << t->Name();
    }
    // A click on another folder loads it.
    Panes().TreeView1->SetSelected(other);
    Pump();
    FireFolderTimer();
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_TRUE(SameText(B().CurrentFolderPath(), BrowseFolders().other));
    EXPECT_TRUE(BarrierExceptions().empty());
}

TEST_F(BrowserOleDropsTest, AltDragsOfferTheSelectionToOtherProgramsAndTheTargetsComeBack) {
    const std::string name = BrowseFolders().images[0].name;
    SelectOnly(name);
    W().ListView1MouseDown(TMouseButton::mbRight, ssRight);
    EXPECT_EQ(Panes().ListView1->Tag(), 1);
    // No button is held in the test: the system's drag loop ends at once without a drop.
    W().ListView1MouseDown(TMouseButton::mbLeft, ssLeft | ssAlt);
    EXPECT_EQ(Panes().ListView1->Tag(), 0);  // each drag marks its own button
    ASSERT_EQ(Panes().DropFileSource_List->Files().Count(), 1);
    EXPECT_TRUE(SameText(Panes().DropFileSource_List->Files()[0], BrowseFolders().pics + "\\" + name));
    EXPECT_EQ(Panes().DropFileTarget_List->RegisteredControl(), Panes().ListView1);
    EXPECT_EQ(Panes().DropFileTarget_Tree->RegisteredControl(), Panes().TreeView1);

    W().TreeView1MouseDown(TMouseButton::mbLeft, ssLeft | ssAlt);
    ASSERT_EQ(Panes().DropFileSource_Tree->Files().Count(), 1);
    EXPECT_TRUE(SameText(Panes().DropFileSource_Tree->Files()[0], BrowseFolders().pics));
    EXPECT_FALSE(Panes().TreeView1->ReadOnly());
    EXPECT_EQ(Panes().DropFileTarget_Tree->RegisteredControl(), Panes().TreeView1);
    EXPECT_TRUE(BarrierExceptions().empty());
}

// A file operation's questions let the message loop run, and another program may drop files on
// the window meanwhile (the system hands drops to a window its dialog has disabled). Such a drop
// is refused and reported so: it must neither take the running batch's place in the window's
// work lists nor be taken for done by its source.
class BrowserOleDropsScratchTest : public BrowserScratchFixture {
protected:
    std::string elsewhere;
    void PrepareFolders() override {
        elsewhere = root + "elsewhere";
        CreateDirectoryW(Utf8ToWide(elsewhere).c_str(), nullptr);
        CopyFileW(Utf8ToWide(BrowseFolders().pics + "\\img01.bmp").c_str(), Utf8ToWide(elsewhere + "\\dropped.bmp").c_str(),
                  FALSE);
    }
};

TEST_F(BrowserOleDropsScratchTest, ADropWhileAFileOperationRunsIsRefusedAndTheOperationGoesOn) {
    const std::string dropped = elsewhere + "\\dropped.bmp";
    TDropFileSource source(nullptr);
    source.Files().Add(dropped);
    std::vector<DWORD> effects;
    TFileOpWindows windows = FileOpWindows();
    windows.confirmMove = [&](const std::string&, const std::string&, int, bool&) {
        for (TDropFileTarget* t : {Panes().DropFileTarget_List, Panes().DropFileTarget_Tree}) {
            IDropTarget* target = t->DropTarget();
            DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            POINTL at{10, 10};
            target->DragEnter(source.DataObject(), MK_LBUTTON, at, &effect);
            effects.push_back(effect);
            // Nor does the tree scroll or open folders under it meanwhile.
            EXPECT_FALSE(Panes().tmrScroll->Enabled());
            effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            target->DragOver(MK_LBUTTON, at, &effect);
            effects.push_back(effect);
            effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
            target->Drop(source.DataObject(), 0, at, &effect);
            effects.push_back(effect);
        }
        return static_cast<int>(foaYes);
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    Preferences->General().SetOption(kConfirmMoveBit, true);
    Select({"img01.bmp"});
    W().MoveSelectedItems(there);
    SetFileOpWindows(std::move(previous));

    for (DWORD e : effects) EXPECT_EQ(e, static_cast<DWORD>(DROPEFFECT_NONE));
    // The move did what it was asked, the dropped file stayed where its program has it.
    EXPECT_TRUE(FileExists(there + "\\img01.bmp"));
    EXPECT_FALSE(FileExists(here + "\\img01.bmp"));
    EXPECT_TRUE(FileExists(dropped));
    EXPECT_FALSE(FileExists(here + "\\dropped.bmp"));
    EXPECT_FALSE(FileExists(there + "\\dropped.bmp"));
    ASSERT_EQ(W().Undo().sources.size(), 1u);
    EXPECT_TRUE(SameText(W().Undo().sources[0], here + "\\img01.bmp"));
    EXPECT_EQ(Status(), "One item sucessfully moved");
    // The tree follows its clicks again.
    EXPECT_TRUE(Panes().TreeView1->OnChange != nullptr);
    EXPECT_TRUE(BarrierExceptions().empty());
}

// The slide show deletes through the main window; asked while a move of the window waits on its
// question, it takes nothing, and the move and its undo record stay as they were.
TEST_F(BrowserOleDropsScratchTest, TheSlideShowsDeleteWhileAFileOperationRunsTakesNothing) {
    bool deleted = true;
    TFileOpWindows windows = FileOpWindows();
    windows.confirmMove = [&](const std::string&, const std::string&, int, bool&) {
        deleted = W().DeleteFileByPath(here + "\\img02.bmp");
        return static_cast<int>(foaYes);
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    Preferences->General().SetOption(kConfirmMoveBit, true);
    Select({"img01.bmp"});
    W().MoveSelectedItems(there);
    SetFileOpWindows(std::move(previous));

    EXPECT_FALSE(deleted);
    EXPECT_TRUE(FileExists(here + "\\img02.bmp"));
    EXPECT_TRUE(FileExists(there + "\\img01.bmp"));
    EXPECT_FALSE(FileExists(here + "\\img01.bmp"));
    ASSERT_EQ(W().Undo().sources.size(), 1u);
    EXPECT_TRUE(SameText(W().Undo().sources[0], here + "\\img01.bmp"));
    EXPECT_EQ(Status(), "One item sucessfully moved");
}

// Some programs name dropped files by their short (8.3) paths. A copy takes the file's own name,
// and a file of the list's own folder, so named, is still one of that folder: nothing is asked
// about putting it over itself.
TEST_F(BrowserOleDropsScratchTest, FilesNamedByTheirShortPathsAreKnownByTheirOwnNames) {
    auto shortOf = [](const std::string& path) {
        wchar_t buf[MAX_PATH];
        DWORD n = GetShortPathNameW(Utf8ToWide(path).c_str(), buf, MAX_PATH);
        return n > 0 && n < MAX_PATH ? WideToUtf8(std::wstring(buf, n)) : std::string();
    };
    const std::string longName = elsewhere + "\\A picture with a long name.bmp";
    ASSERT_TRUE(MoveFileW(Utf8ToWide(elsewhere + "\\dropped.bmp").c_str(), Utf8ToWide(longName).c_str()));
    const std::string fromElsewhere = shortOf(longName), fromHere = shortOf(here + "\\img01.bmp");
    ASSERT_FALSE(fromElsewhere.empty());
    ASSERT_NE(ExtractFileName(fromElsewhere), ExtractFileName(longName));
    ASSERT_FALSE(fromHere.empty());
    ASSERT_FALSE(SameText(ExtractFilePath(fromHere), here + "\\"));
    int asked = 0;
    TFileOpWindows windows = FileOpWindows();
    windows.confirmOverwrite = [&](IFSItem*, IFSItem*, TRef<IFSItem>, std::string&, bool) {
        ++asked;
        return static_cast<int>(foaYes);
    };
    windows.copyError = [&](const std::string&, const std::string&) {
        ++asked;
        return static_cast<int>(foaSkip);
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    TStringList files;
    files.Add(fromHere);
    files.Add(fromElsewhere);
    W().DropFilesInto(files, here, dtCopy);
    SetFileOpWindows(std::move(previous));
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(FileExists(here + "\\A picture with a long name.bmp"));
    // (The short name may name the copy too; it is not the copy's own name.)
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(Utf8ToWide(here + "\\" + ExtractFileName(fromElsewhere)).c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
        EXPECT_EQ(WideToUtf8(found.cFileName), "A picture with a long name.bmp");
        FindClose(h);
    }
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_TRUE(FileExists(longName));
}

// A whole drive offered by another program (its root, which has no name of its own) is not taken:
// there is no name to give its copy, and it would be taken for the folder dropped on itself.
TEST_F(BrowserOleDropsScratchTest, ADrivesRootIsNotTaken) {
    int asked = 0;
    TFileOpWindows windows = FileOpWindows();
    windows.confirmCopy = [&](const std::string&, const std::string&, int, bool&) {
        ++asked;
        return static_cast<int>(foaCancel);  // never copy a whole drive here
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    Preferences->General().SetOption(kConfirmCopyBit, true);
    TStringList files;
    files.Add("Z:\\");
    files.Add("C:");
    W().SetLastStatusMessage("");
    W().DropFilesInto(files, there, dtCopy);
    SetFileOpWindows(std::move(previous));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(Status(), "");
}

// Another program offering a stealth drive's own file over a folder inside that drive: the file is
// not taken into itself, and nothing fails.
class BrowserOleDropsDriveTest : public BrowserOleDropsScratchTest {
protected:
    std::string box;
    TRef<TCFileSystem> container;
    void PrepareFolders() override {
        BrowserOleDropsScratchTest::PrepareFolders();
        box = elsewhere + "\\box.vkd";
        TRef<TCFileSystem> fs = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, false);
        fs->GetRoot()->CreateFolder("Trips");
        fs->Close();
    }
    void SetUp() override {
        BrowserOleDropsScratchTest::SetUp();
        container = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, true, true);
        Pump();
    }
    void TearDown() override {
        if (TFileSystem* chain = FileSystem(); chain && container && chain->IsMounted(container.Get()))
            chain->Unmount(container.Get());
        container = nullptr;
        BrowserOleDropsScratchTest::TearDown();
    }
};

TEST_F(BrowserOleDropsDriveTest, ADrivesOwnFileIsNotTakenIntoTheDrive) {
    int reports = 0;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        if (dynamic_cast<TfrmException*>(&form)) ++reports;
        return mrOk;
    });
    TStringList files;
    files.Add(box);
    for (const std::string& folder : {box + "?\\", box + "?\\Trips"}) {
        W().SetLastStatusMessage("");
        W().DropFilesInto(files, folder, dtCopy);
        EXPECT_EQ(Status(), "") << folder;
    }
    SetModalService(std::move(previous));
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(FileExists(box));
    EXPECT_TRUE(FileSystem()->IsMounted(container.Get()));
}

// Alt with a press on a tree folder that is not the selected one offers the folder pressed on:
// the tree selects a folder only when the press ends without a drag, so the selection still
// names the folder shown before.
TEST_F(BrowserOleDropsTest, AltDragsFromTheTreeOfferTheFolderPressedOn) {
    TTreeNode* start = Panes().TreeView1->Selected();
    TKVTreeNode* other = NodeOf(BrowseFolders().other);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(static_cast<TTreeNode*>(other), start);
    other->MakeVisible();
    RECT r = other->DisplayRect(true);
    const POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    HWND tree = Panes().TreeView1->Handle();
    Panes().DropFileSource_Tree->Files().Clear();
    {
        THeldButton alt(VK_MENU);
        // The tree sees the mouse leave the press's spot: a drag, not a click.
        PostMessageW(tree, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(at.x + 40, at.y + 40));
        SendMessageW(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    }
    Pump();
    ASSERT_EQ(Panes().DropFileSource_Tree->Files().Count(), 1);
    EXPECT_TRUE(SameText(Panes().DropFileSource_Tree->Files()[0], BrowseFolders().other))
        << Panes().DropFileSource_Tree->Files()[0];
    EXPECT_EQ(Panes().DropFileTarget_Tree->RegisteredControl(), Panes().TreeView1);
    EXPECT_FALSE(Panes().TreeView1->ReadOnly());
}

// Moves the display's one mouse pointer: runs with no other test beside it.
class BrowserOleDropsPointerTest : public BrowserOleDropsTest {};

TEST_F(BrowserOleDropsPointerTest, HoveringTheTreeArmsTheOpeningTimerInTheMiddleBandOnly) {
    TDropFileSource source(nullptr);
    source.Files().Add(BrowseFolders().pics + "\\" + BrowseFolders().images[0].name);
    IDropTarget* target = Panes().DropFileTarget_Tree->DropTarget();
    DWORD effect = 0;
    TTreeView* tree = Panes().TreeView1;
    auto cursorAt = [&](int x, int y) {
        POINT p{x, y};
        ClientToScreen(tree->Handle(), &p);
        SetCursorPos(p.x, p.y);
        return POINTL{p.x, p.y};
    };
    // The timers read the real cursor. Nothing else on the display should move it while this
    // runs; still, a step during which it did not stay where it was put is taken again.
    auto stayed = [](POINTL at) {
        POINT now{};
        GetCursorPos(&now);
        return now.x == at.x && now.y == at.y;
    };
    POINTL top = cursorAt(tree->ClientWidth() / 2, 2);
    ASSERT_EQ(target->DragEnter(source.DataObject(), MK_LBUTTON, top, &effect), S_OK);
    const std::uintptr_t scroll = Panes().tmrScroll->TimerId();
    ASSERT_NE(scroll, 0u);
    for (const DWORD deadline = GetTickCount() + 10000;;) {
        top = cursorAt(tree->ClientWidth() / 2, 2);
        ASSERT_TRUE(timers.Fire(scroll));
        if (stayed(top) || GetTickCount() > deadline) break;
    }
    EXPECT_FALSE(Panes().tmrExpand->Enabled());  // the top edge scrolls, it opens nothing

    // A collapsed folder with sub-folders in the middle band opens after the cursor rests on it.
    TTreeNode* pics = NodeOf(BrowseFolders().pics);
    ASSERT_NE(pics, nullptr);
    pics->Collapse(false);
    RECT r = pics->DisplayRect(true);
    if (const int middle = (r.top + r.bottom) / 2; middle > 30 && middle < tree->ClientHeight() - 30) {
        for (const DWORD deadline = GetTickCount() + 10000;;) {
            r = pics->DisplayRect(true);  // where the folder is now, should rows have come above it
            const POINTL at = cursorAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            ASSERT_TRUE(timers.Fire(scroll));
            const bool armed = Panes().tmrExpand->Enabled();
            const bool fired = armed && timers.Fire(Panes().tmrExpand->TimerId());
            if (stayed(at) || GetTickCount() > deadline) {
                ASSERT_TRUE(armed);
                ASSERT_TRUE(fired);
                EXPECT_TRUE(pics->Expanded());
                EXPECT_FALSE(Panes().tmrExpand->Enabled());
                break;
            }
            pics->Collapse(false);
        }
    }
    EXPECT_EQ(target->DragLeave(), S_OK);
    EXPECT_FALSE(Panes().tmrScroll->Enabled());
}


// While the error report is open the tree neither scrolls nor opens folders under a resting drag.
TEST_F(BrowserOleDropsPointerTest, TheTreeStaysStillWhileTheErrorReportIsOpen) {
    TTreeView* tree = Panes().TreeView1;
    TTreeNode* pics = NodeOf(BrowseFolders().pics);
    ASSERT_NE(pics, nullptr);
    pics->Collapse(false);
    RECT r = pics->DisplayRect(true);
    const int middle = (r.top + r.bottom) / 2;
    if (middle <= 30 || middle >= tree->ClientHeight() - 30) GTEST_SKIP() << "the folder's row is in a scrolling band";
    int reports = 0;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        if (!dynamic_cast<TfrmException*>(&form)) return mrCancel;
        ++reports;
        POINT p{(r.left + r.right) / 2, middle};
        ClientToScreen(tree->Handle(), &p);
        SetCursorPos(p.x, p.y);
        Panes().tmrExpand->SetEnabled(true);
        Panes().tmrScroll->SetEnabled(true);
        EXPECT_TRUE(timers.Fire(Panes().tmrScroll->TimerId()));
        EXPECT_TRUE(timers.Fire(Panes().tmrExpand->TimerId()));
        EXPECT_FALSE(pics->Expanded());
        Panes().tmrExpand->SetEnabled(false);
        Panes().tmrScroll->SetEnabled(false);
        return mrOk;
    });
    HandleAppException("TreeView1 DragOver", "a failure", "Exception");
    SetModalService(std::move(previous));
    EXPECT_EQ(reports, 1);
}

}  // namespace
