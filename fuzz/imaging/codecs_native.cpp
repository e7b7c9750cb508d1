// Round trips of the own codecs and the quantiser at every depth, built natively with sanitizers.
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "Imaging/BmpCodec.h"
#include "Imaging/Dib.h"
#include "Imaging/FitGeometry.h"
#include "Imaging/PcxCodec.h"
#include "Imaging/PixelOps.h"
#include "Imaging/Quantize.h"

// The largest single allocation since it was last cleared, to show what reading a damaged file
// costs.
static size_t gLargestAllocation = 0;
void* operator new(size_t n) {
    if (n > gLargestAllocation) gLargestAllocation = n;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

int failures = 0;
void Expect(bool ok, const char* what, int depth) {
    if (!ok) {
        std::printf("FAILED: %s at %d bits\n", what, depth);
        ++failures;
    }
}

void Put32(std::vector<uint8_t>& v, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// A bitmap file whose header claims 8000 x 8000 pixels of `bits` bits and `compression`, with
// `data` as its pixel data.
std::vector<uint8_t> ClaimingBmp(int bits, uint32_t compression, const std::vector<uint8_t>& data) {
    const size_t palette = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
    std::vector<uint8_t> v(54 + palette, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 10, uint32_t(v.size()));
    Put32(v, 14, 40);
    Put32(v, 18, 8000);
    Put32(v, 22, 8000);
    v[26] = 1;
    v[28] = uint8_t(bits);
    Put32(v, 30, compression);
    v.insert(v.end(), data.begin(), data.end());
    Put32(v, 2, uint32_t(v.size()));
    return v;
}

// A run-length bitmap of `width` x `height` at 8 bits whose data is `data`, with one colour.
std::vector<uint8_t> Rle8Bmp(int width, int height, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> v(58, 0);
    v[0] = 'B';
    v[1] = 'M';
    Put32(v, 10, 58);
    Put32(v, 14, 40);
    Put32(v, 18, uint32_t(width));
    Put32(v, 22, uint32_t(height));
    v[26] = 1;
    v[28] = 8;
    Put32(v, 30, 1);  // RLE8
    Put32(v, 46, 1);  // one colour
    v.insert(v.end(), data.begin(), data.end());
    Put32(v, 2, uint32_t(v.size()));
    return v;
}

// A picture larger than its data can paint is refused before it is allocated; one its runs do
// paint is read, however large.
void RunLengthClaimsAreBoundedByTheirData() {
    // 60 bytes whose data is only "end of bitmap", claiming 16384 x 16384 (256 MiB of rows).
    const std::vector<uint8_t> blank = Rle8Bmp(16384, 16384, {0, 1});
    std::vector<uint8_t> dib;
    gLargestAllocation = 0;
    bool read = BmpCodec::Read(blank.data(), blank.size(), dib);
    if (blank.size() != 60 || read || !dib.empty() || gLargestAllocation > 4096) {
        std::printf("FAILED: end of bitmap only: read %d, largest allocation %zu bytes\n", int(read), gLargestAllocation);
        ++failures;
    }
    // 4096 x 2048 (8 MiB of rows): painted by runs of 255, read; the same claim made of ends of
    // lines alone (2 bytes for each row of 4096 pixels) is refused.
    std::vector<uint8_t> runs, lines;
    for (int y = 0; y < 2048; ++y) {
        for (int x = 0; x < 4096; x += 255) {
            runs.push_back(uint8_t(std::min(255, 4096 - x)));
            runs.push_back(0);
        }
        runs.push_back(0);
        runs.push_back(0);
        lines.push_back(0);
        lines.push_back(0);
    }
    const std::vector<uint8_t> painted = Rle8Bmp(4096, 2048, runs), unpainted = Rle8Bmp(4096, 2048, lines);
    read = BmpCodec::Read(painted.data(), painted.size(), dib);
    if (!read || Dib::Hdr(dib).width != 4096 || Dib::Hdr(dib).height != 2048) {
        std::printf("FAILED: a large picture painted by its runs was not read\n");
        ++failures;
    }
    gLargestAllocation = 0;
    read = BmpCodec::Read(unpainted.data(), unpainted.size(), dib);
    if (read || gLargestAllocation > (size_t(1) << 20)) {
        std::printf("FAILED: ends of lines alone: read %d, largest allocation %zu bytes\n", int(read), gLargestAllocation);
        ++failures;
    }
    // A small picture is read whatever its data: 1024 x 1024 of "end of bitmap".
    const std::vector<uint8_t> small = Rle8Bmp(1024, 1024, {0, 1});
    if (!BmpCodec::Read(small.data(), small.size(), dib) || Dib::Hdr(dib).width != 1024) {
        std::printf("FAILED: a small blank run-length picture was not read\n");
        ++failures;
    }
}

// Damaged files are refused before the picture they claim is allocated.
void DamagedBitmapsCostNothing() {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"rows missing", ClaimingBmp(24, 0, std::vector<uint8_t>(100, 7))},
        {"rle8 run past the data", ClaimingBmp(8, 1, {4, 1, 0, 40, 1, 2})},
        {"rle4 delta cut short", ClaimingBmp(4, 2, {4, 0x11, 0, 2, 5})},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> dib;
        gLargestAllocation = 0;
        const bool read = BmpCodec::Read(c.file.data(), c.file.size(), dib);
        if (read || gLargestAllocation > (size_t(1) << 20)) {
            std::printf("FAILED: damaged bitmap (%s): read %d, largest allocation %zu bytes\n", c.what, int(read),
                        gLargestAllocation);
            ++failures;
        }
    }
}

std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            p[2] = uint8_t((x ^ y) * 8);
        }
    return rgb;
}

bool SamePixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const Dib::Header &ha = Dib::Hdr(a), &hb = Dib::Hdr(b);
    if (ha.width != hb.width || ha.height != hb.height) return false;
    for (int y = 0; y < ha.height; ++y)
        for (int x = 0; x < ha.width; ++x) {
            Dib::Rgb p = Dib::Pixel(a, x, y), q = Dib::Pixel(b, x, y);
            if (p.r != q.r || p.g != q.g || p.b != q.b) return false;
        }
    return true;
}

}  // namespace

int main() {
    const int w = 37, h = 13;  // odd sizes: row padding and half bytes everywhere
    std::vector<uint8_t> rgb = Picture(w, h);
    for (int bits : {1, 4, 8, 24}) {
        std::vector<uint8_t> dib = bits == 24 ? Dib::FromRgb(rgb.data(), w, h)
                                   : bits == 1 ? Quantize::ExactPalette(std::vector<uint8_t>(size_t(w) * h * 3, 9).data(), w, h, 1)
                                               : Quantize::Reduce(rgb.data(), w, h, bits);
        Expect(!dib.empty(), "picture made", bits);
        std::vector<uint8_t> back;
        std::vector<uint8_t> bmp = BmpCodec::Write(dib);
        Expect(BmpCodec::Read(bmp.data(), bmp.size(), back) && SamePixels(dib, back), "bmp round trip", bits);
        std::vector<uint8_t> pcx = PcxCodec::Write(dib);
        Expect(PcxCodec::Read(pcx.data(), pcx.size(), back) && SamePixels(dib, back), "pcx round trip", bits);
        std::vector<uint8_t> dcx = PcxCodec::WriteDcx({dib, dib});
        Expect(PcxCodec::DcxPageCount(dcx.data(), dcx.size()) == 2, "dcx pages", bits);
        Expect(PcxCodec::ReadDcx(dcx.data(), dcx.size(), 1, back) && SamePixels(dib, back), "dcx page 2", bits);
        std::vector<uint8_t> mirrored = dib;
        PixelOps::Mirror(mirrored, true, true);
        PixelOps::Mirror(mirrored, true, true);
        Expect(SamePixels(dib, mirrored), "mirror twice", bits);
        if (bits < 24) {
            std::vector<uint8_t> up = PixelOps::Increase(dib, 24);
            Expect(SamePixels(dib, up), "increase to 24", bits);
        }
    }
    DamagedBitmapsCostNothing();
    RunLengthClaimsAreBoundedByTheirData();
    long double s = 1;
    int nw, nh;
    CalcFitSize(isFit, 400, 300, 200, 200, s, nw, nh);
    Expect(nw == 200 && nh == 150, "fit", 0);
    if (failures == 0) std::printf("imaging codecs: all round trips good\n");
    return failures == 0 ? 0 : 1;
}
