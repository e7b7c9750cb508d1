// The main window over a mounted container ("stealth drive"): its root sorts after the disk's,
// programs inside it are not launched, and its items may not be sent.
#include <gtest/gtest.h>

#include "App/AppGlobals.h"
#include "App/FolderPicker.h"
#include "App/Launchers.h"
#include "BrowserFixture.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundFormat.h"
#include "Engine/FileOpDialog.h"
#include "FileSys/FileSystem.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

// Each test gets a fresh container file that holds Trips\tool.exe and can be reached from the
// opened browser.
class BrowserBrowseContainerTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        // The process id in the name stops test processes that run at once from sharing one
        // container file. A file left by an earlier run is deleted first.
        box = BrowseFolders().root + "box-" + IntToStr(GetCurrentProcessId()) + ".vkd";
        DeleteFileW(Utf8ToWide(box).c_str());
        {
            // The content is written and the file closed in their own scope, before the browser
            // opens. The container is then opened again for the tests to use.
            TRef<TCFileSystem> fs = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, false, false);
            TRef<IFSItem> trips = fs->GetRoot()->CreateFolder("Trips");
            trips->CreateFile("tool.exe")->WriteBuffer("MZ", 2);
            fs->Close();
        }
        OpenBrowser();
        container = TCFileSystem::Create(box, "pw", Compound::kBrowserFileId, true, true);
        Pump();
        ASSERT_TRUE(WaitChainIdle());
    }
    void TearDown() override {
        // The list is emptied and the tree moved back to a disk folder before unmounting, so
        // neither view is left on an item inside the container.
        if (browser) {
            W().LoadFolderIntoList(nullptr);
            W().SelectTreePath(BrowseFolders().pics);
            Pump();
        }
        // Only what the chain still holds is unmounted. The reference is dropped before the
        // fixture tears down, and the file is deleted last.
        if (TFileSystem* chain = FileSystem(); chain && container && chain->IsMounted(container.Get()))
            chain->Unmount(container.Get());
        container = nullptr;
        BrowserFixture::TearDown();
        DeleteFileW(Utf8ToWide(box).c_str());
    }
    // The first root node whose folder has a non-zero file-system id is taken as the container's.
    // The disk's root must report 0, or the ASSERT_NE below fails.
    TTreeNode* ContainerRoot() {
        for (TTreeNode* n = Panes().TreeView1->Items().GetFirstNode(); n; n = n->GetNextSibling())
            if (static_cast<TKVTreeNode*>(n)->Folder()->GetFileSystemId() != 0) return n;
        return nullptr;
    }
    std::string box;
    TRef<TCFileSystem> container;
};

TEST_F(BrowserBrowseContainerTest, DiskRootSortsBeforeTheContainersRoot) {
    TTreeNode* disk = Panes().TreeView1->Items().GetFirstNode();
    TTreeNode* stealth = ContainerRoot();
    ASSERT_NE(stealth, nullptr);
    ASSERT_NE(disk, stealth);
    // The comparer orders disk before container both ways round, so the sort does not depend on
    // argument order.
    EXPECT_LT(Panes().TreeView1->OnCompare(disk, stealth, 0), 0);
    EXPECT_GT(Panes().TreeView1->OnCompare(stealth, disk, 0), 0);
    // The container's root is a root: its label stays, its properties are the drive's.
    Panes().TreeView1->SetSelected(stealth);
    bool allow = true;
    // OnEditing turns allow off, so the container root's label cannot be renamed in place.
    Panes().TreeView1->OnEditing(Panes().TreeView1, stealth, allow);
    EXPECT_FALSE(allow);
    M().mnuMain_Folder->Click();
    EXPECT_TRUE(M().mnuMain_Folder_Properties->Enabled());
    EXPECT_FALSE(M().mnuMain_Folder_Rename->Enabled());
}

TEST_F(BrowserBrowseContainerTest, ProgramsInAContainerAreNotLaunched) {
    // To step inside the container, the path gives the container file's name followed by "?".
    W().GotoFolder(box + "?\\Trips");
    ASSERT_NE(Item("tool.exe"), nullptr);
    EXPECT_TRUE(W().CurrentFolderHasFlag20());
    SelectOnly("tool.exe");
    Pump();
    EXPECT_FALSE(Bars().btnSend->Enabled()) << "nothing is sent from a container";
    EXPECT_TRUE(Bars().btnProperties->Enabled());
    // Enter in the list would launch the selected program. Here the refusal shows in status panel
    // 3 instead.
    SendMessageW(Panes().ListView1->Handle(), WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(Panel(3), "You cannot launch programs that reside in a stealth directory.");
}

TEST_F(BrowserBrowseContainerTest, TheExternalEditorIsNotGivenItemsInside) {
    Preferences->General().SetOption(gpUseTollwindEditor, false);
    Preferences->General().SetEditWith("C:\\paint.exe");
    int opened = 0;
    // The shell launcher is replaced by a counter, so any call that reaches it lifts opened above
    // 0.
    launch::SetShellOpen([&](const std::string&, const std::string&) -> intptr_t { return ++opened, 42; });
    W().GotoFolder(box + "?\\Trips");
    SelectOnly("tool.exe");
    Pump();
    Boxes().shown.clear();
    Run("Edit");
    // The launcher is restored before the asserts, since a failed ASSERT would return past this
    // line.
    launch::SetShellOpen(nullptr);
    EXPECT_EQ(opened, 0);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, launch::kContainerEditMessage);
}

TEST_F(BrowserBrowseContainerTest, TheFolderPickerReachesIntoTheDrive) {
    std::string caption;
    std::vector<std::string> others;
    // The picker is steered into the container's Trips folder and accepted. Every other modal
    // form, here only the copy confirmation, is answered yes and its caption kept.
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* picker = dynamic_cast<TfrmSelectDir*>(&form);
        if (!picker) {
            others.push_back(form.Caption());
            return foaYes;  // the copy's confirmation
        }
        picker->tvFolders->SetPath(box + "?\\Trips");
        caption = picker->Caption();
        return mrOk;
    });
    const std::string name = BrowseFolders().images[0].name;
    SelectOnly(name);
    Run("Copy to a folder");
    SetModalService(previous);
    // The drive's folder as a drive path: the drive's name without its extension, then the folder.
    EXPECT_TRUE(SameText(caption, "Select Directory - box-" + IntToStr(GetCurrentProcessId()) + ":\\Trips")) << caption;
    // The lookup succeeds only if the copy landed in the container.
    EXPECT_NO_THROW(FileSystem()->GetItem(box + "?\\Trips\\" + name));
    EXPECT_EQ(others, std::vector<std::string>{"Confirm Copy"});
}

// A new folder takes the next free name inside a drive too, where a file may hold the first one.
TEST_F(BrowserBrowseContainerTest, NewFolderPassesOverANameAFileHolds) {
    // A file takes the name "New Folder", so the new folder must become "New Folder1".
    container->GetRoot()->CreateFile("New Folder")->WriteBuffer("mine", 4);
    W().GotoFolder(box + "?\\");
    Pump();
    Panes().TreeView1->SetFocus();
    // The virtual display may give no window the focus: then nothing is created.
    if (!PumpUntil([&] { return Panes().TreeView1->Focused(); }, 3000)) GTEST_SKIP() << "no focus";
    Boxes().shown.clear();
    Run("New folder");
    // The streamed text is built only on failure, when the list is not empty.
    EXPECT_TRUE(Boxes().shown.empty()) << Boxes().shown.front().text;
    TRef<IFSItem> made = container->GetRoot()->FindChild("New Folder1");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->GetFolderHandle());
    TRef<IFSItem> file = container->GetRoot()->FindChild("New Folder");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 4u);
}

// A file copied into the drive folder on show is listed as it is made, empty; its row and the
// folder's total then show the size it was given.
TEST_F(BrowserBrowseContainerTest, AFileCopiedIntoTheShownFolderShowsItsSize) {
    // With copy confirmation off, no modal form interrupts the copy.
    Preferences->General().SetOption(gpConfirmFileCopy, false);
    W().GotoFolder(box + "?\\Trips");
    Pump();
    const uint64_t before = Panes().ListView1->TotalSize();
    const std::string disk = BrowseFolders().root + "five-" + IntToStr(GetCurrentProcessId()) + ".txt";
    // A 5000-byte source is made on disk, copied in under a new name, then deleted.
    HANDLE h = CreateFileW(Utf8ToWide(disk).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const std::string bytes(5000, 'x');
    DWORD done = 0;
    WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
    CloseHandle(h);
    TStringList s, d;
    s.Add(disk);
    d.Add(box + "?\\Trips\\five.txt");
    EXPECT_TRUE(W().CopyItemsWithReport(s, d)) << Panel(3);
    DeleteFileW(Utf8ToWide(disk).c_str());
    Pump();
    TListItem* item = Item("five.txt");
    ASSERT_NE(item, nullptr);
    // The row's size column and the folder total both show the 5000 bytes, not the empty file that
    // was listed first.
    EXPECT_EQ(Panes().ListView1->GetItemText(item, 1 + kcSize), FormatFileSize(5000));
    EXPECT_EQ(Panes().ListView1->TotalSize(), before + 5000);
}
