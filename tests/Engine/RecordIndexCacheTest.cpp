// The index of the records' headers in the cache folder: a record of a folder seen before comes
// from it without its cache file being opened (its thumbnail is read when it is wanted); a cache
// file changed, replaced or gone behind the program's back is read instead; a damaged or missing
// index is ignored and built again; every change of a cache file reaches the index, and the
// index on disk never outlives a change it does not show; Clean-up keeps it in line.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

#include "Engine/KVMeta.h"
#include "Engine/RecordIndex.h"
#include "Imaging/FitGeometry.h"
#include "KVMetaTestSupport.h"
#include "support/TestSupport.h"

using namespace kvmeta_file;

namespace {

constexpr uint32_t kKey = 0x5EA51DE1;
constexpr int32_t kSize = 4321;

// A cache file held by another program that lets nobody else in.
class THeldFile {
public:
    explicit THeldFile(const std::string& path)
        : handle_(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~THeldFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

class RecordIndexCache : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        StartManager();
    }
    std::string IndexPath() const { return DataFolder() + TMetaManager::kRecordIndexName; }
    std::string CachePath(uint32_t key = kKey, int32_t size = kSize) const {
        return DataFolder() + CacheFileName(key, size);
    }
    // A record's cache file as the program writes it: the header, then an 80 x 60 thumbnail.
    void WriteRecord(uint8_t keyword, const std::string& description, uint32_t key = kKey, int32_t size = kSize) {
        WriteFileBytes(CachePath(key, size), Concat(MakeHeader(keyword, description, 800, 600, 80, 60),
                                                    MakeDib24(80, 60, Gradient)));
    }
    // Opens the record (and lets go of it), so that the index learns it from its cache file.
    TKVMetaHeader Read(uint32_t key = kKey, int32_t size = kSize) { return TKVMeta::Open(key, size)->Header(); }
    // The index as the program keeps it: written, and read by the next start.
    void Restart() {
        ASSERT_TRUE(manager->SaveRecordIndex());
        manager.reset();
        StartManager();
    }
    // A fresh cache folder whose one record ("Pier", keyword 3) the index holds, after a restart.
    void StartWithOneIndexedRecord() {
        manager.reset();
        RemoveTree(DataFolder());
        StartManager();
        WriteRecord(3, "Pier");
        Read();
        Restart();
    }
    // The index file on disk, or false when there is none whole.
    bool IndexOnDisk(TRecordIndex& index) const {
        if (!PathExists(IndexPath())) return false;
        const std::vector<uint8_t> bytes = ReadFileBytes(IndexPath());
        return index.Load(bytes.data(), bytes.size());
    }
};

}  // namespace

TEST_F(RecordIndexCache, ARecordSeenBeforeComesFromTheIndexAndItsThumbnailWhenWanted) {
    WriteRecord(3, "Pier");
    EXPECT_EQ(Read().GetText(kDescriptionOffset), "Pier");
    Restart();
    TRecordIndex onDisk;
    ASSERT_TRUE(IndexOnDisk(onDisk));
    EXPECT_TRUE(onDisk.Contains(kKey, kSize));

    TRef<TKVMeta> meta;
    {
        // Its cache file is held by someone else: reading it would fail as busy.
        THeldFile held(CachePath());
        ASSERT_TRUE(held.Held());
        ASSERT_NO_THROW(meta = TKVMeta::Open(kKey, kSize)) << "made without opening its cache file";
        EXPECT_EQ(meta->GetDescription(), "Pier");
        EXPECT_EQ(meta->GetKeywords()[0], 3);
        EXPECT_EQ(meta->GetImageWidth(), 800);
        EXPECT_EQ(meta->GetThumbnailWidth(), 80);
        EXPECT_FALSE(meta->HasThumbnail()) << "the thumbnail is not read with the record";
        meta->LockThumbnail();
        EXPECT_FALSE(meta->HasThumbnail()) << "busy: none for now";
        meta->UnlockThumbnail();
    }
    meta->LockThumbnail();
    EXPECT_TRUE(meta->HasThumbnail()) << "read from the cache file once wanted";
    EXPECT_EQ(meta->Thumbnail(), MakeDib24(80, 60, Gradient));
    meta->UnlockThumbnail();
}

TEST_F(RecordIndexCache, ACacheFileChangedBehindTheProgramsBackIsReadAgain) {
    const struct {
        const char* what;
        std::function<void()> change;
        uint8_t keyword;  // what the record then holds
        const char* description;
        int32_t thumbWidth;
    } cases[] = {
        {"rewritten with another text and a later time",
         [this] {
             WriteRecord(5, "Quay");
             // Another time even where the file system's clock is coarse.
             HANDLE h = CreateFileW(Utf8ToWide(CachePath()).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
             ASSERT_NE(h, INVALID_HANDLE_VALUE);
             FILETIME written;
             ASSERT_TRUE(GetFileTime(h, nullptr, nullptr, &written));
             ULARGE_INTEGER later{{written.dwLowDateTime, written.dwHighDateTime}};
             later.QuadPart += 60ull * 10'000'000ull;
             written = {later.LowPart, later.HighPart};
             ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
             CloseHandle(h);
         },
         5, "Quay", 80},
        {"deleted", [this] { ASSERT_TRUE(DeleteFileW(Utf8ToWide(CachePath()).c_str())); }, 0, "", 0},
        {"cut to its header, which keeps the thumbnail size",
         [this] {
             WriteFileBytes(CachePath(), Concat(MakeHeader(3, "Pier", 800, 600, 80, 60), {}));
         },
         3, "Pier", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithOneIndexedRecord();
        if (HasFatalFailure()) return;
        c.change();
        const TKVMetaHeader now = Read();
        EXPECT_EQ(now.bytes[kKeywordsOffset], c.keyword);
        EXPECT_EQ(now.GetText(kDescriptionOffset), c.description);
        EXPECT_EQ(now.ThumbWidth(), c.thumbWidth);
        // And the index follows the file.
        Restart();
        EXPECT_EQ(Read().bytes, now.bytes);
    }
}

TEST_F(RecordIndexCache, ADamagedOrMissingIndexIsIgnoredAndBuiltAgain) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> damage;
    } cases[] = {
        {"a byte flipped",
         [](const std::string& path) {
             std::vector<uint8_t> bytes = ReadFileBytes(path);
             ASSERT_GT(bytes.size(), 40u);
             bytes[40] ^= 1;
             WriteFileBytes(path, bytes);
         }},
        {"cut short",
         [](const std::string& path) {
             std::vector<uint8_t> bytes = ReadFileBytes(path);
             bytes.resize(bytes.size() / 2);
             WriteFileBytes(path, bytes);
         }},
        {"not an index", [](const std::string& path) { WriteFileBytes(path, {'h', 'e', 'l', 'l', 'o'}); }},
        {"missing", [](const std::string& path) { ASSERT_TRUE(DeleteFileW(Utf8ToWide(path).c_str())); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartWithOneIndexedRecord();
        if (HasFatalFailure()) return;
        manager.reset();
        c.damage(IndexPath());
        StartManager();
        EXPECT_EQ(manager->IndexedCount(), 0u) << "nothing of it is trusted";
        EXPECT_EQ(Read().GetText(kDescriptionOffset), "Pier") << "the record from its cache file";
        ASSERT_TRUE(manager->SaveRecordIndex());
        TRecordIndex onDisk;
        ASSERT_TRUE(IndexOnDisk(onDisk)) << "written whole again";
        EXPECT_TRUE(onDisk.Contains(kKey, kSize)) << "built again from the records as they were read";
    }
}

TEST_F(RecordIndexCache, EveryChangeOfARecordReachesTheIndexAndTheOldIndexGoesFirst) {
    WriteRecord(3, "Pier");
    Read();
    Restart();
    ASSERT_TRUE(PathExists(IndexPath()));
    {
        TRef<TKVMeta> meta = TKVMeta::Open(kKey, kSize);
        TKeywordSet words{};
        words[0] = 9;
        meta->SetInfo(words, "Lighthouse", "", "");
    }
    // Should the program end now, the next start reads the cache files, not an index that does
    // not show the new words.
    EXPECT_FALSE(PathExists(IndexPath())) << "the index on disk went before the cache file changed";
    ASSERT_TRUE(manager->SaveRecordIndex());
    TRecordIndex onDisk;
    ASSERT_TRUE(IndexOnDisk(onDisk));
    TIndexedRecord entry;
    ASSERT_TRUE(onDisk.Find(kKey, kSize, entry));
    EXPECT_EQ(entry.header.GetText(kDescriptionOffset), "Lighthouse");
    EXPECT_EQ(entry.header.bytes[kKeywordsOffset], 9);
    EXPECT_EQ(entry.header.bytes, TKVMeta::Open(kKey, kSize)->Header().bytes);

    // A thumbnail made anew: its size reaches the index with the file's new length.
    const std::vector<uint8_t> bmp = MakeBmpFile(200, 100, Gradient);
    TKVMeta::Open(kKey, kSize)->CreateThumbnailFromMemory("a.bmp", bmp.data(), bmp.size(), 50, 50, isFit);
    EXPECT_FALSE(PathExists(IndexPath()));
    Restart();
    TKVMetaHeader after;
    {
        THeldFile held(CachePath());
        ASSERT_TRUE(held.Held());
        after = TKVMeta::Open(kKey, kSize)->Header();  // from the index alone
    }
    EXPECT_EQ(after.ThumbWidth(), 50);
    EXPECT_EQ(after.ThumbHeight(), 25);
    EXPECT_EQ(after.GetText(kDescriptionOffset), "Lighthouse");
}

TEST_F(RecordIndexCache, CleanUpKeepsTheIndexInLineWithTheCacheFiles) {
    WriteRecord(3, "Pier", 0x1111, 100);   // words: kept
    WriteRecord(0, "", 0x2222, 200);       // nothing entered: deleted
    Read(0x1111, 100);
    Read(0x2222, 200);
    Restart();
    EXPECT_EQ(manager->CleanUp(), 1);
    EXPECT_EQ(manager->IndexedCount(), 1u);
    TRecordIndex onDisk;
    ASSERT_TRUE(IndexOnDisk(onDisk)) << "written at the end of the clean-up";
    EXPECT_TRUE(onDisk.Contains(0x1111, 100));
    EXPECT_FALSE(onDisk.Contains(0x2222, 200)) << "the deleted record is forgotten";
    // A record made again for the deleted content starts empty, as its cache file is gone.
    EXPECT_EQ(Read(0x2222, 200).ThumbWidth(), 0);
}
