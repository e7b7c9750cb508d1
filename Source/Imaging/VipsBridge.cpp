#include "Imaging/VipsBridge.h"

#include <vips/vips.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

// libvips is loaded by the program itself, not by the system's loader at the process's start:
// its DLL and the ones it brings are large. Every entry point used is found once, here, and the
// calls below go through that table under their own names.
#define GLIMMORA_VIPS_CALLS(X) \
    X(g_free) \
    X(g_object_ref) \
    X(g_object_unref) \
    X(g_thread_pool_set_max_unused_threads) \
    X(g_thread_pool_stop_unused_threads) \
    X(vips_area_unref) \
    X(vips_array_double_new) \
    X(vips_arrayjoin) \
    X(vips_cache_set_max) \
    X(vips_cache_set_max_mem) \
    X(vips_cast) \
    X(vips_colourspace) \
    X(vips_colourspace_issupported) \
    X(vips_conv) \
    X(vips_copy) \
    X(vips_embed) \
    X(vips_error_buffer_copy) \
    X(vips_error_clear) \
    X(vips_extract_area) \
    X(vips_extract_band) \
    X(vips_flatten) \
    X(vips_format_sizeof_unsafe) \
    X(vips_image_get_int) \
    X(vips_image_get_interpretation) \
    X(vips_image_get_typeof) \
    X(vips_image_hasalpha) \
    X(vips_image_new_from_buffer) \
    X(vips_image_new_from_memory) \
    X(vips_image_new_matrixv) \
    X(vips_image_set_double) \
    X(vips_image_set_int) \
    X(vips_image_write_to_buffer) \
    X(vips_init) \
    X(vips_median) \
    X(vips_resize) \
    X(vips_rot) \
    X(vips_rotate) \
    X(vips_shutdown) \
    X(vips_sink_disc)

namespace Vips {
namespace {

struct TCalls {
#define GLIMMORA_VIPS_MEMBER(name) decltype(&::name) name = nullptr;
    GLIMMORA_VIPS_CALLS(GLIMMORA_VIPS_MEMBER)
#undef GLIMMORA_VIPS_MEMBER
};

TCalls calls;

// The DLL beside the program (never one of the current folder); true when every entry point
// was found.
bool LoadCalls() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    std::wstring file(path, n);
    file = file.substr(0, file.find_last_of(L"\\/") + 1) + L"libvips-42.dll";
    HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) return false;
    bool all = true;
#define GLIMMORA_VIPS_RESOLVE(name)                                                              \
    calls.name = reinterpret_cast<decltype(calls.name)>(GetProcAddress(module, #name)); \
    all = all && calls.name != nullptr;
    GLIMMORA_VIPS_CALLS(GLIMMORA_VIPS_RESOLVE)
#undef GLIMMORA_VIPS_RESOLVE
    return all;
}

const TCalls& Calls() { return calls; }

}  // namespace
}  // namespace Vips

#undef g_free
#undef g_object_ref
#define g_free (Vips::Calls().g_free)
#define g_object_ref (Vips::Calls().g_object_ref)
#define g_object_unref (Vips::Calls().g_object_unref)
#define g_thread_pool_set_max_unused_threads (Vips::Calls().g_thread_pool_set_max_unused_threads)
#define g_thread_pool_stop_unused_threads (Vips::Calls().g_thread_pool_stop_unused_threads)
#define vips_area_unref (Vips::Calls().vips_area_unref)
#define vips_array_double_new (Vips::Calls().vips_array_double_new)
#define vips_arrayjoin (Vips::Calls().vips_arrayjoin)
#define vips_cache_set_max (Vips::Calls().vips_cache_set_max)
#define vips_cache_set_max_mem (Vips::Calls().vips_cache_set_max_mem)
#define vips_cast (Vips::Calls().vips_cast)
#define vips_colourspace (Vips::Calls().vips_colourspace)
#define vips_colourspace_issupported (Vips::Calls().vips_colourspace_issupported)
#define vips_conv (Vips::Calls().vips_conv)
#define vips_copy (Vips::Calls().vips_copy)
#define vips_embed (Vips::Calls().vips_embed)
#define vips_error_buffer_copy (Vips::Calls().vips_error_buffer_copy)
#define vips_error_clear (Vips::Calls().vips_error_clear)
#define vips_extract_area (Vips::Calls().vips_extract_area)
#define vips_extract_band (Vips::Calls().vips_extract_band)
#define vips_flatten (Vips::Calls().vips_flatten)
#define vips_format_sizeof_unsafe (Vips::Calls().vips_format_sizeof_unsafe)
#define vips_image_get_int (Vips::Calls().vips_image_get_int)
#define vips_image_get_interpretation (Vips::Calls().vips_image_get_interpretation)
#define vips_image_get_typeof (Vips::Calls().vips_image_get_typeof)
#define vips_image_hasalpha (Vips::Calls().vips_image_hasalpha)
#define vips_image_new_from_buffer (Vips::Calls().vips_image_new_from_buffer)
#define vips_image_new_from_memory (Vips::Calls().vips_image_new_from_memory)
#define vips_image_new_matrixv (Vips::Calls().vips_image_new_matrixv)
#define vips_image_set_double (Vips::Calls().vips_image_set_double)
#define vips_image_set_int (Vips::Calls().vips_image_set_int)
#define vips_image_write_to_buffer (Vips::Calls().vips_image_write_to_buffer)
#define vips_init (Vips::Calls().vips_init)
#define vips_median (Vips::Calls().vips_median)
#define vips_resize (Vips::Calls().vips_resize)
#define vips_rot (Vips::Calls().vips_rot)
#define vips_rotate (Vips::Calls().vips_rotate)
#define vips_shutdown (Vips::Calls().vips_shutdown)
#define vips_sink_disc (Vips::Calls().vips_sink_disc)

#include "Imaging/Dib.h"
#include "Imaging/Quantize.h"
#include "Imaging/WorkerThreads.h"

namespace Vips {
namespace {

// Owns one reference to a libvips image.
class VImage {
public:
    VImage() = default;
    explicit VImage(VipsImage* p) : p_(p) {}
    VImage(const VImage&) = delete;
    VImage& operator=(const VImage&) = delete;
    VImage(VImage&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~VImage() { Reset(); }
    void Reset() {
        if (p_) g_object_unref(p_);
        p_ = nullptr;
    }
    VipsImage* get() const { return p_; }
    VipsImage** out() { Reset(); return &p_; }
    VImage& operator=(VImage&& o) noexcept {
        if (this != &o) { Reset(); p_ = o.p_; o.p_ = nullptr; }
        return *this;
    }

private:
    VipsImage* p_ = nullptr;
};

struct GFree {
    void operator()(void* p) const { g_free(p); }
};

std::atomic<bool> stopped{false};
// Start or StartInBackground has been called: the library is loaded, or being loaded.
std::atomic<bool> requested{false};

// Every use of libvips comes through here: it waits for a load still under way (or loads it),
// and after shut-down a late caller gets a failure instead of a call.
void RequireLive() {
    if (stopped) throw EVipsError("libvips is shut down");
    if (!Start()) throw EVipsError(stopped ? "libvips is shut down" : "libvips could not be loaded");
}

// The choke point: a libvips failure becomes EVipsError with libvips's own text.
void Check(int result) {
    if (result == 0) return;
    std::unique_ptr<char, GFree> text(vips_error_buffer_copy());
    std::string message = text && *text ? text.get() : "libvips failed";
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
    throw EVipsError(message);
}

VipsImage* CheckImage(VipsImage* image) {
    if (!image) Check(-1);
    return image;
}

bool IsPaged(TImgFormat f) { return f == TImgFormat::Gif || f == TImgFormat::Tiff; }

VImage Load(const uint8_t* data, size_t size, TImgFormat format, int page, int shrink) {
    VImage img;
    if (format == TImgFormat::Jpeg && shrink > 1)
        img = VImage(CheckImage(vips_image_new_from_buffer(data, size, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                           "shrink", shrink, nullptr)));
    else if (IsPaged(format))
        img = VImage(CheckImage(vips_image_new_from_buffer(data, size, "", "access", VIPS_ACCESS_SEQUENTIAL,
                                                           "page", page, nullptr)));
    else
        img = VImage(CheckImage(vips_image_new_from_buffer(data, size, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr)));
    return img;
}

// Brings any decoded image to uchar with 1 band (grey) or 3 (sRGB): alpha composited on white,
// 16 bits scaled down, CMYK and other spaces converted.
VImage Normalise(VipsImage* in) {
    VImage cur(in);
    g_object_ref(in);
    if (vips_image_hasalpha(cur.get())) {
        const bool wide = cur.get()->BandFmt == VIPS_FORMAT_USHORT;
        double white[4] = {0, 0, 0, 0};
        std::fill(white, white + 4, wide ? 65535.0 : 255.0);
        VipsArrayDouble* bg = vips_array_double_new(white, cur.get()->Bands - 1);
        VImage flat;
        int rc = vips_flatten(cur.get(), flat.out(), "background", bg, nullptr);
        vips_area_unref(VIPS_AREA(bg));
        Check(rc);
        cur = std::move(flat);
    }
    const bool grey = cur.get()->Bands < 3;
    VipsInterpretation want = grey ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB;
    if (vips_image_get_interpretation(cur.get()) != want || cur.get()->BandFmt != VIPS_FORMAT_UCHAR) {
        VImage conv;
        if (vips_colourspace_issupported(cur.get()) &&
            vips_colourspace(cur.get(), conv.out(), want, nullptr) == 0) {
            cur = std::move(conv);
        } else {
            vips_error_clear();
        }
    }
    if (cur.get()->BandFmt != VIPS_FORMAT_UCHAR) {
        VImage cast;
        Check(vips_cast(cur.get(), cast.out(), VIPS_FORMAT_UCHAR,
                        "shift", cur.get()->BandFmt == VIPS_FORMAT_USHORT, nullptr));
        cur = std::move(cast);
    }
    const int bands = cur.get()->Bands >= 3 ? 3 : 1;
    if (cur.get()->Bands != bands) {
        VImage ex;
        Check(vips_extract_band(cur.get(), ex.out(), 0, "n", bands, nullptr));
        cur = std::move(ex);
    }
    return cur;
}

// Rows of a strip of a normalised image into the DIB (bottom-up, BGR). Called by libvips in
// image order; a C callback, so it must not throw.
int WriteStrip(VipsRegion* region, VipsRect* area, void* a) noexcept {
    auto& dib = *static_cast<std::vector<uint8_t>*>(a);
    const int bands = region->im->Bands;
    for (int y = area->top; y < area->top + area->height; ++y) {
        const auto* s = reinterpret_cast<const uint8_t*>(VIPS_REGION_ADDR(region, area->left, y));
        uint8_t* d = Dib::Row(dib, y);
        if (bands == 1) {
            std::memcpy(d, s, size_t(area->width));
            continue;
        }
        for (int x = 0; x < area->width; ++x, s += 3, d += 3) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
    return 0;
}

// Pixels of a normalised image into a packed DIB (8-bit grey or 24-bit), strip by strip, so the
// picture is never held twice.
std::vector<uint8_t> ToDib(VipsImage* img) {
    const int w = img->Xsize, h = img->Ysize;
    const bool grey = img->Bands == 1;
    if (!Dib::SizeAllowed(w, h, grey ? 8 : 24)) throw EVipsError("Image too large");
    std::vector<uint8_t> dib = Dib::Create(w, h, grey ? 8 : 24);
    if (grey) Dib::SetGreyPalette(dib);
    Check(vips_sink_disc(img, WriteStrip, &dib));
    return dib;
}

// A packed DIB as a libvips image over pixels of its own: 1 band for a grey palette, 3 bands
// otherwise. The pixels are declared first, so they outlive the image that reads them.
struct TSource {
    std::vector<uint8_t> pixels;
    VImage image;
    VipsImage* get() const { return image.get(); }
};

TSource FromDib(const std::vector<uint8_t>& dib) {
    const Dib::Header& h = Dib::Hdr(dib);
    TSource src;
    int bands = 3;
    if (Dib::IsGreyPalette(dib)) {
        bands = 1;
        src.pixels.resize(size_t(h.width) * size_t(h.height));
        for (int y = 0; y < h.height; ++y)
            std::memcpy(&src.pixels[size_t(y) * size_t(h.width)], Dib::Row(dib, y), size_t(h.width));
    } else {
        src.pixels = Dib::ToRgb(dib);
    }
    src.image = VImage(CheckImage(vips_image_new_from_memory(src.pixels.data(), src.pixels.size(), h.width, h.height,
                                                             bands, VIPS_FORMAT_UCHAR)));
    return src;
}

VImage ToBands(VipsImage* in, int bands) {
    VImage out;
    if (in->Bands == bands) {
        g_object_ref(in);
        return VImage(in);
    }
    Check(vips_colourspace(in, out.out(), bands == 1 ? VIPS_INTERPRETATION_B_W : VIPS_INTERPRETATION_sRGB, nullptr));
    return out;
}

int GetIntOr(VipsImage* img, const char* name, int fallback) {
    int v = 0;
    if (vips_image_get_typeof(img, name) && vips_image_get_int(img, name, &v) == 0) return v;
    return fallback;
}

}  // namespace

namespace {
bool ok = false;
std::once_flag once;
}  // namespace

bool Start() {
    requested = true;
    std::call_once(once, [] {
        ok = LoadCalls() && vips_init("glimmora") == 0;
        if (ok) {
            // Our inputs are borrowed buffers that die after each call: nothing may be cached.
            vips_cache_set_max(0);
            vips_cache_set_max_mem(0);
            // libvips's worker threads must be wound down before the process exits, or the exit
            // can crash inside them; this covers an exit that never reaches ImgShutdown.
            std::atexit(Stop);
        }
    });
    return ok && !stopped;
}

void StartInBackground() {
    if (requested.exchange(true)) return;
    // Start waits in every other caller until this thread is through.
    std::thread([] {
        try {
            Start();
        } catch (...) {
        }
    }).detach();
}

void Stop() {
    if (stopped.exchange(true)) return;
    // A load under way ends first; a library never asked for has nothing to wind down.
    if (!requested) return;
    std::call_once(once, [] {});
    if (!ok) return;
    vips_shutdown();
    // The worker threads libvips leaves idle in glib's pool would still be alive when the process
    // ends; a process ending with threads parked in waits can crash under Wine. Let them go now.
    g_thread_pool_set_max_unused_threads(0);
    g_thread_pool_stop_unused_threads();
    WorkerThreads::WaitForExit(2000);
}

TDecoded Decode(const uint8_t* data, size_t size, TImgFormat format, int page, int boxWidth, int boxHeight) {
    RequireLive();
    TDecoded out;
    VImage head = Load(data, size, format, page, 1);
    out.width = head.get()->Xsize;
    out.height = head.get()->Ysize;
    out.pages = IsPaged(format) ? std::max(1, GetIntOr(head.get(), "n-pages", 1)) : 1;
    const int bands = head.get()->Bands;
    out.bitCount = bands >= 3 ? 24 : 8;
    // A header no decoder believes (and the largest side a JPEG may have) ends here.
    if (out.width > Dib::kMaxSide || out.height > Dib::kMaxSide) return out;  // refused: empty DIB

    const bool boxed = boxWidth > 0 && boxHeight > 0;
    int shrink = 1;
    if (format == TImgFormat::Jpeg) {
        if (boxed)
            for (int s : {8, 4, 2})
                if ((out.width + s - 1) / s >= boxWidth && (out.height + s - 1) / s >= boxHeight) { shrink = s; break; }
        // Past the limit at that scale: the JPEG decoder reduces further while it reads.
        if (!Dib::SizeAllowed((out.width + shrink - 1) / shrink, (out.height + shrink - 1) / shrink, 24))
            while (shrink < 8 && Dib::RowStride((out.width + shrink - 1) / shrink, 24) * ((out.height + shrink - 1) / shrink) >
                                     Dib::kMaxReducedBytes)
                shrink *= 2;
    }
    VImage img = shrink > 1 ? Load(data, size, format, page, shrink) : std::move(head);
    if (!Dib::SizeAllowed(img.get()->Xsize, img.get()->Ysize, 24)) {
        // Still past the limit: scaled down as the rows stream in (the source was opened for
        // sequential reading), to cover the box or to the reduced size for showing.
        const double w = img.get()->Xsize, h = img.get()->Ysize;
        double scale = std::sqrt(double(Dib::kMaxReducedBytes) / (w * h * 3.0)) * 0.98;
        if (boxed) scale = std::min(scale, std::max(double(boxWidth) / w, double(boxHeight) / h));
        VImage small;
        Check(vips_resize(img.get(), small.out(), scale, nullptr));
        img = std::move(small);
        shrink = 0;  // reduced
    }
    VImage norm = Normalise(img.get());
    out.dib = ToDib(norm.get());
    // GIFs and palette PNGs come back from libvips as RGB; give them their palette back.
    int paletteBits = format == TImgFormat::Gif ? 8 : GetIntOr(img.get(), "palette-bit-depth", 0);
    if (paletteBits > 0 && norm.get()->Bands == 3) {
        const int bits = paletteBits <= 1 ? 1 : paletteBits <= 4 ? 4 : 8;
        std::vector<uint8_t> rgb = Dib::ToRgb(out.dib);
        std::vector<uint8_t> pal = Quantize::ExactPalette(rgb.data(), out.dib.empty() ? 0 : Dib::Hdr(out.dib).width,
                                                          Dib::Hdr(out.dib).height, bits);
        if (!pal.empty()) out.dib = std::move(pal);
    }
    if (shrink == 1) out.bitCount = Dib::Hdr(out.dib).bitCount;  // read whole: the depth as it came
    return out;
}

int PageCount(const uint8_t* data, size_t size, TImgFormat format) {
    RequireLive();
    if (!IsPaged(format)) return 1;
    VImage head = Load(data, size, format, 0, 1);
    return std::max(1, GetIntOr(head.get(), "n-pages", 1));
}

std::vector<uint8_t> Encode(const std::vector<uint8_t>& dib, const std::string& format) {
    RequireLive();
    TSource img = FromDib(dib);
    const char* suffix = format == "jpg" ? ".jpg[Q=90]"
                         : format == "png" ? ".png"
                         : format == "gif" ? ".gif"
                         : format == "tif" ? ".tif[compression=lzw]"
                                           : nullptr;
    if (!suffix) throw EVipsError("No encoder for " + format);
    void* buf = nullptr;
    size_t len = 0;
    Check(vips_image_write_to_buffer(img.get(), suffix, &buf, &len, nullptr));
    std::unique_ptr<uint8_t, GFree> owned(static_cast<uint8_t*>(buf));
    return std::vector<uint8_t>(owned.get(), owned.get() + len);
}

std::vector<uint8_t> EncodePages(const std::vector<std::vector<uint8_t>>& dibs, const std::string& format) {
    RequireLive();
    if (format != "tif") throw EVipsError("No page encoder for " + format);
    if (dibs.empty()) throw EVipsError("No pages");
    std::vector<TSource> sources;
    sources.reserve(dibs.size());
    int bands = 1;
    for (const std::vector<uint8_t>& dib : dibs) {
        sources.push_back(FromDib(dib));
        bands = std::max(bands, sources.back().get()->Bands);
        if (sources.back().get()->Xsize != sources.front().get()->Xsize ||
            sources.back().get()->Ysize != sources.front().get()->Ysize)
            throw EVipsError("Pages differ in size");
    }
    // One tall image, a page a band of rows: the TIFF writer makes a page of each.
    std::vector<VImage> same;
    std::vector<VipsImage*> in;
    for (const TSource& s : sources) {
        same.push_back(ToBands(s.get(), bands));
        in.push_back(same.back().get());
    }
    VImage joined;
    Check(vips_arrayjoin(in.data(), joined.out(), int(in.size()), "across", 1, nullptr));
    VImage paged;
    Check(vips_copy(joined.get(), paged.out(), nullptr));
    vips_image_set_int(paged.get(), "page-height", sources.front().get()->Ysize);
    void* buf = nullptr;
    size_t len = 0;
    Check(vips_image_write_to_buffer(paged.get(), ".tif[compression=lzw]", &buf, &len, nullptr));
    std::unique_ptr<uint8_t, GFree> owned(static_cast<uint8_t*>(buf));
    return std::vector<uint8_t>(owned.get(), owned.get() + len);
}

std::vector<uint8_t> Scale(const std::vector<uint8_t>& dib, int left, int top, int width, int height,
                           int targetWidth, int targetHeight, bool smooth) {
    RequireLive();
    TSource src = FromDib(dib);
    VImage img(src.get());
    g_object_ref(src.get());
    const Dib::Header& h = Dib::Hdr(dib);
    if (left != 0 || top != 0 || width != h.width || height != h.height) {
        VImage part;
        Check(vips_extract_area(img.get(), part.out(), left, top, width, height, nullptr));
        img = std::move(part);
    }
    if (targetWidth != width || targetHeight != height) {
        VImage sized;
        Check(vips_resize(img.get(), sized.out(), double(targetWidth) / width, "vscale",
                          double(targetHeight) / height, "kernel",
                          smooth ? VIPS_KERNEL_LANCZOS3 : VIPS_KERNEL_NEAREST, nullptr));
        img = std::move(sized);
        // Rounding inside libvips may miss the target by a pixel: cut or extend to it exactly.
        if (img.get()->Xsize != targetWidth || img.get()->Ysize != targetHeight) {
            VImage exact;
            Check(vips_embed(img.get(), exact.out(), 0, 0, targetWidth, targetHeight, "extend",
                             VIPS_EXTEND_COPY, nullptr));
            img = std::move(exact);
        }
    }
    return ToDib(img.get());
}

std::vector<uint8_t> Rotate(const std::vector<uint8_t>& dib, int hundredths, uint8_t r, uint8_t g, uint8_t b) {
    RequireLive();
    TSource src = FromDib(dib);
    VImage img(src.get());
    g_object_ref(src.get());
    if (img.get()->Bands == 1 && !(r == g && g == b)) img = ToBands(img.get(), 3);
    hundredths %= 36000;
    if (hundredths < 0) hundredths += 36000;
    VImage out;
    if (hundredths % 9000 == 0) {
        static const VipsAngle angles[4] = {VIPS_ANGLE_D0, VIPS_ANGLE_D90, VIPS_ANGLE_D180, VIPS_ANGLE_D270};
        Check(vips_rot(img.get(), out.out(), angles[hundredths / 9000], nullptr));
    } else {
        double colour[3] = {double(r), double(g), double(b)};
        VipsArrayDouble* bg = vips_array_double_new(colour, img.get()->Bands);
        int rc = vips_rotate(img.get(), out.out(), hundredths / 100.0, "background", bg, nullptr);
        vips_area_unref(VIPS_AREA(bg));
        Check(rc);
        VImage cast;  // the interpolator works in float
        Check(vips_cast(out.get(), cast.out(), VIPS_FORMAT_UCHAR, nullptr));
        out = std::move(cast);
    }
    return ToDib(out.get());
}

std::vector<uint8_t> Filter(const std::vector<uint8_t>& dib, TFilter filter) {
    RequireLive();
    TSource img = FromDib(dib);
    VImage out;
    if (filter == TFilter::Despeckle) {
        const int w = img.get()->Xsize, h = img.get()->Ysize;
        if (w >= 3 && h >= 3) {
            Check(vips_median(img.get(), out.out(), 3, nullptr));
            return ToDib(out.get());
        }
        // The median window needs three pixels each way: a picture thinner than that is
        // widened by repeating its edges, filtered, and cut back to its own size.
        VImage wide, median;
        Check(vips_embed(img.get(), wide.out(), 1, 1, w + 2, h + 2, "extend", VIPS_EXTEND_COPY, nullptr));
        Check(vips_median(wide.get(), median.out(), 3, nullptr));
        Check(vips_extract_area(median.get(), out.out(), 1, 1, w, h, nullptr));
        return ToDib(out.get());
    }
    VImage mask;
    double scale = 1, offset = 0;
    switch (filter) {
    case TFilter::Sharpen: mask = VImage(vips_image_new_matrixv(3, 3, 0.0, -1.0, 0.0, -1.0, 5.0, -1.0, 0.0, -1.0, 0.0)); break;
    case TFilter::LaplacianSharpen:
        mask = VImage(vips_image_new_matrixv(3, 3, -1.0, -1.0, -1.0, -1.0, 9.0, -1.0, -1.0, -1.0, -1.0));
        break;
    case TFilter::Blur:
        mask = VImage(vips_image_new_matrixv(3, 3, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0));
        scale = 9;
        break;
    default:
        mask = VImage(vips_image_new_matrixv(3, 3, -1.0, -1.0, 0.0, -1.0, 0.0, 1.0, 0.0, 1.0, 1.0));
        offset = 128;
        break;
    }
    CheckImage(mask.get());
    vips_image_set_double(mask.get(), "scale", scale);
    vips_image_set_double(mask.get(), "offset", offset);
    Check(vips_conv(img.get(), out.out(), mask.get(), "precision", VIPS_PRECISION_INTEGER, nullptr));
    if (out.get()->BandFmt != VIPS_FORMAT_UCHAR) {
        VImage cast;
        Check(vips_cast(out.get(), cast.out(), VIPS_FORMAT_UCHAR, nullptr));
        out = std::move(cast);
    }
    return ToDib(out.get());
}

}  // namespace Vips
