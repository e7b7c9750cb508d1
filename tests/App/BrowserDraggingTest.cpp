// Drags inside the main window, driven by mouse messages over a folder of its own: list items onto
// a tree folder (moved, or copied with Ctrl), a right-button drag answered from its menu, onto a
// favourite button by zone, a tree folder onto another; Esc and drops on the files' own folder
// leave everything where it was.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "BrowserFixture.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "Platform/Dragging.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

namespace {

// Holds the mouse capture while posted moves play out: a move the system makes for a window
// appearing under the pointer would reach it, so the suite runs with no other test beside it.
class BrowserDraggingPointerTest : public BrowserScratchFixture {
protected:
    std::string inner;
    void PrepareFolders() override {
        inner = here + "\\inner";
        CreateDirectoryW(Utf8ToWide(inner).c_str(), nullptr);
    }
    void SetUp() override {
        BrowserScratchFixture::SetUp();
        if (TTreeNode* node = Panes().TreeView1->Selected()) node->Expand(false);
        Pump();
    }
    POINT Centre(TTreeNode* node) {
        RECT r = node->DisplayRect(true);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    POINT Centre(TListItem* item) {
        RECT r = item->DisplayRect(LVIR_LABEL);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A press on `from` at `at`, moves to `to` over `over`, and the release there (or Esc first).
    // The moves and the release wait in the queue; the press runs the drag.
    void Drag(TWinControl* from, POINT at, TControl* over, POINT to, bool right = false, bool ctrl = false,
              bool escape = false) {
        const WPARAM button = right ? MK_RBUTTON : MK_LBUTTON;
        const WPARAM keys = button | (ctrl ? MK_CONTROL : 0);
        auto post = [&](UINT msg, WPARAM k, POINT screen) {
            POINT p = from->ScreenToClient(screen);
            PostMessageW(from->Handle(), msg, k, MAKELPARAM(static_cast<short>(p.x), static_cast<short>(p.y)));
        };
        POINT start = from->ClientToScreen(at);
        post(WM_MOUSEMOVE, keys, POINT{start.x + 15, start.y + 15});
        post(WM_MOUSEMOVE, keys, POINT{start.x + 20, start.y + 20});
        POINT target = over->ClientToScreen(to);
        post(WM_MOUSEMOVE, keys, target);
        post(WM_MOUSEMOVE, keys, POINT{target.x + 1, target.y});
        if (escape) PostMessageW(from->Handle(), WM_KEYDOWN, VK_ESCAPE, 0);
        post(right ? WM_RBUTTONUP : WM_LBUTTONUP, ctrl ? MK_CONTROL : 0, POINT{target.x + 1, target.y});
        // Ctrl comes after the press: Wine's list toggles an item pressed with Ctrl at once, where
        // Windows waits for the release.
        THeldButton held(right ? VK_RBUTTON : VK_LBUTTON);
        SendMessageW(from->Handle(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, button, MAKELPARAM(at.x, at.y));
    }
    void DragItemsTo(TControl* over, POINT to, bool right = false, bool ctrl = false, bool escape = false) {
        TListItem* first = B().SelectedListItems().at(0);
        Drag(Panes().ListView1, Centre(first), over, to, right, ctrl, escape);
    }
    // Lets the posted drop menu open and closes it; the menu that was shown.
    TPopupMenu* AnswerMenu() {
        CloseNextPopupMenu();
        PumpUntil([] { return ClosedPopupMenu() != nullptr; }, 10000);
        Pump();
        return ClosedPopupMenu();
    }
    bool Exists(const std::string& path) { return FileExists(path) || DirectoryExists(path); }
};

TEST_F(BrowserDraggingPointerTest, ListItemsOntoATreeFolderMoveOrWithCtrlCopy) {
    Select({"img01.bmp", "img02.bmp"});
    TTreeNode* node = NodeOf(there);
    ASSERT_NE(node, nullptr);
    DragItemsTo(Panes().TreeView1, Centre(node), false, true);
    EXPECT_EQ(Status(), "2 items sucessfully copied");
    EXPECT_TRUE(Exists(there + "\\img01.bmp") && Exists(there + "\\img02.bmp"));
    EXPECT_TRUE(Exists(here + "\\img01.bmp") && Exists(here + "\\img02.bmp"));
    EXPECT_EQ(W().DraggingFrom(), TBrowserTestAccess::TDragFrom::dfNone);
    EXPECT_FALSE(Panes().tmrScroll->Enabled());
    EXPECT_EQ(GetCapture(), nullptr);

    Pump();
    Select({"img03.bmp"});
    node = NodeOf(there);
    DragItemsTo(Panes().TreeView1, Centre(node));
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_TRUE(Exists(there + "\\img03.bmp"));
    EXPECT_FALSE(Exists(here + "\\img03.bmp"));
}

TEST_F(BrowserDraggingPointerTest, EscapeAndTheFilesOwnFolderLeaveEverythingInPlace) {
    Select({"img01.bmp"});
    W().SetLastStatusMessage("");
    DragItemsTo(Panes().TreeView1, Centre(NodeOf(there)), false, false, true);
    EXPECT_EQ(W().DraggingFrom(), TBrowserTestAccess::TDragFrom::dfNone);
    Pump();
    // Onto the folder the list shows, and a folder item of the list onto itself.
    DragItemsTo(Panes().TreeView1, Centre(NodeOf(here)));
    Pump();
    Select({"inner"});
    ASSERT_NE(Panes().ListView1->Selected(), nullptr);
    DragItemsTo(Panes().TreeView1, Centre(NodeOf(inner)));
    Pump();
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Exists(here + "\\img01.bmp"));
    EXPECT_FALSE(Exists(there + "\\img01.bmp"));
    EXPECT_TRUE(Exists(inner));
    EXPECT_EQ(W().PendingDrop().from, TBrowserTestAccess::TDragFrom::dfNone);
}

TEST_F(BrowserDraggingPointerTest, RightButtonDropsAskWithAMenuWhoseChoiceRuns) {
    Select({"img01.bmp"});
    DragItemsTo(Panes().TreeView1, Centre(NodeOf(there)), true);
    // Nothing happens at the drop: the menu asks first.
    EXPECT_FALSE(Exists(there + "\\img01.bmp"));
    EXPECT_EQ(W().PendingDrop().from, TBrowserTestAccess::TDragFrom::dfList);
    EXPECT_TRUE(SameText(W().PendingDrop().target, there));
    EXPECT_EQ(AnswerMenu(), M().popFileOp);
    M().popFileOp_Copy->Click();
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_TRUE(Exists(there + "\\img01.bmp") && Exists(here + "\\img01.bmp"));
    // The choice is used up.
    EXPECT_EQ(W().PendingDrop().from, TBrowserTestAccess::TDragFrom::dfNone);
    EXPECT_EQ(Panes().ListView1->Tag(), 0);

    Select({"img02.bmp"});
    DragItemsTo(Panes().TreeView1, Centre(NodeOf(there)), true);
    EXPECT_EQ(AnswerMenu(), M().popFileOp);
    M().popFileOp_Move->Click();
    EXPECT_EQ(Status(), "One item sucessfully moved");
    EXPECT_TRUE(Exists(there + "\\img02.bmp"));
    EXPECT_FALSE(Exists(here + "\\img02.bmp"));

    // Onto a folder item of the list, its own menu; Move takes the selection into that folder.
    Pump();
    Select({"img03.bmp"});
    TListItem* folder = Item("inner");
    ASSERT_NE(folder, nullptr);
    DragItemsTo(Panes().ListView1, Centre(folder), true);
    EXPECT_EQ(AnswerMenu(), M().popListViewDrop);
    M().popListViewDrop_Move->Click();
    EXPECT_EQ(Status(), "One folder sucessfully moved");
    EXPECT_TRUE(Exists(inner + "\\img03.bmp"));
    EXPECT_FALSE(Exists(here + "\\img03.bmp"));
}

TEST_F(BrowserDraggingPointerTest, FavouriteButtonsTakeDropsByZone) {
    Bars().tbFavorites1->SetVisible(true);
    TToolbarButton* fav = Bars().btnFav[0];
    fav->SetHint(there);
    fav->SetTag(1);
    Pump();
    ASSERT_TRUE(fav->Showing());
    const int y = fav->Height() / 2;
    struct Row {
        const char* name;
        int x;
        bool copied, moved;
    } rows[] = {{"img01.bmp", 23, false, false}, {"img01.bmp", 60, false, false}, {"img01.bmp", 10, true, false},
                {"img02.bmp", 30, false, true}};
    for (const Row& r : rows) {
        Select({r.name});
        ASSERT_NE(Panes().ListView1->Selected(), nullptr) << r.name;
        DragItemsTo(fav, POINT{r.x, y});
        Pump();
        EXPECT_EQ(Exists(there + "\\" + r.name), r.copied || r.moved) << r.x;
        EXPECT_EQ(Exists(here + "\\" + r.name), !r.moved) << r.x;
    }
    // A button bound to the list's own folder takes nothing.
    fav->SetHint(here);
    Select({"img03.bmp"});
    DragItemsTo(fav, POINT{10, y});
    EXPECT_FALSE(Exists(there + "\\img03.bmp"));
}

TEST_F(BrowserDraggingPointerTest, TheSortersPictureDragsTheSelection) {
    Select({"img01.bmp"});
    Bars().btnSorter->Click();
    ASSERT_TRUE(Bars().btnSorter->Down());
    ASSERT_TRUE(PumpUntil([&] { return Panes().KVPreview1->Image() != nullptr; }));
    TKVPreview* picture = Panes().KVPreview1;
    Drag(picture, POINT{picture->ClientWidth() / 2, picture->ClientHeight() / 2}, Panes().TreeView1,
         Centre(NodeOf(there)), false, true);
    EXPECT_EQ(Status(), "One item sucessfully copied");
    EXPECT_TRUE(Exists(there + "\\img01.bmp") && Exists(here + "\\img01.bmp"));
}

TEST_F(BrowserDraggingPointerTest, TreeFoldersOntoOtherFolders) {
    TTreeNode* node = NodeOf(inner);
    ASSERT_NE(node, nullptr);
    // Onto the folder it already sits in: refused.
    W().SetLastStatusMessage("");
    Drag(Panes().TreeView1, Centre(node), Panes().TreeView1, Centre(NodeOf(here)));
    EXPECT_EQ(Status(), "");
    EXPECT_TRUE(Exists(inner));
    // A folder below the one dragged: refused.
    Drag(Panes().TreeView1, Centre(NodeOf(here)), Panes().TreeView1, Centre(NodeOf(inner)));
    EXPECT_EQ(Status(), "");
    // Elsewhere it moves, under its own name.
    Drag(Panes().TreeView1, Centre(NodeOf(inner)), Panes().TreeView1, Centre(NodeOf(there)));
    EXPECT_EQ(Status(), "One folder sucessfully moved");
    EXPECT_TRUE(Exists(there + "\\inner"));
    EXPECT_FALSE(Exists(inner));
    EXPECT_TRUE(W().DraggedFolder().empty());
}

// A tree folder the user chose not to put over the one of its name already there is reported by
// the window's own words for a moved tree folder: the count, then " folder sucessfully moved".
TEST_F(BrowserDraggingPointerTest, ATreeFolderKeptFromAFolderOfItsNameIsCountedInTheWindowsWords) {
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(there + "\\inner").c_str(), nullptr));
    // The tree hears of the new folder before the drags aim at its rows.
    ASSERT_TRUE(PumpUntil([&] {
        TTreeNode* node = NodeOf(there);
        return node != nullptr && node->HasChildren();
    }, 10000));
    Pump();
    TFileOpWindows windows = FileOpWindows();
    int asked = 0;
    windows.confirmOverwrite = [&](IFSItem*, IFSItem*, TRef<IFSItem>, std::string&, bool) {
        ++asked;
        return static_cast<int>(foaSkip);
    };
    TFileOpWindows previous = SetFileOpWindows(windows);
    // (The tree takes the focus at the first press; a drop onto the folder it sits in is refused.)
    Drag(Panes().TreeView1, Centre(NodeOf(inner)), Panes().TreeView1, Centre(NodeOf(here)));
    for (bool ctrl : {true, false}) {
        W().SetLastStatusMessage("");
        Drag(Panes().TreeView1, Centre(NodeOf(inner)), Panes().TreeView1, Centre(NodeOf(there)), false, ctrl);
        EXPECT_EQ(Status(), ctrl ? "0 folders sucessfully copied" : "0 folder sucessfully moved");
    }
    SetFileOpWindows(std::move(previous));
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(Exists(inner));
}

// The same drops onto folders inside a mounted stealth drive: the right button's menu takes every
// folder the left drop takes.
class BrowserContainerDropPointerTest : public BrowserDraggingPointerTest {
protected:
    std::string box;
    TRef<TCFileSystem> container;
    void PrepareFolders() override {
        BrowserDraggingPointerTest::PrepareFolders();
        box = root + "box.vkd";
        TRef<TCFileSystem> fs = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, false);
        fs->GetRoot()->CreateFolder("Trips");
        fs->GetRoot()->CreateFile("note.txt")->WriteBuffer("hi", 2);
        fs->Close();
    }
    void SetUp() override {
        BrowserDraggingPointerTest::SetUp();
        container = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, true, true);
        Pump();
        ASSERT_NE(BoxRoot(), nullptr);
    }
    void TearDown() override {
        if (browser) {
            W().LoadFolderIntoList(nullptr);
            W().SelectTreePath(here);
            Pump();
        }
        if (TFileSystem* chain = FileSystem(); chain && container && chain->IsMounted(container.Get()))
            chain->Unmount(container.Get());
        container = nullptr;
        BrowserDraggingPointerTest::TearDown();
    }
    TTreeNode* BoxRoot() {
        for (TTreeNode* n = Panes().TreeView1->Items().GetFirstNode(); n; n = n->GetNextSibling())
            if (static_cast<TKVTreeNode*>(n)->Folder()->GetFileSystemId() != 0) return n;
        return nullptr;
    }
    // The drive's "Trips" folder in the tree, its root opened.
    TTreeNode* Trips() {
        BoxRoot()->Expand(false);
        Pump();
        for (TTreeNode* n = BoxRoot()->GetFirstChild(); n; n = n->GetNextSibling())
            if (SameText(ExtractFileName(NodeFolderPath(n)), "Trips")) {
                n->MakeVisible();
                return n;
            }
        return nullptr;
    }
    // Whether the drive holds an item at this inner path.
    bool InBox(const std::string& inner) {
        try {
            return FileSystem()->GetItem(box + "?\\" + inner) != nullptr;
        } catch (...) {
            return false;
        }
    }
};

TEST_F(BrowserContainerDropPointerTest, RightButtonDropsOntoFoldersInsideTheDriveRunTheChosenCommand) {
    struct Row {
        const char* name;
        bool listShowsDrive;  // onto the drive's folder item in the list; else onto its tree folder
        WORD choice;          // "&Copy" or "&Move"
    } rows[] = {{"img01.bmp", false, 'C'}, {"img02.bmp", false, 'M'}, {"note.txt", true, 'M'}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.listShowsDrive) {
            W().GotoFolder(NodeFolderPath(BoxRoot()));
            ASSERT_TRUE(WaitChainIdle());
        }
        Select({r.name});
        ASSERT_NE(Panes().ListView1->Selected(), nullptr);
        AnswerNextMenu({r.choice});
        if (r.listShowsDrive) {
            TListItem* folder = Item("Trips");
            ASSERT_NE(folder, nullptr);
            DragItemsTo(Panes().ListView1, Centre(folder), true);
        } else {
            TTreeNode* node = Trips();
            ASSERT_NE(node, nullptr);
            DragItemsTo(Panes().TreeView1, Centre(node), true);
        }
        const std::string inner = std::string("Trips\\") + r.name;
        ASSERT_TRUE(PumpUntil([&] { return InBox(inner); }, 10000)) << Status();
        EXPECT_EQ(ClosedPopupMenu(), r.listShowsDrive ? M().popListViewDrop : M().popFileOp);
        const bool sourceKept = r.listShowsDrive ? InBox(r.name) : Exists(here + "\\" + r.name);
        EXPECT_EQ(sourceKept, r.choice == 'C');
        EXPECT_EQ(W().PendingDrop().from, TBrowserTestAccess::TDragFrom::dfNone);
        Pump();
    }
}

}  // namespace
