/*
 * Tests TStringList: inserting and editing in list order, sorted insertion, Find, duplicate
 * policy, case rules, objects stored next to strings, index checks that raise EListError naming
 * the index, and how Text and SetText handle line breaks. It also covers saving and loading files,
 * where UTF-8 with or without a byte order mark, ANSI and UTF-16 text are all decoded. Lines
 * copies a list into a vector for comparison, and TempFile creates and removes a test file.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "Platform/Streams.h"
#include "Platform/StringList.h"

namespace {

// Reads the list through operator[] from 0 to Count - 1, so any index error would show here as a
// throw.
std::vector<std::string> Lines(const TStringList& l) {
    std::vector<std::string> v;
    for (int i = 0; i < l.Count(); ++i) v.push_back(l[i]);
    return v;
}

// A file in the temporary folder, removed at the end.
struct TempFile {
    // The path is the temp folder, a fixed prefix, the process id and the given name.
    explicit TempFile(const std::string& name) {
        wchar_t dir[MAX_PATH];
        GetTempPathW(MAX_PATH, dir);
        path = WideToUtf8(dir) + "glimmora_" + IntToStr(static_cast<long long>(GetCurrentProcessId())) + "_" + name;
    }
    ~TempFile() { DeleteFileW(Utf8ToWide(path).c_str()); }
    // Opening with fmCreate truncates the file, so Write replaces its whole contents.
    void Write(const std::string& bytes) const {
        TFileStream f(path, fmCreate);
        f.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    }
    // The buffer is sized from the file, so Read returns every byte, including any byte order
    // mark.
    std::string Read() const {
        TFileStream f(path, fmOpenRead);
        std::string s(static_cast<size_t>(f.Size()), '\0');
        f.ReadBuffer(s.data(), static_cast<int32_t>(s.size()));
        return s;
    }
    std::string path;
};

// An empty TObject subclass whose instances give distinct addresses to store as objects.
class Obj : public TObject {};

TEST(StringList, UnsortedKeepsOrderAndIndexesCheck) {
    TStringList l;
    EXPECT_EQ(l.Add("b"), 0);
    EXPECT_EQ(l.Add("a"), 1);
    EXPECT_EQ(l.Add("b"), 2);  // unsorted lists accept duplicates whatever Duplicates says
    // Insert at 0 shifts every later string down by one.
    l.Insert(0, "c");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"c", "b", "a", "b"}));
    l.Put(1, "B");
    EXPECT_EQ(l.Get(1), "B");
    // Swapping 0 and 3 turns c, B, a, b into b, B, a, c.
    l.Exchange(0, 3);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"b", "B", "a", "c"}));
    l.Delete(1);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"b", "a", "c"}));
    // IndexOf ignores case by default, so "A" finds "a" at 1.
    EXPECT_EQ(l.IndexOf("A"), 1);
    EXPECT_EQ(l.IndexOf("z"), -1);
    try {
        l.Get(3);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (3)");
    }
    try {
        l.Delete(-1);
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (-1)");
    }
    // Insert accepts indexes 0 through Count, so 5 is out of range while 3 below is not.
    EXPECT_THROW(l.Insert(5, "x"), EListError);
    EXPECT_THROW(l.Put(3, "x"), EListError);
    EXPECT_THROW(l.Objects(3), EListError);
    EXPECT_THROW(l.SetObject(-1, nullptr), EListError);
    EXPECT_THROW(l.Exchange(0, 3), EListError);
    // An index equal to Count (3) appends, which Get, Put, Objects and Exchange refuse.
    l.Insert(3, "end");  // at Count is fine
    EXPECT_EQ(l[3], "end");
}

TEST(StringList, SortedInsertAndFind) {
    TStringList l;
    l.SetSorted(true);
    for (const char* s : {"pear", "Apple", "fig", "banana", "cherry", "date"}) l.Add(s);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"Apple", "banana", "cherry", "date", "fig", "pear"}));
    int index = -1;
    // Find ignores case by default, so "APPLE" finds "Apple".
    EXPECT_TRUE(l.Find("APPLE", index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(l.Find("Pear", index));
    EXPECT_EQ(index, 5);
    EXPECT_FALSE(l.Find("coconut", index));
    EXPECT_EQ(index, 3);  // where it would go
    EXPECT_FALSE(l.Find("zzz", index));
    // A key after every entry gets the index Count, 6.
    EXPECT_EQ(index, 6);
    // "elder" sorts between "date" (3) and "fig", so Add places it at 4.
    EXPECT_EQ(l.Add("elder"), 4);
    EXPECT_EQ(l.IndexOf("ELDER"), 4);
    // Insert and Put at a chosen place would break the order of a sorted list, so both throw.
    EXPECT_THROW(l.Insert(0, "x"), EListError);
    EXPECT_THROW(l.Put(0, "x"), EListError);
}

TEST(StringList, FindOnLargeSortedList) {
    TStringList l;
    l.SetSorted(true);
    // 7919 and 100000 share no factor, so i * 7919 % 100000 is distinct for each of the 1000
    // values, and the keys arrive in mixed order. For example, i = 1 gives "item001EEF". The fixed
    // hex width of 6 keeps every key the same length.
    for (int i = 999; i >= 0; --i) l.Add("item" + IntToHex(static_cast<unsigned>(i) * 7919u % 100000u, 6));
    ASSERT_EQ(l.Count(), 1000);
    // Strict ascent shows that no key was dropped as a duplicate and that binary insertion kept
    // the order.
    for (int i = 1; i < l.Count(); ++i) ASSERT_LT(l[i - 1], l[i]);
    for (int i = 0; i < l.Count(); ++i) {
        int index = -1;
        ASSERT_TRUE(l.Find(l[i], index));
        ASSERT_EQ(index, i);
    }
}

TEST(StringList, Duplicates) {
    TStringList l;
    l.SetSorted(true);
    EXPECT_EQ(l.Duplicates(), TDuplicates::dupIgnore);
    l.Add("a");
    l.Add("b");
    // Under dupIgnore, adding "A" when "a" is already there adds nothing and returns the existing
    // index.
    EXPECT_EQ(l.Add("A"), 0);  // ignored: the existing index
    EXPECT_EQ(l.Count(), 2);

    l.SetDuplicates(TDuplicates::dupError);
    try {
        l.Add("B");
        FAIL();
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "Duplicates not allowed");
    }
    // The failed Add leaves the list unchanged.
    EXPECT_EQ(l.Count(), 2);

    l.SetDuplicates(TDuplicates::dupAccept);
    Obj o;
    l.AddObject("B", &o);
    EXPECT_EQ(l.Count(), 3);
    EXPECT_EQ(SameText(l[1], "b") && SameText(l[2], "b"), true);
    // Under dupAccept the equal keys sit next to each other, and which of them the new one is is
    // left open, so only index 1 or later is checked.
    EXPECT_EQ(l.IndexOfObject(&o) >= 1, true);
}

TEST(StringList, CaseSensitiveOption) {
    TStringList l;
    EXPECT_FALSE(l.CaseSensitive());
    l.SetSorted(true);
    l.SetCaseSensitive(true);
    l.Add("b");
    l.Add("B");
    l.Add("a");
    l.Add("A");
    // Compared case-sensitively, capitals sort before small letters.
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"A", "B", "a", "b"}));
    int index;
    EXPECT_FALSE(l.Find("c", index));
    // The case-sensitive IndexOf matches only the exact "b", at 3.
    EXPECT_EQ(l.IndexOf("b"), 3);
    // Switching back re-sorts without regard to case (stable: equal keys keep their order).
    l.SetCaseSensitive(false);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"A", "a", "B", "b"}));
    EXPECT_TRUE(l.Find("b", index));
    // Find lands on 2, the first of the two keys equal to "b".
    EXPECT_EQ(index, 2);
}

TEST(StringList, CaseInsensitiveOrderIsCompareTextOrder) {
    TStringList l;
    l.SetSorted(true);
    // '_' (0x5F) sorts after the upper-cased letters, as CompareText compares.
    l.Add("_x");
    l.Add("b");
    l.Add("A");
    l.Add("1");
    // CompareText upper-cases "b" to 'B' (0x42), which sorts after 'A' and before '_' (0x5F). '1'
    // (0x31) sorts first.
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"1", "A", "b", "_x"}));
}

TEST(StringList, SetSortedSortsAndObjectsFollow) {
    TStringList l;
    Obj x, y, z;
    l.AddObject("z", &z);
    l.AddObject("x", &x);
    l.AddObject("y", &y);
    // Setting Sorted on a filled list sorts it in place, and each object moves with its string.
    l.SetSorted(true);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(l.Objects(0), &x);
    EXPECT_EQ(l.Objects(2), &z);
    EXPECT_EQ(l.IndexOfObject(&y), 1);
    // Clearing the object at 1 means &y is no longer found.
    l.SetObject(1, nullptr);
    EXPECT_EQ(l.Objects(1), nullptr);
    EXPECT_EQ(l.IndexOfObject(&y), -1);
}

TEST(StringList, TextJoinsWithCrLf) {
    TStringList l;
    // An empty list gives empty text, with no line break.
    EXPECT_EQ(l.Text(), "");
    l.Add("one");
    l.Add("");
    l.Add("three");
    // Every line, including an empty one and the last, is followed by CR LF.
    EXPECT_EQ(l.Text(), "one\r\n\r\nthree\r\n");
}

TEST(StringList, SetTextSplitsOnCrLfLfAndCr) {
    TStringList l;
    l.SetText("a\r\nb\nc\rd");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A break at the end does not start another line, but a second break does.
    l.SetText("a\r\n");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a"}));
    l.SetText("a\r\n\r\n");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", ""}));
    // Breaks at the start give empty lines.
    l.SetText("\n\nx");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"", "", "x"}));
    l.SetText("a\n\rb");  // LF then CR are two breaks
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "", "b"}));
    l.SetText("");
    EXPECT_EQ(l.Count(), 0);
    // Round trip.
    l.SetText("x\r\ny\r\n");
    EXPECT_EQ(l.Text(), "x\r\ny\r\n");
}

TEST(StringList, SetTextOnSortedListSortsAndDropsDuplicates) {
    TStringList l;
    l.SetSorted(true);
    // "C" equals "c" when case is ignored, so under the default dupIgnore it is dropped and the
    // rest is sorted.
    l.SetText("c\nb\nC\na");
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"a", "b", "c"}));
}

TEST(StringList, AssignAndAddStrings) {
    TStringList a, b;
    a.SetText("x\ny");
    b.Add("w");
    // AddStrings appends after the existing "w", while Assign below replaces the contents.
    b.AddStrings(a);
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"w", "x", "y"}));
    b.Assign(a);
    EXPECT_EQ(Lines(b), (std::vector<std::string>{"x", "y"}));
}

TEST(StringList, SaveAndLoadUtf8) {
    TempFile f("utf8.txt");
    TStringList l;
    l.Add("Gr\xC3\xBC\xC3\x9F" "e");
    l.Add("\xE2\x82\xAC 5");
    // SaveToFile writes UTF-8 with CR LF after each line.
    l.SaveToFile(f.path);
    EXPECT_EQ(f.Read(), "Gr\xC3\xBC\xC3\x9F" "e\r\n\xE2\x82\xAC 5\r\n");  // no byte order mark
    TStringList m;
    m.LoadFromFile(f.path);
    EXPECT_EQ(Lines(m), Lines(l));
}

TEST(StringList, LoadSkipsUtf8ByteOrderMark) {
    TempFile f("bom.txt");
    // The three bytes before the text are the UTF-8 byte order mark, which the list must not keep
    // as part of the first line.
    f.Write("\xEF\xBB\xBF" "caf\xC3\xA9\r\nline2");
    TStringList l;
    l.LoadFromFile(f.path);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"caf\xC3\xA9", "line2"}));
}

TEST(StringList, LoadAnsiFileConvertsFromCodePage) {
    TempFile f("ansi.txt");
    // "café" and "naïve" in the system ANSI code page: not valid UTF-8.
    std::string ansi = Utf8ToAnsi("caf\xC3\xA9\nna\xC3\xAFve\n");
    // In the ANSI code page each accented letter takes one byte: 5 bytes for "café" and its break,
    // plus 6 for "naïve" and its break, makes 11. The assert guards against a code page where this
    // does not hold.
    ASSERT_EQ(ansi.size(), 11u);
    f.Write(ansi);
    TStringList l;
    // The bytes are not valid UTF-8, so loading converts them from the ANSI code page back to
    // UTF-8.
    l.LoadFromFile(f.path);
    EXPECT_EQ(Lines(l), (std::vector<std::string>{"caf\xC3\xA9", "na\xC3\xAFve"}));
}

TEST(StringList, LoadUtf16WithByteOrderMark) {
    // The same two characters in little-endian (FF FE) and big-endian (FE FF) UTF-16 decode to the
    // same UTF-8, with the mark dropped.
    EXPECT_EQ(TStringList::DecodeFileText(std::string("\xFF\xFE" "a\0\xAC\x20", 6)), "a\xE2\x82\xAC");
    EXPECT_EQ(TStringList::DecodeFileText(std::string("\xFE\xFF\0a\x20\xAC", 6)), "a\xE2\x82\xAC");
}

TEST(StringList, LoadMissingFileRaisesOpenError) {
    TStringList l;
    // The folder does not exist, so loading raises the open error and saving raises the create
    // error.
    EXPECT_THROW(l.LoadFromFile("C:\\no\\such\\folder\\file.txt"), EFOpenError);
    EXPECT_THROW(l.SaveToFile("C:\\no\\such\\folder\\file.txt"), EFCreateError);
}

}  // namespace
