// Small pictures for the editor and printing tests, made in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Imaging/KVImage.h"

// Starts the imaging library once per test process.
void StartShowImaging();
// A 24-bit bitmap file of width x height from top-down RGB triplets.
std::vector<uint8_t> BmpBytes(int width, int height, const std::vector<uint8_t>& rgb);
// A TIFF file of uncompressed RGB pages, each width x height from top-down RGB triplets.
struct TRgbPage {
    int width, height;
    std::vector<uint8_t> rgb;
};
std::vector<uint8_t> TiffBytes(const std::vector<TRgbPage>& pages);
// An uncompressed 24-bit Targa file of width x height from top-down RGB triplets.
std::vector<uint8_t> TgaBytes(int width, int height, const std::vector<uint8_t>& rgb);
// A picture with four quadrants: red, green / blue, white.
std::unique_ptr<TKVImage> QuadrantImage(int width, int height);
// A picture of ramps in every channel (mid tones, which tone curves change).
std::unique_ptr<TKVImage> GradientImage(int width, int height);
// The RGB of one pixel (x, y from the top left) of a 24-bit image.
uint32_t PixelAt(const TKVImage& image, int x, int y);
// The whole picture as RGB triplets, top-down.
std::vector<uint8_t> PixelsOf(const TKVImage& image);
// A file's bytes; empty when it can not be read.
std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A fresh folder for one test (with its trailing "\"), removed by RemoveTree.
std::string FreshFolder(const char* name);
// The names in a folder.
std::vector<std::string> FolderNames(const std::string& folder);
