// Encoding a packed DIB to a file image in memory: begin with the header, the rows in one
// block, end with the encoded bytes in a global block.
#include <cstring>
#include <memory>
#include <string>

#include "Imaging/BmpCodec.h"
#include "Imaging/Dib.h"
#include "Imaging/ImgLib.h"
#include "Imaging/PcxCodec.h"
#include "Imaging/VipsBridge.h"

namespace {

// Holds one writer's state from ImgXBeginWriteMem to ImgXEndWriteMem; the handle given out is a
// pointer to it. The magic is zeroed when it is destroyed.
struct TWriter {
    static constexpr uint32_t kMagic = 0x57524931;  // "1IRW"
    uint32_t magic = kMagic;
    std::string format;
    std::vector<uint8_t> dib;  // header and colours from the start, rows from the block
    bool rowsWritten = false;
    ~TWriter() { magic = 0; }
};

// Returns the writer only when the handle is non-null and carries the magic; otherwise returns
// null, so every entry point can refuse a bad handle with 0.
TWriter* GetWriter(HIMGWRITER w) {
    auto* p = reinterpret_cast<TWriter*>(w);
    return p != nullptr && p->magic == TWriter::kMagic ? p : nullptr;
}

// bmp, pcx and dcx are encoded by the codecs here; Encode hands every other format listed to Vips.
bool KnownFormat(const std::string& f) {
    return f == "jpg" || f == "png" || f == "gif" || f == "tif" || f == "bmp" || f == "pcx" || f == "dcx";
}

// The packed DIBs the writers take: uncompressed, bottom-up, 1, 4, 8 or 24 bits.
bool WritableHeader(const Dib::Header& h) {
    // Only the plain header size is taken. A positive height means bottom-up rows, so top-down and
    // compressed DIBs are refused.
    if (h.size != sizeof(Dib::Header) || h.height <= 0 || h.compression != 0 || h.planes != 1) return false;
    if (h.bitCount != 1 && h.bitCount != 4 && h.bitCount != 8 && h.bitCount != 24) return false;
    // A palette DIB may not claim more colours than its depth holds: for 8 bits, clrUsed may be at
    // most 256.
    if (h.bitCount <= 8 && h.clrUsed > (1u << h.bitCount)) return false;
    return Dib::SizeAllowed(h.width, h.height, h.bitCount);
}

// Copies the bytes into a new movable global block owned by the caller. It fails on empty input
// and on allocation or lock failure; the outputs are set only on success.
bool ToGlobal(const std::vector<uint8_t>& bytes, HGLOBAL* block, uint32_t* size) {
    if (bytes.empty()) return false;
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!g) return false;
    void* p = GlobalLock(g);
    if (!p) {
        GlobalFree(g);
        return false;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(g);
    *block = g;
    *size = uint32_t(bytes.size());
    return true;
}

std::vector<uint8_t> Encode(const TWriter& w) {
    if (w.format == "bmp") return BmpCodec::Write(w.dib);
    if (w.format == "pcx") return PcxCodec::Write(w.dib);
    // DCX is a multi-page container, so a single DIB is written as a one-page DCX.
    if (w.format == "dcx") return PcxCodec::WriteDcx({w.dib});
    return Vips::Encode(w.dib, w.format);
}

}  // namespace

// The unnamed arguments are ignored. Every failure, including an allocation exception, returns 0.
HIMGWRITER ImgXBeginWriteMem(const char* format, const void* dib, int, void*, int, int) {
    try {
        if (!format || !dib) return 0;
        auto w = std::make_unique<TWriter>();
        w->format = format;
        if (!KnownFormat(w->format)) return 0;
        // Only the header and colour table are read here; the rows come with ImgXWriteBlock.
        Dib::Header h;
        std::memcpy(&h, dib, sizeof h);
        if (!WritableHeader(h)) return 0;
        // The buffer is sized for the whole DIB. The rows stay zero until ImgXWriteBlock fills
        // them.
        w->dib.assign(Dib::TotalSize(h), 0);
        std::memcpy(w->dib.data(), dib, Dib::HeaderSize(h));
        return reinterpret_cast<HIMGWRITER>(w.release());
    } catch (...) {
        return 0;
    }
}

int ImgXWriteBlock(HIMGWRITER writer, int rows, const void* bits, void*) {
    TWriter* w = GetWriter(writer);
    // All rows must come in one call: the row count must equal the header height.
    if (!w || !bits || rows != Dib::Hdr(w->dib).height) return 0;
    const size_t header = Dib::HeaderSize(Dib::Hdr(w->dib));
    // Everything after the header and colour table is row data, so the rest of the buffer is
    // filled from bits.
    std::memcpy(w->dib.data() + header, bits, w->dib.size() - header);
    w->rowsWritten = true;
    return 1;
}

int ImgXEndWriteMem(HIMGWRITER writer, void*, HGLOBAL* block, uint32_t* size) {
    // Taking ownership frees the writer on every path, so after this call the handle is gone
    // whether encoding succeeds or not.
    std::unique_ptr<TWriter> w(GetWriter(writer));
    // The outputs are cleared first, so a caller sees a null block and size 0 on every failure.
    if (block) *block = nullptr;
    if (size) *size = 0;
    // With no rows supplied there is nothing to encode.
    if (!w || !block || !size || !w->rowsWritten) return 0;
    try {
        return ToGlobal(Encode(*w), block, size) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int ImgXFormatWritable(const char* format) { return format && KnownFormat(format) ? 1 : 0; }

// Each page's whole DIB is copied, sized from its own header. Only tif and dcx take several pages.
int ImgXWritePagesMem(const char* format, const BITMAPINFOHEADER* const* pages, int count, HGLOBAL* block,
                      uint32_t* size) {
    if (block) *block = nullptr;
    if (size) *size = 0;
    try {
        if (!format || !pages || count < 1 || !block || !size) return 0;
        const std::string f = format;
        if (f != "tif" && f != "dcx") return 0;
        std::vector<std::vector<uint8_t>> dibs;
        dibs.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            if (!pages[i]) return 0;
            Dib::Header h;
            std::memcpy(&h, pages[i], sizeof h);
            if (!WritableHeader(h)) return 0;
            const auto* bytes = reinterpret_cast<const uint8_t*>(pages[i]);
            dibs.emplace_back(bytes, bytes + Dib::TotalSize(h));
        }
        return ToGlobal(f == "dcx" ? PcxCodec::WriteDcx(dibs) : Vips::EncodePages(dibs, f), block, size) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}
