#include "Imaging/BmpCodec.h"

#include <cstring>

#include "Imaging/ByteReader.h"
#include "Imaging/Dib.h"

namespace BmpCodec {
namespace {

using Codec::ByteReader;

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

struct Info {
    uint32_t headerSize = 0;
    int32_t width = 0, height = 0;
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t colours = 0;
    uint32_t masks[3] = {0, 0, 0};
    bool topDown = false;
};

// Shift and width of a channel mask, for scaling bit-field channels to 8 bits.
struct Channel {
    int shift = 0, bits = 0;
    explicit Channel(uint32_t mask) {
        if (!mask) return;
        while (!(mask & 1)) { mask >>= 1; ++shift; }
        while (mask & 1) { mask >>= 1; ++bits; }
    }
    uint32_t Raw(uint32_t v) const { return bits >= 32 ? v : (v >> shift) & ((1u << bits) - 1); }
    uint8_t Get(uint32_t v) const { return bits == 0 ? 0 : Dib::ScaleChannel(Raw(v), bits); }
};

bool ReadInfo(const ByteReader& r, Info& in) {
    in.headerSize = r.U32(14);
    if (!r.Has(14, in.headerSize)) return false;
    if (in.headerSize == 12) {  // OS/2 1.x
        in.width = r.U16(18);
        in.height = int16_t(r.U16(20));
        in.bitCount = r.U16(24);
    } else if (in.headerSize >= 16 && in.headerSize <= 124) {  // Windows 3.x and later, OS/2 2.x
        in.width = r.I32(18);
        in.height = r.I32(22);
        in.bitCount = r.U16(28);
        in.compression = in.headerSize >= 20 ? r.U32(30) : kRgb;
        in.colours = in.headerSize >= 36 ? r.U32(46) : 0;
        // In an OS/2 2.x header, compression 3 is Huffman 1D, not bit fields: not supported.
        if (in.headerSize == 64 && in.compression == 3) return false;
    } else {
        return false;
    }
    if (in.height < 0) {
        if (in.height == INT32_MIN) return false;
        in.height = -in.height;
        in.topDown = true;
    }
    return true;
}

// What run-length data may claim. The longest run paints 255 pixels (at most 255 bytes of rows)
// from 2 bytes of data; a picture whose rows take more than twice that per byte of the data that
// describes it is refused, so a file of a few bytes cannot cost the hundreds of megabytes its
// header may claim (the loader threads run side by side in a 32-bit address space). Pictures
// whose rows take at most 4 MiB are always read, whatever their data.
constexpr uint64_t kRleRowBytesPerDataByte = 256;
constexpr uint64_t kRleAlwaysRowBytes = uint64_t(4) << 20;

// Walks RLE8 / RLE4 data. With `bits`, expands it into the bottom-up rows there (pixels not
// written stay index 0); without, only checks that the data is sound, so nothing is allocated
// for a damaged file. False for damaged data. `end` gets where the data the walk used ends.
bool WalkRle(const ByteReader& r, size_t pos, bool four, int width, int height, size_t stride, uint8_t* bits,
             size_t* end = nullptr) {
    struct Ends {
        size_t& pos;
        size_t* end;
        ~Ends() {
            if (end) *end = pos;
        }
    } ends{pos, end};
    int x = 0, y = 0;  // y counts bottom-up, as the rows are stored
    auto put = [&](int value) {
        if (bits && x < width && y < height) {
            uint8_t* row = bits + stride * size_t(y);
            if (four) {
                if (x & 1) row[x / 2] = uint8_t((row[x / 2] & 0xF0) | (value & 15));
                else row[x / 2] = uint8_t((row[x / 2] & 0x0F) | (value & 15) << 4);
            } else {
                row[x] = uint8_t(value);
            }
        }
        ++x;
    };
    while (r.Has(pos, 2)) {
        int count = r.U8(pos), value = r.U8(pos + 1);
        pos += 2;
        if (count > 0) {
            if (bits)
                for (int i = 0; i < count; ++i) put(four ? ((i & 1) ? value & 15 : value >> 4) : value);
            else
                x += count;
        } else if (value == 0) {  // end of line
            x = 0;
            if (++y >= height) return true;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (!r.Has(pos, 2)) return false;
            x += r.U8(pos);
            y += r.U8(pos + 1);
            pos += 2;
            if (y >= height) return true;
        } else {  // absolute run
            size_t bytes = four ? (size_t(value) + 1) / 2 : size_t(value);
            if (!r.Has(pos, bytes)) return false;
            if (bits) {
                for (int i = 0; i < value; ++i) {
                    int b = r.U8(pos + size_t(four ? i / 2 : i));
                    put(four ? ((i & 1) ? b & 15 : b >> 4) : b);
                }
            } else {
                x += value;
            }
            pos += (bytes + 1) & ~size_t(1);
        }
        if (x > width + 255) return false;  // a run far past the row: damaged
    }
    return true;  // data ended early: keep what was decoded
}

// The alpha channel of a 16- or 32-bit file is used when the file names an alpha mask and some
// pixel is not fully clear: a file whose alpha bytes are all zero was written without alpha.
bool UsesAlpha(const ByteReader& r, size_t pos, size_t stride, const Info& in, const Channel& ca) {
    if (ca.bits == 0) return false;
    const int bytes = in.bitCount / 8;
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* s = r.At(pos + stride * size_t(y));
        for (int x = 0; x < in.width; ++x, s += bytes) {
            uint32_t v = s[0] | uint32_t(s[1]) << 8;
            if (bytes == 4) v |= uint32_t(s[2]) << 16 | uint32_t(s[3]) << 24;
            if (ca.Raw(v)) return true;
        }
    }
    return false;
}

}  // namespace

bool Sniff(const uint8_t* data, size_t size) { return size >= 18 && data[0] == 'B' && data[1] == 'M'; }

bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib) {
    dib.clear();
    ByteReader r(data, size);
    Info in;
    if (!Sniff(data, size) || !ReadInfo(r, in)) return false;
    const int bc = in.bitCount;
    const bool rle = in.compression == kRle8 || in.compression == kRle4;
    const bool fields = in.compression == kBitFields || in.compression == kAlphaBitFields;
    if (bc != 1 && bc != 4 && bc != 8 && bc != 16 && bc != 24 && bc != 32) return false;
    if (in.compression == kRle8 && bc != 8) return false;
    if (in.compression == kRle4 && bc != 4) return false;
    if (fields && bc != 16 && bc != 32) return false;
    if (in.compression != kRgb && !rle && !fields) return false;
    if (rle && in.topDown) return false;
    const int outBits = bc <= 8 ? bc : 24;
    if (!Dib::SizeAllowed(in.width, in.height, bc) || !Dib::SizeAllowed(in.width, in.height, outBits)) return false;

    size_t pos = 14 + in.headerSize;
    uint32_t alphaMask = 0;
    // Channel masks: in the header from version 2 on, after a 40-byte header otherwise; the
    // alpha mask in the header from version 3 on, or after the three others.
    if (fields) {
        size_t at = in.headerSize >= 52 ? 14 + 40 : pos;
        for (int i = 0; i < 3; ++i) in.masks[i] = r.U32(at + 4 * size_t(i));
        if (in.headerSize >= 56)
            alphaMask = r.U32(14 + 52);
        else if (in.compression == kAlphaBitFields)
            alphaMask = r.U32(at + 12);
        if (in.headerSize < 52) pos += in.compression == kAlphaBitFields ? 16 : 12;
    } else if (bc == 16) {
        in.masks[0] = 0x7C00; in.masks[1] = 0x03E0; in.masks[2] = 0x001F;
    } else if (bc == 32) {
        in.masks[0] = 0xFF0000; in.masks[1] = 0xFF00; in.masks[2] = 0xFF;
    }

    std::vector<Dib::Rgb> palette;
    if (bc <= 8) {
        const uint32_t max = 1u << bc;
        const size_t entry = in.headerSize == 12 ? 3 : 4;
        uint32_t n = in.colours ? in.colours : max;
        // Without a count, a colour table shorter than 2^bits shows by where the rows begin.
        const uint32_t offBits = r.U32(10);
        if (!in.colours && offBits > pos && offBits < size && (offBits - pos) / entry < n)
            n = uint32_t((offBits - pos) / entry);
        if (n > max) n = max;
        if (!r.Has(pos, n * entry)) return false;
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* p = r.At(pos + i * entry);
            palette.push_back({p[2], p[1], p[0]});
        }
        pos += n * entry;
    }
    // The rows start at the offset the file header names, when it names a sensible one.
    uint32_t offBits = r.U32(10);
    if (offBits >= pos && offBits < size) pos = offBits;

    // The data is checked before the picture is allocated: a damaged file of a few bytes must
    // not cost the hundreds of megabytes its header may claim.
    const size_t outStride = size_t(Dib::RowStride(in.width, outBits));
    const size_t inStride = size_t(Dib::RowStride(in.width, bc));
    if (rle) {
        // The data must be sound, and be able to paint the picture it claims.
        size_t end = pos;
        if (!WalkRle(r, pos, in.compression == kRle4, in.width, in.height, outStride, nullptr, &end)) return false;
        const uint64_t rowBytes = uint64_t(outStride) * uint64_t(in.height);
        if (rowBytes > kRleAlwaysRowBytes && rowBytes > uint64_t(end - pos) * kRleRowBytesPerDataByte) return false;
    } else if (!r.Has(pos, inStride * size_t(in.height))) {
        return false;  // every row must be in the file
    }

    dib = Dib::Create(in.width, in.height, outBits);
    if (dib.empty()) return false;
    for (size_t i = 0; i < palette.size(); ++i) Dib::SetPaletteEntry(dib, int(i), palette[i]);
    if (rle) {
        WalkRle(r, pos, in.compression == kRle4, in.width, in.height, outStride, Dib::Bits(dib));
        return true;
    }
    const Channel cr(in.masks[0]), cg(in.masks[1]), cb(in.masks[2]), ca(alphaMask);
    const bool alpha = bc >= 16 && UsesAlpha(r, pos, inStride, in, ca);
    for (int y = 0; y < in.height; ++y) {
        const uint8_t* s = r.At(pos + inStride * size_t(y));
        uint8_t* d = Dib::Row(dib, in.topDown ? y : in.height - 1 - y);
        if (bc <= 8 || bc == 24) {
            std::memcpy(d, s, inStride);
            continue;
        }
        for (int x = 0; x < in.width; ++x, d += 3) {
            uint32_t v = bc == 16 ? uint32_t(s[2 * x] | s[2 * x + 1] << 8)
                                  : uint32_t(s[4 * x]) | uint32_t(s[4 * x + 1]) << 8 |
                                        uint32_t(s[4 * x + 2]) << 16 | uint32_t(s[4 * x + 3]) << 24;
            d[0] = cb.Get(v);
            d[1] = cg.Get(v);
            d[2] = cr.Get(v);
            if (alpha) {
                const int a = ca.Get(v);
                for (int c = 0; c < 3; ++c) d[c] = Dib::OnWhite(d[c], a);
            }
        }
    }
    return true;
}

std::vector<uint8_t> Write(const std::vector<uint8_t>& dib) {
    const size_t total = Dib::TotalSize(Dib::Hdr(dib));
    std::vector<uint8_t> out(14 + total);
    out[0] = 'B';
    out[1] = 'M';
    Codec::Put32(&out[2], uint32_t(out.size()));
    Codec::Put32(&out[10], uint32_t(14 + Dib::HeaderSize(Dib::Hdr(dib))));
    std::memcpy(&out[14], dib.data(), total);
    return out;
}

}  // namespace BmpCodec
