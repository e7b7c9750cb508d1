// The imaging library: every decode, draw, transform and encode of the program goes through
// these calls. An image is a handle (0 = failure). Status results are 1 for success. A call that
// returns a new handle leaves the old one alone; the caller closes it. Calls on different
// handles may come from different threads at once; one handle belongs to one thread at a time.
// No call lets an exception out.
#pragma once

#include <windows.h>

#include <cstdint>

using HIMG = uintptr_t;
using HIMGWRITER = uintptr_t;

// Optional third argument of ImgOpenMem.
struct TImgOpenOptions {
    // The file's extension (lower case, no dot) or null; it only rules out Targa for the
    // formats we do not read, since Targa has no signature.
    const char* extension = nullptr;
    // A box (both sides above 0) asks for a reduced decode: a JPEG is decoded at 1/2, 1/4 or 1/8
    // scale as long as the result still covers the box. The thumbnail maker uses it.
    int boxWidth = 0, boxHeight = 0;
    // Filled by ImgLoad: the file's own width, height and bits per pixel, before any reduction.
    int originalWidth = 0, originalHeight = 0, originalBitCount = 0;
};

// 1 when the imaging library runs (loading and starting it, or waiting for ImgStartLoading's load).
int ImgInit();
// Loads and starts the imaging library on a worker thread; ImgInit and every image call wait for it.
void ImgStartLoading();
int ImgShutdown();

// A handle on an image file in memory; the bytes are copied, so the caller may free them.
HIMG ImgOpenMem(const void* bytes, uint32_t count, TImgOpenOptions* options);
// Decodes a JPEG into a new global block holding a packed DIB; 0 on success.
int JPEG_from_mem_to_dib(HGLOBAL* block, const void* bytes, uint32_t count);
// A handle owning that block (it is freed with the handle); on 0 the caller frees the block.
HIMG ImgFromDIB(HGLOBAL block);
// Decodes the current page of an opened image.
int ImgLoad(HIMG image, int reserved);
int ImgPageCount(HIMG image, int* count);
int ImgSetPage(HIMG image, int page);
// The current image as a packed DIB, valid until the handle changes.
const BITMAPINFOHEADER* ImgGetDIBPtr(HIMG image);
// The current page's own size in its file. It differs from the DIB's when the page is held
// reduced: a box asked for it, or the page's pixels pass what the library holds whole (those are
// decoded reduced, as large as the limit allows). An image made from pixels gives its own size.
int ImgGetFileSize(HIMG image, int* width, int* height);
// Inclusive rectangles; a null source means the whole image.
int ImgDrawImage(HIMG image, HDC dc, const RECT* dest, const RECT* source);
// New: the source part (null = whole) scaled to width x height; option 4 smooth, 0 nearest.
HIMG ImgCopy(HIMG image, int width, int height, const RECT* source, int option);
// New: rotated clockwise by 0..35999 hundredths of a degree; uncovered area in `rgb`.
HIMG ImgRotate(HIMG image, int angle, COLORREF rgb);
HIMG ImgReduceColors(HIMG image, int bits, int flags);
HIMG ImgIncreaseColors(HIMG image, int bits);
// (0, -1) flips horizontally, (-1, 0) vertically.
int ImgMirror(HIMG image, int vertical, int horizontal);
// -255..255 added to each channel.
int ImgBrightness(HIMG image, int value);
// Exponent value / 10; value must lie in 1..1000.
int ImgGamma(HIMG image, int value);
int ImgInvert(HIMG image);
// -100..100; the selector picks channels: 4 red, 2 green, 1 blue, 7 all.
int ImgContrast(HIMG image, int value, int reserved, int selector);
// 0 sharpen, 8 Laplacian sharpen, 1 blur, 2 emboss, 7 despeckle.
int ImgFilter(HIMG image, int code);
// Encoding: the format is a lower-case extension ("jpg", "png", "gif", "tif", "bmp", "pcx",
// "dcx"); options are 32 bytes, zero.
HIMGWRITER ImgXBeginWriteMem(const char* format, const void* dib, int reserved1, void* options, int reserved2,
                             int reserved3);
int ImgXWriteBlock(HIMGWRITER writer, int rows, const void* bits, void* options);
// The encoded file in a new global block; the caller frees it. Ends the writer either way.
int ImgXEndWriteMem(HIMGWRITER writer, void* options, HGLOBAL* block, uint32_t* size);
// 1 when ImgXBeginWriteMem takes the format.
int ImgXFormatWritable(const char* format);
// Several pages as one file: "tif" (pages of one size and depth once widened to colour) or "dcx"
// (any). Each page is a packed DIB as ImgXBeginWriteMem takes it. The encoded file comes in a new
// global block the caller frees; 0 when the format does not hold these pages or encoding fails.
int ImgXWritePagesMem(const char* format, const BITMAPINFOHEADER* const* pages, int count, HGLOBAL* block,
                      uint32_t* size);
// New: a copy of the image that keeps its file's pages, so that ImgSetPage works on it as on the
// image itself; the image is left as it was.
HIMG ImgDuplicate(HIMG image);
int ImgClose(HIMG image);
