// Item-ID lists: chains of variable-length records, each led by its 16-bit length (the two
// length bytes included), ended by a 16-bit zero. The bytes of a record belong to the file
// system that made it; that file system names, compares and relates lists as IIdListSource.
#pragma once

#include <cstdint>
#include <string>

#include "FileSys/RefCount.h"
#include "Platform/Classes.h"

class IIdListSource : public IRefCounted {
public:
    // The item's name: its own name within its folder (inFolder) or its full parsing path.
    virtual std::string GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) = 0;
    // The file system's own name (a container: its file path followed by "?").
    virtual std::string GetName() = 0;
    // Negative, zero or positive order of two lists of this file system.
    virtual int CompareIds(IRefCounted* context, const uint8_t* a, const uint8_t* b) = 0;
    // True when `a` names an ancestor of, or the same item as, `b`.
    virtual bool IsPrefix(IRefCounted* context, const uint8_t* a, const uint8_t* b) = 0;
};

// The next record, or null when the list is absent or this record is the terminator.
const uint8_t* IdListNext(const uint8_t* list);
// 2 plus the record lengths; 0 for an absent list.
uint32_t IdListSize(const uint8_t* list);
// Blocks of the shell's task allocator.
void* ShellAlloc(uint32_t size);
void ShellFree(void* block);

class TIdList : public TObject {
public:
    TIdList(TRef<IRefCounted> context, bool owns, TRef<IIdListSource> source);
    ~TIdList() override;

    // Takes `list` as this object's list; an owner frees the one it held and owns the new one.
    void Attach(uint8_t* list);
    // Copies `list` whole; a borrowing object becomes the owner of a fresh buffer.
    void CopyFrom(const uint8_t* list);
    // Appends the records of `list`.
    void Append(const uint8_t* list);
    // Drops the first record.
    void DropFirst();
    int ItemCount() const;

    std::string GetFullName() const;
    std::string GetName() const;
    int Compare(const TIdList& other) const;
    bool IsPrefix(const uint8_t* listB) const;

    const uint8_t* List() const { return list_; }
    uint8_t* List() { return list_; }
    uint32_t Size() const { return size_; }
    uint32_t Capacity() const { return capacity_; }
    bool Owns() const { return owns_; }
    IRefCounted* Context() const { return context_.Get(); }
    const TRef<IRefCounted>& ContextRef() const { return context_; }
    IIdListSource* Source() const { return source_.Get(); }
    void SetContext(TRef<IRefCounted> context) { context_ = std::move(context); }

private:
    void EnsureOwned();
    void GrowTo(uint32_t needed);

    uint32_t capacity_ = 0;
    uint32_t size_ = 0;
    uint8_t* list_ = nullptr;
    bool owns_ = false;
    TRef<IRefCounted> context_;
    TRef<IIdListSource> source_;
};

// A record of the network neighbourhood: after the 2-byte length and 3 further bytes, a
// zero-terminated first string (the network) and a zero-terminated second string (the server);
// it is one when 9 + the lengths of both strings equal the record's length field.
bool ReadNetworkRecord(const uint8_t* record, std::string& first, std::string& second);

