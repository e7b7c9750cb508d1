// Metadata records over a private cache folder: the file written and read byte for byte,
// damaged and busy cache files, information, thumbnails and new content.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>

#include "Engine/Crc32.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaCacheFile.h"
#include "Engine/ThumbnailAverage.h"
#include "Imaging/ImgLib.h"
#include "Imaging/FitGeometry.h"
#include "KVMetaTestSupport.h"
#include "Platform/Streams.h"
#include "support/DibSurface.h"

using namespace kvmeta_file;

namespace {

// The fixture for every test below: CacheFixture's own setup runs, then the manager is started,
// and only then can TKVMeta::Open work over the cache folder that DataFolder() names.
class KVMetaTest : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        StartManager();
    }
    // Builds a cache file's full path from DataFolder() and CacheFileName(key, size). The layout
    // test reads key 0xABCD, size 10 as "0000ABCD-10.VZC".
    std::string PathOf(uint32_t key, int32_t size) { return DataFolder() + CacheFileName(key, size); }
};

// Sets bit i % 8 of byte i / 8 for each number. For example {0, 9, 255} gives byte 0 = 0x01, byte
// 1 = 0x02 and byte 31 = 0x80, the bytes the layout test expects. A repeated number sets the same
// bit again.
TKeywordSet Keywords(std::initializer_list<int> numbers) {
    TKeywordSet k{};
    for (int i : numbers) k[size_t(i / 8)] |= uint8_t(1 << (i % 8));
    return k;
}

// Counts a record's change events: 1 a thumbnail event, 100 any other.
struct EventCounter {
    // The count lives in an int owned by the test, so the test reads it directly after each call
    // that may raise events.
    int* n;
    // Weighting lets one total tell the kinds apart. One thumbnail event plus one other event
    // gives 101, as long as fewer than 100 thumbnail events arrive.
    void On(uint8_t reason) { *n += reason == kmcThumbnail ? 1 : 100; }
};

// Keeps a file open with no sharing at all, as another program may.
class HeldFile {
public:
    // Share mode 0 with OPEN_ALWAYS creates the file if it is absent, and any other open of it
    // fails while this object lives.
    explicit HeldFile(const std::string& path)
        : h_(CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
    // A failed open leaves INVALID_HANDLE_VALUE, which is never passed to CloseHandle.
    ~HeldFile() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

}  // namespace

// Checks the header layout the record writes. There is a reserved int at 0 and 32 keyword bytes at
// 4. Three 261-byte texts start at 36, 297 and 558. Six ints start at 820: image width and height,
// bit count, page count, thumbnail width and height. The bitmap starts at 844.
TEST_F(KVMetaTest, WrittenFileHasTheExactLayout) {
    std::vector<uint8_t> bmp = MakeBmpFile(200, 100, Gradient);
    TRef<TKVMeta> meta = TKVMeta::Open(0xABCD, 10);
    meta->SetInfo(Keywords({0, 9, 255}), "Beach", "Coll", "Name");
    // Fitting 200 x 100 into 80 x 80 scales by 80 / 200 = 0.4, giving the 80 x 40 thumbnail
    // checked below.
    meta->CreateThumbnailFromMemory("a.bmp", bmp.data(), bmp.size(), 80, 80, isFit);

    std::vector<uint8_t> file = ReadFileBytes(DataFolder() + "0000ABCD-10.VZC");
    ASSERT_GE(file.size(), kHeaderSize + 40);
    const uint8_t keywords[32] = {0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                  0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80};
    EXPECT_EQ(std::memcmp(file.data() + 4, keywords, 32), 0);
    EXPECT_EQ(std::memcmp(file.data() + 36, "Beach\0", 6), 0);
    EXPECT_EQ(std::memcmp(file.data() + 297, "Coll\0", 5), 0);
    EXPECT_EQ(std::memcmp(file.data() + 558, "Name\0", 5), 0);
    auto at = [&](size_t o) {
        int32_t v;
        std::memcpy(&v, file.data() + o, 4);
        return v;
    };
    EXPECT_EQ(at(0), 0) << "reserved";
    EXPECT_EQ(at(820), 200);
    EXPECT_EQ(at(824), 100);
    // The source is a single-page 24-bit bitmap, hence 24 and 1.
    EXPECT_EQ(at(828), 24);
    EXPECT_EQ(at(832), 1);
    EXPECT_EQ(at(836), 80);
    EXPECT_EQ(at(840), 40);
    // The thumbnail: a 40-byte info header of 80 x 40 x 24 bits, then the rows.
    EXPECT_EQ(at(844), 40);
    EXPECT_EQ(at(848), 80);
    EXPECT_EQ(at(852), 40);
    EXPECT_EQ(file[844 + 14], 24);
    // An 80-pixel row at 3 bytes a pixel takes 240 bytes, already a multiple of 4. So the tail is
    // the 40-byte info header plus 40 rows of 240 bytes.
    EXPECT_EQ(file.size(), kHeaderSize + 40 + 240 * 40);
    std::vector<uint8_t> thumbnail = meta->Thumbnail();
    // The thumbnail held in memory is exactly the file's tail from 844 on, info header included.
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 844, file.end()), thumbnail);
}

// Builds a header by hand, reads it back through every getter, exercises the thumbnail lock count,
// and checks that a later SetInfo leaves the reserved int and the thumbnail tail in place.
TEST_F(KVMetaTest, HandBuiltFileIsReadFieldByField) {
    // MakeHeader's first argument is keyword byte 0, so 0x05 sets bits 0 and 2, matching
    // Keywords({0, 2}).
    TKVMetaHeader h = MakeHeader(0x05, "Sunset", 640, 480, 8, 6);
    h.SetInt(kReservedOffset, 0x11223344);
    h.SetText(kCollectionOffset, "Trips");
    h.SetText(kCollectionNameOffset, "Norway");
    h.SetInt(kPageCountOffset, 3);
    h.SetInt(kBitCountOffset, 8);
    std::vector<uint8_t> dib = MakeDib24(8, 6, Gradient);
    WriteFileBytes(PathOf(0x12345678, 4242), Concat(h, dib));

    TRef<TKVMeta> meta = TKVMeta::Open(0x12345678, 4242);
    EXPECT_EQ(meta->GetKeywords(), Keywords({0, 2}));
    EXPECT_EQ(meta->GetDescription(), "Sunset");
    EXPECT_EQ(meta->GetCollection(), "Trips");
    EXPECT_EQ(meta->GetCollectionName(), "Norway");
    EXPECT_EQ(meta->GetImageWidth(), 640);
    EXPECT_EQ(meta->GetImageHeight(), 480);
    EXPECT_EQ(meta->GetBitCount(), 8);
    EXPECT_EQ(meta->GetPageCount(), 3);
    EXPECT_EQ(meta->GetThumbnailWidth(), 8);
    EXPECT_EQ(meta->GetThumbnailHeight(), 6);
    EXPECT_EQ(meta->GetKey(), 0x12345678u);
    EXPECT_EQ(meta->GetSize(), 4242);
    // Open without a third argument leaves the thumbnail out of memory. The stored 8 x 6 thumbnail
    // is not the 80 x 60 that 640 x 480 fits to in an 80 x 80 box, so one is still needed.
    EXPECT_FALSE(meta->HasThumbnail());
    EXPECT_TRUE(meta->NeedsThumbnail(80, 80));

    int events = 0;
    EventCounter counter{&events};
    meta->AddChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));
    // The first lock reads the tail from the file and raises one thumbnail event.
    meta->LockThumbnail();
    EXPECT_EQ(meta->Thumbnail(), dib);
    EXPECT_EQ(events, 1);
    meta->LockThumbnail();
    EXPECT_EQ(meta->LockCount(), 2);
    // Only the count goes up; the thumbnail is already in memory.
    EXPECT_EQ(events, 1) << "a second lock reads nothing";
    meta->UnlockThumbnail();
    EXPECT_TRUE(meta->HasThumbnail());
    meta->UnlockThumbnail();
    // The thumbnail leaves memory when the count reaches zero, which raises a second thumbnail
    // event.
    EXPECT_FALSE(meta->HasThumbnail());
    EXPECT_EQ(events, 2);
    // An unlock with the count already at zero leaves it at zero.
    meta->UnlockThumbnail();
    EXPECT_EQ(meta->LockCount(), 0);
    // Removal is given a binding to the same member and object as the one added.
    meta->RemoveChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));

    // New information keeps the reserved field and the collection's old tail as they were.
    meta->SetInfo(Keywords({1}), "Dusk", "Trips", "Norway");
    std::vector<uint8_t> file = ReadFileBytes(PathOf(0x12345678, 4242));
    // 0x11223344 is stored little-endian, so byte 0 is 0x44 and byte 3 is 0x11. The reserved int
    // survived the rewrite.
    EXPECT_EQ(file[0], 0x44);
    EXPECT_EQ(file[3], 0x11);
    // "Dusk" and its terminator overwrote only the first five bytes of "Sunset". The "t" after
    // them is old content, left where it was.
    EXPECT_EQ(std::memcmp(file.data() + 36, "Dusk\0t", 6), 0);
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 844, file.end()), dib) << "the thumbnail stays";
}

TEST_F(KVMetaTest, TextsKeepTheSystemAnsiCodePage) {
    const std::string text = "Caf\xC3\xA9";  // UTF-8 "Café"
    // The bytes the system code page gives for the text, which the file must hold exactly.
    const std::string ansi = Utf8ToAnsi(text);
    TRef<TKVMeta> meta = TKVMeta::Open(7, 7);
    meta->SetInfo({}, text, "", "");
    std::vector<uint8_t> file = ReadFileBytes(PathOf(7, 7));
    // With no thumbnail made, the file is the header alone.
    ASSERT_EQ(file.size(), kHeaderSize);
    // The description field is read as a C string from offset 36 up to its terminator.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 36), ansi);
    EXPECT_EQ(meta->GetDescription(), AnsiToUtf8(ansi));
}

// The cache file keeps texts in the system's ANSI code page. A text with a character that code
// page has no place for is refused as a whole, naming the field, and the record keeps what it had:
// a "?" or a look-alike letter in its place would change what the user typed without a word.
// A text given back as it was read is kept byte for byte.
TEST_F(KVMetaTest, TextsTheCodePageCanNotHoldAreRefusedAndNothingChanges) {
    // Picks the first candidate that does not survive a round trip through the system code page.
    // The outcome depends on the machine, and the test is skipped when all four survive.
    std::string foreign;
    for (const char* candidate : {"\xE4\xB8\xAD", "\xD0\x96", "\xCE\xA9", "\xE0\xB8\x81"})  // 中 Ж Ω ก
        if (AnsiToUtf8(Utf8ToAnsi(candidate)) != candidate) {
            foreign = candidate;
            break;
        }
    if (foreign.empty()) GTEST_SKIP() << "this code page holds every candidate";
    TRef<TKVMeta> meta = TKVMeta::Open(8, 8);
    meta->SetInfo(Keywords({3}), "keep", "old", "older");
    // The file as it stood before the refused calls, compared byte for byte after each one.
    const std::vector<uint8_t> before = ReadFileBytes(PathOf(8, 8));
    struct Case {
        int field;
        const char* message;
    } cases[] = {{0, "Description holds characters that can not be kept."},
                 {1, "Collection holds characters that can not be kept."},
                 {2, "CollectionName holds characters that can not be kept."}};
    for (const Case& c : cases) {
        std::string t[3] = {"", "", ""};
        // Only the field under test holds the foreign text and the other two are empty, so the
        // message can name just that field.
        t[c.field] = "Tea in " + foreign;
        try {
            meta->SetInfo(Keywords({4}), t[0], t[1], t[2]);
            // Reached only if SetInfo returned normally, which counts as a failure.
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // Keywords({4}) were passed, yet memory and file keep {3} and "keep": a refused call
        // changes neither.
        EXPECT_EQ(meta->GetDescription(), "keep");
        EXPECT_EQ(meta->GetKeywords(), Keywords({3}));
        EXPECT_EQ(ReadFileBytes(PathOf(8, 8)), before);
    }
    // Bytes of the code page given back as read (as the group keywords do with a description)
    // stay as they were.
    TKVMetaHeader h = MakeHeader(1, "", 10, 10, 0, 0);
    // Code-page bytes written straight into the file, with no UTF-8 conversion on the way in.
    const std::string stored = "Caf\xE9 \x81\x8D";
    h.SetText(kDescriptionOffset, stored);
    WriteFileBytes(PathOf(9, 9), std::vector<uint8_t>(h.bytes.begin(), h.bytes.end()));
    TRef<TKVMeta> old = TKVMeta::Open(9, 9);
    // The description goes back in as GetDescription gave it, and it must come out as the same
    // bytes.
    old->SetInfo(Keywords({5}), old->GetDescription(), "", "");
    std::vector<uint8_t> file = ReadFileBytes(PathOf(9, 9));
    ASSERT_EQ(file.size(), kHeaderSize);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data()) + 36), stored);
    // Keyword 5 alone gives 0x20 in byte 0.
    EXPECT_EQ(file[4], 1u << 5);
}

// A thumbnail made on a loader thread while the user's keywords are written: whichever write
// comes last, the cache file ends with the user's keywords and description (the header each
// write leaves must hold what the other wrote).
TEST_F(KVMetaTest, InformationWrittenWhileAThumbnailIsMadeStaysInTheFile) {
    std::vector<uint8_t> bmp = MakeBmpFile(40, 30, Gradient);
    TRef<TKVMeta> meta = TKVMeta::Open(41, 41);
    int lost = 0;
    // Repeats the race 300 times, since a single round may not hit the overlap of the two writes.
    for (int round = 0; round < 300; ++round) {
        std::atomic<bool> go{false};
        // The thread spins on go so that the thumbnail write starts as close as it can to the
        // SetInfo below. The box width runs from 16 to 23 across rounds, so successive thumbnails
        // differ.
        std::thread maker([&] {
            while (!go.load()) {
            }
            meta->CreateThumbnailFromMemory("x.bmp", bmp.data(), bmp.size(), 16 + round % 8, 16, isFit);
        });
        go.store(true);
        // round % 200 + 1 picks keyword 1 to 200. Successive rounds pick different bits, so a
        // header left over from the other write shows as a mismatch.
        const TKeywordSet chosen = Keywords({round % 200 + 1});
        meta->SetInfo(chosen, "round " + std::to_string(round), "", "");
        maker.join();
        std::vector<uint8_t> file = ReadFileBytes(PathOf(41, 41));
        ASSERT_GE(file.size(), kHeaderSize);
        TKVMetaHeader h;
        // Only the first kHeaderSize bytes are copied into a TKVMetaHeader so its getters can be
        // used; the tail is ignored.
        std::copy_n(file.begin(), kHeaderSize, h.bytes.begin());
        if (h.GetKeywords() != chosen || h.GetText(kDescriptionOffset) != "round " + std::to_string(round)) ++lost;
    }
    EXPECT_EQ(lost, 0) << "rounds whose keywords the thumbnail's header wrote over";
}

// Each text takes at most 259 characters. At 260 the call is refused with a message naming the
// field, and the record keeps its earlier values.
TEST_F(KVMetaTest, InformationLengthLimits) {
    TRef<TKVMeta> meta = TKVMeta::Open(1, 1);
    meta->SetInfo(Keywords({3}), "keep", "", "");
    const std::string ok(259, 'a'), tooLong(260, 'b');
    struct Case {
        int field;
        const char* message;
    } cases[] = {{0, "Description to long."}, {1, "Collection to long."}, {2, "CollectionName to long."}};
    for (const Case& c : cases) {
        std::string t[3] = {"", "", ""};
        t[c.field] = tooLong;
        try {
            meta->SetInfo(Keywords({4}), t[0], t[1], t[2]);
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
            // Checks that the thrown object reports the base Exception class name.
            EXPECT_STREQ(e.ClassName(), "Exception");
        }
        EXPECT_EQ(meta->GetDescription(), "keep");
        EXPECT_EQ(meta->GetKeywords(), Keywords({3}));
    }
    // Description first: with all three too long the description is named.
    try {
        meta->SetInfo({}, tooLong, tooLong, tooLong);
    } catch (const Exception& e) {
        // Fields are checked in the order description, collection, collection name, so the first
        // too-long one is the one reported.
        EXPECT_EQ(e.Message(), "Description to long.");
    }
    meta->SetInfo({}, ok, ok, ok);
    std::vector<uint8_t> file = ReadFileBytes(PathOf(1, 1));
    // The terminator lands at offset 259 of each field: 36 + 259 = 295, 297 + 259 = 556 and 558 +
    // 259 = 817.
    EXPECT_EQ(file[36 + 259], 0);
    EXPECT_EQ(file[297 + 259], 0);
    EXPECT_EQ(file[558 + 259], 0);
}

// Each damaged file is tried twice, once opened header-first and once read whole. Every case must
// end with no thumbnail size, keep its keyword and description, and then take a fresh thumbnail.
TEST_F(KVMetaTest, DamagedCacheFilesAreRemadeAndKeepTheirWords) {
    std::vector<uint8_t> dib = MakeDib24(8, 6, Gradient);
    std::vector<uint8_t> coreHeader = dib;
    // Sets the info header's size field to 12 instead of the 40 the record writes.
    coreHeader[0] = 12;
    std::vector<uint8_t> huge = dib;
    const int32_t big = 4000;
    // Claims a 4000 x 4000 bitmap, far more than the tail holds.
    std::memcpy(huge.data() + 4, &big, 4);
    std::memcpy(huge.data() + 8, &big, 4);
    // A valid 4 x 3 bitmap to sit behind a header that says 8 x 6.
    std::vector<uint8_t> smaller = MakeDib24(4, 3, Gradient);
    struct Case {
        const char* what;
        TKVMetaHeader header;
        std::vector<uint8_t> tail;
    } cases[] = {
        {"header without tail", MakeHeader(1, "kept", 640, 480, 8, 6), {}},
        {"bogus bitmap header", MakeHeader(1, "kept", 640, 480, 8, 6), coreHeader},
        {"huge tail claimed", MakeHeader(1, "kept", 640, 480, 8, 6), huge},
        {"tail of another size (crash between the writes)", MakeHeader(1, "kept", 640, 480, 8, 6), smaller},
        {"thumbnail cut short", MakeHeader(1, "kept", 640, 480, 8, 6),
         std::vector<uint8_t>(dib.begin(), dib.end() - 5)},
        {"negative thumbnail size", MakeHeader(1, "kept", 640, 480, -8, 6), dib},
        {"zero image size", MakeHeader(1, "kept", 0, 480, 8, 6), dib},
        {"cut inside the header", MakeHeader(1, "kept", 640, 480, 8, 6), {}},
    };
    std::vector<uint8_t> bmp = MakeBmpFile(160, 120, Gradient);
    // Each case gets its own key, so no two cases share a cache file.
    uint32_t key = 100;
    for (bool withThumbnail : {false, true})
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (withThumbnail ? ", read whole" : ", header first"));
        std::vector<uint8_t> bytes = Concat(c.header, c.tail);
        // Cuts the file to 830 bytes, short of the header's end at 844 and inside its integer
        // fields.
        if (std::string(c.what) == "cut inside the header") bytes.resize(830);
        WriteFileBytes(PathOf(key, 5), bytes);
        TRef<TKVMeta> meta = TKVMeta::Open(key, 5, withThumbnail);
        EXPECT_FALSE(meta->HasThumbnail());
        EXPECT_EQ(meta->GetThumbnailWidth(), 0) << "remade";
        EXPECT_EQ(meta->GetThumbnailHeight(), 0);
        // Locking a remade record must not find a thumbnail to read.
        meta->LockThumbnail();
        EXPECT_FALSE(meta->HasThumbnail()) << "never drawn";
        meta->UnlockThumbnail();
        EXPECT_EQ(meta->GetDescription(), "kept");
        // 160 x 120 fitted into 80 x 80 gives 80 x 60, the size the tail is checked against below.
        meta->CreateThumbnailFromMemory("x.bmp", bmp.data(), bmp.size(), 80, 80, isFit);
        EXPECT_TRUE(meta->HasThumbnail());
        std::vector<uint8_t> file = ReadFileBytes(PathOf(key, 5));
        ASSERT_GT(file.size(), kHeaderSize);
        // MakeHeader's keyword byte 1 survives the remake.
        EXPECT_EQ(file[4], 1) << "keywords kept";
        EXPECT_EQ(std::memcmp(file.data() + 36, "kept", 5), 0);
        EXPECT_TRUE(ThumbnailTailValid(file.data() + 844, file.size() - 844, 80, 60));
        ++key;
    }
}

// Whether the list has to ask the loader for a thumbnail: not when the cache file holds one of
// the box's size (whoever draws it reads it), nor when one is in memory, nor after a failure.
TEST_F(KVMetaTest, AThumbnailOfTheBoxSizeInTheCacheFileIsNotAskedForAgain) {
    const struct {
        const char* what;
        int imageWidth, imageHeight, thumbWidth, thumbHeight;
        bool needed;
    } cases[] = {
        {"none in the file", 640, 480, 0, 0, true},
        {"one of the box's size", 640, 480, 80, 60, false},  // 640 x 480 fitted into 80 x 80
        {"one of another box's size", 640, 480, 8, 6, true},
        {"a long thin picture's line of a pixel", 5000, 2, 80, 1, false},  // fits to 80 x 0
    };
    uint32_t key = 300;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> tail;
        if (c.thumbWidth > 0) tail = MakeDib24(c.thumbWidth, c.thumbHeight, Gradient);
        WriteFileBytes(PathOf(key, 9),
                       Concat(MakeHeader(1, "words", c.imageWidth, c.imageHeight, c.thumbWidth, c.thumbHeight), tail));
        TRef<TKVMeta> meta = TKVMeta::Open(key, 9);
        // Nothing is in memory on open; whether a thumbnail is needed here follows from the stored
        // size alone.
        EXPECT_FALSE(meta->HasThumbnail());
        EXPECT_EQ(meta->NeedsThumbnail(80, 80), c.needed);
        if (c.thumbWidth > 0) {
            meta->LockThumbnail();
            EXPECT_TRUE(meta->HasThumbnail());
            EXPECT_FALSE(meta->NeedsThumbnail(80, 80)) << "in memory";
            meta->UnlockThumbnail();
        }
        ++key;
    }
    const std::string junk = "not a picture";
    // A new key with no cache file, so the record starts empty.
    TRef<TKVMeta> failed = TKVMeta::Open(key, 9);
    EXPECT_THROW(failed->CreateThumbnailFromMemory("a.bmp", reinterpret_cast<const uint8_t*>(junk.data()), junk.size(),
                                                   80, 80, isFit),
                 Exception);
    // Once decoding has failed, the record is marked and no longer asks for a thumbnail.
    EXPECT_FALSE(failed->NeedsThumbnail(80, 80));
}

// A record whose cache file went while it was in memory: the lock finds no thumbnail, forgets
// its size and tells whoever shows it, so that it is asked for (and made) again instead of being
// looked for in the file at every paint.
TEST_F(KVMetaTest, ALockThatFindsTheCacheFileGoneAsksForTheThumbnailAgain) {
    // The stored 80 x 60 thumbnail matches the 80 x 80 box, so the record starts as not needing
    // one.
    WriteFileBytes(PathOf(400, 9), Concat(MakeHeader(1, "gone", 640, 480, 80, 60), MakeDib24(80, 60, Gradient)));
    TRef<TKVMeta> meta = TKVMeta::Open(400, 9);
    ASSERT_FALSE(meta->NeedsThumbnail(80, 80));
    // The file is removed while the record is still in memory.
    ASSERT_TRUE(DeleteFileW(Utf8ToWide(PathOf(400, 9)).c_str()));
    int events = 0;
    EventCounter counter{&events};
    meta->AddChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));
    meta->LockThumbnail();
    EXPECT_FALSE(meta->HasThumbnail());
    // The failed read still raises one thumbnail event, so whoever shows the record learns it
    // changed.
    EXPECT_EQ(events, 1);
    EXPECT_EQ(meta->GetThumbnailWidth(), 0);
    EXPECT_TRUE(meta->NeedsThumbnail(80, 80));
    meta->UnlockThumbnail();
    meta->RemoveChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));
}

TEST_F(KVMetaTest, ThumbnailReadWithTheRecordNeedsNoSecondOpen) {
    // A larger thumbnail of an older box behind the current one is not part of it.
    std::vector<uint8_t> dib = MakeDib24(8, 6, Gradient);
    // The tail is the 8 x 6 bitmap followed by the rest of a 20 x 15 one, so the file runs past
    // what the header's sizes cover.
    std::vector<uint8_t> stale = MakeDib24(20, 15, Gradient);
    std::vector<uint8_t> tail = dib;
    tail.insert(tail.end(), stale.begin() + ptrdiff_t(dib.size()), stale.end());
    WriteFileBytes(PathOf(77, 7), Concat(MakeHeader(3, "whole", 640, 480, 8, 6), tail));
    // true reads the thumbnail along with the header, yet the lock count stays 0.
    TRef<TKVMeta> meta = TKVMeta::Open(77, 7, true);
    EXPECT_EQ(meta->GetDescription(), "whole");
    EXPECT_EQ(meta->GetThumbnailWidth(), 8);
    EXPECT_EQ(meta->LockCount(), 0);
    int events = 0;
    EventCounter counter{&events};
    meta->AddChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));
    {
        // The held handle shares nothing, so the lock can only succeed from the bytes read at
        // open.
        HeldFile held(PathOf(77, 7));  // a second open would fail now
        ASSERT_TRUE(held.ok());
        meta->LockThumbnail();
    }
    EXPECT_EQ(meta->Thumbnail(), dib);
    EXPECT_EQ(meta->LockCount(), 1);
    EXPECT_EQ(events, 1) << "the thumbnail arrives with the lock, as one read from the file would";
    meta->UnlockThumbnail();
    // The last unlock drops the copy read at open, so the next lock must go to the file, which is
    // free again by then.
    EXPECT_FALSE(meta->HasThumbnail());
    meta->LockThumbnail();
    EXPECT_EQ(meta->Thumbnail(), dib) << "read again from the file";
    meta->UnlockThumbnail();
    meta->RemoveChangeListener(TKVMetaListener::Bind<&EventCounter::On>(&counter));
}

// A busy file makes Open and GetOrCreate throw EMetaCacheError rather than treat the file as
// missing. The file stays byte for byte as it was.
TEST_F(KVMetaTest, BusyCacheFileFailsWithoutWritingAnEmptyHeader) {
    std::vector<uint8_t> original = Concat(MakeHeader(9, "precious", 10, 10, 0, 0), {});
    WriteFileBytes(PathOf(55, 55), original);
    {
        HeldFile held(PathOf(55, 55));
        ASSERT_TRUE(held.ok());
        EXPECT_THROW(TKVMeta::Open(55, 55), EMetaCacheError);
        TKVMetaList list(80, 80);
        EXPECT_THROW(list.GetOrCreate(55, 55), EMetaCacheError);
        // The failed GetOrCreate leaves the list empty.
        EXPECT_EQ(list.Count(), 0);
    }
    EXPECT_EQ(ReadFileBytes(PathOf(55, 55)), original);
    // Once the handle is closed, the same key opens normally.
    TRef<TKVMeta> meta = TKVMeta::Open(55, 55);
    EXPECT_EQ(meta->GetDescription(), "precious");
}

// A missing file gives an empty record without creating the file. The manager counts the name as
// in use while the record lives and releases it when the last reference is reset.
TEST_F(KVMetaTest, MissingFileGivesAnEmptyRecordAndNoFile) {
    TRef<TKVMeta> meta = TKVMeta::Open(0xFEED, 3);
    EXPECT_EQ(meta->GetDescription(), "");
    EXPECT_EQ(meta->GetThumbnailWidth(), 0);
    EXPECT_FALSE(PathExists(PathOf(0xFEED, 3)));
    EXPECT_TRUE(manager->IsInUse("0000FEED-3.VZC"));
    meta.Reset();
    EXPECT_FALSE(manager->IsInUse("0000FEED-3.VZC"));
}

TEST_F(KVMetaTest, ThumbnailRoutes) {
    // Larger 24-bit images are block-averaged; smaller ones are enlarged by the library.
    std::vector<uint8_t> large = MakeBmpFile(300, 200, Gradient);
    TRef<TKVMeta> meta = TKVMeta::Open(1, 300);
    // 300 x 200 scaled by 80 / 300 is 80 x 53.3, cut to 53, the size the block average is computed
    // for.
    meta->CreateThumbnailFromMemory("large.bmp", large.data(), large.size(), 80, 80, isFit);
    std::vector<uint8_t> dib = MakeDib24(300, 200, Gradient);
    std::vector<uint8_t> expected = AverageDib24(dib.data(), dib.size(), 80, 53);
    std::vector<uint8_t> got = meta->Thumbnail();
    ASSERT_EQ(got.size(), expected.size());
    // The 40-byte info header is skipped; only the pixel bytes are compared.
    EXPECT_TRUE(std::equal(got.begin() + 40, got.end(), expected.begin() + 40)) << "the block means";
    // A newly made thumbnail comes with one lock, so it stays in memory.
    EXPECT_EQ(meta->LockCount(), 1);

    std::vector<uint8_t> small = MakeBmpFile(40, 20, Gradient);
    TRef<TKVMeta> enlarged = TKVMeta::Open(2, 40);
    // 40 x 20 is scaled up by 2 to 80 x 40.
    enlarged->CreateThumbnailFromMemory("small.bmp", small.data(), small.size(), 80, 80, isFit);
    EXPECT_EQ(enlarged->GetThumbnailWidth(), 80);
    EXPECT_EQ(enlarged->GetThumbnailHeight(), 40);
    // The image size stays the source's, not the thumbnail's.
    EXPECT_EQ(enlarged->GetImageWidth(), 40);

    TRef<TKVMeta> filled = TKVMeta::Open(3, 300);
    // isFill gives the full 80 x 80 box even though the source is 3:2.
    filled->CreateThumbnailFromMemory("large.bmp", large.data(), large.size(), 80, 80, isFill);
    EXPECT_EQ(filled->GetThumbnailWidth(), 80);
    EXPECT_EQ(filled->GetThumbnailHeight(), 80);
}

// A bad stretch option throws without marking the record. Undecodable bytes throw and mark it.
// Neither case writes a cache file.
TEST_F(KVMetaTest, ThumbnailFailuresMarkTheRecord) {
    TRef<TKVMeta> meta = TKVMeta::Open(4, 4);
    try {
        meta->CreateThumbnailFromMemory("a.bmp", nullptr, 0, 80, 80, isNone);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid stretch option");
    }
    EXPECT_FALSE(meta->ThumbnailFailed()) << "a wrong style is the caller's slip";
    const std::string junk = "this is not an image at all";
    try {
        meta->CreateThumbnailFromMemory("a.bmp", reinterpret_cast<const uint8_t*>(junk.data()), junk.size(), 80,
                                        80, isFit);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unable to open image for thumbnail creation");
    }
    EXPECT_TRUE(meta->ThumbnailFailed());
    EXPECT_FALSE(meta->NeedsThumbnail(80, 80));
    EXPECT_FALSE(PathExists(PathOf(4, 4)));
}

// Encodes a 1600 x 1200 gradient as JPEG in memory through the image library. The record must
// still report the source's full size and bit count.
TEST_F(KVMetaTest, ReducedJpegDecodeKeepsTheOriginalFacts) {
    std::vector<uint8_t> dib = MakeDib24(1600, 1200, Gradient);
    uint8_t options[32] = {};
    HIMGWRITER w = ImgXBeginWriteMem("jpg", dib.data(), 0, options, 0, 0);
    ASSERT_TRUE(w);
    // Writes all 1200 rows in one block, starting after the 40-byte info header.
    ASSERT_EQ(ImgXWriteBlock(w, 1200, dib.data() + 40, options), 1);
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(ImgXEndWriteMem(w, options, &block, &size), 1);
    // The encoded bytes arrive in a global memory block; they are copied out before it is unlocked
    // and freed.
    const auto* p = static_cast<const uint8_t*>(GlobalLock(block));
    std::vector<uint8_t> jpeg(p, p + size);
    GlobalUnlock(block);
    GlobalFree(block);

    // Keys the record the way Rekey does: the CRC-32 of the content and its byte count.
    TRef<TKVMeta> meta = TKVMeta::Open(Crc32(jpeg.data(), int64_t(jpeg.size())), int32_t(jpeg.size()));
    meta->CreateThumbnailFromMemory("photo.JPG", jpeg.data(), jpeg.size(), 120, 120, isFit);
    EXPECT_EQ(meta->GetImageWidth(), 1600);
    EXPECT_EQ(meta->GetImageHeight(), 1200);
    EXPECT_EQ(meta->GetBitCount(), 24);
    EXPECT_EQ(meta->GetThumbnailWidth(), 120);
    // 1600 x 1200 scaled by 120 / 1600 is 120 x 90.
    EXPECT_EQ(meta->GetThumbnailHeight(), 90);
    std::vector<uint8_t> t = meta->Thumbnail();
    EXPECT_TRUE(ThumbnailTailValid(t.data(), t.size(), 120, 90));
}

TEST_F(KVMetaTest, RekeyFollowsTheContent) {
    const std::string a = "first content", b = "second content";
    const uint32_t keyA = Crc32(a.data(), int64_t(a.size())), keyB = Crc32(b.data(), int64_t(b.size()));
    std::vector<uint8_t> bmp = MakeBmpFile(100, 100, Gradient);
    TRef<TKVMeta> meta = TKVMeta::Open(keyA, int32_t(a.size()));
    meta->SetInfo(Keywords({7}), "follows", "", "");
    meta->CreateThumbnailFromMemory("a.bmp", bmp.data(), bmp.size(), 80, 80, isFit);
    ASSERT_EQ(meta->LockCount(), 1);

    TMemoryStream same;
    same.WriteBuffer(a.data(), int32_t(a.size()));
    // Content with the same CRC and size gives back the very same record.
    EXPECT_EQ(meta->Rekey(same).Get(), meta.Get());
    EXPECT_EQ(meta->LockCount(), 1) << "unchanged content leaves the lock alone";

    TMemoryStream changed;
    changed.WriteBuffer(b.data(), int32_t(b.size()));
    // New content moves the information to a record keyed by its CRC. The old record's thumbnail
    // lock is dropped, and the thumbnail is left to be made again.
    TRef<IKVMeta> renewed = meta->Rekey(changed);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed.Get(), meta.Get());
    EXPECT_EQ(renewed->GetKey(), keyB);
    EXPECT_EQ(renewed->GetDescription(), "follows");
    EXPECT_EQ(renewed->GetThumbnailWidth(), 0) << "made again for the new content";
    EXPECT_EQ(meta->LockCount(), 0);
    std::vector<uint8_t> file = ReadFileBytes(PathOf(keyB, int32_t(b.size())));
    // The new record's file is header only, since it has no thumbnail yet.
    ASSERT_EQ(file.size(), kHeaderSize);
    EXPECT_EQ(std::memcmp(file.data() + 36, "follows", 8), 0);

    // A second change to the same content finds the live record instead of making another.
    TRef<TKVMeta> other = TKVMeta::Open(0x999, 9);
    // other has a different key, but a live record already exists for the content's key and is
    // returned.
    TRef<IKVMeta> again = other->Rekey(changed);
    EXPECT_EQ(again.Get(), renewed.Get());
}

// A change raised off the interface thread is queued. DeliverPendingChanges hands it to listeners
// once and empties the queue, so a second call delivers nothing.
TEST_F(KVMetaTest, ChangesRaisedOnALoaderThreadWaitForTheInterfaceThread) {
    std::vector<uint8_t> bmp = MakeBmpFile(100, 100, Gradient);
    TRef<TKVMeta> meta = TKVMeta::Open(31, 31);
    std::vector<uint8_t> reasons;
    struct Rec {
        std::vector<uint8_t>* out;
        void On(uint8_t r) { out->push_back(r); }
    } rec{&reasons};
    meta->AddChangeListener(TKVMetaListener::Bind<&Rec::On>(&rec));
    std::thread loader([&] { meta->CreateThumbnailFromMemory("a.bmp", bmp.data(), bmp.size(), 80, 80, isFit); });
    loader.join();
    EXPECT_TRUE(reasons.empty());
    meta->DeliverPendingChanges();
    EXPECT_EQ(reasons, std::vector<uint8_t>{kmcThumbnail});
    meta->DeliverPendingChanges();
    EXPECT_EQ(reasons.size(), 1u);
}

TEST_F(KVMetaTest, FailureRecordHasNoFile) {
    TRef<IKVMeta> failed = TKVMeta::CreateFailed();
    EXPECT_TRUE(failed->ThumbnailFailed());
    EXPECT_FALSE(failed->NeedsThumbnail(80, 80));
    EXPECT_THROW(failed->SetInfo({}, "x", "", ""), Exception);
    TMemoryStream content;
    content.WriteBuffer("abc", 3);
    // A failure record gives back no record, so the caller looks at the content afresh.
    EXPECT_FALSE(failed->Rekey(content)) << "new content is looked at afresh";
    // No cache name is taken by a failure record.
    EXPECT_TRUE(manager->InUse().empty());
}

TEST_F(KVMetaTest, DrawsItsThumbnailStretchedIntoTheRectangle) {
    std::vector<uint8_t> bmp = MakeBmpFile(100, 100, [](int, int) -> uint32_t { return 0x00FF00; });
    TRef<TKVMeta> meta = TKVMeta::Open(77, 77);
    DibSurface surface(50, 50);
    // This RECT is inclusive at both ends: column 29 and row 19 are drawn, so 20 x 10 pixels.
    const RECT area{10, 10, 29, 19};  // inclusive: 20 x 10
    EXPECT_FALSE(meta->DrawThumbnail(surface.dc(), area)) << "nothing in memory";
    EXPECT_EQ(surface.At(15, 15), 0u);
    meta->CreateThumbnailFromMemory("g.bmp", bmp.data(), bmp.size(), 80, 80, isFit);
    EXPECT_TRUE(meta->DrawThumbnail(surface.dc(), area));
    EXPECT_EQ(surface.At(10, 10), RGB(0, 255, 0));
    EXPECT_EQ(surface.At(29, 19), RGB(0, 255, 0)) << "the last column and row";
    // The column just right of the area and the row just below it stay untouched.
    EXPECT_EQ(surface.At(30, 15), 0u);
    EXPECT_EQ(surface.At(15, 20), 0u);
}

// Listeners are called newest first. The second one throws, yet the first is still called.
TEST_F(KVMetaTest, ListenersHearLastFirstAndAFailingOneStopsNothing) {
    TRef<TKVMeta> meta = TKVMeta::Open(88, 88);
    std::vector<std::string> heard;
    struct L {
        std::vector<std::string>* heard;
        std::string name;
        bool raise;
        void On(uint8_t reason) {
            heard->push_back(name + IntToStr(reason));
            if (raise) throw Exception("listener failed");
        }
    } first{&heard, "first", false}, second{&heard, "second", true}, third{&heard, "third", false};
    meta->AddChangeListener(TKVMetaListener::Bind<&L::On>(&first));
    meta->AddChangeListener(TKVMetaListener::Bind<&L::On>(&second));
    meta->AddChangeListener(TKVMetaListener::Bind<&L::On>(&third));
    meta->SetInfo({}, "x", "", "");
    // SetInfo's event carries reason 1 to each listener.
    EXPECT_EQ(heard, (std::vector<std::string>{"third1", "second1", "first1"}));
    meta->RemoveChangeListener(TKVMetaListener::Bind<&L::On>(&second));
    heard.clear();
    meta->SetInfo({}, "y", "", "");
    EXPECT_EQ(heard, (std::vector<std::string>{"third1", "first1"}));
}

TEST_F(KVMetaTest, RekeyOfALargeContentKeysTheWholeOfIt) {
    // 700 KiB plus 13 bytes, so the size is not a round number of any common block length.
    std::vector<uint8_t> big(700 * 1024 + 13);
    // The bytes vary with position, so reading only part of the stream would give a different CRC.
    for (size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i * 31 + (i >> 12));
    TMemoryStream content;
    content.WriteBuffer(big.data(), int32_t(big.size()));
    TRef<TKVMeta> meta = TKVMeta::Open(1, 1);
    TRef<IKVMeta> renewed = meta->Rekey(content);
    ASSERT_TRUE(renewed);
    // The new key is the CRC of every byte, and the size is the full length.
    EXPECT_EQ(renewed->GetKey(), Crc32(big.data(), int64_t(big.size())));
    EXPECT_EQ(renewed->GetSize(), int32_t(big.size()));
}
