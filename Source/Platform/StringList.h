// A list of strings with attached objects, sortable, with CR LF text and file load and save.
#pragma once

#include <string>
#include <vector>

#include "Platform/Classes.h"

enum class TDuplicates { dupIgnore, dupAccept, dupError };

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
    // system ANSI code page. Saving writes UTF-8 without a mark. Raise EFOpenError / EFCreateError.
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName) const;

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
