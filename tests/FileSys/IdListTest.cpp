/*
 * Tests the id lists: zero-terminated byte lists of length-prefixed records. Free functions
 * measure and step through a raw list. A TIdList object holds one list for a file system node and
 * copies, appends, drops, attaches and compares it, taking its own copy before it changes a
 * borrowed buffer. The last test reads network records. Each fixture list is tied to the root node
 * of an in-memory "M:" file system that the fixture closes at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "FileSys/IdList.h"
#include "support/MemFileSystem.h"

namespace {

// A list of records of the given lengths, each filled with its own index byte.
std::vector<uint8_t> Records(std::initializer_list<uint16_t> lengths, uint8_t fill = 1) {
    std::vector<uint8_t> out;
    for (uint16_t n : lengths) {
        size_t at = out.size();
        // The n new bytes all get `fill`, and then `fill` moves on so the next record gets the
        // next value. The memcpy then puts the record's length, in native byte order, over its
        // first two bytes. Record bytes from offset 2 on therefore show which record they belong
        // to.
        out.resize(at + n, fill++);
        std::memcpy(out.data() + at, &n, 2);
    }
    // A zero length ends the list, so Records({6, 6}) is 6 + 6 + 2 = 14 bytes.
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Make passes `owns` straight to TIdList, so the tests can start either an owning object or one
// meant to attach borrowed lists.
struct IdListTest : ::testing::Test {
    TRef<TMemFileSystem> fs{new TMemFileSystem("M:", 0)};
    ~IdListTest() override { fs->Close(); }
    std::unique_ptr<TIdList> Make(bool owns) {
        return std::make_unique<TIdList>(TRef<IRefCounted>(fs->RootNode()), owns, TRef<IIdListSource>(fs.Get()));
    }
};

}  // namespace

TEST_F(IdListTest, SizesAndCounts) {
    std::vector<uint8_t> empty = Records({});
    std::vector<uint8_t> two = Records({6, 6});
    EXPECT_EQ(IdListSize(nullptr), 0u);
    EXPECT_EQ(IdListSize(empty.data()), 2u);
    // Both records plus the 2-byte terminator: 6 + 6 + 2 = 14.
    EXPECT_EQ(IdListSize(two.data()), 14u);
    EXPECT_EQ(IdListNext(empty.data()), nullptr);
    // The second record starts right after the first record's 6 bytes.
    EXPECT_EQ(IdListNext(two.data()), two.data() + 6);
    auto list = Make(true);
    list->CopyFrom(two.data());
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->Size(), 14u);
}

TEST_F(IdListTest, AppendAndDropFirst) {
    std::vector<uint8_t> a = Records({6, 6}, 1), b = Records({6, 6}, 3), empty = Records({});
    auto list = Make(true);
    list->CopyFrom(a.data());
    list->Append(empty.data());
    EXPECT_EQ(list->Size(), 14u);
    list->Append(b.data());
    // The 12 record bytes of `b` are added, and its terminator replaces the old one: 14 + 12 = 26.
    EXPECT_EQ(list->Size(), 26u);
    EXPECT_EQ(list->ItemCount(), 4);
    // The records start at offsets 0, 6, 12 and 18. Byte 20 lies past the fourth record's length,
    // and the second record of `b` was filled with 4.
    EXPECT_EQ(list->List()[2 + 18], 4);  // the fourth record's bytes
    list->DropFirst();
    // The first 6-byte record is gone: 26 - 6 = 20. The old second record, filled with 2, is now
    // at the front.
    EXPECT_EQ(list->Size(), 20u);
    EXPECT_EQ(list->List()[2], 2);
    auto none = Make(true);
    none->DropFirst();
    EXPECT_EQ(none->Size(), 2u);
    // Appending a list to itself copies the records it had before.
    list->Append(list->List());
    // The three records left after DropFirst, plus a copy of the same three.
    EXPECT_EQ(list->ItemCount(), 6);
    EXPECT_EQ(list->Size(), IdListSize(list->List()));
}

TEST_F(IdListTest, GrowsPast256Bytes) {
    auto list = Make(true);
    std::vector<uint8_t> big = Records({200});
    for (int i = 0; i < 5; ++i) list->Append(big.data());
    // Five 200-byte records and the terminator: 5 * 200 + 2 = 1002. The test expects the buffer to
    // grow to a capacity of 1024.
    EXPECT_EQ(list->Size(), 1002u);
    EXPECT_EQ(list->Capacity(), 1024u);
    EXPECT_EQ(list->ItemCount(), 5);
}

TEST_F(IdListTest, BorrowedListsAreCopiedBeforeTheyChange) {
    std::vector<uint8_t> lent = Records({6, 6});
    const std::vector<uint8_t> original = lent;
    std::vector<uint8_t> more = Records({8});

    auto appending = Make(false);
    appending->Attach(lent.data());
    EXPECT_FALSE(appending->Owns());
    appending->Append(more.data());
    EXPECT_TRUE(appending->Owns());
    EXPECT_NE(appending->List(), lent.data());
    // Two borrowed records plus the appended one. The copy lives in a new buffer, so `lent` keeps
    // its bytes.
    EXPECT_EQ(appending->ItemCount(), 3);
    EXPECT_EQ(lent, original);

    auto dropping = Make(false);
    dropping->Attach(lent.data());
    dropping->DropFirst();
    EXPECT_TRUE(dropping->Owns());
    EXPECT_EQ(dropping->ItemCount(), 1);
    EXPECT_EQ(lent, original);

    auto copying = Make(false);
    copying->Attach(lent.data());
    copying->CopyFrom(more.data());
    EXPECT_TRUE(copying->Owns());
    // Replacing the list gives the single 8-byte record plus the terminator, 10 bytes.
    EXPECT_EQ(copying->Size(), 10u);
    EXPECT_EQ(lent, original);
}

TEST_F(IdListTest, AppendOnAnEmptyObjectAllocates) {
    auto list = Make(false);
    // An object made without a list and given nothing to attach holds no buffer at all.
    ASSERT_EQ(list->List(), nullptr);
    std::vector<uint8_t> one = Records({6});
    list->Append(one.data());
    ASSERT_NE(list->List(), nullptr);
    EXPECT_EQ(list->Size(), 8u);
    EXPECT_EQ(list->ItemCount(), 1);
}

TEST_F(IdListTest, AttachOfTheListAlreadyHeldKeepsIt) {
    auto list = Make(true);
    std::vector<uint8_t> one = Records({6});
    list->Append(one.data());
    uint8_t* held = list->List();
    // Attaching the pointer the object already holds must keep it, and its bytes must still be
    // readable afterwards.
    list->Attach(held);
    EXPECT_EQ(list->List(), held);
    EXPECT_EQ(list->ItemCount(), 1);
    EXPECT_EQ(list->List()[2], 1);
    // An owner hands its old list back to the allocator and owns the new one.
    auto* fresh = static_cast<uint8_t*>(ShellAlloc(10));
    // 10 bytes: the 8-byte record and its 2-byte terminator. The temporary vector lives until the
    // end of this statement.
    std::memcpy(fresh, Records({8}).data(), 10);
    list->Attach(fresh);
    EXPECT_EQ(list->List(), fresh);
    EXPECT_EQ(list->Size(), 10u);
}

TEST_F(IdListTest, ListsOfDifferentFileSystemsOrderByTheirNames) {
    TRef<TMemFileSystem> zed(new TMemFileSystem("C:\\z\\Zed.vkd?", 1));
    TRef<TMemFileSystem> abc(new TMemFileSystem("C:\\z\\abc.vkd?", 2));
    std::vector<uint8_t> early = TMemFileSystem::MakeRecord(false, "a.jpg");
    std::vector<uint8_t> late = TMemFileSystem::MakeRecord(false, "z.jpg");
    TIdList inZed(TRef<IRefCounted>(zed->RootNode()), true, TRef<IIdListSource>(zed.Get()));
    TIdList inAbc(TRef<IRefCounted>(abc->RootNode()), true, TRef<IIdListSource>(abc.Get()));
    TIdList onDisk(TRef<IRefCounted>(fs->RootNode()), true, TRef<IIdListSource>(fs.Get()));
    inZed.CopyFrom(early.data());
    inAbc.CopyFrom(late.data());
    onDisk.CopyFrom(late.data());
    // Lists of different file systems order by the file system's name. The expected result holds
    // only if that comparison folds letter case.
    EXPECT_GT(inZed.Compare(inAbc), 0);  // "C:\z\Zed.vkd?" after "C:\z\abc.vkd?", whatever the items
    EXPECT_LT(inAbc.Compare(inZed), 0);
    EXPECT_LT(onDisk.Compare(inZed), 0);  // the disk's empty name comes first
    TIdList same(TRef<IRefCounted>(zed->RootNode()), true, TRef<IIdListSource>(zed.Get()));
    same.CopyFrom(TMemFileSystem::MakeRecord(false, "A.JPG").data());
    // Within one file system, item names that differ only in letter case compare equal, and each
    // list counts as a prefix of the other.
    EXPECT_EQ(inZed.Compare(same), 0);
    EXPECT_TRUE(inZed.IsPrefix(same.List()));
    zed->Close();
    abc->Close();
}

TEST(NetworkRecord, ReadsOnlyWellFormedRecords) {
    // length (2 bytes), 3 bytes, "Net\0", "Server\0", 2 more bytes: 9 + 3 + 6 = 18.
    auto make = [](std::string a, std::string b, int extra) {
        // Five leading bytes: the 2-byte length, the byte set below, and two zero bytes. The two
        // strings and the padding follow.
        std::vector<uint8_t> r(5);
        for (char c : a) r.push_back(static_cast<uint8_t>(c));
        r.push_back(0);
        for (char c : b) r.push_back(static_cast<uint8_t>(c));
        r.push_back(0);
        r.resize(r.size() + static_cast<size_t>(extra));
        r[0] = static_cast<uint8_t>(r.size());
        r[1] = 0;
        r[2] = 0x41;
        return r;
    };
    std::string first, second;
    std::vector<uint8_t> good = make("Net", "Server", 2);
    ASSERT_TRUE(ReadNetworkRecord(good.data(), first, second));
    EXPECT_EQ(first, "Net");
    EXPECT_EQ(second, "Server");

    std::vector<uint8_t> wrongLength = make("Net", "Server", 3);
    // One padding byte more than the good record (19 instead of 18) is refused.
    EXPECT_FALSE(ReadNetworkRecord(wrongLength.data(), first, second));
    // A string that runs past the record's length is no record (and nothing beyond it is read).
    std::vector<uint8_t> unterminated = {9, 0, 0x41, 0, 0, 'a', 'b', 'c', 'd', 0, 0};
    EXPECT_FALSE(ReadNetworkRecord(unterminated.data(), first, second));
    const uint8_t tiny[] = {3, 0, 0x41};
    // A length of 3 leaves no room for the two strings.
    EXPECT_FALSE(ReadNetworkRecord(tiny, first, second));
    EXPECT_FALSE(ReadNetworkRecord(nullptr, first, second));
}
