/*
 * Keeps strings, each paired with an object pointer, in one vector of items, and every method that
 * takes an index checks its range and raises EListError through IndexError. Compare, chosen by the
 * caseSensitive_ flag, is the single ordering behind Find, IndexOf and Sort, so changing the flag
 * re-sorts a sorted list. On a sorted list AddObject places each new string at the position Find's
 * binary search gives, while Put and InsertObject refuse to run. SetText splits text into lines
 * through Add, and LoadFromFile feeds it the UTF-8 that DecodeFileText makes from a file's bytes.
 */
#include "Platform/StringList.h"

#include <windows.h>

#include <algorithm>

#include "Platform/Streams.h"

namespace {

[[noreturn]] void IndexError(int index) {
    // Here __builtin_return_address(0) is an address inside the list method that found the bad
    // index, and the exception records it as the raise site.
    throw EListError("List index out of bounds (" + IntToStr(index) + ")", __builtin_return_address(0));
}

// Folding to upper case rather than lower matters for punctuation that lies between the two letter
// ranges: 'a' folds to 0x41 and so sorts before '_' (0x5F).
inline unsigned char Fold(unsigned char c) { return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c; }

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(std::string_view s) {
    // Walks one code point at a time; the lead byte fixes the sequence length and its payload
    // bits, e.g. 0xE2 gives len 3 and cp 2.
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        // Leads 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms;
        // leads from 0xF5 up and stray continuation bytes 0x80 to 0xBF fall through to the final
        // else.
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return false;
        // A sequence cut short by the end of the string fails here rather than being read past the
        // end.
        if (i + static_cast<size_t>(len) > n) return false;
        for (int k = 1; k < len; ++k) {
            unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Rejects what the lead ranges still let through: E0 80 80 decodes to 0 (overlong), ED A0
        // 80 to 0xD800 (a surrogate), and F4 90 80 80 to 0x110000 (too large).
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += static_cast<size_t>(len);
    }
    return true;
}

}  // namespace

// Case-insensitive: ASCII letters folded to upper case, then byte order (as CompareText), so the
// list's order agrees with merges that compare keys with CompareText.
int TStringList::Compare(const std::string& a, const std::string& b) const {
    // The case-sensitive path maps std::string::compare to -1, 0 or 1. The other path compares
    // folded bytes, and when the common prefix is equal the shorter string sorts first, so "ab"
    // sorts before "ABC".
    if (caseSensitive_) return a.compare(b) < 0 ? -1 : a.compare(b) > 0 ? 1 : 0;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = Fold(static_cast<unsigned char>(a[i])), y = Fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

const std::string& TStringList::Get(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)].text;
}

void TStringList::Put(int index, const std::string& s) {
    // The sorted check comes before the range check, so on a sorted list even a bad index raises
    // the sorted-list error.
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    if (index < 0 || index >= Count()) IndexError(index);
    items_[static_cast<size_t>(index)].text = s;
}

TObject* TStringList::Objects(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
    return items_[static_cast<size_t>(index)].object;
}

void TStringList::SetObject(int index, TObject* object) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_[static_cast<size_t>(index)].object = object;
}

int TStringList::Add(const std::string& s) { return AddObject(s, nullptr); }

int TStringList::AddObject(const std::string& s, TObject* object) {
    // On an unsorted list index stays Count(), so the string is appended.
    int index = Count();
    if (sorted_) {
        // Find sets index to the first position whose string is not less than s, which is where a
        // new string keeps the order; with dupAccept the duplicate is inserted at that position
        // too.
        if (Find(s, index)) {
            if (duplicates_ == TDuplicates::dupIgnore) return index;
            if (duplicates_ == TDuplicates::dupError) throw EListError("Duplicates not allowed");
        }
    }
    items_.insert(items_.begin() + index, Item{s, object});
    return index;
}

void TStringList::Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const std::string& s, TObject* object) {
    if (sorted_) throw EListError("Operation not allowed on sorted list");
    // Count() itself is accepted, which appends at the end.
    if (index < 0 || index > Count()) IndexError(index);
    items_.insert(items_.begin() + index, Item{s, object});
}

void TStringList::Delete(int index) {
    if (index < 0 || index >= Count()) IndexError(index);
    items_.erase(items_.begin() + index);
}

void TStringList::Clear() { items_.clear(); }

void TStringList::Exchange(int a, int b) {
    if (a < 0 || a >= Count()) IndexError(a);
    if (b < 0 || b >= Count()) IndexError(b);
    std::swap(items_[static_cast<size_t>(a)], items_[static_cast<size_t>(b)]);
}

int TStringList::IndexOf(const std::string& s) const {
    if (sorted_) {
        int index;
        // Both branches go through Compare, so with the default setting IndexOf("ABC") finds
        // "abc".
        return Find(s, index) ? index : -1;
    }
    for (int i = 0; i < Count(); ++i)
        if (Compare(items_[static_cast<size_t>(i)].text, s) == 0) return i;
    return -1;
}

// Compares pointers only, so a null argument matches the first item that has no object.
int TStringList::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i)
        if (items_[static_cast<size_t>(i)].object == object) return i;
    return -1;
}

bool TStringList::Find(const std::string& s, int& index) const {
    if (!sorted_) {  // no order to halve: a plain search, `index` the end when missing
        index = IndexOf(s);
        if (index >= 0) return true;
        index = Count();
        return false;
    }
    // The first position whose string is not less than s.
    int lo = 0, hi = Count();
    // Lower-bound search over [lo, hi). With items "a", "c", "e" and s "d": mid 1 ("c" is less)
    // gives lo 2, then mid 2 ("e") gives hi 2, so index is 2 and the result is false.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (Compare(items_[static_cast<size_t>(mid)].text, s) < 0) lo = mid + 1;
        else hi = mid;
    }
    index = lo;
    // When several equal strings are present, lo is the first of them.
    return lo < Count() && Compare(items_[static_cast<size_t>(lo)].text, s) == 0;
}

void TStringList::SetSorted(bool sorted) {
    // Only the change from unsorted to sorted sorts the items; turning sorting off leaves them in
    // their current order.
    if (sorted && !sorted_) {
        sorted_ = true;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool value) {
    if (value == caseSensitive_) return;
    caseSensitive_ = value;
    // A sorted list must be re-sorted because Find's binary search relies on the same Compare that
    // the flag just changed; an unsorted list keeps its order.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    // The sort is stable, so items that compare equal, such as "abc" and "ABC" under the default
    // setting, keep their relative order.
    std::stable_sort(items_.begin(), items_.end(),
                     [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

std::string TStringList::Text() const {
    size_t total = 0;
    // Each line adds two bytes for its CR LF, so the output is allocated once; an empty list gives
    // "".
    for (const Item& item : items_) total += item.text.size() + 2;
    std::string out;
    out.reserve(total);
    for (const Item& item : items_) {
        out += item.text;
        out += "\r\n";
    }
    return out;
}

void TStringList::SetText(const std::string& text) {
    Clear();
    size_t i = 0, n = text.size();
    while (i < n) {
        // Each pass takes the bytes up to the next CR or LF as one line, so "a\n\nb" gives "a", ""
        // and "b".
        size_t j = i;
        while (j < n && text[j] != '\r' && text[j] != '\n') ++j;
        // Lines go through Add, so on a sorted list they end up in order, and the Duplicates
        // setting may drop or reject repeated lines.
        Add(text.substr(i, j - i));
        // CR LF counts as one break, but CR CR LF counts as two, so "\r\r\n" yields two empty
        // lines. A break at the very end starts no further line, so "a\r\n" gives just "a".
        if (j < n) j += (text[j] == '\r' && j + 1 < n && text[j + 1] == '\n') ? 2 : 1;
        i = j;
    }
}

void TStringList::AddStrings(const TStringList& other) {
    // AddObject inserts into items_, which would invalidate iterators over that same vector, so a
    // list added to itself works from a copy.
    if (&other == this) {
        std::vector<Item> copy = items_;
        for (const Item& item : copy) AddObject(item.text, item.object);
        return;
    }
    for (const Item& item : other.items_) AddObject(item.text, item.object);
}

void TStringList::Assign(const TStringList& other) {
    // Without this return, Clear would empty the source before AddStrings copied it.
    if (&other == this) return;
    Clear();
    AddStrings(other);
}

std::string TStringList::DecodeFileText(std::string_view bytes) {
    // A UTF-8 byte order mark is dropped, and the rest is returned without checking.
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2) {
        unsigned char b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        bool le = b0 == 0xFF && b1 == 0xFE, be = b0 == 0xFE && b1 == 0xFF;
        if (le || be) {
            std::wstring w;
            w.reserve((bytes.size() - 2) / 2);
            // Each pair of bytes becomes one UTF-16 unit in the order the mark gives, e.g. FF FE
            // 41 00 gives L"A". An odd final byte is left out.
            for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
                unsigned char lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
                unsigned char hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
                w.push_back(static_cast<wchar_t>(lo | (hi << 8)));
            }
            return WideToUtf8(w);
        }
    }
    // Valid UTF-8 without a mark is kept as it is; anything else is converted from the system ANSI
    // code page.
    if (IsUtf8(bytes)) return std::string(bytes);
    return AnsiToUtf8(bytes);
}

void TStringList::LoadFromFile(const std::string& fileName) {
    std::string bytes;
    {
        // The inner scope closes the file before its text is decoded and split.
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        int64_t size = file.Size();
        // ReadBuffer takes a 32-bit count, so larger files are refused before the buffer is sized.
        if (size > 0x7FFFFFFF) throw EReadError("Stream read error");
        bytes.resize(static_cast<size_t>(size));
        if (size > 0) file.ReadBuffer(bytes.data(), static_cast<int32_t>(size));
    }
    SetText(DecodeFileText(bytes));
}

void TStringList::SaveToFile(const std::string& fileName) const {
    std::string text = Text();
    TFileStream file(fileName, fmCreate);
    // An empty list writes no bytes to the file opened with fmCreate.
    if (!text.empty()) file.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
}
