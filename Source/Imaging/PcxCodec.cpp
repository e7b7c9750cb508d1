/*
 * Reads and writes PCX pictures and DCX files that hold several of them. Read checks the 128-byte
 * header, expands the run-length or raw plane data into a buffer of plane lines, and then builds a
 * packed DIB of 1, 4, 8 or 24 bits with its palette. Write reverses this: it splits each DIB row
 * into planes and encodes them with EncodeLine. The DCX functions read or build an offset table
 * after the magic, with each entry pointing at a complete PCX that Read or Write handles.
 */
#include "Imaging/PcxCodec.h"

#include <algorithm>
#include <cstring>

#include "Imaging/ByteReader.h"
#include "Imaging/Dib.h"

namespace PcxCodec {
namespace {

using Codec::ByteReader;

// At most 1023 pages are listed in the DCX table, which ends at the first zero offset.
constexpr uint32_t kDcxMagic = 0x3ADE68B1;
constexpr int kDcxMaxPages = 1023;

// The 16 colours of the standard EGA palette, for 4-bit pictures whose header palette is empty.
const Dib::Rgb kEga[16] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                           {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                           {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                           {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// Run-length encodes one plane line: runs of up to 63, and single bytes with the top two bits
// set written as runs of one.
void EncodeLine(const uint8_t* s, size_t n, std::vector<uint8_t>& out) {
    // Example: five 0x41 bytes become 0xC5 0x41; a lone 0xC3 becomes 0xC1 0xC3 so that it is not
    // taken for a count; a lone 0x41 stays 0x41.
    size_t i = 0;
    while (i < n) {
        size_t run = 1;
        while (i + run < n && run < 63 && s[i + run] == s[i]) ++run;
        if (run > 1 || (s[i] & 0xC0) == 0xC0) out.push_back(uint8_t(0xC0 | run));
        out.push_back(s[i]);
        i += run;
    }
}

}  // namespace

bool Sniff(const uint8_t* data, size_t size) {
    // The checks are the marker byte 0x0A, a version no higher than 5, and an encoding of 0 (raw)
    // or 1 (run-length), in a file at least as long as the header.
    return size >= 128 && data[0] == 0x0A && data[1] <= 5 && data[2] <= 1;
}

bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib) {
    dib.clear();
    if (!Sniff(data, size)) return false;
    ByteReader r(data, size);
    // The header fields used are bits per plane at 3, plane count at 65, the window at 4 to 11,
    // bytes per plane line at 66, and the encoding at 2.
    const int bpp = r.U8(3), planes = r.U8(65);
    const int xmin = r.U16(4), ymin = r.U16(6), xmax = r.U16(8), ymax = r.U16(10);
    const size_t bytesPerLine = r.U16(66);
    const bool rle = r.U8(2) == 1;
    if (xmax < xmin || ymax < ymin) return false;
    // The window is inclusive: xmin 0 and xmax 99 give a width of 100.
    const int width = xmax - xmin + 1, height = ymax - ymin + 1;
    int outBits;
    if (bpp == 1 && planes == 1) outBits = 1;
    else if ((bpp == 1 && planes == 4) || (bpp == 4 && planes == 1)) outBits = 4;
    else if (bpp == 8 && planes == 1) outBits = 8;
    else if (bpp == 8 && (planes == 3 || planes == 4)) outBits = 24;
    else return false;
    // A plane line must hold the width: 100 pixels at 1 bit need at least 13 bytes.
    if (bytesPerLine * 8 < size_t(width) * size_t(bpp)) return false;
    if (!Dib::SizeAllowed(width, height, outBits)) return false;
    const size_t lineBytes = bytesPerLine * size_t(planes);
    // A picture can not compress better than 63 to 2: refuse headers the data can not fill.
    if (int64_t(lineBytes) * height > int64_t(size) * 32 + 4096) return false;
    // The plane rows of a picture within the limit take at most 4/3 of its own rows (four planes
    // of 8 bits for 24): more is a damaged header, whose count need not even fit in a size_t.
    if (uint64_t(lineBytes) * uint64_t(height) > uint64_t(Dib::kMaxPixelBytes) * 2) return false;

    std::vector<uint8_t> raw(lineBytes * size_t(height), 0);
    size_t pos = 128, out = 0;
    if (rle) {
        // A count byte whose value is missing at the end of the file stops decoding. Runs are
        // clipped to the buffer, so overlong data cannot overrun it.
        while (out < raw.size() && pos < size) {
            uint8_t b = data[pos++];
            if ((b & 0xC0) == 0xC0) {
                size_t n = b & 0x3F;
                if (pos >= size) break;
                uint8_t v = data[pos++];
                n = std::min(n, raw.size() - out);
                std::memset(&raw[out], v, n);
                out += n;
            } else {
                raw[out++] = b;
            }
        }
    } else {
        out = std::min(raw.size(), size - pos);
        std::memcpy(raw.data(), data + pos, out);
        pos += out;
    }
    // Up to half of the data may be missing; the zero-filled buffer leaves those rows at index 0.
    if (out < raw.size() / 2) return false;  // more than half of the picture missing: damaged

    dib = Dib::Create(width, height, outBits);
    if (dib.empty()) return false;
    if (outBits == 1) {
        // Two colours in the header palette when it names two different ones, else black and white.
        const bool named = std::memcmp(data + 16, data + 19, 3) != 0;
        for (int i = 0; i < 2; ++i)
            Dib::SetPaletteEntry(dib, i, named ? Dib::Rgb{data[16 + 3 * i], data[17 + 3 * i], data[18 + 3 * i]}
                                               : Dib::Rgb{uint8_t(i * 255), uint8_t(i * 255), uint8_t(i * 255)});
    } else if (outBits == 4) {
        bool empty = true;
        // The palette counts as empty only when all 48 header palette bytes are zero.
        for (int i = 0; i < 48; ++i) empty = empty && r.U8(16 + size_t(i)) == 0;
        for (int i = 0; i < 16; ++i)
            Dib::SetPaletteEntry(dib, i, empty ? kEga[i]
                                               : Dib::Rgb{r.U8(16 + 3 * size_t(i)), r.U8(17 + 3 * size_t(i)),
                                                          r.U8(18 + 3 * size_t(i))});
    } else if (outBits == 8) {
        // The 256-colour palette: 0x0C and 768 bytes at the end of the file.
        if (size >= 128 + 769 && data[size - 769] == 0x0C) {
            for (int i = 0; i < 256; ++i) {
                const uint8_t* p = data + size - 768 + 3 * i;
                Dib::SetPaletteEntry(dib, i, {p[0], p[1], p[2]});
            }
        } else {
            Dib::SetGreyPalette(dib);
        }
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = &raw[lineBytes * size_t(y)];
        uint8_t* d = Dib::Row(dib, y);
        if (outBits == 1 || outBits == 8 || (outBits == 4 && planes == 1)) {
            // Copies the shorter of the DIB row and the plane line, so padding on either side is
            // never copied.
            std::memcpy(d, s, size_t(Dib::RowStride(width, outBits)) < bytesPerLine
                                  ? size_t(Dib::RowStride(width, outBits)) : bytesPerLine);
        } else if (outBits == 4) {  // four bit planes, plane 0 the lowest bit
            for (int x = 0; x < width; ++x) {
                int v = 0;
                // Plane p gives bit p of the index. For x = 10, each plane's byte 1 is read at bit
                // 5.
                for (int p = 0; p < 4; ++p) v |= ((s[bytesPerLine * size_t(p) + size_t(x / 8)] >> (7 - (x & 7))) & 1) << p;
                // An even x writes the high nibble and clears the low one; the next odd x then ORs
                // in the low nibble, so the order of x matters.
                d[x / 2] = uint8_t((x & 1) ? (d[x / 2] | v) : v << 4);
            }
        } else {
            for (int x = 0; x < width; ++x) {
                // Planes 0, 1 and 2 are red, green and blue; DIB pixels store blue first. A fourth
                // plane is read past and ignored.
                d[3 * x + 2] = s[size_t(x)];
                d[3 * x + 1] = s[bytesPerLine + size_t(x)];
                d[3 * x] = s[2 * bytesPerLine + size_t(x)];
            }
        }
    }
    return true;
}

std::vector<uint8_t> Write(const std::vector<uint8_t>& dib) {
    const Dib::Header& h = Dib::Hdr(dib);
    const int bits = h.bitCount, width = h.width, height = h.height;
    // The mapping is 24 bits to three 8-bit planes, 4 bits to four 1-bit planes, and otherwise one
    // plane at the DIB's depth.
    const int planes = bits == 24 ? 3 : bits == 4 ? 4 : 1;
    const int bpp = bits == 24 ? 8 : bits == 4 ? 1 : bits;
    size_t bytesPerLine = (size_t(width) * size_t(bpp) + 7) / 8;
    // The line length is rounded up to even: 101 one-bit pixels need 13 bytes, written as 14.
    bytesPerLine += bytesPerLine & 1;
    std::vector<uint8_t> out(128, 0);
    out[0] = 0x0A;
    out[1] = 5;
    // The header written is version 5 with run-length encoding. xmin and ymin stay 0, so the
    // window ends at width-1 and height-1, and the resolution is 72 in both directions.
    out[2] = 1;
    out[3] = uint8_t(bpp);
    Codec::Put16(&out[8], uint32_t(width - 1));
    Codec::Put16(&out[10], uint32_t(height - 1));
    Codec::Put16(&out[12], 72);
    Codec::Put16(&out[14], 72);
    if (bits == 4 || bits == 1) {
        for (int i = 0; i < (1 << bits); ++i) {
            // DIB colour entries are stored blue, green, red, unused; the header palette takes
            // red, green, blue.
            const uint8_t* p = dib.data() + sizeof(Dib::Header) + 4 * i;
            out[16 + 3 * i] = p[2];
            out[17 + 3 * i] = p[1];
            out[18 + 3 * i] = p[0];
        }
    }
    out[65] = uint8_t(planes);
    Codec::Put16(&out[66], uint32_t(bytesPerLine));
    out[68] = 1;
    std::vector<uint8_t> line(bytesPerLine * size_t(planes));
    for (int y = 0; y < height; ++y) {
        // The line is cleared for each row because the 4-bit branch only ORs bits in.
        std::fill(line.begin(), line.end(), 0);
        const uint8_t* s = Dib::Row(dib, y);
        if (bits == 24) {
            for (int x = 0; x < width; ++x) {
                line[size_t(x)] = s[3 * x + 2];
                line[bytesPerLine + size_t(x)] = s[3 * x + 1];
                line[2 * bytesPerLine + size_t(x)] = s[3 * x];
            }
        } else if (bits == 4) {
            for (int x = 0; x < width; ++x) {
                int v = (s[x / 2] >> ((x & 1) ? 0 : 4)) & 15;
                for (int p = 0; p < 4; ++p)
                    if (v >> p & 1) line[bytesPerLine * size_t(p) + size_t(x / 8)] |= uint8_t(0x80 >> (x & 7));
            }
        } else {
            std::memcpy(line.data(), s, std::min(bytesPerLine, size_t(Dib::RowStride(width, bits))));
        }
        for (int p = 0; p < planes; ++p) EncodeLine(&line[bytesPerLine * size_t(p)], bytesPerLine, out);
    }
    if (bits == 8) {
        // The 8-bit palette goes after the image data, where Read looks for it 769 bytes before
        // the end.
        out.push_back(0x0C);
        for (int i = 0; i < 256; ++i) {
            const uint8_t* p = dib.data() + sizeof(Dib::Header) + 4 * i;
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
        }
    }
    return out;
}

bool SniffDcx(const uint8_t* data, size_t size) { return ByteReader(data, size).U32(0) == kDcxMagic && size >= 8; }

int DcxPageCount(const uint8_t* data, size_t size) {
    ByteReader r(data, size);
    if (!SniffDcx(data, size)) return 0;
    int n = 0;
    // An offset at or beyond the end of the file makes the count 0, which refuses the whole file.
    while (n < kDcxMaxPages && r.Has(4 + 4 * size_t(n), 4)) {
        uint32_t off = r.U32(4 + 4 * size_t(n));
        if (off == 0) break;
        if (off >= size) return 0;
        ++n;
    }
    return n;
}

bool ReadDcx(const uint8_t* data, size_t size, int page, std::vector<uint8_t>& dib) {
    dib.clear();
    int n = DcxPageCount(data, size);
    if (page < 0 || page >= n) return false;
    ByteReader r(data, size);
    uint32_t off = r.U32(4 + 4 * size_t(page));
    // A page ends at the next page's offset; the last page runs to the end of the file.
    uint32_t end = page + 1 < n ? r.U32(8 + 4 * size_t(page)) : uint32_t(size);
    if (end <= off || end > size) end = uint32_t(size);  // pages out of order: read to the end
    return Read(data + off, end - off, dib);
}

std::vector<uint8_t> WriteDcx(const std::vector<std::vector<uint8_t>>& pages) {
    const size_t count = std::min(pages.size(), size_t(kDcxMaxPages));
    // The table is 4 + 4 × 1024 = 4100 bytes, with room for 1023 offsets and the zero ending. It
    // stays zero after the last page, so the first page starts at 4100.
    std::vector<uint8_t> out(4 + 4 * (kDcxMaxPages + 1), 0);
    Codec::Put32(&out[0], kDcxMagic);
    for (size_t i = 0; i < count; ++i) {
        // Each page's offset is the length of the output before that page is appended. Pages
        // beyond 1023 are dropped.
        Codec::Put32(&out[4 + 4 * i], uint32_t(out.size()));
        std::vector<uint8_t> pcx = Write(pages[i]);
        out.insert(out.end(), pcx.begin(), pcx.end());
    }
    return out;
}

}  // namespace PcxCodec
