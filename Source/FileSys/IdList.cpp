/*
 * Handles item-ID lists held in blocks of the shell task allocator. TIdList either borrows a list
 * or owns a block grown in 256-byte steps; every change first makes it the owner (EnsureOwned or
 * CopyFrom), then grows the block with GrowTo. size_ counts the bytes including the 2-byte
 * terminator, so appends overwrite that terminator. Naming and comparing are passed to the
 * IIdListSource, with the context object.
 */
#include "FileSys/IdList.h"

#include <objbase.h>

#include <cstring>
#include <vector>

#include "FileSys/FSIntf.h"
#include "FileSys/FSysErrors.h"

namespace {

uint16_t RecordLength(const uint8_t* p) {
    uint16_t n;
    // memcpy reads the length without assuming the record is aligned, in the machine's byte order.
    std::memcpy(&n, p, 2);
    return n;
}

}  // namespace

const uint8_t* IdListNext(const uint8_t* list) {
    if (!list) return nullptr;
    uint16_t n = RecordLength(list);
    return n ? list + n : nullptr;
}

uint32_t IdListSize(const uint8_t* list) {
    if (!list) return 0;
    // Records of 10 and 6 bytes give 2 + 10 + 6 = 18.
    uint32_t size = 2;
    for (uint16_t n; (n = RecordLength(list)) != 0; list += n) size += n;
    return size;
}

void* ShellAlloc(uint32_t size) { return CoTaskMemAlloc(size); }
void ShellFree(void* block) { CoTaskMemFree(block); }

TIdList::TIdList(TRef<IRefCounted> context, bool owns, TRef<IIdListSource> source)
    : owns_(owns), context_(std::move(context)), source_(std::move(source)) {
    if (owns_) {
        // An owner starts as an empty list: two zero bytes in a 256-byte block.
        list_ = static_cast<uint8_t*>(ShellAlloc(256));
        if (!list_) throw EOutOfResources("Unable to grow IdList.");
        capacity_ = 256;
        size_ = 2;
        list_[0] = list_[1] = 0;
    }
}

TIdList::~TIdList() {
    if (owns_) ShellFree(list_);
}

void TIdList::Attach(uint8_t* list) {
    if (list == list_) return;  // already ours: freeing it first would leave us pointing at freed memory
    if (owns_) ShellFree(list_);
    list_ = list;
    // owns_ is unchanged, and capacity equals size, so the next growth reallocates.
    size_ = capacity_ = IdListSize(list);
}

void TIdList::GrowTo(uint32_t needed) {
    uint32_t cap = capacity_;
    while (cap < needed) cap += 256;
    if (cap == capacity_ && list_) return;
    if (!list_ && cap == 0) cap = 256;
    // Reallocates list_ in place, so it may only be called on an owned or absent block.
    void* p = CoTaskMemRealloc(list_, cap);
    if (!p) throw EOutOfResources("Unable to grow IdList.");
    list_ = static_cast<uint8_t*>(p);
    capacity_ = cap;
}

// A borrowed (or absent) list is copied into a buffer of our own before it is changed.
void TIdList::EnsureOwned() {
    if (owns_ && list_) return;
    const uint8_t* old = list_;
    // size_ comes from Attach or an earlier change, so a borrowed list's bytes are known.
    uint32_t oldSize = old ? size_ : 0;
    uint32_t cap = 256;
    while (cap < oldSize) cap += 256;
    auto* p = static_cast<uint8_t*>(ShellAlloc(cap));
    if (!p) throw EOutOfResources("Unable to grow IdList.");
    if (old) {
        std::memcpy(p, old, oldSize);
    } else {
        p[0] = p[1] = 0;
        oldSize = 2;
    }
    list_ = p;
    size_ = oldSize;
    capacity_ = cap;
    owns_ = true;
}

void TIdList::CopyFrom(const uint8_t* list) {
    uint32_t n = IdListSize(list);
    if (!owns_) {
        // The borrowed block is forgotten, not freed, and GrowTo then allocates a fresh one.
        list_ = nullptr;  // the borrowed list stays with whoever lent it
        capacity_ = size_ = 0;
        owns_ = true;
    }
    if (list == list_) return;
    GrowTo(n ? n : 2);
    if (n) {
        std::memcpy(list_, list, n);
    } else {
        list_[0] = list_[1] = 0;
        n = 2;
    }
    size_ = n;
}

void TIdList::Append(const uint8_t* list) {
    uint32_t n = IdListSize(list);
    // A list of 2 bytes or fewer holds no records, but an absent list of ours still becomes an
    // empty owned one.
    if (n <= 2) {
        if (!list_) EnsureOwned();
        return;
    }
    EnsureOwned();
    // The records are copied aside first: growing may move the block `list` points into.
    std::vector<uint8_t> tmp(list, list + n);
    GrowTo(size_ + n - 2);
    // The new records, terminator included, start over our old terminator: size 18 plus a 12-byte
    // list with one 10-byte record gives 28.
    std::memcpy(list_ + size_ - 2, tmp.data(), n);
    size_ += n - 2;
}

void TIdList::DropFirst() {
    if (!list_ || RecordLength(list_) == 0) return;
    EnsureOwned();
    uint16_t first = RecordLength(list_);
    uint32_t rest = size_ - first;
    // The rest, terminator included, moves to the front: size 18 with a first record of 10 leaves
    // 8.
    std::memmove(list_, list_ + first, rest);
    size_ = rest;
}

int TIdList::ItemCount() const {
    int n = 0;
    for (const uint8_t* p = list_; p && RecordLength(p); p = IdListNext(p)) ++n;
    return n;
}

std::string TIdList::GetFullName() const { return source_ ? source_->GetIdListName(context_.Get(), list_, false) : std::string(); }
std::string TIdList::GetName() const { return source_ ? source_->GetIdListName(context_.Get(), list_, true) : std::string(); }

// Lists are ordered first by their sources' names, and only when those match by the source's own
// CompareIds.
int TIdList::Compare(const TIdList& other) const {
    std::string otherName = other.source_ ? other.source_->GetName() : std::string();
    std::string ownName = source_ ? source_->GetName() : std::string();
    int c = CompareText(ownName, otherName);
    if (c != 0 || !source_) return c;
    return source_->CompareIds(context_.Get(), list_, other.list_);
}

bool TIdList::IsPrefix(const uint8_t* listB) const {
    return source_ && source_->IsPrefix(context_.Get(), list_, listB);
}

bool ReadNetworkRecord(const uint8_t* record, std::string& first, std::string& second) {
    if (!record) return false;
    // The length is read low byte first, independent of alignment.
    const size_t length = static_cast<size_t>(record[0]) | (static_cast<size_t>(record[1]) << 8);
    constexpr size_t kStringsAt = 5;
    if (length <= kStringsAt) return false;
    // Both strings must end inside the record; nothing past the length is read.
    auto readString = [&](size_t at, std::string& out) -> size_t {
        for (size_t i = at; i < length; ++i)
            if (record[i] == 0) {
                out.assign(reinterpret_cast<const char*>(record + at), i - at);
                return i + 1;
            }
        return 0;
    };
    std::string a, b;
    size_t next = readString(kStringsAt, a);
    if (!next || !readString(next, b)) return false;
    // With strings of 3 and 4 bytes the record's length must be exactly 16.
    if (9 + a.size() + b.size() != length) return false;
    first = std::move(a);
    second = std::move(b);
    return true;
}

