// Makes the thumbnail of an image file held in memory: the file is decoded (a JPEG reduced
// while it still covers the box), sized for the box by the display style, and shrunk by block
// averaging when it is a larger 24-bit image, else scaled by the imaging library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct TThumbnail {
    std::vector<uint8_t> dib;  // packed bitmap
    // The file's own image, not the reduced decode.
    int32_t imageWidth = 0, imageHeight = 0, bitCount = 0, pageCount = 1;
    int32_t width = 0, height = 0;
};

// `fileName` picks the decoder by its extension. Style isFit or isFill, else "Invalid stretch
// option"; "Unable to open image for thumbnail creation", "Unable to load image for thumbnail
// creation" and "Unable to create thumbnail" (all Exception) when a step fails.
TThumbnail MakeThumbnail(const std::string& fileName, const void* bytes, size_t size, int boxWidth, int boxHeight,
                         uint8_t style);
