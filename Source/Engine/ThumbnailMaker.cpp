/*
 * Builds a thumbnail from an image held in memory. It decodes the file for the box, records the
 * file's own size, depth and page count, and works out the thumbnail size for the style. A 24-bit
 * decode larger than the thumbnail in both directions is block averaged. Otherwise, or when
 * averaging returns nothing, the imaging library scales a copy and brings it to a depth the cache
 * keeps. Failures leave as an Exception with one of the declared messages.
 */
#include "Engine/ThumbnailMaker.h"

#include "Engine/DibSize.h"
#include "Engine/KVMetaFile.h"
#include "Engine/ThumbnailAverage.h"
#include "Imaging/KVImage.h"

TThumbnail MakeThumbnail(const std::string& fileName, const void* bytes, size_t size, int boxWidth, int boxHeight,
                         uint8_t style) {
    // Arguments are checked before anything is decoded.
    if (style != isFit && style != isFill) throw Exception("Invalid stretch option");
    if (boxWidth < 1 || boxHeight < 1) throw Exception("Unable to create thumbnail");

    TKVImage image;
    try {
        image.LoadFromMemory(bytes, size, fileName, boxWidth, boxHeight);
    } catch (const Exception& e) {
        // Only the decoder's "Failed load" message becomes the load error; any other decode
        // failure is reported as the open error.
        if (e.Message() == "Failed load") throw Exception("Unable to load image for thumbnail creation");
        throw Exception("Unable to open image for thumbnail creation");
    }

    TThumbnail t;
    t.imageWidth = image.OriginalWidth();
    t.imageHeight = image.OriginalHeight();
    t.bitCount = image.OriginalBitCount();
    // A page count of zero or less is stored as 1.
    t.pageCount = image.PageCount() > 0 ? image.PageCount() : 1;
    CalcThumbnailSize(style, t.imageWidth, t.imageHeight, boxWidth, boxHeight, t.width, t.height);

    const BITMAPINFOHEADER* dib = image.DIBPtr();
    if (!dib) throw Exception("Unable to create thumbnail");
    if (image.Width() > t.width && image.Height() > t.height && image.BitCount() == 24) {
        t.dib = AverageDib24(dib, DibSize(dib), t.width, t.height);
        if (!t.dib.empty()) return t;
    }
    std::unique_ptr<TKVImage> copy;
    try {
        copy = TKVImage::CreateCopy(image, RECT{0, 0, image.Width() - 1, image.Height() - 1}, t.width, t.height, 4);
    } catch (const Exception&) {
        throw Exception("Unable to create thumbnail");
    }
    // The cache keeps 1, 4, 8 or 24 bits; anything else is stored as 24.
    const int bits = copy->BitCount();
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24) {
        try {
            copy->SetBitDepth(2);
        } catch (const Exception&) {
            throw Exception("Unable to create thumbnail");
        }
    }
    const BITMAPINFOHEADER* small = copy->DIBPtr();
    if (!small) throw Exception("Unable to create thumbnail");
    const uint8_t* p = reinterpret_cast<const uint8_t*>(small);
    t.dib.assign(p, p + DibSize(small));
    // The copied bitmap must pass the tail check for the thumbnail size, else the result is
    // refused.
    if (!ThumbnailTailValid(t.dib.data(), t.dib.size(), t.width, t.height)) throw Exception("Unable to create thumbnail");
    return t;
}
