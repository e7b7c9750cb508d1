// A picture of one colour, of any size, encoded by libvips straight from a lazy source: a
// 12000 x 9000 JPEG is made without ever holding its pixels, and is small (the rows repeat).
// For the test programs that link the imaging module.
#pragma once

#include <vips/vips.h>

#include <cstdint>
#include <string>
#include <vector>

// `suffix` names the format as libvips does (".jpg", ".png"); empty on failure.
inline std::vector<uint8_t> FlatPicture(int width, int height, const char* suffix, double grey = 128) {
    std::vector<uint8_t> out;
    VipsImage* black = nullptr;
    VipsImage* flat = nullptr;
    if (vips_black(&black, width, height, "bands", 3, nullptr) == 0 &&
        vips_linear1(black, &flat, 1.0, grey, "uchar", TRUE, nullptr) == 0) {
        void* bytes = nullptr;
        size_t size = 0;
        if (vips_image_write_to_buffer(flat, suffix, &bytes, &size, nullptr) == 0) {
            out.assign(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + size);
            g_free(bytes);
        }
    }
    if (flat) g_object_unref(flat);
    if (black) g_object_unref(black);
    vips_error_clear();
    return out;
}
