// Thumbnail memory of the main window: each row keeps its record's thumbnail locked while it is
// in the list and gives the lock back when it leaves, so a folder left holds no thumbnail.
#include <gtest/gtest.h>

#include <vector>

#include "BrowserFixture.h"
#include "Engine/FileSys/FSIntf.h"
#include "Engine/KVMeta.h"

TEST_F(BrowserFixture, RowsGiveTheirThumbnailLocksBackWhenTheyLeaveTheList) {
    OpenBrowser();
    ASSERT_TRUE(WaitChainIdle());
    std::vector<TRef<TKVMeta>> shown;
    for (TKVListItem* row : B().ListView1->ItemList()) {
        TRef<IKVMeta> meta = row->FSItem()->GetMeta();
        auto* record = dynamic_cast<TKVMeta*>(meta.Get());
        if (!record || !record->HasThumbnail()) continue;
        EXPECT_EQ(record->LockCount(), 1) << row->FSItem()->GetFileName();
        EXPECT_EQ(row->HeldThumbnailLocks(), 1) << row->FSItem()->GetFileName();
        shown.push_back(TRef<TKVMeta>(record));
    }
    ASSERT_GT(shown.size(), 20u);

    B().GotoFolder(BrowseFolders().plain);  // no images there
    ASSERT_TRUE(WaitChainIdle());
    for (const TRef<TKVMeta>& record : shown) {
        EXPECT_EQ(record->LockCount(), 0);
        EXPECT_FALSE(record->HasThumbnail()) << "the thumbnail of a row that left stays in memory";
    }

    // Back again: each shown image is locked once more, not twice.
    B().GotoFolder(BrowseFolders().pics);
    ASSERT_TRUE(WaitChainIdle());
    int locked = 0;
    for (const TRef<TKVMeta>& record : shown) {
        EXPECT_LE(record->LockCount(), 1);
        locked += record->LockCount();
    }
    EXPECT_EQ(locked, int(shown.size()));
}
