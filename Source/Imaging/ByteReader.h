// Bounds-checked little-endian reading of a byte span, for the file-format readers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Codec {

class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }
    // Testing count against size - offset, after offset <= size, cannot overflow as offset + count
    // could: size 10, offset 8, count 4 fails because 4 > 2.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    // A read past the end yields 0 instead of failing, so a short header reads as zeros.
    uint8_t U8(size_t o) const { return Has(o, 1) ? data_[o] : 0; }
    uint16_t U16(size_t o) const { return Has(o, 2) ? uint16_t(data_[o] | data_[o + 1] << 8) : 0; }
    uint32_t U32(size_t o) const {
        return Has(o, 4) ? uint32_t(data_[o]) | uint32_t(data_[o + 1]) << 8 | uint32_t(data_[o + 2]) << 16 |
                               uint32_t(data_[o + 3]) << 24
                         : 0;
    }
    int32_t I32(size_t o) const { return int32_t(U32(o)); }
    // At does no check: callers test Has over the whole span first.
    const uint8_t* At(size_t o) const { return data_ + o; }

private:
    const uint8_t* data_;
    size_t size_;
};

inline void Put16(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

}  // namespace Codec
