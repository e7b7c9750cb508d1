// Shared checks of the codec fuzz targets: a decoded DIB must be whole and consistent.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Imaging/Dib.h"

inline void CheckDib(const std::vector<uint8_t>& dib) {
    if (!Dib::Valid(dib.data(), dib.size())) std::abort();
    const Dib::Header& h = Dib::Hdr(dib);
    unsigned sum = 0;  // read a grid of pixels and the last one, so the sanitizers see any overrun
    const int stepX = h.width / 512 + 1, stepY = h.height / 512 + 1;
    for (int y = 0; y < h.height; y += stepY)
        for (int x = 0; x < h.width; x += stepX) sum += Dib::Pixel(dib, x, y).r;
    sum += Dib::Pixel(dib, h.width - 1, h.height - 1).r;
    volatile unsigned sink = sum;
    (void)sink;
}
