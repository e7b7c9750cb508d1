// The main window following its folder tree: the start folder at the first show, the 250 ms
// hold of folder changes, and the load chain that fetches every thumbnail once and then stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include <windows.h>
#include <winioctl.h>

#include "App/AppGlobals.h"
#include "App/ErrorHandler.h"
#include "App/PropertiesDialog.h"
#include "Platform/Dialogs.h"
#include "BrowserFixture.h"
#include "Engine/DirTreeView.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/TaskForm.h"
#include "Engine/Utils.h"
#include "Platform/SysUtils.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

namespace {

// Requests by lower-case file name.
std::map<std::string, int> ByName(const std::map<std::string, int>& requests) {
    std::map<std::string, int> out;
    for (const auto& [path, n] : requests) out[Lower(ExtractFileName(path))] += n;
    return out;
}

std::string ShownFolder(TfrmBrowser& b) {
    IFSItem* folder = TBrowserTestAccess::Panes(b).ListView1->Folder();
    return folder ? Lower(ExcludeTrailingBackslash(folder->GetFullPath())) : std::string();
}

}  // namespace

using BrowserBrowseTest = BrowserFixture;

TEST_F(BrowserBrowseTest, StartFolderLoadsAtTheFirstShowWithoutWaiting) {
    OpenBrowser();
    // No timer was fired: the first show ran the folder change at once.
    EXPECT_EQ(ShownFolder(B()), Lower(BrowseFolders().pics));
    EXPECT_EQ(FolderLoads(), 1);
    EXPECT_EQ(Lower(Panel(2)), Lower(BrowseFolders().pics));
    EXPECT_NE(Item("img00.bmp"), nullptr);
    EXPECT_NE(Item("sub"), nullptr) << "sub-folders are listed too";
    EXPECT_TRUE(Bars().btnSlideShow->Enabled());
    EXPECT_TRUE(Bars().btnNext->Enabled());
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseTest, QuickFolderChangesLoadOnlyTheLast) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const int loads = FolderLoads();
    const TBrowseFolders& f = BrowseFolders();
    for (const std::string& path : {f.sub, f.plain, f.other}) {
        const std::uintptr_t before = Panes().tmrTreeviewChanged->TimerId();
        W().SelectTreePath(path);
        // The tree reports the change after its own short delay; the window restarts its timer.
        ASSERT_TRUE(PumpUntil([&] { return Panes().tmrTreeviewChanged->TimerId() != before; }, 5000)) << path;
        EXPECT_EQ(timers.Interval(Panes().tmrTreeviewChanged->TimerId()), 250u);
    }
    EXPECT_EQ(FolderLoads(), loads) << "nothing loads before the timer fires";
    EXPECT_EQ(ShownFolder(B()), Lower(f.pics));
    ASSERT_TRUE(FireFolderTimer());
    EXPECT_EQ(FolderLoads(), loads + 1);
    EXPECT_EQ(ShownFolder(B()), Lower(f.other));
    EXPECT_EQ(Lower(Panel(2)), Lower(f.other));
    EXPECT_FALSE(FolderTimerRunning()) << "the timer stops itself";
    EXPECT_NE(Item("lonely.bmp"), nullptr);
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseTest, ChainAsksForEveryImageOnceAndEnds) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const std::map<std::string, int> asked = ByName(metaRequests);
    const TBrowseFolders& f = BrowseFolders();
    for (const TFixtureImage& image : f.images) {
        auto it = asked.find(Lower(image.name));
        EXPECT_TRUE(it != asked.end() && it->second == 1)
            << image.name << " asked " << (it == asked.end() ? 0 : it->second) << " times";
    }
    for (const std::string& name : f.nonImages) EXPECT_EQ(asked.count(Lower(name)), 0u) << name;
    EXPECT_EQ(asked.size(), f.images.size());
    EXPECT_FALSE(frmTask->Busy());

    // Every image ended with a thumbnail, or marked as failed (the corrupt file, the held one):
    // in memory when its row shows, in its cache file in any case.
    TKVListView& list = *Panes().ListView1;
    const int boxWidth = W().MetaList()->ThumbnailWidth(), boxHeight = W().MetaList()->ThumbnailHeight();
    for (int i = 0; i < int(list.ItemList().size()); ++i) {
        IFSItem* fs = list.ItemList()[size_t(i)]->FSItem();
        if (!fs->GetCapabilities(fscImage)) continue;
        TRef<IKVMeta> meta = fs->GetMeta();
        ASSERT_TRUE(meta) << fs->GetName();
        const std::string name = Lower(fs->GetName());
        if (name == Lower(f.corrupt) || name == Lower(f.held)) {
            EXPECT_TRUE(meta->ThumbnailFailed()) << name;
        } else {
            EXPECT_FALSE(meta->NeedsThumbnail(boxWidth, boxHeight)) << name;
            EXPECT_GT(meta->GetThumbnailWidth(), 0) << name;
            if (list.ThumbnailShows(i)) {
                EXPECT_TRUE(meta->HasThumbnail()) << name;
            }
        }
    }
    // A new round asks for nothing: the chain is at its end.
    const size_t total = metaRequests.size();
    W().ScheduleNextTask();
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(metaRequests.size(), total);
}

TEST_F(BrowserBrowseTest, ChainGoesOnPastARequestThatCannotStart) {
    // The loader refuses one file outright: the request completes with none, the item is marked,
    // and the chain neither stops there nor asks for it again.
    class TRefusingFactory : public ILoaderFactory {
    public:
        explicit TRefusingFactory(std::map<std::string, int>& asked) : asked_(asked) {}
        std::unique_ptr<TBackgroundLoader> StartImage(HWND, TRef<IFSItem>, const std::string&, TImagePrepare) override {
            throw Exception("Thread Initialization Failed");
        }
        std::unique_ptr<TBackgroundLoader> StartMeta(HWND, TKVMetaList*, TRef<IFSItem> item, bool,
                                                     const std::shared_ptr<TCompletionGate>&) override {
            ++asked_[Lower(item->GetName())];
            throw Exception("Thread Initialization Failed");
        }

    private:
        std::map<std::string, int>& asked_;
    };
    std::map<std::string, int> asked;
    frmTask->SetLoaderFactory(std::make_unique<TRefusingFactory>(asked));
    OpenBrowser(BrowseFolders().sub);
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(asked["inside1.bmp"], 1);
    EXPECT_EQ(asked["inside2.bmp"], 1);
    EXPECT_EQ(asked.size(), 2u);
}

TEST_F(BrowserBrowseTest, DeletedNodeIsNoLongerTheCurrentOne) {
    const TBrowseFolders& f = BrowseFolders();
    const std::string gone = f.root + "gone";
    CreateDirectoryW(Utf8ToWide(gone).c_str(), nullptr);
    OpenBrowser(gone);
    ASSERT_TRUE(WaitChainIdle());
    EXPECT_EQ(ShownFolder(B()), Lower(gone));
    // The folder goes and comes back: the tree frees its node and makes a new one, which may
    // well sit where the old one did.
    RemoveDirectoryW(Utf8ToWide(gone).c_str());
    Panes().TreeView1->RefreshNodes();
    Pump();
    CreateDirectoryW(Utf8ToWide(gone).c_str(), nullptr);
    Panes().TreeView1->RefreshNodes();
    W().SelectTreePath(gone);
    const int loads = FolderLoads();
    PumpUntil([&] { return FolderTimerRunning(); }, 5000);
    FireFolderTimer();
    EXPECT_EQ(FolderLoads(), loads + 1) << "the new node loads like any other";
    EXPECT_EQ(ShownFolder(B()), Lower(gone));
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseTest, FolderChangeWaitsWhileTheErrorReportIsOpen) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const int loads = FolderLoads();
    bool heldOff = false, keptRunning = false;
    TModalService old = SetModalService([&](TForm& form) -> std::optional<int> {
        if (form.Name() != "frmException") return std::nullopt;
        // The report is up: a folder change now waits, its timer still running.
        W().SelectTreePath(BrowseFolders().other);
        Panes().tmrTreeviewChanged->SetEnabled(true);
        FireFolderTimer();
        heldOff = FolderLoads() == loads;
        keptRunning = FolderTimerRunning();
        return mrOk;
    });
    HandleAppException("Test", "Something failed", "Exception");
    SetModalService(old);
    EXPECT_TRUE(heldOff);
    EXPECT_TRUE(keptRunning);
    // Closed: the next tick loads the folder.
    ASSERT_TRUE(FireFolderTimer());
    EXPECT_EQ(FolderLoads(), loads + 1);
    EXPECT_EQ(ShownFolder(B()), Lower(BrowseFolders().other));
    ASSERT_TRUE(WaitChainIdle());
}

TEST_F(BrowserBrowseTest, GotoFolderShowsTheFolderAtOnceAndNamesItsItemByName) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const int loads = FolderLoads();
    W().GotoFolder(BrowseFolders().sub);
    EXPECT_EQ(ShownFolder(B()), Lower(BrowseFolders().sub)) << "no timer needed";
    // Loaded once: the tree's change timer does not build the same rows again (which would give
    // back the thumbnails they hold and ask for them anew).
    const std::vector<TKVListItem*> rows = Panes().ListView1->ItemList();
    FireFolderTimer();  // if it runs at all
    EXPECT_EQ(FolderLoads(), loads + 1);
    EXPECT_EQ(Panes().ListView1->ItemList(), rows);
    EXPECT_EQ(Lower(Panel(2)), Lower(BrowseFolders().sub)) << "the status bar names it at once";
    B().SelectItemByName("INSIDE2.BMP");
    ASSERT_NE(Panes().ListView1->Selected(), nullptr);
    EXPECT_EQ(Panes().ListView1->GetItemText(Panes().ListView1->Selected(), 0), "inside2.bmp");
    EXPECT_EQ(Panes().ListView1->SelCount(), 1);
    B().SelectItemByName("no such file");
    EXPECT_EQ(Panes().ListView1->GetItemText(Panes().ListView1->Selected(), 0), "inside2.bmp") << "nothing changes";
    EXPECT_TRUE(W().CheckPathMounted(BrowseFolders().sub));
    ASSERT_TRUE(WaitChainIdle());
}

// The name handed over (by the slide show as it closes, by New Folder) is a file name. Where the
// shell hides extensions the caption "notes" is notes.txt, and the caption "notes.txt" is
// another file, notes.txt.log: the file named is the one selected.
TEST_F(BrowserBrowseTest, SelectItemByNameGoesByFileNameWhereExtensionsAreHidden) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 7)};
    fs->hideExtensions = true;
    fs->AddNode("docs\\notes.txt", false, "a");
    fs->AddNode("docs\\notes.txt.log", false, "b");
    W().LoadFolderIntoList(fs->FindItem("M:\\docs").Get());
    ASSERT_EQ(Panes().ListView1->Items().Count(), 2);
    B().SelectItemByName("NOTES.TXT");
    IFSItem* selected = ListItemFS(Panes().ListView1->Selected());
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->GetFileName(), "notes.txt");
    EXPECT_EQ(Panes().ListView1->SelCount(), 1);
    W().LoadFolderIntoList(nullptr);
    fs->Close();
}

// Files of 4 GiB and more show, sort and count by their whole size, not its low 32 bits (which
// would make a file of 4 GiB and 10 bytes a file of 10 bytes).
TEST_F(BrowserBrowseTest, FilesOfFourGibibytesOrMoreShowSortAndCountTheirWholeSize) {
    const std::string dir = BrowseFolders().root + "large";
    CreateDirectoryW(Utf8ToWide(dir).c_str(), nullptr);
    const std::pair<const char*, uint64_t> files[] = {
        {"a-five.jpg", uint64_t(5) << 30}, {"b-four.jpg", (uint64_t(4) << 30) + 10}, {"c-three.jpg", uint64_t(3) << 30}};
    for (const auto& [name, size] : files) {
        // Sparse: the size is set, no byte written.
        HANDLE h = CreateFileW(Utf8ToWide(dir + "\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        DWORD ignored = 0;
        DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = LONGLONG(size);
        const bool sized = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) && SetEndOfFile(h);
        CloseHandle(h);
        ASSERT_TRUE(sized) << name;
    }
    OpenBrowser(dir);
    ASSERT_TRUE(WaitChainIdle());
    W().Run("Arrange by size");
    std::vector<std::string> order;
    uint64_t total = 0;
    for (TKVListItem* row : Panes().ListView1->ItemList()) {
        const std::string name = Lower(row->FSItem()->GetName());
        order.push_back(name);
        for (const auto& [file, size] : files)
            if (name == file) {
                total += size;
                EXPECT_EQ(row->SubItems()[kcSize], FormatFileSize(int64_t(size))) << name;
            }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c-three.jpg", "b-four.jpg", "a-five.jpg"}));
    EXPECT_EQ(Panes().ListView1->TotalSize(), total);
    // The properties give the whole size too.
    SelectOnly("a-five.jpg");
    std::string shownSize;
    SetModalService([&](TForm& f) -> std::optional<int> {
        if (auto* d = dynamic_cast<TfrmProperties*>(&f)) shownSize = d->lblFileSize->Caption();
        return mrCancel;
    });
    Bars().btnProperties->Click();
    SetModalService(nullptr);
    EXPECT_EQ(shownSize, FormatFileSize(int64_t(5) << 30));
    RemoveTree(dir);
}
