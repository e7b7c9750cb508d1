// One image of the imaging library, with what the viewers, the editor, printing and the
// background loader do with it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Imaging/FitGeometry.h"
#include "Imaging/ImgLib.h"
#include "Platform/Classes.h"

class IFSItem;

GLIMMORA_EXCEPTION(EImageError, Exception);

// Colours as the controls keep them: 0x00BBGGRR, or a system colour as 0x80000000 | COLOR_xxx.
using TColor = int32_t;

class TKVImage : public TObject {
public:
    // The largest file read whole into memory; bigger ones fail as a failed open.
    static constexpr int64_t kMaxFileBytes = int64_t(256) << 20;

    TKVImage() = default;
    ~TKVImage() override;

    // Reads the item's data whole (at most kMaxFileBytes) and decodes it; the item's file-type row
    // picks the JPEG decoder for the JPEG family (rows 13 to 17). FileName is the item's path.
    // "Failed open" (Exception) when there is no image; "Failed load" when decoding fails.
    void LoadFromItem(IFSItem* item);
    // Reads and decodes a disk file. "Failed open" (Exception) when it can not be read or is not
    // an image we decode; "Failed load" when decoding fails.
    void LoadFromFile(const std::string& fileName);
    // Decodes a file held in memory; the name's extension picks the JPEG decoder for the JPEG
    // family. A box (both sides above 0) decodes a JPEG reduced to no less than the box, for
    // thumbnails; OriginalWidth/Height/BitCount then still give the file's own values. A picture
    // larger than the library holds whole is decoded reduced (see Reduced).
    void LoadFromMemory(const void* bytes, size_t size, const std::string& fileName, int boxWidth = 0,
                        int boxHeight = 0);

    // New images: part of `source` scaled to width x height (option 4 smooth, 0 plain; plain for
    // sources not 24-bit). "Unable to copy image" (Exception) on failure.
    static std::unique_ptr<TKVImage> CreateCopy(const TKVImage& source, const RECT& sourceRect, int width, int height,
                                                int option);
    std::unique_ptr<TKVImage> Duplicate() const;
    std::unique_ptr<TKVImage> CopyFitted(int frameWidth, int frameHeight, uint8_t style, long double scale) const;

    // False when nothing reached the device (no picture, or the device refused it).
    bool Draw(HDC dc, const RECT& dest) const;
    void DrawPart(HDC dc, const RECT& dest, const RECT& source) const;

    // Changes page when it is another valid page and the library agrees; the size and depth are
    // refreshed (pages of one file differ) and the listener is told.
    void SetPage(int page);
    void Rotate(int angle, TColor background);
    void Mirror(int mode);
    void Brightness(int value);
    void Contrast(int value, int kind);
    void Gamma(int value);
    void Filter(int kind);
    void SetBitDepth(int kind);
    void Crop(const RECT& rect);
    // Encodes in the format the extension names and writes the file. A disk file is written to a
    // temporary file beside it that replaces it only when complete; a path inside a container
    // goes through the mount chain. "Can not save image." on any failure, also when no mounted
    // file system owns the path.
    void SaveToFile(const std::string& fileName) const;
    // True when SaveToFile can write the format the name's extension gives.
    static bool CanSave(const std::string& fileName);
    // Every page in order as one file of the format the name's extension gives: a TIFF of pages of
    // one size, or a DCX. Empty when that format does not hold these pages (nothing is written).
    static std::vector<uint8_t> EncodePages(const std::string& fileName, const std::vector<const TKVImage*>& pages);
    // Writes encoded bytes as SaveToFile writes its own; "Can not save image." on failure.
    static void WriteFile(const std::string& fileName, const std::vector<uint8_t>& bytes);
    // A copy that keeps the file's pages: SetPage works on it as on this image.
    std::unique_ptr<TKVImage> CopyWithPages() const;

    const BITMAPINFOHEADER* DIBPtr() const;
    const uint8_t* DIBBits() const;
    void SetOnChange(TNotifyEvent listener);

    HIMG Handle() const { return handle_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    int BitCount() const { return bitCount_; }
    int Page() const { return page_; }
    int PageCount() const { return pageCount_; }
    const std::string& FileName() const { return fileName_; }
    int OriginalWidth() const { return originalWidth_; }
    int OriginalHeight() const { return originalHeight_; }
    int OriginalBitCount() const { return originalBitCount_; }
    // True when the image holds fewer pixels than its file's current page: a box asked for it, or
    // the picture is larger than the library decodes whole (then it is held as large as the limit
    // allows, enough for thumbnails, the preview and the slide show). The file's own size is given.
    // Commands that need every pixel (the editor, printing) refuse such an image.
    bool Reduced(int* fileWidth = nullptr, int* fileHeight = nullptr) const;

    // The save format of a file name: the lower-case extension, with the JPEG family as "jpg",
    // "tiff" as "tif" and the bitmap extensions as "bmp".
    static std::string SaveFormat(const std::string& fileName);

private:
    void Open(const void* bytes, size_t size, const std::string& fileName, bool jpeg, int boxWidth, int boxHeight);
    void RefreshInfo();
    void Changed();
    void Replace(HIMG h);
    void Close();

    HIMG handle_ = 0;
    int width_ = 0, height_ = 0, bitCount_ = 0;
    TNotifyEvent onChange_;
    int page_ = 0, pageCount_ = 0;
    std::string fileName_;
    int originalWidth_ = 0, originalHeight_ = 0, originalBitCount_ = 0;
};
