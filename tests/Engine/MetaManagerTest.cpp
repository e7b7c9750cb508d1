// The cache folder: start-up migration, files in use, clean-up, the record list.
#include <gtest/gtest.h>

#include <windows.h>

#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaManagerStatus.h"
#include "Imaging/FitGeometry.h"
#include "KVMetaTestSupport.h"

using namespace kvmeta_file;

namespace {

class MetaManagerTest : public CacheFixture {};

}  // namespace

TEST_F(MetaManagerTest, MakesTheDataFolderAndNamesFiles) {
    StartManager();
    EXPECT_EQ(manager->Folder(), DataFolder());
    EXPECT_TRUE(PathExists(DataFolder()));
    EXPECT_EQ(manager->CachePath(0xABCD, 10), DataFolder() + "0000ABCD-10.VZC");
    EXPECT_EQ(MetaManager(), manager.get());
    manager.reset();
    EXPECT_EQ(MetaManager(), nullptr);
}

TEST_F(MetaManagerTest, MigrationRenamesTheOldFolderAndEveryBareFile) {
    const std::string cache = programFolder + "Cache\\";
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(cache).c_str(), nullptr));
    WriteFileBytes(cache + "0000ABCD-10", {1, 2, 3});
    WriteFileBytes(cache + "DEADBEEF-20", {4});
    WriteFileBytes(cache + "readme", {5});
    WriteFileBytes(cache + "00000001-5.VZC", {6});
    std::vector<bool> notices;
    manager = std::make_unique<TMetaManager>(programFolder, [&](bool starting) { notices.push_back(starting); });
    EXPECT_FALSE(PathExists(cache));
    EXPECT_EQ(ReadFileBytes(DataFolder() + "0000ABCD-10.VZC"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadFileBytes(DataFolder() + "DEADBEEF-20.VZC"), (std::vector<uint8_t>{4}));
    EXPECT_TRUE(PathExists(DataFolder() + "readme"));
    EXPECT_TRUE(PathExists(DataFolder() + "00000001-5.VZC"));
    EXPECT_EQ(notices, (std::vector<bool>{true, false}));

    // Nothing to do the next time: no notice.
    manager.reset();
    notices.clear();
    manager = std::make_unique<TMetaManager>(programFolder, [&](bool starting) { notices.push_back(starting); });
    EXPECT_TRUE(notices.empty());
}

TEST_F(MetaManagerTest, CleanUpTable) {
    StartManager();
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool kept;
        const char* why;
    };
    TKVMetaHeader collectionOnly;
    collectionOnly.SetText(kCollectionOffset, "album");
    collectionOnly.SetText(kCollectionNameOffset, "name");
    std::vector<uint8_t> empty = Concat(TKVMetaHeader{}, {});
    std::vector<Case> cases = {
        {"00000001-1.VZC", empty, false, "empty, not in use"},
        {"00000002-1.VZC", Concat(collectionOnly, {7, 7}), false, "collection only"},
        {"00000003-1.VZC", Concat(MakeHeader(0x10, "", 1, 1, 0, 0), {}), true, "a keyword"},
        {"00000004-1.VZC", Concat(MakeHeader(0, "words", 1, 1, 0, 0), {}), true, "a description"},
        {"00000005-1.VZC", empty, true, "in use"},
        {"00000006-1.VZC", std::vector<uint8_t>(100, 0), true, "short file"},
        {"00000007-1.VZC", empty, true, "held open by another program"},
        {"0000008-1.VZC", empty, true, "not a cache name"},
        {"00000009-01.VZC", empty, true, "not a cache name: leading zero"},
        {"0000000A-1.VZC.old", empty, true, "other extension"},
        {"0000000B-1", empty, true, "no extension"},
        {"0000000c-1.vzc", empty, false, "letters in other case name the same file"},
    };
    for (const Case& c : cases) WriteFileBytes(DataFolder() + c.name, c.bytes);
    TRef<TKVMeta> inUse = TKVMeta::Open(5, 1);
    HANDLE held = CreateFileW(Utf8ToWide(DataFolder() + "00000007-1.VZC").c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    int deleted = manager->CleanUp();
    CloseHandle(held);
    int expectDeleted = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(DataFolder() + c.name), c.kept) << c.name << ": " << c.why;
        expectDeleted += c.kept ? 0 : 1;
    }
    EXPECT_EQ(deleted, expectDeleted);
}

TEST_F(MetaManagerTest, InUseCountsEveryRecordOfAName) {
    StartManager();
    manager->AddInUse(1, 2);
    manager->AddInUse(1, 2);
    manager->RemoveInUse(1, 2);
    EXPECT_TRUE(manager->IsInUse("00000001-2.VZC"));
    EXPECT_TRUE(manager->IsInUse("00000001-2.vzc"));
    manager->RemoveInUse(1, 2);
    EXPECT_FALSE(manager->IsInUse("00000001-2.VZC"));
    manager->RemoveInUse(1, 2);  // one too many does no harm
    EXPECT_TRUE(manager->InUse().empty());
}

TEST_F(MetaManagerTest, RecordListOrderDuplicatesAndLiveRecords) {
    StartManager();
    TKVMetaList list(80, 80);
    struct Key {
        uint32_t key;
        int32_t size;
    } keys[] = {{5, 300}, {9, 100}, {1, 300}, {2, 100}, {7, 200}};
    for (const Key& k : keys) list.GetOrCreate(k.key, k.size);
    EXPECT_EQ(list.Count(), 5);
    const Key order[] = {{2, 100}, {9, 100}, {7, 200}, {1, 300}, {5, 300}};
    for (int i = 0; i < 5; ++i) {
        int index = -1;
        EXPECT_TRUE(list.Find(order[i].key, order[i].size, index));
        EXPECT_EQ(index, i);
    }
    int index = -1;
    EXPECT_FALSE(list.Find(3, 200, index));
    EXPECT_EQ(index, 2);
    EXPECT_FALSE(list.Get(3, 200));
    try {
        TRef<TKVMeta> dup = TKVMeta::Open(9, 100);
        list.Insert(9, 100, dup.Get());
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Duplicate Item Inserted");
    }
    EXPECT_EQ(list.GetOrCreate(9, 100).Get(), list.Get(9, 100).Get());

    // A record alive elsewhere (another list, an item) is shared, not made twice.
    TKVMetaList other(80, 80);
    EXPECT_EQ(other.GetOrCreate(7, 200).Get(), list.Get(7, 200).Get());
}

TEST_F(MetaManagerTest, NewThumbnailBoxFreesEveryThumbnail) {
    StartManager();
    TKVMetaList list(80, 80);
    std::vector<uint8_t> bmp = MakeBmpFile(200, 200, Gradient);
    TRef<IKVMeta> a = list.GetOrCreate(1, 1), b = list.GetOrCreate(2, 2);
    a->CreateThumbnail(nullptr, bmp.data(), bmp.size(), 80, 80, isFit);
    b->CreateThumbnail(nullptr, bmp.data(), bmp.size(), 80, 80, isFit);
    list.SetThumbnailSize(80, 80);
    EXPECT_TRUE(a->HasThumbnail());
    EXPECT_EQ(a->GetThumbnailWidth(), 80);
    list.SetThumbnailSize(120, 120);
    EXPECT_EQ(list.ThumbnailWidth(), 120);
    for (IKVMeta* m : {a.Get(), b.Get()}) {
        EXPECT_FALSE(m->HasThumbnail());
        EXPECT_EQ(m->GetThumbnailWidth(), 0);
        EXPECT_EQ(m->GetThumbnailHeight(), 0);
        EXPECT_TRUE(m->NeedsThumbnail(120, 120));
    }
}

TEST_F(MetaManagerTest, StatusWindowShowsWhileOldFilesAreRenamed) {
    WriteFileBytes(programFolder + "0000ABCD-10", {});
    ASSERT_TRUE(CreateDirectoryW(Utf8ToWide(programFolder + "Data").c_str(), nullptr));
    WriteFileBytes(DataFolder() + "0000ABCD-10", {1});
    TMigrationNotice show = StatusWindowNotice();
    std::string seen;
    manager = std::make_unique<TMetaManager>(programFolder, [&](bool starting) {
        show(starting);
        if (starting) {
            HWND wnd = FindWindowW(nullptr, L"Glimmora - Status");
            seen = wnd ? "shown" : "missing";
        }
    });
    EXPECT_EQ(seen, "shown");
    EXPECT_FALSE(FindWindowW(nullptr, L"Glimmora - Status")) << "gone afterwards";
    EXPECT_TRUE(PathExists(DataFolder() + "0000ABCD-10.VZC"));
}
