// A growable array of fixed-size records copied by value.
#pragma once

#include <cstdint>

#include "Platform/Classes.h"

// Thrown for a zero record size and for every out-of-bounds index, count or capacity.
GLIMMORA_EXCEPTION(ERecordListError, Exception);

class TRecordList : public TObject {
public:
    explicit TRecordList(uint32_t recordSize);  // recordSize > 0
    ~TRecordList() override;

    int Add(const void* record);
    void Insert(int index, const void* record);
    void Delete(int index);
    void* Get(int index) const;
    int IndexOf(const void* record) const;
    int Remove(const void* record);
    void Clear();

    int Count() const { return count_; }
    void SetCount(int count);
    int Capacity() const { return capacity_; }
    void SetCapacity(int capacity);
    uint32_t RecordSize() const { return recordSize_; }
    int MaxCount() const { return maxCount_; }

protected:
    // Called only when count equals capacity. An override must raise capacity by at least one or
    // throw.
    virtual void Grow();
    // Must throw: callers go on as if it never returns.
    [[noreturn]] virtual void Error(const char* format, int value);

private:
    // Null whenever capacity_ is 0.
    uint8_t* data_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    uint32_t recordSize_;
    // The largest count or capacity accepted, derived from recordSize_.
    int maxCount_;
};
