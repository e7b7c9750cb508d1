/*
 * Encoders turn top-down RGB triplets into uncompressed 24-bit BMP, TIFF and Targa files. The
 * pattern pictures are drawn as RGB, encoded as BMP and loaded into a TKVImage, and the pixel
 * readers turn that image's DIB back into top-down RGB, so a test can compare what went in with
 * what came out. File and folder helpers take UTF-8 paths and convert them for the wide Windows
 * calls.
 */
#include "ShowTestImages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <iterator>

#include "Imaging/ImgLib.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

void StartShowImaging() {
    // The static is set by the first call only, so ImgInit runs once per process and later calls
    // just check its result.
    static const bool started = ImgInit() == 1;
    ASSERT_TRUE(started);
}

std::vector<uint8_t> BmpBytes(int w, int h, const std::vector<uint8_t>& rgb) {
    // Rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, stored as 16.
    const int stride = (w * 3 + 3) & ~3;
    const uint32_t dataSize = uint32_t(stride * h), fileSize = 54 + dataSize;
    std::vector<uint8_t> b(fileSize, 0);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
    b[0] = 'B', b[1] = 'M';
    put32(2, fileSize);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    b[26] = 1, b[28] = 24;
    put32(34, dataSize);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &rgb[size_t((y * w + x) * 3)];
            // A positive height means bottom-up rows, so row y goes to h-1-y, and each pixel is
            // stored blue, green, red.
            uint8_t* q = &b[54 + size_t((h - 1 - y) * stride + x * 3)];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return b;
}

std::vector<uint8_t> TiffBytes(const std::vector<TRgbPage>& pages) {
    // Little-endian: the header, then for each page its sample sizes, its pixels (one strip) and
    // its directory, which points at the next page's directory.
    std::vector<uint8_t> b = {'I', 'I', 42, 0, 0, 0, 0, 0};
    auto put16 = [&](uint16_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); };
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i))); };
    auto set32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); };
    size_t link = 4;  // where the offset of the next directory goes
    for (const TRgbPage& page : pages) {
        const uint32_t bits = uint32_t(b.size());
        // BitsPerSample 8, 8, 8 sits before the pixels because three shorts do not fit in a
        // directory entry; tag 258 points at it, and the fourth short keeps the size even.
        put16(8), put16(8), put16(8), put16(0);
        const uint32_t data = uint32_t(b.size());
        b.insert(b.end(), page.rgb.begin(), page.rgb.end());
        // TIFF offsets must be even, so an odd pixel count gets a pad byte before the directory.
        if (b.size() % 2) b.push_back(0);
        // Patches the previous link, which is the header's first-directory offset or the last
        // page's next pointer, with this directory's offset.
        set32(link, uint32_t(b.size()));
        const struct { uint16_t tag, type; uint32_t count, value; } entries[] = {
            {256, 4, 1, uint32_t(page.width)}, {257, 4, 1, uint32_t(page.height)}, {258, 3, 3, bits},
            {259, 3, 1, 1}, {262, 3, 1, 2}, {273, 4, 1, data}, {277, 3, 1, 3},
            {278, 4, 1, uint32_t(page.height)}, {279, 4, 1, uint32_t(page.rgb.size())}, {284, 3, 1, 1}};
        put16(uint16_t(std::size(entries)));
        for (const auto& e : entries) {
            put16(e.tag), put16(e.type), put32(e.count);
            // A single SHORT goes in the first two bytes of the value field, followed by zero.
            if (e.type == 3 && e.count == 1)
                put16(uint16_t(e.value)), put16(0);
            else
                put32(e.value);
        }
        link = b.size();
        put32(0);
    }
    return b;
}

std::vector<uint8_t> TgaBytes(int w, int h, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;  // uncompressed true colour
    b[12] = uint8_t(w), b[13] = uint8_t(w >> 8), b[14] = uint8_t(h), b[15] = uint8_t(h >> 8);
    b[16] = 24;
    b[17] = 0x20;  // rows from the top
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) b.push_back(rgb[i + 2]), b.push_back(rgb[i + 1]), b.push_back(rgb[i]);
    return b;
}

std::unique_ptr<TKVImage> QuadrantImage(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Halves split at w/2: for width 60, columns 30 and above are the right side. The top
            // left is red, the top right green, the bottom left blue and the bottom right white.
            const bool right = x >= w / 2, bottom = y >= h / 2;
            uint32_t c = !bottom ? (right ? 0x00FF00 : 0xFF0000) : (right ? 0xFFFFFF : 0x0000FF);
            uint8_t* p = &rgb[size_t((y * w + x) * 3)];
            p[0] = uint8_t(c >> 16), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c);
        }
    const std::vector<uint8_t> bytes = BmpBytes(w, h, rgb);
    auto image = std::make_unique<TKVImage>();
    image->LoadFromMemory(bytes.data(), bytes.size(), "quadrants.bmp");
    return image;
}

std::unique_ptr<TKVImage> GradientImage(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Red rises across the width and green falls: width 5 gives red 0, 63, 127, 191, 255.
            // Blue adds 40 per row and wraps at 256, and width 1 avoids the division by zero.
            const uint8_t v = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
            uint8_t* p = &rgb[size_t((y * w + x) * 3)];
            p[0] = v, p[1] = uint8_t(255 - v), p[2] = uint8_t((v + y * 40) & 0xFF);
        }
    const std::vector<uint8_t> bytes = BmpBytes(w, h, rgb);
    auto image = std::make_unique<TKVImage>();
    image->LoadFromMemory(bytes.data(), bytes.size(), "gradient.bmp");
    return image;
}

uint32_t PixelAt(const TKVImage& image, int x, int y) {
    const BITMAPINFOHEADER* h = image.DIBPtr();
    const int stride = (h->biWidth * h->biBitCount / 8 + 3) & ~3;
    // A positive biHeight stores rows bottom-up, so y counted from the top is flipped.
    const int row = h->biHeight > 0 ? h->biHeight - 1 - y : y;
    const uint8_t* p = image.DIBBits() + size_t(row * stride + x * 3);
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

std::vector<uint8_t> PixelsOf(const TKVImage& image) {
    std::vector<uint8_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) {
            const uint32_t c = PixelAt(image, x, y);
            out.insert(out.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
        }
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::vector<uint8_t> out;
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return out;
    // The whole file is read in one call; an empty file or a failed read gives an empty vector.
    out.resize(GetFileSize(f, nullptr));
    DWORD got = 0;
    if (!out.empty() && !ReadFile(f, out.data(), DWORD(out.size()), &got, nullptr)) out.clear();
    CloseHandle(f);
    return out;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD put = 0;
    WriteFile(f, bytes.data(), DWORD(bytes.size()), &put, nullptr);
    CloseHandle(f);
}

std::string FreshFolder(const char* name) {
    // Anything left from an earlier run is removed first, and the trailing backslash lets callers
    // append file names directly.
    const std::string folder = TempFolder() + name + "\\";
    RemoveTree(folder);
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    return folder;
}

std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(Utf8ToWide(folder + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string n = WideToUtf8(fd.cFileName);
        if (n != "." && n != "..") names.push_back(n);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return names;
}
