// Thumbnail memory of the main window and its load chain over several loader threads: each row
// that has shown keeps its record's thumbnail locked while it is in the list and gives the lock
// back when it leaves, rows never shown keep none, and results for a folder that is no longer
// shown are dropped.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Clock.h"
#include "BrowserFixture.h"
#include "FileSys/FSIntf.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/TaskForm.h"
#include "App/AppGlobals.h"

namespace {

// Every image row of the list shows its thumbnail; the number of image rows.
int ImageRowsWithThumbnails(TfrmBrowser& browser) {
    int shown = 0;
    for (TKVListItem* row : TBrowserTestAccess::Panes(browser).ListView1->ItemList()) {
        if (!row->FSItem()->GetCapabilities(fscImage)) continue;
        TRef<IKVMeta> meta = row->FSItem()->GetMeta();
        EXPECT_TRUE(meta && meta->HasThumbnail()) << row->FSItem()->GetFileName();
        ++shown;
    }
    return shown;
}

// No file of the folder keeps a record.
void ExpectNoRecords(const std::string& folder) {
    TRef<IFSItem> item = FileSystem()->GetItem(folder);
    for (const auto& e : item->GetFiles().Snapshot()) EXPECT_FALSE(e.item->GetMeta()) << e.item->GetFileName();
}

}  // namespace

TEST_F(BrowserFixture, RowsGiveTheirThumbnailLocksBackWhenTheyLeaveTheList) {
    // Scrolls every row into view in turn, each until the thumbnail its record keeps shows.
    auto showEveryRow = [&] {
        for (TKVListItem* row : Panes().ListView1->ItemList()) {
            TRef<IKVMeta> meta = row->FSItem()->GetMeta();
            if (!meta || meta->GetThumbnailWidth() == 0 || meta->ThumbnailFailed()) continue;
            row->MakeVisible(false);
            EXPECT_TRUE(PumpUntil([&] { return meta->HasThumbnail(); })) << row->FSItem()->GetFileName();
        }
    };
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    showEveryRow();
    std::vector<TRef<TKVMeta>> shown;
    for (TKVListItem* row : Panes().ListView1->ItemList()) {
        TRef<IKVMeta> meta = row->FSItem()->GetMeta();
        auto* record = dynamic_cast<TKVMeta*>(meta.Get());
        if (!record || !record->HasThumbnail()) continue;
        EXPECT_EQ(record->LockCount(), 1) << row->FSItem()->GetFileName();
        EXPECT_EQ(row->HeldThumbnailLocks(), 1) << row->FSItem()->GetFileName();
        shown.push_back(TRef<TKVMeta>(record));
    }
    ASSERT_GT(shown.size(), 20u);

    W().GotoFolder(BrowseFolders().plain);  // no images there
    ASSERT_TRUE(WaitChainIdle());
    for (const TRef<TKVMeta>& record : shown) {
        EXPECT_EQ(record->LockCount(), 0);
        EXPECT_FALSE(record->HasThumbnail()) << "the thumbnail of a row that left stays in memory";
    }

    // Back again: each shown image is locked once more, not twice.
    W().GotoFolder(BrowseFolders().pics);
    ASSERT_TRUE(WaitChainIdle());
    showEveryRow();
    int locked = 0;
    for (const TRef<TKVMeta>& record : shown) {
        EXPECT_LE(record->LockCount(), 1);
        locked += record->LockCount();
    }
    EXPECT_EQ(locked, int(shown.size()));
}

// The folder changes while the loader threads are busy with the first one: what they bring for
// the folder that went is dropped (no record stays on its files), nothing is asked for twice,
// and the new folder gets its thumbnails.
TEST_F(BrowserFixture, FolderChangeWhileWorkersRunDropsTheirResults) {
    OpenBrowser();
    ASSERT_TRUE(PumpUntil([&] { return !metaRequests.empty(); }));
    W().GotoFolder(BrowseFolders().sub);
    ASSERT_TRUE(WaitChainIdle());
    for (const auto& [path, count] : metaRequests) EXPECT_EQ(count, 1) << path;

    // The files of the folder left keep no record: the records go from memory once nobody
    // else holds them.
    ExpectNoRecords(BrowseFolders().pics);
    W().MetaList()->DropUnheld(0);
    EXPECT_EQ(W().MetaList()->Count(), 2) << "only the records of the two images shown stay";
    EXPECT_EQ(ImageRowsWithThumbnails(B()), 2);
}

// Keys taken as if at the moment the files were written: no remembered key is ever trusted, so
// that each visit asks the loader for every picture one by one, as the tests below count, however
// long after the files were made the test runs.
struct TKeysNeverTrusted {
    TKeysNeverTrusted() { SetClockService({nullptr, nullptr, [] { return uint64_t(1); }}); }
    ~TKeysNeverTrusted() { SetClockService({}); }
};

// Back and forth between folders while the loader threads are busy, the records of the folder
// left let go of at once: every folder shown gets all its thumbnails (the chain never waits for
// a result that was dropped), and the records in memory come down to those of the rows shown.
TEST_F(BrowserFixture, FolderWalkWhileLoadsAreOutReleasesRecordsAndCompletes) {
    const TKeysNeverTrusted perItem;
    OpenBrowser();
    ASSERT_GT(frmTask->Capacity(), 1) << "several loader threads";
    const std::string walk[] = {BrowseFolders().sub, BrowseFolders().pics, BrowseFolders().other,
                                BrowseFolders().pics, BrowseFolders().sub};
    auto started = [&] {
        int n = 0;
        for (const auto& entry : metaRequests) n += entry.second;
        return n;
    };
    ASSERT_TRUE(PumpUntil([&] { return started() > 0; }));
    for (const std::string& folder : walk) {
        const int before = started();
        W().GotoFolder(folder);
        W().MetaList()->DropUnheld(0);
        // A load for the new folder runs before the next change.
        ASSERT_TRUE(PumpUntil([&] { return started() > before; })) << folder;
    }
    ASSERT_TRUE(WaitChainIdle());
    const int shown = ImageRowsWithThumbnails(B());
    EXPECT_EQ(shown, 2);
    ExpectNoRecords(BrowseFolders().pics);
    W().MetaList()->DropUnheld(0);
    EXPECT_EQ(W().MetaList()->Count(), shown);
}

// A folder seen before: the rows on screen show their thumbnails at once, the rows below get
// their records without reading their thumbnails, and a row scrolled into view reads its own
// as it paints, without asking the loader again (unless its cache file went meanwhile: then
// the thumbnail is made again). Every row that shows holds exactly one lock.
TEST_F(BrowserFixture, RevisitReadsThumbnailsOfTheRowsThatShowOnly) {
    const TKeysNeverTrusted perItem;
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    const struct {
        const char* what;
        bool cacheFileGone;
        int requests;  // for the row scrolled into view
    } cases[] = {{"cache file kept", false, 1}, {"cache file gone", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        W().GotoFolder(BrowseFolders().plain);
        ASSERT_TRUE(WaitChainIdle());
        W().MetaList()->DropUnheld(0);  // read from the cache again
        metaRequests.clear();
        W().GotoFolder(BrowseFolders().pics);
        ASSERT_TRUE(WaitChainIdle());

        TKVListView& list = *Panes().ListView1;
        const std::vector<TKVListItem*>& rows = list.ItemList();
        int onScreen = 0, below = 0;
        TKVListItem* last = nullptr;
        for (int i = 0; i < int(rows.size()); ++i) {
            TRef<IKVMeta> meta = rows[size_t(i)]->FSItem()->GetMeta();
            auto* record = dynamic_cast<TKVMeta*>(meta.Get());
            if (!record || record->GetThumbnailWidth() == 0) continue;  // a folder, or a picture that failed
            SCOPED_TRACE(rows[size_t(i)]->FSItem()->GetFileName());
            if (list.ThumbnailShows(i)) {
                ++onScreen;
                EXPECT_TRUE(record->HasThumbnail());
                EXPECT_EQ(record->LockCount(), 1);
                EXPECT_EQ(rows[size_t(i)]->HeldThumbnailLocks(), 1);
            } else {
                ++below;
                EXPECT_FALSE(record->HasThumbnail()) << "read though it never showed";
                EXPECT_EQ(record->LockCount(), 0);
                EXPECT_EQ(rows[size_t(i)]->HeldThumbnailLocks(), 0);
                last = rows[size_t(i)];
            }
        }
        ASSERT_GT(onScreen, 0);
        ASSERT_GT(below, 0) << "the window shows every row";
        for (const auto& [path, count] : metaRequests) EXPECT_EQ(count, 1) << path;

        const std::string lastPath = last->FSItem()->GetFullPath();
        TRef<IKVMeta> meta = last->FSItem()->GetMeta();
        auto* record = dynamic_cast<TKVMeta*>(meta.Get());
        if (c.cacheFileGone) {
            ASSERT_TRUE(DeleteFileW(Utf8ToWide(record->CachePath()).c_str()));
        }
        last->MakeVisible(false);
        ASSERT_TRUE(PumpUntil([&] {
            TRef<IKVMeta> now = last->FSItem()->GetMeta();
            return now && now->HasThumbnail();
        })) << "a row scrolled into view shows its thumbnail";
        ASSERT_TRUE(WaitChainIdle());
        EXPECT_EQ(last->FSItem()->GetMeta().Get(), meta.Get());
        EXPECT_EQ(record->LockCount(), 1);
        EXPECT_EQ(last->HeldThumbnailLocks(), 1);
        EXPECT_EQ(metaRequests[lastPath], c.requests);
        EXPECT_EQ(GetFileAttributesW(Utf8ToWide(record->CachePath()).c_str()) != INVALID_FILE_ATTRIBUTES, true)
            << "the cache file is there (again)";
    }
}
