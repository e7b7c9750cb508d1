// A list of strings with attached objects, sortable, with CR LF text and file load and save.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Classes.h"

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// Bad indexes raise EListError "List index out of bounds (<index>)". Objects are not owned.
// Comparison: case-insensitive by default, folding ASCII letters only and then comparing bytes
// (as CompareText does, so merges that compare keys with CompareText agree with the order);
// CaseSensitive compares bytes. Sorted lists: Add inserts in order (after Find's position) and
// applies Duplicates: dupIgnore returns the existing index, dupError raises EListError
// "Duplicates not allowed", dupAccept adds another; Insert and Put raise EListError
// "Operation not allowed on sorted list". Find on a sorted list is a binary search giving the
// first equal string or the insertion point; on an unsorted list a linear search (index = Count
// when missing). Sort is stable; Sort and SetSorted(true) keep duplicates already present.
class TStringList : public TObject {
public:
    int Count() const { return static_cast<int>(items_.size()); }
    const std::string& operator[](int index) const { return Get(index); }
    const std::string& Get(int index) const;           // EListError when out of range
    void Put(int index, const std::string& s);
    TObject* Objects(int index) const;
    void SetObject(int index, TObject* object);

    int Add(const std::string& s);                     // the index it landed at (sorted lists insert)
    int AddObject(const std::string& s, TObject* object);
    void Insert(int index, const std::string& s);
    void InsertObject(int index, const std::string& s, TObject* object);
    void AddStrings(const TStringList& other);         // each through AddObject
    void Assign(const TStringList& other);              // Clear, then AddStrings; settings kept
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    int IndexOf(const std::string& s) const;           // honours CaseSensitive
    int IndexOfObject(const TObject* object) const;
    bool Find(const std::string& s, int& index) const; // sorted lists only: binary search

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool value);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    void Sort();

    // Lines joined with CR LF (each line followed by one); setting splits on CR LF, LF or CR.
    std::string Text() const;
    void SetText(const std::string& text);
    // Files are UTF-8 (a UTF-8 byte order mark is skipped) or, when not valid UTF-8, the
    // system ANSI code page; a UTF-16 file with its byte order mark is read too. Saving writes
    // UTF-8 without a mark. Raise EFOpenError / EFCreateError.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;
    // The decoding LoadFromFile applies to a file's bytes, giving UTF-8.
    static std::string DecodeFileText(std::string_view bytes);

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    int Compare(const std::string& a, const std::string& b) const;
    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    TDuplicates duplicates_ = TDuplicates::dupIgnore;
};
