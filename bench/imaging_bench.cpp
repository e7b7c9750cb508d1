// Imaging speed and memory: makes large fixtures, then times full and reduced (thumbnail) decodes
// of one file per process so the peak memory belongs to that file.
//   imaging_bench make DIR        writes big_12mp.jpg, big_24mp.jpg, big.png, pages.tif
//   imaging_bench run FILE        prints: name full_ms reduced_ms peak_reduced_MB peak_full_MB
#include <windows.h>
#include <psapi.h>
#include <vips/vips.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Imaging/Dib.h"
#include "Imaging/FitGeometry.h"
#include "Imaging/ImgLib.h"
#include "Imaging/VipsBridge.h"
#include "Platform/SysUtils.h"

namespace {

// Reads the whole file into memory. It returns an empty vector when the file cannot be opened, and
// Run turns that into exit code 2.
std::vector<uint8_t> LoadBytes(const std::wstring& path) {
    std::vector<uint8_t> out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    out.resize(GetFileSize(h, nullptr));
    DWORD n = 0;
    ::ReadFile(h, out.data(), DWORD(out.size()), &n, nullptr);
    CloseHandle(h);
    return out;
}

void SaveBytes(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    ::WriteFile(h, bytes.data(), DWORD(bytes.size()), &n, nullptr);
    CloseHandle(h);
}

// A photograph-like picture: smooth light, edges, and fine texture (so JPEG sizes are realistic).
std::vector<uint8_t> Picture(int w, int h, unsigned seed) {
    std::vector<uint8_t> rgb(size_t(w) * size_t(h) * 3);
    uint32_t s = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A linear congruential step whose uint32 arithmetic wraps mod 2^32, so the same seed
            // always gives the same picture.
            s = s * 1664525u + 1013904223u;
            // The top 4 bits minus 8 give noise in -8..7.
            const int noise = int(s >> 28) - 8;
            uint8_t* p = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            // Cells of 97 x 61 pixels whose column plus row index is divisible by 5 get +40 red.
            // At x = 0, y = 0 the sum is 0, so that cell is raised.
            const bool block = ((x / 97) + (y / 61)) % 5 == 0;
            // Red ramps left to right: at x = w/2 it is about 127 before noise and the block
            // boost, clamped to 0..255.
            p[0] = uint8_t(std::clamp(x * 255 / w + noise + (block ? 40 : 0), 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / h + noise, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y) % 256) / 2 + 64 + noise, 0, 255));
        }
    return rgb;
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes the larger of peak pagefile usage and peak working set, in MiB. Peaks only grow, so a
// reading after the full decodes also covers the reduced ones.
double PeakMB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return double(std::max(pmc.PeakPagefileUsage, pmc.PeakWorkingSetSize)) / (1 << 20);
}

// Returns the upper middle for an even count. Run passes 5 values (index 2) and 3 values (index
// 1).
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

int Make(const std::wstring& dir) {
    CreateDirectoryW(dir.c_str(), nullptr);
    struct { const wchar_t* name; int w, h; const char* format; } files[] = {
        {L"big_12mp.jpg", 4000, 3000, "jpg"}, {L"big_24mp.jpg", 6000, 4000, "jpg"}, {L"big.png", 4000, 3000, "png"}};
    for (auto& f : files) {
        std::vector<uint8_t> rgb = Picture(f.w, f.h, 7);
        std::vector<uint8_t> dib = Dib::FromRgb(rgb.data(), f.w, f.h);
        // The pixel buffer is freed before encoding to keep it out of the peak.
        rgb = {};
        SaveBytes(dir + L"\\" + f.name, Vips::Encode(dib, f.format));
    }
    // Three pages of 2400 x 1800, one TIFF.
    std::vector<uint8_t> rgb;
    // The three pages are stacked into one 2400 x 5400 image. The page-height of 1800 set below
    // makes vips save them as three TIFF pages.
    for (unsigned page = 0; page < 3; ++page) {
        std::vector<uint8_t> p = Picture(2400, 1800, 11 + page);
        rgb.insert(rgb.end(), p.begin(), p.end());
    }
    // vips wraps `rgb` without copying, so `rgb` must outlive `img`. Both end with this function,
    // and `img` is unreferenced first.
    VipsImage* img = vips_image_new_from_memory(rgb.data(), rgb.size(), 2400, 1800 * 3, 3, VIPS_FORMAT_UCHAR);
    vips_image_set_int(img, "page-height", 1800);
    const std::string path = WideToUtf8(dir) + "\\pages.tif";
    if (vips_tiffsave(img, path.c_str(), "compression", VIPS_FOREIGN_TIFF_COMPRESSION_LZW, nullptr) != 0)
        std::printf("tiff: %s\n", vips_error_buffer());
    g_object_unref(img);
    return 0;
}

int Run(const std::wstring& file) {
    const std::vector<uint8_t> bytes = LoadBytes(file);
    if (bytes.empty()) return 2;
    // Reduced first: the thumbnail maker's work, a 128-pixel box, fitted and scaled to it.
    std::vector<double> reduced, full;
    // Five reduced decodes with a 128-pixel box, each followed by a fitted copy. Each failure
    // stage returns its own code (3, 4, 5), so the exit code tells where a decode broke.
    for (int i = 0; i < 5; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        TImgOpenOptions o;
        o.boxWidth = o.boxHeight = 128;
        HIMG h = ImgOpenMem(bytes.data(), uint32_t(bytes.size()), &o);
        if (!h || ImgLoad(h, 0) != 1) return 3;
        const BITMAPINFOHEADER* d = ImgGetDIBPtr(h);
        long double scale = 1;
        int w, hh;
        CalcFitSize(isFit, d->biWidth, d->biHeight, 128, 128, scale, w, hh);
        HIMG thumb = ImgCopy(h, w, hh, nullptr, 4);
        if (!thumb) return 4;
        ImgClose(thumb);
        ImgClose(h);
        reduced.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    // Read before any full decode, so this peak reflects only the reduced work.
    const double peakReduced = PeakMB();
    for (int i = 0; i < 3; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        HIMG h = ImgOpenMem(bytes.data(), uint32_t(bytes.size()), nullptr);
        if (!h || ImgLoad(h, 0) != 1) return 5;
        ImgClose(h);
        full.push_back(Ms(std::chrono::steady_clock::now() - t0));
    }
    // Keeps the part after the last slash or backslash. With neither, npos + 1 wraps to 0 and the
    // whole string is kept.
    std::wstring name = file.substr(file.find_last_of(L"\\/") + 1);
    std::printf("%-14s %9.1f %9.1f %9.1f %9.1f\n", WideToUtf8(name).c_str(), Median(full), Median(reduced), peakReduced,
                PeakMB());
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Too few arguments or a failed init prints usage. Any mode other than "make" runs the file.
    if (argc < 3 || ImgInit() != 1) {
        std::printf("usage: imaging_bench make DIR | run FILE\n");
        return 1;
    }
    const std::wstring mode = argv[1];
    const int rc = mode == L"make" ? Make(argv[2]) : Run(argv[2]);
    ImgShutdown();
    return rc;
}
