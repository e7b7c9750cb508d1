/*
 * Tests TRecordList, a list of records whose size is fixed when the list is made, passed in and
 * read back as untyped pointers. The tests cover how capacity grows as records are added,
 * insertion and deletion keeping order, the bounds errors and their messages, lookup that compares
 * whole records byte by byte, and zero-filling when the count is raised.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "FileSys/RecordList.h"

namespace {

// An 8-byte record: a 32-bit and a 16-bit field, then two bytes no field uses.
struct Rec {
    // The record is kept as raw bytes so that MakeRec can give the two unused bytes any value,
    // which IndexOf then sees.
    uint8_t bytes[8];
};

// Fills all eight bytes with pad first, then writes a over bytes 0-3 and b, cut to 16 bits, over
// bytes 4-5, so only bytes 6-7 keep pad: MakeRec(1, 2, 0xAA) ends in AA AA.
Rec MakeRec(int a, int b, uint8_t pad) {
    Rec r;
    std::memset(r.bytes, pad, sizeof r.bytes);
    std::memcpy(r.bytes, &a, 4);
    auto s = static_cast<int16_t>(b);
    std::memcpy(r.bytes + 4, &s, 2);
    return r;
}

// Gives the message of an ERecordListError thrown by f, or "(none)" if f returns normally; any
// other exception passes through.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ERecordListError& e) {
        return e.Message();
    }
    return "(none)";
}

}  // namespace

TEST(RecordList, CapacityGrowsThroughTheDocumentedSteps) {
    TRecordList list(sizeof(int));
    std::vector<int> seen;
    for (int i = 0; i < 118; ++i) {
        int before = list.Capacity();
        list.Add(&i);
        if (list.Capacity() != before) seen.push_back(list.Capacity());
    }
    // The capacity rises by 4 up to 12, by 16 up to 76, then by 19 and by 23.
    EXPECT_EQ(seen, (std::vector<int>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    for (int i = 0; i < 118; ++i) EXPECT_EQ(*static_cast<int*>(list.Get(i)), i);
}

TEST(RecordList, InsertDeleteKeepOrder) {
    TRecordList list(sizeof(int));
    for (int v : {1, 3}) list.Add(&v);
    int two = 2, end = 4;
    list.Insert(1, &two);
    list.Insert(list.Count(), &end);  // at count: appends
    ASSERT_EQ(list.Count(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(*static_cast<int*>(list.Get(i)), i + 1);
    list.Delete(0);
    EXPECT_EQ(*static_cast<int*>(list.Get(0)), 2);
    // Remove gives the index where it found the record: after Delete(0) the list holds 2, 3, 4, so
    // 4 sits at index 2; the second call finds nothing and gives -1.
    EXPECT_EQ(list.Remove(&end), 2);
    EXPECT_EQ(list.Remove(&end), -1);
    EXPECT_EQ(list.Count(), 2);
}

TEST(RecordList, BoundsErrorsNameTheOffendingNumber) {
    TRecordList list(sizeof(int));
    int v = 7;
    list.Add(&v);
    list.Add(&v);
    struct Case {
        const char* what;
        std::function<void()> f;
        std::string message;
    } cases[] = {
        {"insert past count", [&] { list.Insert(3, &v); }, "List index out of bounds (3)"},
        {"insert negative", [&] { list.Insert(-1, &v); }, "List index out of bounds (-1)"},
        {"get at count", [&] { list.Get(2); }, "List index out of bounds (2)"},
        {"delete at count", [&] { list.Delete(2); }, "List index out of bounds (2)"},
        {"capacity below count", [&] { list.SetCapacity(1); }, "List capacity out of bounds (1)"},
        {"capacity above max", [&] { list.SetCapacity(list.MaxCount() + 1); },
         "List capacity out of bounds (" + std::to_string(list.MaxCount() + 1) + ")"},
        {"negative count", [&] { list.SetCount(-5); }, "List count out of bounds (-5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.f), c.message) << c.what;
    EXPECT_EQ(list.Count(), 2);
    // With 4-byte records, MaxCount is 0x7FFFFFFF / 4 = 536870911. The count is still 2, so none
    // of the failed calls above changed it.
    EXPECT_EQ(list.MaxCount(), 0x7FFFFFFF / 4);
}

TEST(RecordList, IndexOfComparesEveryByteOfTheRecord) {
    TRecordList list(sizeof(Rec));
    Rec a = MakeRec(1, 2, 0xAA);
    list.Add(&a);
    Rec samefields = MakeRec(1, 2, 0xBB);  // the fields match, the padding does not
    EXPECT_EQ(list.IndexOf(&samefields), -1);
    Rec same = MakeRec(1, 2, 0xAA);
    EXPECT_EQ(list.IndexOf(&same), 0);
}

TEST(RecordList, RaisingTheCountZeroFillsNewRecords) {
    TRecordList list(sizeof(int));
    int v = -1;
    list.Add(&v);
    list.Add(&v);
    list.SetCount(5);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_GE(list.Capacity(), 5);
    // Records 2 to 4, added by SetCount, read as zero. Clear then drops the capacity as well as
    // the count.
    for (int i = 2; i < 5; ++i) EXPECT_EQ(*static_cast<int*>(list.Get(i)), 0);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 0);
}
