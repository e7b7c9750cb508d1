#include "Imaging/TgaCodec.h"

#include <array>
#include <limits>
#include <memory>

#include "Imaging/Dib.h"

#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace TgaCodec {
namespace {

struct StbFree {
    void operator()(unsigned char* p) const { stbi_image_free(p); }
};

int Len(size_t size) { return size > size_t(std::numeric_limits<int>::max()) ? -1 : int(size); }

// True when the colours are stored as 5-bit channels: 15- or 16-bit true colour pixels, or a
// colour map of 15- or 16-bit entries.
bool FiveBitChannels(const uint8_t* data) {
    const int type = data[2] & ~8;  // run-length encoded or not
    if (type == 1) return data[7] == 15 || data[7] == 16;
    if (type == 2) return data[16] == 15 || data[16] == 16;
    return false;
}

// The reader scales 5-bit channels by c * 255 / 31, cut down; each value it gives stands for one
// channel value, which is scaled again rounded to nearest like every other reader does.
const uint8_t* RoundedFiveBitTable() {
    static const auto table = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) t[size_t(v)] = uint8_t(v);
        for (uint32_t c = 0; c < 32; ++c) t[c * 255 / 31] = Dib::ScaleChannel(c, 5);
        return t;
    }();
    return table.data();
}

}  // namespace

bool Sniff(const uint8_t* data, size_t size) {
    int w, h, c;
    return Len(size) > 18 && stbi_info_from_memory(data, Len(size), &w, &h, &c) != 0;
}

bool Read(const uint8_t* data, size_t size, std::vector<uint8_t>& dib) {
    dib.clear();
    int w = 0, h = 0, comp = 0;
    if (Len(size) <= 18 || !stbi_info_from_memory(data, Len(size), &w, &h, &comp)) return false;
    const bool grey = comp <= 2;
    if (!Dib::SizeAllowed(w, h, grey ? 8 : 24) || !Dib::SizeAllowed(w, h, 32)) return false;
    // A run packet repeats at most 128 pixels: a header claiming more than that can not be filled.
    if (int64_t(w) * h > int64_t(size) * 128) return false;
    const int want = grey ? 2 : 4;
    std::unique_ptr<unsigned char, StbFree> px(stbi_load_from_memory(data, Len(size), &w, &h, &comp, want));
    if (!px) return false;
    // Composite on white. A file whose alpha is zero everywhere was written without alpha (the
    // fourth byte of 32-bit pixels left clear), as the bitmap reader also takes it: it is opaque.
    const size_t n = size_t(w) * size_t(h);
    std::vector<uint8_t> flat(n * size_t(grey ? 1 : 3));
    const unsigned char* s = px.get();
    bool anyAlpha = false;
    for (size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = s[i * size_t(want) + size_t(want - 1)] != 0;
    const uint8_t* fiveBits = !grey && FiveBitChannels(data) ? RoundedFiveBitTable() : nullptr;
    for (size_t i = 0; i < n; ++i) {
        const int a = anyAlpha ? s[i * size_t(want) + size_t(want - 1)] : 255;
        for (int c = 0; c < want - 1; ++c) {
            int v = s[i * size_t(want) + size_t(c)];
            if (fiveBits) v = fiveBits[v];
            flat[i * size_t(want - 1) + size_t(c)] = Dib::OnWhite(v, a);
        }
    }
    dib = grey ? Dib::FromGrey(flat.data(), w, h) : Dib::FromRgb(flat.data(), w, h);
    return !dib.empty();
}

}  // namespace TgaCodec
