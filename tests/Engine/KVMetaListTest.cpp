// The record list's memory: records nobody else holds are let go of (a few recent ones kept),
// held ones never, and a record let go of comes back from its cache file as it was written.
#include <gtest/gtest.h>

#include <vector>

#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "KVMetaTestSupport.h"

namespace {

class KVMetaListTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        StartManager();
    }
};

}  // namespace

TEST_F(KVMetaListTest, LetsGoOfRecordsNobodyHoldsButTheRecentAndTheHeld) {
    TKVMetaList list(80, 80);
    std::vector<TRef<IKVMeta>> held;
    for (uint32_t key = 1; key <= 40; ++key) {
        TRef<IKVMeta> meta = list.GetOrCreate(key, 1000);
        if (key % 10 == 0) held.push_back(meta);  // 10, 20, 30, 40
    }
    held[0]->SetInfo(TKeywordSet{}, "kept on disk", "", "");
    TRef<IKVMeta> first = list.GetOrCreate(1, 1000);  // used again: among the recent
    first.Reset();
    ASSERT_EQ(list.Count(), 40);

    list.DropUnheld(3);
    // The four held, and the three most recently used of the others: 1, 39 and 38.
    EXPECT_EQ(list.Count(), 7);
    int index = 0;
    for (uint32_t key : {1u, 10u, 20u, 30u, 38u, 39u, 40u}) EXPECT_TRUE(list.Find(key, 1000, index)) << key;
    EXPECT_FALSE(list.Find(2, 1000, index));
    EXPECT_FALSE(list.Find(37, 1000, index));

    // A held record is the same object when asked for again; one let go of is read again.
    EXPECT_EQ(list.GetOrCreate(10, 1000).Get(), held[0].Get());
    held.clear();
    list.DropUnheld(0);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetOrCreate(10, 1000)->GetDescription(), "kept on disk");
}

TEST_F(KVMetaListTest, StaysBoundedWhileRecordsComeAndGo) {
    TKVMetaList list(80, 80);
    TRef<IKVMeta> held = list.GetOrCreate(0, 7);
    for (uint32_t key = 1; key <= 3000; ++key) list.GetOrCreate(key, 7);
    EXPECT_LE(list.Count(), 2048);
    EXPECT_GE(list.Count(), int(TKVMetaList::kRecentKept));
    int index = 0;
    EXPECT_TRUE(list.Find(0, 7, index)) << "a held record stays";
    EXPECT_TRUE(list.Find(3000, 7, index)) << "the latest stays";
}
