// The file list's order and its searches without a window: the comparison of two items under
// each sort key, the column clicks, the searches of Find and Find Next, which selection enables
// which command, and the pane layout of the slide-show keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "App/BrowserFind.h"
#include "App/BrowserSort.h"
#include "App/BrowserState.h"
#include "FileSys/FSIntf.h"

using namespace browse;

namespace {

constexpr uint64_t kTime = 0x01D0000012345678ull;  // a present file time

// Builds sort fields with only the size set, so the other fields keep their defaults and each size
// case differs in the size key alone.
TSortFields Size(uint32_t size) {
    TSortFields f;
    f.size = size;
    return f;
}

// Only the modified time is set. The cases expect small values such as 0x12345678 and 0x77777777
// to sort as missing dates, beside kTime.
TSortFields Time(uint64_t time) {
    TSortFields f;
    f.modified = time;
    return f;
}

// Marks the item as having a record. Dimensions, depth and description cases read these fields,
// and NoMeta items are expected to sort before any item built here.
TSortFields Meta(int32_t width, int32_t height, int32_t bits, std::string description = {}) {
    TSortFields f;
    f.hasMeta = true;
    f.width = width;
    f.height = height;
    f.bitCount = bits;
    f.description = std::move(description);
    return f;
}

TSortFields NoMeta() { return TSortFields{}; }

// The text field is what the type and keyword cases compare, ignoring case.
TSortFields Text(std::string_view text) {
    TSortFields f;
    f.text = text;
    return f;
}

}  // namespace

// Each case is checked three ways: forward, backward (the whole answer negated, including the tie
// taken from the item order), and with a and b swapped and the item order negated.
TEST(BrowserSort, EachKeyThenTheItemOrderInBothDirections) {
    struct Case {
        const char* what;
        int key;
        TSortFields a, b;
        int idOrder;   // the item order of a and b
        int expected;  // forward
    };
    // The case "size beyond 2 GB" expects 0xFFFFFFF0 to sort after 5 even though the item order
    // says -1. So the size must compare as an unsigned 32-bit value; read as a signed int it would
    // be negative and come first.
    const Case cases[] = {
        {"name: the item order alone", skName, Size(1), Size(2), 1, 1},
        {"size smaller", skSize, Size(10), Size(20), 1, -1},
        {"size beyond 2 GB against a small one", skSize, Size(0xFFFFFFF0u), Size(5), -1, 1},
        {"size 0 against the largest", skSize, Size(0), Size(0xFFFFFFFFu), 1, -1},
        {"equal sizes by name", skSize, Size(7), Size(7), -1, -1},
        {"type by text, case ignored", skType, Text("bitmap image"), Text("JPEG Image"), -1, -1},
        {"equal types by name", skType, Text("JPEG image"), Text("jpeg IMAGE"), 1, 1},
        {"date later", skDate, Time(kTime + 1), Time(kTime), -1, 1},
        // Equal times fall to the item order: answering 1 both ways would be no order at all,
        // and a sort given such a comparison may run past its range.
        {"equal dates by name", skDate, Time(kTime), Time(kTime), -1, -1},
        {"missing date first", skDate, Time(0x12345678), Time(kTime), 1, -1},
        {"both dates missing by name", skDate, Time(0), Time(0x0000000077777777ull), 1, 1},
        {"dimensions by width", skDimensions, Meta(100, 900, 8), Meta(200, 10, 8), 1, -1},
        {"dimensions by height on equal width", skDimensions, Meta(100, 90, 8), Meta(100, 10, 8), -1, 1},
        {"equal dimensions by name", skDimensions, Meta(100, 10, 8), Meta(100, 10, 24), 1, 1},
        {"no record before a record", skDimensions, NoMeta(), Meta(1, 1, 1), 1, -1},
        {"two without records by name", skDimensions, NoMeta(), NoMeta(), -1, -1},
        {"depth", skBitDepth, Meta(1, 1, 24), Meta(1, 1, 8), -1, 1},
        {"depth without record", skBitDepth, Meta(1, 1, 1), NoMeta(), -1, 1},
        {"description, case ignored", skDescription, Meta(1, 1, 1, "apple"), Meta(1, 1, 1, "Banana"), 1, -1},
        {"equal descriptions by name", skDescription, Meta(1, 1, 1, "Sea"), Meta(1, 1, 1, "sea"), 1, 1},
        {"description without record", skDescription, NoMeta(), Meta(1, 1, 1, ""), -1, -1},
        {"keywords text", skKeyword, Text("Family, Sea"), Text("family"), -1, 1},
        {"no keywords before keywords", skKeyword, Text(""), Text("Sea"), 1, -1},
    };
    // The id lambda stands for the name order and answers the case's idOrder. It decides only the
    // cases where the key ties.
    for (const Case& c : cases) {
        int asked = 0;
        auto id = [&] {
            ++asked;
            return c.idOrder;
        };
        EXPECT_EQ(CompareForSort(c.key, c.a, c.b, id, true), c.expected) << c.what;
        EXPECT_EQ(CompareForSort(c.key, c.a, c.b, id, false), -c.expected) << c.what << " (backward)";
        // Swapped, the answer turns round: the order is antisymmetric.
        EXPECT_EQ(CompareForSort(c.key, c.b, c.a, [&] { return -c.idOrder; }, true), -c.expected) << c.what;
    }
}

// The tie-breaker is asked only when the key cannot decide. Here sizes 1 and 2 settle it without a
// call, while sizes 2 and 2 call it exactly once.
TEST(BrowserSort, TheItemOrderIsAskedOnlyOnATie) {
    int asked = 0;
    auto id = [&] {
        ++asked;
        return 1;
    };
    CompareForSort(skSize, Size(1), Size(2), id, true);
    EXPECT_EQ(asked, 0);
    CompareForSort(skSize, Size(2), Size(2), id, true);
    EXPECT_EQ(asked, 1);
}

TEST(BrowserSort, SortingByEveryKeyIsAStrictWeakOrder) {
    // Items with many equal keys and missing data; std::sort checks nothing, so the order is
    // checked pairwise: irreflexive, antisymmetric, and transitive for every triple.
    std::vector<TSortFields> items;
    const char* texts[] = {"", "a", "A", "b"};
    // The values are built from i % 3, i % 4 and i % 5 so that keys collide often. Every third
    // item has no record. Sizes step by 0x40000000, giving values above the signed 32-bit range.
    for (int i = 0; i < 24; ++i) {
        TSortFields f = i % 3 ? Meta(i % 2, i % 4, (i % 3) * 8, texts[i % 4]) : NoMeta();
        f.size = uint32_t(i % 5) * 0x40000000u;
        // Every fourth item gets time 0, a missing date. The rest alternate between kTime and
        // kTime + 1, so equal dates are common.
        f.modified = i % 4 ? kTime + uint64_t(i % 2) : 0;
        f.text = texts[(i + 1) % 4];
        items.push_back(f);
    }
    const int n = int(items.size());
    // Every pair is checked over all keys in both directions, and every triple for transitivity:
    // 24³ comparisons per key and direction.
    for (int key = 0; key < kSortKeyCount; ++key)
        for (bool forward : {true, false}) {
            // The item order returns -1, 0 or 1 by index, so it is 0 only when a equals b. That
            // makes cmp(a, a) == 0 testable and forbids any tie between two different items.
            auto cmp = [&](int a, int b) {
                return CompareForSort(key, items[size_t(a)], items[size_t(b)], [&] { return a < b ? -1 : (a > b); },
                                      forward);
            };
            for (int a = 0; a < n; ++a) {
                ASSERT_EQ(cmp(a, a), 0) << key;
                for (int b = 0; b < n; ++b) {
                    ASSERT_EQ(cmp(a, b), -cmp(b, a)) << key;
                    if (a != b) {
                        ASSERT_NE(cmp(a, b), 0) << key << " ties broken by the item order";
                    }
                    for (int c = 0; c < n; ++c)
                        if (cmp(a, b) < 0 && cmp(b, c) < 0) {
                            ASSERT_LT(cmp(a, c), 0) << key;
                        }
                }
            }
        }
}

// Clicking the current key's column flips the direction, so a second click on Size gives backward.
// Clicking another column changes only the key.
TEST(BrowserSort, ColumnClicks) {
    TSortOrder order;  // by name, forward
    order = SortAfterColumnClick(order, skSize);
    EXPECT_EQ(order, (TSortOrder{skSize, true}));
    order = SortAfterColumnClick(order, skSize);
    EXPECT_EQ(order, (TSortOrder{skSize, false}));
    // Another column keeps the direction.
    order = SortAfterColumnClick(order, skName);
    EXPECT_EQ(order, (TSortOrder{skName, false}));
    order = SortAfterColumnClick(order, skName);
    EXPECT_EQ(order, (TSortOrder{skName, true}));
}

// hits marks items 1 and 3. FindFrom checks the start item itself: start 3 with wrap gives 3.
// Start 4 without wrap reaches the end and gives -1; with wrap it goes on at 0 and finds 1. Start
// 5, one past the end, finds 1 only with wrap. Start -1 is expected to search from the first item.
TEST(BrowserFind, SearchesFromAStartWithAndWithoutWrapping) {
    const std::vector<bool> hits = {false, true, false, true, false};
    auto matches = [&](int i) { return bool(hits[size_t(i)]); };
    struct Case {
        int start;
        bool wrap;
        int expected;
    };
    const Case cases[] = {
        {0, false, 1}, {1, false, 1}, {2, false, 3}, {4, false, -1}, {5, false, -1},
        {4, true, 1},  {5, true, 1},  {-1, false, 1}, {3, true, 3},
    };
    for (const Case& c : cases) EXPECT_EQ(FindFrom(c.start, 5, c.wrap, matches), c.expected) << c.start << c.wrap;
    // An empty list gives -1 even with wrap, and a list with no match gives -1 with wrap, so a
    // wrapping search ends after one pass.
    EXPECT_EQ(FindFrom(0, 0, true, matches), -1);
    EXPECT_EQ(FindFrom(0, 5, true, [](int) { return false; }), -1);
    // Find Next begins after the selected item, at the first with none selected.
    EXPECT_EQ(FindNextStart(-1), 0);
    EXPECT_EQ(FindNextStart(0), 1);
    // For 5 items the last selected index gives start 5, which the cases above show finds nothing
    // unless wrap is on.
    EXPECT_EQ(FindNextStart(4), 5);
}

TEST(BrowserFind, NameDescriptionAndKeywordTests) {
    // CaptionBegins matches a prefix only. An empty text always matches, a text longer than the
    // caption fails, and a match inside the caption ("a sunset") does not count.
    EXPECT_TRUE(CaptionBegins("Sunset.jpg", "sun"));
    EXPECT_TRUE(CaptionBegins("Sunset.jpg", ""));
    EXPECT_FALSE(CaptionBegins("Sun", "Sunset"));
    EXPECT_FALSE(CaptionBegins("a sunset", "sun"));
    // The list's own caption search ignores the case of every letter, not only of A to Z.
    EXPECT_TRUE(CaptionBegins("\xc3\x84pfel.jpg", "\xc3\xa4pf"));                  // Äpfel / äpf
    EXPECT_TRUE(CaptionBegins("\xd0\xa4\xd0\xbe\xd1\x82\xd0\xbe 1.jpg", "\xd1\x84\xd0\x9e"));  // Фото / фО
    EXPECT_FALSE(CaptionBegins("\xc3\x84pfel.jpg", "\xc3\xb6"));                   // Äpfel / ö
    // DescriptionContains matches anywhere in the text and ignores case.
    EXPECT_TRUE(DescriptionContains("Our holiday at the Sea", "THE SEA"));
    EXPECT_FALSE(DescriptionContains("Our holiday", "sea"));
    // As the comments show, keyword k is bit k % 8 of byte k / 8: keyword 8 is bit 0 of byte 1,
    // and keyword 255 is bit 7 of byte 31. KeywordsShare needs one common bit, so two empty sets
    // share nothing.
    TKeywordSet a{}, b{}, c{};
    a[0] = 0b0110;  // keywords 1 and 2
    b[0] = 0b0100;  // 2
    b[0] |= 0x80;   // and 7
    c[1] = 0x01;    // 8
    EXPECT_TRUE(KeywordsShare(a, b));
    EXPECT_FALSE(KeywordsShare(a, c));
    EXPECT_FALSE(KeywordsShare(TKeywordSet{}, TKeywordSet{}));
    TKeywordSet same = a;
    EXPECT_TRUE(KeywordsSame(a, same));
    same[31] = 0x80;  // and keyword 255
    EXPECT_FALSE(KeywordsSame(a, same));
    EXPECT_FALSE(KeywordsSame(a, b));
}

// An expected value of -1 means EnabledFor returns no value and the command's state is left as it
// is. Here only CutCopy with the list unfocused does that. R::Always is likewise expected to
// return no value.
TEST(BrowserCommandRules, EachRuleOverTheKindsOfSelection) {
    using R = TEnableRule;
    const R rules[] = {R::View, R::Edit, R::Rename, R::Delete, R::CutCopy, R::Properties, R::Print, R::Send};
    struct Case {
        const char* what;
        TSelectionSummary s;
        // View, Edit, Rename, Delete, CutCopy (-1 unchanged), Properties, Print, Send
        int expected[8];
    };
    // Has no fscCopy, unlike the image capabilities in the state test. The read-only case drops
    // fscRename and fscDelete, and only Rename and Delete turn off with them.
    const uint16_t image = fscImage | fscFile | fscRename | fscDelete;
    const Case cases[] = {
        {"none", {0, 0, false, true, false, true}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"one image, printer", {1, image, true, true, false, true}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"one image, list not focused", {1, image, true, false, false, false}, {1, 1, 1, 1, -1, 1, 0, 1}},
        {"one image in a container", {1, image, true, true, true, true}, {1, 1, 1, 1, 1, 1, 1, 0}},
        {"one read-only image", {1, fscImage | fscFile, true, true, false, false}, {1, 1, 0, 0, 1, 1, 0, 1}},
        {"one folder", {1, fscFolder | fscRename | fscDelete, false, true, false, true}, {0, 0, 1, 1, 1, 0, 0, 1}},
        {"one other file", {1, fscFile | fscDelete, false, true, false, true}, {0, 0, 0, 1, 1, 1, 0, 1}},
        {"several images", {3, image, true, true, false, true}, {0, 0, 0, 1, 1, 0, 0, 1}},
        {"several images in a container", {3, image, true, true, true, true}, {0, 0, 0, 1, 1, 0, 0, 0}},
        {"images and a folder", {3, image, false, true, false, true}, {0, 0, 0, 1, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (size_t r = 0; r < 8; ++r) {
            const std::optional<bool> got = EnabledFor(rules[r], c.s);
            if (c.expected[r] < 0)
                EXPECT_FALSE(got.has_value()) << c.what << " rule " << r;
            else
                EXPECT_EQ(got, std::optional<bool>(c.expected[r] == 1)) << c.what << " rule " << r;
        }
    EXPECT_FALSE(EnabledFor(R::Always, {1, image, true, true, false, true}).has_value());
}

// A stored -1 takes the default picked by the flag: 4 when true, 0 when false. Stored values 0 to
// 4 are kept whatever the flag. Values outside that range, such as 5, 77 and -3, fall back to the
// same default as -1.
TEST(BrowserSlideShowKeys, StoredLayoutOrTheKeysDefault) {
    EXPECT_EQ(SlideShowKeyLayout(-1, true), 4);
    EXPECT_EQ(SlideShowKeyLayout(-1, false), 0);
    EXPECT_EQ(SlideShowKeyLayout(2, true), 2);
    EXPECT_EQ(SlideShowKeyLayout(0, true), 0);
    EXPECT_EQ(SlideShowKeyLayout(4, false), 4);
    // A stored value that is no layout takes the default.
    EXPECT_EQ(SlideShowKeyLayout(5, false), 0);
    EXPECT_EQ(SlideShowKeyLayout(77, true), 4);
    EXPECT_EQ(SlideShowKeyLayout(-3, true), 4);
}
