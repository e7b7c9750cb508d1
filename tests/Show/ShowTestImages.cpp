#include "ShowTestImages.h"

#include <gtest/gtest.h>
#include <windows.h>

#include "Imaging/ImgLib.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

void StartShowImaging() {
    static const bool started = ImgInit() == 1;
    ASSERT_TRUE(started);
}

std::vector<uint8_t> BmpBytes(int w, int h, const std::vector<uint8_t>& rgb) {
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
            uint8_t* q = &b[54 + size_t((h - 1 - y) * stride + x * 3)];
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return b;
}

std::unique_ptr<TKVImage> QuadrantImage(int w, int h) {
    std::vector<uint8_t> rgb(size_t(w * h * 3));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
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
