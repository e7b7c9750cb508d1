#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include "FileSys/ShellNotify.h"
#include "FSTestKit.h"

namespace {

// Tells the shell what "another program" did, as Explorer would. Under Wine the notice is
// delivered inside this call; on Windows it is posted: the tests wait for what it does.
void Tell(LONG event, const std::string& path, const std::string& newPath = "") {
    std::wstring a = Utf8ToWide(path), b = Utf8ToWide(newPath);
    SHChangeNotify(event, SHCNF_PATHW | SHCNF_FLUSH, a.c_str(), newPath.empty() ? nullptr : b.c_str());
    PumpMessages();
}

bool Listed(TFSItemList& list, const std::string& name) { return list.Find(name) != nullptr; }

// A shell copy during which another program makes a file in `g_outsideFolder` and says so.
std::string g_outsideFolder;
bool CopyWhileAnotherProgramWrites(bool, const std::string& from, const std::string& to) {
    if (!CopyFileW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(), TRUE)) return false;
    Tell(SHCNE_CREATE, to);  // the copy's own notice
    std::string outside = IncludeTrailingBackslash(g_outsideFolder) + "outside.txt";
    HANDLE h = CreateFileW(Utf8ToWide(outside).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    Tell(SHCNE_CREATE, outside);
    return true;
}

struct NotifyTest : DiskFixture {
    TRef<IFSItem> folder = Get();
    NotifyTest() {
        folder->LoadFolders();
        folder->LoadFiles();
    }
    ~NotifyTest() override { folder->Watch(false); }
};

}  // namespace

TEST_F(NotifyTest, AWatchedFolderFollowsCreatedRenamedAndDeletedFiles) {
    folder->Watch(true);
    EventLog& log = Listen(folder.Get());
    dir.Write("new.txt", "n");
    Tell(SHCNE_CREATE, dir / "new.txt");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFiles(), "new.txt"); }));
    TRef<IFSItem> made = folder->GetFiles().Find("new.txt");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"6 new.txt"}));

    // Renamed by another program: the same item under its new name and key.
    MoveFileW(Utf8ToWide(dir / "new.txt").c_str(), Utf8ToWide(dir / "renamed.txt").c_str());
    Tell(SHCNE_RENAMEITEM, dir / "new.txt", dir / "renamed.txt");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFiles(), "renamed.txt"); }));
    EXPECT_EQ(folder->GetFiles().Find("renamed.txt"), made.Get());
    EXPECT_EQ(folder->GetFiles().Find("new.txt"), nullptr);
    EXPECT_EQ(made->GetFileName(), "renamed.txt");

    EventLog& madeLog = Listen(made.Get());
    DeleteFileW(Utf8ToWide(dir / "renamed.txt").c_str());
    Tell(SHCNE_DELETE, dir / "renamed.txt");
    ASSERT_TRUE(PumpUntil([&] { return !Listed(folder->GetFiles(), "renamed.txt"); }));
    EXPECT_EQ(madeLog.lines, (std::vector<std::string>{"9"}));
}

TEST_F(NotifyTest, AGrandchildsNoticeLeavesAChildOfTheSameNameAlone) {
    dir.Write("sub\\notes.txt", "deeper");
    folder->Watch(true);
    TRef<IFSItem> notes = folder->GetFiles().Find("notes.txt");
    ASSERT_NE(notes, nullptr);
    DeleteFileW(Utf8ToWide(dir / "sub\\notes.txt").c_str());
    Tell(SHCNE_DELETE, dir / "sub\\notes.txt");
    // Notices arrive in order: once a later one has, the one before has been handled too.
    dir.Write("later.txt", "l");
    Tell(SHCNE_CREATE, dir / "later.txt");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFiles(), "later.txt"); }));
    EXPECT_EQ(folder->GetFiles().Find("notes.txt"), notes.Get());
    EXPECT_NE(notes->GetParent(), nullptr);
}

TEST_F(NotifyTest, ARenameIntoAnotherFolderClosesTheItem) {
    folder->Watch(true);
    TRef<IFSItem> notes = folder->GetFiles().Find("notes.txt");
    EventLog& log = Listen(notes.Get());
    MoveFileW(Utf8ToWide(dir / "notes.txt").c_str(), Utf8ToWide(dir / "sub\\notes.txt").c_str());
    Tell(SHCNE_RENAMEITEM, dir / "notes.txt", dir / "sub\\notes.txt");
    ASSERT_TRUE(PumpUntil([&] { return !Listed(folder->GetFiles(), "notes.txt"); }));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"9"}));
    EXPECT_EQ(notes->GetParent(), nullptr);
}

// A notice given as the path of a folder already removed carries, under Wine, a record made as
// for a file; the handler matches it by name.
TEST_F(NotifyTest, FoldersMadeAndRemovedOutsideArriveThroughTheGlobalEntry) {
    EventLog& log = Listen(folder.Get());
    CreateDirectoryW(Utf8ToWide(dir / "made").c_str(), nullptr);
    Tell(SHCNE_MKDIR, dir / "made");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFolders(), "made"); }));
    TRef<IFSItem> made = folder->GetFolders().Find("made");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"4 made"}));
    EventLog& madeLog = Listen(made.Get());
    RemoveDirectoryW(Utf8ToWide(dir / "made").c_str());
    Tell(SHCNE_RMDIR, dir / "made");
    ASSERT_TRUE(PumpUntil([&] { return !Listed(folder->GetFolders(), "made"); }));
    EXPECT_EQ(madeLog.lines, (std::vector<std::string>{"5"}));
}

TEST_F(NotifyTest, AFolderRenamedOutsideKeepsItsItem) {
    TRef<IFSItem> sub = folder->GetFolders().Find("sub");
    TRef<IFSItem> inner = sub->FindChild("inner.bmp");
    MoveFileW(Utf8ToWide(dir / "sub").c_str(), Utf8ToWide(dir / "moved").c_str());
    Tell(SHCNE_RENAMEFOLDER, dir / "sub", dir / "moved");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFolders(), "moved"); }));
    EXPECT_EQ(folder->GetFolders().Find("moved"), sub.Get());
    EXPECT_EQ(folder->GetFolders().Find("sub"), nullptr);
    EXPECT_TRUE(SameText(inner->GetFullPath(), dir / "moved\\inner.bmp")) << inner->GetFullPath() << " / " << sub->GetFullPath();
}

TEST_F(NotifyTest, WatchingTwiceTakesOneEntryAndTenAreTheMost) {
    TFrmNameSpaceUpdate* update = NameSpaceUpdate();
    ASSERT_NE(update, nullptr);
    folder->Watch(true);
    folder->Watch(true);
    EXPECT_EQ(update->MonitorCount(), 1);
    std::vector<TRef<IFSItem>> more;
    for (int i = 0; i < 10; ++i) more.push_back(folder->CreateFolder("w" + std::to_string(i)));
    for (int i = 0; i < 9; ++i) more[size_t(i)]->Watch(true);
    EXPECT_EQ(update->MonitorCount(), 10);
    try {
        more[9]->Watch(true);
        ADD_FAILURE() << "an eleventh folder was watched";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to register monitor for items.");
    }
    for (auto& m : more) m->Watch(false);
    EXPECT_EQ(update->MonitorCount(), 1);
    folder->Close();  // a closed folder stops watching
    EXPECT_EQ(update->MonitorCount(), 0);
}

TEST_F(NotifyTest, NoticesAfterShutdownAreIgnoredAndTheWindowGoesWithTheLastMonitor) {
    folder->Watch(true);
    TFrmNameSpaceUpdate* update = NameSpaceUpdate();
    ASSERT_NE(update, nullptr);
    update->Shutdown();
    ASSERT_EQ(NameSpaceUpdate(), update);  // a folder is still watched
    dir.Write("late.txt", "l");
    Tell(SHCNE_CREATE, dir / "late.txt");
    EXPECT_EQ(folder->GetFiles().Find("late.txt"), nullptr);
    folder->Watch(false);
    EXPECT_EQ(NameSpaceUpdate(), nullptr);
}

// The program's own shell operation quiets the notices of the paths it touches only: a file
// another program makes meanwhile in a watched folder the operation does not touch is still added.
TEST_F(NotifyTest, AnOutsideChangeDuringTheProgramsOwnShellOperationIsStillSeen) {
    folder->Watch(true);
    TRef<IFSItem> sub = folder->GetFolders().Find("sub");
    TRef<IFSItem> notes = folder->GetFiles().Find("notes.txt");
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(notes, nullptr);
    g_outsideFolder = dir.Path();
    TShellTransfer old = SetShellTransfer(&CopyWhileAnotherProgramWrites);
    try {
        notes->CopyTo(sub.Get(), "");
    } catch (...) {
        SetShellTransfer(old);
        throw;
    }
    SetShellTransfer(old);
    EXPECT_NE(sub->FindChild("notes.txt"), nullptr);
    EXPECT_TRUE(PumpUntil([&] { return Listed(folder->GetFiles(), "outside.txt"); }));
}

// A file another program moves in from elsewhere arrives as a rename whose old name lies outside.
TEST_F(NotifyTest, AFileMovedInFromAnotherFolderIsAdded) {
    folder->Watch(true);
    TRef<IFSItem> sub = folder->GetFolders().Find("sub");
    ASSERT_NE(sub, nullptr);
    sub->LoadFiles();
    ASSERT_TRUE(MoveFileW(Utf8ToWide(dir / "sub\\inner.bmp").c_str(), Utf8ToWide(dir / "inner.bmp").c_str()));
    Tell(SHCNE_RENAMEITEM, dir / "sub\\inner.bmp", dir / "inner.bmp");
    ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFiles(), "inner.bmp"); }));
}

// The shell watches a folder by the item-ID list it was given: once renamed, the folder is
// watched under its new name.
TEST_F(NotifyTest, AWatchedFolderStillFollowsItsFilesAfterARename) {
    TRef<IFSItem> sub = folder->GetFolders().Find("sub");
    ASSERT_NE(sub, nullptr);
    sub->LoadFiles();
    sub->Watch(true);
    struct Unwatch {
        IFSItem* item;
        ~Unwatch() { item->Watch(false); }
    } unwatch{sub.Get()};
    for (bool outside : {true, false}) {
        std::string from = outside ? "sub" : "moved", to = outside ? "moved" : "again";
        if (outside) {
            ASSERT_TRUE(MoveFileW(Utf8ToWide(dir / from).c_str(), Utf8ToWide(dir / to).c_str()));
            Tell(SHCNE_RENAMEFOLDER, dir / from, dir / to);
            ASSERT_TRUE(PumpUntil([&] { return Listed(folder->GetFolders(), to); }));
        } else {
            sub->Rename(to);  // the program's own rename
        }
        ASSERT_EQ(folder->GetFolders().Find(to), sub.Get());
        std::string name = "after-" + to + ".txt";
        dir.Write(to + "\\" + name, "a");
        Tell(SHCNE_CREATE, dir / (to + "\\" + name));
        EXPECT_TRUE(PumpUntil([&] { return Listed(sub->GetFiles(), name); }, 5000)) << to;
    }
}
