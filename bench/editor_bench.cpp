// Editor preview: the time from a slider move to the redrawn preview on a 12-megapixel JPEG,
// working on the reduced copy the low quality keeps, beside the same edit applied at full size
// (the yardstick, timed in the same run).
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "Imaging/FitGeometry.h"
#include "Imaging/ImgLib.h"
#include "Imaging/KVImage.h"
#include "Show/ImageEditorPipeline.h"

namespace {

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::unique_ptr<TKVImage> Gradient(int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes. For w = 5, the 15 bytes of pixels round up to
    // 16. For w = 4000, the 12000 bytes need no padding.
    const int stride = (w * 3 + 3) & ~3;
    // The 54 bytes are a 14-byte file header followed by a 40-byte info header. The pixel rows
    // start right after them.
    std::vector<uint8_t> bmp(54 + size_t(stride) * h);
    auto put32 = [&](size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i)); };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(h));
    // One plane and 24 bits per pixel. The compression and remaining fields stay zero from the
    // vector's initialisation, which means uncompressed RGB.
    bmp[26] = 1, bmp[28] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bmp[54 + size_t(y) * stride + size_t(x) * 3];
            // Bytes go in blue, green, red order, and each value wraps through the uint8_t cast.
            p[0] = uint8_t(x * 7 + y), p[1] = uint8_t(y * 3), p[2] = uint8_t((x ^ y) & 0xFF);
        }
    auto image = std::make_unique<TKVImage>();
    image->LoadFromMemory(bmp.data(), bmp.size(), "gradient.bmp");
    return image;
}

}  // namespace

int wmain() {
    if (ImgInit() != 1) return 1;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    char path[MAX_PATH * 3];
    WideCharToMultiByte(CP_UTF8, 0, temp, -1, path, sizeof path, nullptr, nullptr);
    const std::string jpeg = std::string(path) + "editor_bench.jpg";
    // The gradient is written under a .jpg name and read back, so `source` comes from that file
    // and not from the in-memory bitmap.
    Gradient(4000, 3000)->SaveToFile(jpeg);
    TKVImage source;
    source.LoadFromFile(jpeg);
    const int viewW = 800, viewH = 600;
    auto reduced = source.CopyFitted(viewW, viewH, isFit, 100.0L);
    ImageEdit::Ensure24Bit(*reduced);

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, viewW, viewH);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Each call edits a duplicate of `hold`, so brightness never piles up across rounds. Both
    // timed loops therefore do the same work per move, the copy included.
    auto moveAndDraw = [&](const TKVImage& hold, int position) {
        ImageEdit::TEdits e;
        e.brightness = position;
        auto shown = hold.Duplicate();
        ImageEdit::ApplySteps(*shown, e, ImageEdit::stBrightness, ImageEdit::stEnd);
        long double scale = 1;
        int w = 0, h = 0;
        // The fit size is computed per call, so the full-size image is drawn scaled into the same
        // 800x600 view as the reduced copy.
        CalcFitSize(isFit, shown->Width(), shown->Height(), viewW, viewH, scale, w, h);
        shown->Draw(dc, RECT{0, 0, w - 1, h - 1});
    };
    const int rounds = 10;
    auto t0 = std::chrono::steady_clock::now();
    // Positions 10, 20, ... 100 give each round a different brightness.
    for (int i = 1; i <= rounds; ++i) moveAndDraw(*reduced, i * 10);
    auto t1 = std::chrono::steady_clock::now();
    for (int i = 1; i <= rounds; ++i) moveAndDraw(source, i * 10);
    auto t2 = std::chrono::steady_clock::now();
    // Both figures are averages per round; a ratio below 1 means the preview path is faster.
    const double preview = Ms(t1 - t0) / rounds, full = Ms(t2 - t1) / rounds;
    std::printf("12-megapixel JPEG %dx%d, preview %dx%d\n", source.Width(), source.Height(), reduced->Width(),
                reduced->Height());
    std::printf("slider move to redrawn preview (reduced copy): %.1f ms\n", preview);
    std::printf("same edit at full size (yardstick):            %.1f ms\n", full);
    std::printf("ratio: %.3f\n", preview / full);
    // The original bitmap is selected back before `bitmap` is deleted, because GDI does not delete
    // an object that is still selected into a DC.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    DeleteFileW((std::wstring(temp) + L"editor_bench.jpg").c_str());
    return 0;
}
