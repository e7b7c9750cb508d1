// Opening, decoding, pages, drawing and closing of library handles.
#include "Imaging/ImgLib.h"

#include <cstring>
#include <memory>

#include "Imaging/BmpCodec.h"
#include "Imaging/Dib.h"
#include "Imaging/ImgObject.h"
#include "Imaging/PcxCodec.h"
#include "Imaging/TgaCodec.h"
#include "Imaging/VipsBridge.h"

namespace ImgObject {

// A handle is the object's address. It counts only while the magic matches, and the destructor
// clears that magic, so a closed handle is refused here.
TImage* Get(HIMG h) {
    auto* p = reinterpret_cast<TImage*>(h);
    return p != nullptr && p->magic == TImage::kMagic ? p : nullptr;
}

// A handle opened but not yet loaded has no DIB and is refused here.
TImage* GetLoaded(HIMG h) {
    TImage* p = Get(h);
    return p != nullptr && !p->dib.empty() ? p : nullptr;
}

// An empty DIB gives handle 0, so a failed transform reports failure through Make. The new handle
// owns the DIB until ImgClose.
HIMG Make(std::vector<uint8_t> dib) {
    if (dib.empty()) return 0;
    auto img = std::make_unique<TImage>();
    img->dib = std::move(dib);
    return reinterpret_cast<HIMG>(img.release());
}

std::vector<uint8_t> DecodePage(TImage& image, int page) {
    const uint8_t* data = image.source.data();
    const size_t size = image.source.size();
    std::vector<uint8_t> dib;
    int fileWidth = 0, fileHeight = 0;
    // Only DCX reads `page` among the module's own codecs. Every other known format goes to Vips
    // with the box, which may decode it reduced.
    switch (image.format) {
    case TImgFormat::Bmp: BmpCodec::Read(data, size, dib); break;
    case TImgFormat::Pcx: PcxCodec::Read(data, size, dib); break;
    case TImgFormat::Dcx: PcxCodec::ReadDcx(data, size, page, dib); break;
    case TImgFormat::Tga: TgaCodec::Read(data, size, dib); break;
    case TImgFormat::Unknown: break;
    default: {
        Vips::TDecoded d = Vips::Decode(data, size, image.format, page, image.boxWidth, image.boxHeight);
        // Vips reports the file's own size apart from the DIB, so the original size is recorded
        // even when the DIB is reduced.
        if (image.options != nullptr) {
            image.options->originalWidth = d.width;
            image.options->originalHeight = d.height;
            image.options->originalBitCount = d.bitCount;
        }
        fileWidth = d.width;
        fileHeight = d.height;
        dib = std::move(d.dib);
        break;
    }
    }
    // The module's own codecs decode at full size, so their DIB header is the file's size.
    if (!dib.empty() && image.options != nullptr && !FormatSniffer::UsesVips(image.format)) {
        image.options->originalWidth = Dib::Hdr(dib).width;
        image.options->originalHeight = Dib::Hdr(dib).height;
        image.options->originalBitCount = Dib::Hdr(dib).bitCount;
    }
    if (!dib.empty()) {
        // Held reduced (a box asked for it, or the page is larger than the module holds whole).
        const bool reduced = fileWidth > 0 && (Dib::Hdr(dib).width != fileWidth || Dib::Hdr(dib).height != fileHeight);
        image.fileWidth = reduced ? fileWidth : 0;
        image.fileHeight = reduced ? fileHeight : 0;
    }
    return dib;
}

}  // namespace ImgObject

using ImgObject::TImage;

int ImgInit() {
    try {
        // Turns the bridge's start into the 1/0 status and keeps exceptions inside.
        return Vips::Start() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

void ImgStartLoading() {
    try {
        Vips::StartInBackground();
    } catch (...) {
        // ImgInit loads it then.
    }
}

// Always reports 1, even when stopping fails.
int ImgShutdown() {
    try {
        Vips::Stop();
    } catch (...) {
    }
    return 1;
}

HIMG ImgOpenMem(const void* bytes, uint32_t count, TImgOpenOptions* options) {
    try {
        if (bytes == nullptr || count == 0) return 0;
        const auto* data = static_cast<const uint8_t*>(bytes);
        // With no options or no extension, an empty hint is passed, which leaves Targa open.
        TImgFormat format = FormatSniffer::Detect(data, count, options && options->extension ? options->extension : "");
        if (format == TImgFormat::Unknown) return 0;
        auto img = std::make_unique<TImage>();
        img->format = format;
        // The bytes are copied, so the caller's buffer can go. They stay for ImgLoad and for later
        // pages.
        img->source.assign(data, data + count);
        // The caller's options are kept only until ImgLoad fills them and drops the pointer.
        img->options = options;
        if (options) {
            img->boxWidth = options->boxWidth;
            img->boxHeight = options->boxHeight;
        }
        // DCX knows its page count at open, and a DCX with no pages is refused. Vips formats count
        // their pages at load.
        if (format == TImgFormat::Dcx) {
            img->pageCount = PcxCodec::DcxPageCount(data, count);
            if (img->pageCount < 1) return 0;
        }
        return reinterpret_cast<HIMG>(img.release());
    } catch (...) {
        return 0;
    }
}

int ImgLoad(HIMG image, int) {
    try {
        TImage* img = ImgObject::Get(image);
        if (!img) return 0;
        // An image made from pixels has no source; it counts as loaded exactly when it has a DIB.
        if (img->source.empty()) return img->dib.empty() ? 0 : 1;  // made from pixels: nothing to decode
        if (FormatSniffer::UsesVips(img->format)) img->pageCount = Vips::PageCount(img->source.data(), img->source.size(), img->format);
        std::vector<uint8_t> dib = ImgObject::DecodePage(*img, 0);
        // The pointer is dropped even when the decode failed, so later DecodePage calls never
        // write to the caller's block.
        img->options = nullptr;  // the caller's options block need not outlive the open
        if (dib.empty()) return 0;
        img->dib = std::move(dib);
        img->page = 0;
        // With a single page, the file's bytes are no longer needed, so they are freed.
        if (img->pageCount <= 1) img->source = {};  // nothing more to decode from the file's bytes
        return 1;
    } catch (...) {
        return 0;
    }
}

// This works before ImgLoad as well. A Vips format then reports the default of 1 until its pages
// are counted.
int ImgPageCount(HIMG image, int* count) {
    TImage* img = ImgObject::Get(image);
    if (!img || !count) return 0;
    *count = img->pageCount;
    return 1;
}

int ImgSetPage(HIMG image, int page) {
    try {
        TImage* img = ImgObject::GetLoaded(image);
        if (!img || page < 0 || page >= img->pageCount) return 0;
        // Asking for the current page succeeds without decoding.
        if (page == img->page) return 1;
        if (img->source.empty()) return 0;
        std::vector<uint8_t> dib = ImgObject::DecodePage(*img, page);
        // A failed decode keeps the current page and its DIB.
        if (dib.empty()) return 0;
        img->dib = std::move(dib);
        img->page = page;
        return 1;
    } catch (...) {
        return 0;
    }
}

// The options pointer is not copied, so the copy never writes to the caller's block.
HIMG ImgDuplicate(HIMG image) {
    try {
        const TImage* img = ImgObject::GetLoaded(image);
        if (!img) return 0;
        auto copy = std::make_unique<TImage>();
        copy->format = img->format;
        copy->source = img->source;
        copy->boxWidth = img->boxWidth;
        copy->boxHeight = img->boxHeight;
        copy->pageCount = img->pageCount;
        copy->page = img->page;
        copy->dib = img->dib;
        copy->fileWidth = img->fileWidth;
        copy->fileHeight = img->fileHeight;
        return reinterpret_cast<HIMG>(copy.release());
    } catch (...) {
        return 0;
    }
}

int ImgGetFileSize(HIMG image, int* width, int* height) {
    TImage* img = ImgObject::GetLoaded(image);
    if (!img || !width || !height) return 0;
    // Both sides must be set, matching how DecodePage stores them.
    const bool reduced = img->fileWidth > 0 && img->fileHeight > 0;
    *width = reduced ? img->fileWidth : Dib::Hdr(img->dib).width;
    *height = reduced ? img->fileHeight : Dib::Hdr(img->dib).height;
    return 1;
}

const BITMAPINFOHEADER* ImgGetDIBPtr(HIMG image) {
    TImage* img = ImgObject::GetLoaded(image);
    // The pointer is into the handle's vector. A page change or a filter that replaces the DIB
    // invalidates it.
    return img ? reinterpret_cast<const BITMAPINFOHEADER*>(img->dib.data()) : nullptr;
}

int ImgClose(HIMG image) {
    TImage* img = ImgObject::Get(image);
    if (!img) return 0;
    // The destructor clears the magic, so Get refuses the stale handle.
    delete img;
    return 1;
}

// The results are inverted here: 0 means success and 1 means failure. From the first check on,
// `*block` is null unless the call succeeds.
int JPEG_from_mem_to_dib(HGLOBAL* block, const void* bytes, uint32_t count) {
    try {
        if (!block || !bytes) return 1;
        *block = nullptr;
        const auto* data = static_cast<const uint8_t*>(bytes);
        if (FormatSniffer::Detect(data, count, "") != TImgFormat::Jpeg) return 1;
        Vips::TDecoded d = Vips::Decode(data, count, TImgFormat::Jpeg, 0);
        // Whole or not at all: a picture the module holds only reduced is no answer here.
        if (d.dib.empty() || Dib::Hdr(d.dib).width != d.width || Dib::Hdr(d.dib).height != d.height) return 1;
        HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, d.dib.size());
        if (!g) return 1;
        void* p = GlobalLock(g);
        std::memcpy(p, d.dib.data(), d.dib.size());
        GlobalUnlock(g);
        *block = g;
        return 0;
    } catch (...) {
        return 1;
    }
}

HIMG ImgFromDIB(HGLOBAL block) {
    try {
        if (!block) return 0;
        // GlobalSize can exceed the size that was asked for. Valid checks against it, and
        // TotalSize then copies only the DIB's own bytes.
        const size_t size = GlobalSize(block);
        const void* p = GlobalLock(block);
        if (!p) return 0;
        std::vector<uint8_t> dib;
        if (Dib::Valid(p, size)) {
            const size_t total = Dib::TotalSize(*static_cast<const Dib::Header*>(p));
            dib.assign(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + total);
        }
        GlobalUnlock(block);
        if (dib.empty()) return 0;
        HIMG h = ImgObject::Make(std::move(dib));
        // The block is freed only on success. On failure it stays with the caller.
        if (h) GlobalFree(block);  // the handle owns the block: its pixels live on in the copy
        return h;
    } catch (...) {
        return 0;
    }
}

int ImgDrawImage(HIMG image, HDC dc, const RECT* dest, const RECT* source) {
    TImage* img = ImgObject::GetLoaded(image);
    if (!img || !dc || !dest) return 0;
    const auto* bmi = reinterpret_cast<const BITMAPINFO*>(img->dib.data());
    const Dib::Header& h = Dib::Hdr(img->dib);
    RECT src = source ? *source : RECT{0, 0, h.width - 1, h.height - 1};
    const int sw = src.right - src.left + 1, sh = src.bottom - src.top + 1;
    if (sw <= 0 || sh <= 0) return 0;
    // The source origin of a bottom-up DIB is its lower-left corner.
    const int ySrc = h.height - (src.top + sh);
    // Halftone stretching needs the brush origin set after the mode. Both are restored after
    // drawing.
    const int oldMode = SetStretchBltMode(dc, HALFTONE);
    POINT oldOrg;
    SetBrushOrgEx(dc, 0, 0, &oldOrg);
    // `dest` is inclusive as well, hence the +1 on each side.
    const int lines = StretchDIBits(dc, dest->left, dest->top, dest->right - dest->left + 1, dest->bottom - dest->top + 1,
                                    src.left, ySrc, sw, sh, Dib::Bits(img->dib), bmi, DIB_RGB_COLORS, SRCCOPY);
    SetBrushOrgEx(dc, oldOrg.x, oldOrg.y, nullptr);
    SetStretchBltMode(dc, oldMode);
    // StretchDIBits gives the lines drawn, or GDI_ERROR; both 0 and GDI_ERROR are failures.
    return lines != 0 && lines != int(GDI_ERROR) ? 1 : 0;
}
