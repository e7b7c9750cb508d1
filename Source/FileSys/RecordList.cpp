/*
 * Keeps records of one fixed size in a single realloc'd block, copying each record in by bytes and
 * comparing by bytes. Count and capacity are kept apart: Add and Insert call Grow when the block
 * is full, and SetCapacity is the only place the block is resized or freed, checked against the
 * current count and maxCount_. Every bounds failure goes through the virtual Error, which formats
 * the bad value and throws ERecordListError.
 */
#include "FileSys/RecordList.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

TRecordList::TRecordList(uint32_t recordSize)
    : recordSize_(recordSize), maxCount_(recordSize ? static_cast<int>(0x7FFFFFFFu / recordSize) : 0) {
    if (recordSize == 0) throw ERecordListError("Record size must be above 0");
}

TRecordList::~TRecordList() { Clear(); }

void TRecordList::Error(const char* format, int value) {
    char buf[128];
    std::snprintf(buf, sizeof buf, format, value);
    throw ERecordListError(buf);
}

void TRecordList::Grow() {
    // Steps from empty are 0→4→8→12, then +16 up to 76 (12→28→44→60→76), then a quarter more, so
    // 76→95.
    int delta = capacity_ > 64 ? capacity_ / 4 : (capacity_ > 8 ? 16 : 4);
    SetCapacity(capacity_ + delta);
}

int TRecordList::Add(const void* record) {
    // Add takes no index, so it cannot fail on bounds; only Grow can throw, at maxCount_ or when
    // memory runs out.
    if (count_ == capacity_) Grow();
    std::memcpy(data_ + static_cast<size_t>(count_) * recordSize_, record, recordSize_);
    return count_++;
}

void TRecordList::Insert(int index, const void* record) {
    if (index < 0 || index > count_) Error("List index out of bounds (%d)", index);
    if (count_ == capacity_) Grow();
    uint8_t* at = data_ + static_cast<size_t>(index) * recordSize_;
    // The regions overlap, so memmove is used to shift the count_-index records after the slot up
    // by one. At index == count_ it moves nothing.
    std::memmove(at + recordSize_, at, static_cast<size_t>(count_ - index) * recordSize_);
    std::memcpy(at, record, recordSize_);
    ++count_;
}

void TRecordList::Delete(int index) {
    if (index < 0 || index >= count_) Error("List index out of bounds (%d)", index);
    // Decrementing first makes count_ - index the number of records that follow the removed one.
    --count_;
    uint8_t* at = data_ + static_cast<size_t>(index) * recordSize_;
    std::memmove(at, at + recordSize_, static_cast<size_t>(count_ - index) * recordSize_);
}

void* TRecordList::Get(int index) const {
    // Error is non-const, so the const_cast lets a const lookup still throw through it.
    if (index < 0 || index >= count_) const_cast<TRecordList*>(this)->Error("List index out of bounds (%d)", index);
    return data_ + static_cast<size_t>(index) * recordSize_;
}

// The comparison covers every byte of the record, padding included, and returns the first match.
int TRecordList::IndexOf(const void* record) const {
    for (int i = 0; i < count_; ++i)
        if (std::memcmp(data_ + static_cast<size_t>(i) * recordSize_, record, recordSize_) == 0) return i;
    return -1;
}

int TRecordList::Remove(const void* record) {
    int i = IndexOf(record);
    if (i >= 0) Delete(i);
    return i;
}

void TRecordList::Clear() {
    count_ = 0;
    // count_ is zeroed first because SetCapacity rejects any capacity below the count.
    SetCapacity(0);
}

void TRecordList::SetCapacity(int capacity) {
    // A negative capacity is also rejected here, since count_ is never below 0.
    if (capacity < count_ || capacity > maxCount_) Error("List capacity out of bounds (%d)", capacity);
    if (capacity == capacity_) return;
    if (capacity == 0) {
        std::free(data_);
        data_ = nullptr;
    } else {
        // On failure realloc leaves the old block in place, so data_ still holds the records when
        // bad_alloc is thrown.
        void* p = std::realloc(data_, static_cast<size_t>(capacity) * recordSize_);
        if (!p) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(p);
    }
    capacity_ = capacity;
}

void TRecordList::SetCount(int count) {
    if (count < 0 || count > maxCount_) Error("List count out of bounds (%d)", count);
    // Capacity grows to exactly count, without Grow's steps. New records are zero-filled, and
    // shrinking keeps the capacity.
    if (count > capacity_) SetCapacity(count);
    if (count > count_)
        std::memset(data_ + static_cast<size_t>(count_) * recordSize_, 0, static_cast<size_t>(count - count_) * recordSize_);
    count_ = count;
}
