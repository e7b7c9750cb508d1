// Helpers of the imaging tests: embedded fixture files, owned handles, pixel probes.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Imaging/Dib.h"
#include "Imaging/ImgLib.h"

const std::map<std::string, std::vector<uint8_t>>& EmbeddedFixtures();
const std::vector<uint8_t>& Fixture(const std::string& name);

// Starts libvips once per test process.
void StartImaging();

// Closes the handle when it goes.
class Handle {
public:
    Handle() = default;
    explicit Handle(HIMG h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { if (h_) ImgClose(h_); }
    HIMG get() const { return h_; }
    explicit operator bool() const { return h_ != 0; }

private:
    HIMG h_ = 0;
};

// Opens and loads the bytes; 0 when either step fails.
HIMG OpenAndLoad(const std::vector<uint8_t>& bytes, TImgOpenOptions* options = nullptr);
// The handle's current DIB, copied.
std::vector<uint8_t> DibOf(HIMG h);
// A 24-bit handle made from top-down RGB pixels (via ImgFromDIB).
HIMG FromRgb(int width, int height, const std::vector<uint8_t>& rgb);
// A w x h picture with four coloured quadrants: red, green / blue, white.
HIMG Quadrants(int width, int height);
// Encodes the handle's DIB in a format through the writer calls; empty on failure.
std::vector<uint8_t> Encode(HIMG h, const char* format);
