#include "Imaging/KVImage.h"

#include <algorithm>

#include "Imaging/Dib.h"
#include "Imaging/FormatSniffer.h"
#include "Imaging/ImageFiles.h"
#include "FileSys/DiskNames.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "FileSys/KVMetaIntf.h"
#include "FileSys/NSFileSystem.h"


namespace {

bool IsJpegName(const std::string& fileName) {
    const std::string ext = LowerCase(ExtractFileExt(fileName));
    return ext == ".jpg" || ext == ".jpe" || ext == ".jpeg" || ext == ".jif" || ext == ".jfif";
}

// The JPEG family decodes through the JPEG call and ImgFromDIB (unless a reduced decode is asked
// for); everything else through ImgOpenMem. 0 when there is no handle.
HIMG OpenImage(const void* bytes, size_t size, bool jpeg, TImgOpenOptions& options) {
    if (size > size_t(TKVImage::kMaxFileBytes)) return 0;
    if (jpeg && options.boxWidth <= 0) {
        HGLOBAL block = nullptr;
        if (JPEG_from_mem_to_dib(&block, bytes, uint32_t(size)) == 0) {
            HIMG h = ImgFromDIB(block);
            if (!h) GlobalFree(block);
            return h;
        }
        // The JPEG call decodes whole or not at all: a picture larger than that allows is
        // decoded reduced through the general door. Decoded here, so that a damaged JPEG still
        // fails as a failed JPEG decode (no handle); the caller's load then finds it loaded.
        if (FormatSniffer::Detect(static_cast<const uint8_t*>(bytes), size, "") != TImgFormat::Jpeg) return 0;
        HIMG h = ImgOpenMem(bytes, uint32_t(size), &options);
        if (h && ImgLoad(h, 0) != 1) {
            ImgClose(h);
            h = 0;
        }
        return h;
    }
    return ImgOpenMem(bytes, uint32_t(size), &options);
}

// Rows 13 to 17 of the file-type table: JPG, JPE, JPEG, JIF, JFIF.
bool IsJpegRow(uint8_t row) { return row >= 13 && row <= 17; }

// Writes through the mount chain (a path inside a container file). As on a disk, a file that is
// there is replaced only by a complete new one; the picture's keywords and description go on with
// its new content, as they do when a file is written over in place.
bool WriteThroughChain(const std::string& fileName, const void* bytes, uint32_t size) {
    TFileSystem* chain = FileSystem();
    if (!chain) return false;
    const std::string name = fileops::NameOf(fileName);
    if (name.empty()) return false;
    try {
        TRef<IFSItem> folder = chain->GetItem(fileops::FolderOf(fileName));
        if (!folder || !folder->GetFolderHandle()) return false;
        PutWholeFile(
            folder.Get(), name,
            [&](TStream& target) {
                target.WriteBuffer(bytes, int32_t(size));
                return int64_t(size);
            },
            "Can not save image.",
            [](IFSItem* old, IFSItem* fresh) {
                if (TRef<IKVMeta> meta = old->GetMeta()) {
                    std::unique_ptr<TStream> content = fresh->OpenStream(omRead);
                    TRef<IKVMeta> renewed = meta->Rekey(*content);
                    fresh->SetMeta(renewed.Get());
                }
            });
        return true;
    } catch (...) {
        return false;
    }
}

// A disk path that Windows would take for another file's (a name on it ends in a dot or a space)
// would write that other file: refused with the reason.
void RefuseAlteredPath(const std::string& fileName) {
    if (!fileops::IsContainerPath(fileName)) RefuseDiskPath<EImageError>(fileName);
}

// A disk file is replaced only by a complete new one. The record of the picture it replaces (its
// keywords and description) goes on with the new content, as it does for a write through the
// file's own stream; the item is the one the program already holds for the path, when it holds one.
bool ReplaceOnDisk(const std::string& fileName, const void* bytes, uint32_t size) {
    TRef<IFSItem> item;
    // A new file has no record to carry on (and its folder is not listed again to find that out).
    const DWORD there = GetFileAttributesW(Utf8ToWide(fileName).c_str());
    if (there != INVALID_FILE_ATTRIBUTES && !(there & FILE_ATTRIBUTE_DIRECTORY)) {
        try {
            if (TFileSystem* chain = FileSystem()) item = chain->GetItem(fileName);
        } catch (...) {
            // A path no mounted file system knows: there is no record to carry on.
        }
    }
    if (!ImageFiles::ReplaceWhole(fileName, bytes, size)) return false;
    try {
        if (item) RekeyDiskItem(*item, fileName);
    } catch (...) {
        // The picture is saved; its old record stays with the old content's key.
    }
    return true;
}

// A path inside a container goes through the mount chain.
bool WriteWhole(const std::string& fileName, const void* bytes, uint32_t size) {
    return fileName.find('?') != std::string::npos ? WriteThroughChain(fileName, bytes, size)
                                                   : ReplaceOnDisk(fileName, bytes, size);
}

}  // namespace

TKVImage::~TKVImage() {
    Close();
    fileName_.clear();
}

void TKVImage::Close() {
    if (handle_) ImgClose(handle_);
    handle_ = 0;
}

void TKVImage::LoadFromItem(IFSItem* item) {
    if (!item) throw Exception("Failed open");
    const std::string fileName = item->GetFullPath();
    std::vector<uint8_t> bytes;
    try {
        std::unique_ptr<TStream> stream = item->OpenStream(omRead);
        const int64_t size = stream ? stream->Size() : -1;
        if (size <= 0 || size > kMaxFileBytes) throw Exception("Failed open");
        bytes.resize(size_t(size));
        stream->SetPosition(0);
        stream->ReadBuffer(bytes.data(), int32_t(size));
    } catch (const std::bad_alloc&) {
        throw Exception("Failed open");
    } catch (const EStreamError&) {
        throw Exception("Failed open");
    }
    Open(bytes.data(), bytes.size(), fileName, IsJpegRow(item->GetFileType()), 0, 0);
}

void TKVImage::LoadFromFile(const std::string& fileName) {
    std::vector<uint8_t> bytes;
    if (!ImageFiles::ReadWhole(fileName, kMaxFileBytes, bytes)) throw Exception("Failed open");
    LoadFromMemory(bytes.data(), bytes.size(), fileName);
}

void TKVImage::LoadFromMemory(const void* bytes, size_t size, const std::string& fileName, int boxWidth,
                              int boxHeight) {
    Open(bytes, size, fileName, IsJpegName(fileName), boxWidth, boxHeight);
}

void TKVImage::Open(const void* bytes, size_t size, const std::string& fileName, bool jpeg, int boxWidth,
                    int boxHeight) {
    std::string ext = LowerCase(ExtractFileExt(fileName));
    if (!ext.empty()) ext.erase(0, 1);
    TImgOpenOptions options;
    options.extension = ext.c_str();
    options.boxWidth = boxWidth;
    options.boxHeight = boxHeight;
    HIMG h = bytes != nullptr && size > 0 ? OpenImage(bytes, size, jpeg, options) : 0;
    if (!h) throw Exception("Failed open");
    if (ImgLoad(h, 0) != 1) {
        ImgClose(h);
        throw Exception("Failed load");
    }
    Close();
    handle_ = h;
    fileName_ = fileName;
    int count = 1;
    pageCount_ = ImgPageCount(h, &count) == 1 && count > 0 ? count : 1;
    page_ = 0;
    RefreshInfo();
    originalWidth_ = options.originalWidth ? options.originalWidth : width_;
    originalHeight_ = options.originalHeight ? options.originalHeight : height_;
    originalBitCount_ = options.originalBitCount ? options.originalBitCount : bitCount_;
}

std::unique_ptr<TKVImage> TKVImage::CreateCopy(const TKVImage& source, const RECT& sourceRect, int width, int height,
                                               int option) {
    if (source.bitCount_ != 24) option = 0;
    HIMG h = source.handle_ ? ImgCopy(source.handle_, width, height, &sourceRect, option) : 0;
    if (!h) throw Exception("Unable to copy image");
    auto copy = std::make_unique<TKVImage>();
    copy->handle_ = h;
    int count = 1;
    copy->pageCount_ = ImgPageCount(h, &count) == 1 && count > 0 ? count : 1;
    copy->page_ = 0;
    copy->RefreshInfo();
    copy->originalWidth_ = copy->width_;
    copy->originalHeight_ = copy->height_;
    copy->originalBitCount_ = copy->bitCount_;
    return copy;
}

std::unique_ptr<TKVImage> TKVImage::Duplicate() const {
    return CreateCopy(*this, RECT{0, 0, width_ - 1, height_ - 1}, width_, height_, 4);
}

std::unique_ptr<TKVImage> TKVImage::CopyFitted(int frameWidth, int frameHeight, uint8_t style,
                                               long double scale) const {
    int w = 0, h = 0;
    CalcFitSize(style, width_, height_, frameWidth, frameHeight, scale, w, h);
    // A picture far longer one way than the frame fits to less than a pixel the other way: it
    // keeps one, as thumbnails and prints do.
    w = std::max(w, 1);
    h = std::max(h, 1);
    return CreateCopy(*this, RECT{0, 0, width_ - 1, height_ - 1}, w, h, 4);
}

bool TKVImage::Reduced(int* fileWidth, int* fileHeight) const {
    int w = 0, h = 0;
    if (!handle_ || ImgGetFileSize(handle_, &w, &h) != 1) return false;
    if (fileWidth) *fileWidth = w;
    if (fileHeight) *fileHeight = h;
    return w != width_ || h != height_;
}

bool TKVImage::Draw(HDC dc, const RECT& dest) const {
    return handle_ && ImgDrawImage(handle_, dc, &dest, nullptr) != 0;
}

void TKVImage::DrawPart(HDC dc, const RECT& dest, const RECT& source) const {
    if (handle_) ImgDrawImage(handle_, dc, &dest, &source);
}

void TKVImage::SetPage(int page) {
    if (page == page_ || page < 0 || page >= pageCount_ || ImgSetPage(handle_, page) != 1) return;
    page_ = page;
    RefreshInfo();
    Changed();
}

void TKVImage::Rotate(int angle, TColor background) {
    if (angle < -35999 || angle > 35999) throw EImageError("Invalid rotate value.");
    if (angle < 0) angle += 36000;
    const COLORREF rgb = background < 0 ? GetSysColor(background & 0xFF) : COLORREF(background & 0xFFFFFF);
    HIMG h = handle_ ? ImgRotate(handle_, angle, rgb) : 0;
    if (!h) throw EImageError("Unable to rotate image.");
    Replace(h);
}

void TKVImage::Mirror(int mode) {
    static const int args[3][2] = {{0, -1}, {-1, 0}, {-1, -1}};
    if (mode < 0 || mode > 2 || ImgMirror(handle_, args[mode][0], args[mode][1]) == 0)
        throw EImageError("Unable to mirror image.");
    RefreshInfo();
    Changed();
}

void TKVImage::Brightness(int value) {
    if (ImgBrightness(handle_, value) == 0) throw EImageError("Unable to Bright/Darken image.");
    Changed();
}

void TKVImage::Contrast(int value, int kind) {
    static const int selectors[4] = {4, 2, 1, 7};
    if (kind < 0 || kind > 3 || ImgContrast(handle_, value, -1, selectors[kind]) == 0)
        throw EImageError("Unable to change contrast of image.");
    Changed();
}

void TKVImage::Gamma(int value) {
    if (value < 0) {
        // Done on the inverted image; a refusal puts the inversion back.
        if (ImgInvert(handle_) == 0) throw EImageError("Unable to Gamma Correct image.");
        if (ImgGamma(handle_, -int64_t(value) > INT32_MAX ? INT32_MAX : -value) == 0) {
            ImgInvert(handle_);
            throw EImageError("Unable to Gamma Correct image.");
        }
        ImgInvert(handle_);
    } else if (ImgGamma(handle_, value) == 0) {
        throw EImageError("Unable to Gamma Correct image.");
    }
    Changed();
}

void TKVImage::Filter(int kind) {
    static const int codes[5] = {0, 8, 1, 2, 7};
    if (kind < 0 || kind > 4 || ImgFilter(handle_, codes[kind]) == 0) throw EImageError("Unable to Filter image.");
    RefreshInfo();  // a palette image comes back at full depth
    Changed();
}

void TKVImage::SetBitDepth(int kind) {
    static const int depths[3] = {4, 8, 24};
    if (kind < 0 || kind > 2) throw EImageError("Unable to change bit-depth of image.");
    const int target = depths[kind];
    if (target == bitCount_) return;
    HIMG h = target > bitCount_ ? ImgIncreaseColors(handle_, target) : ImgReduceColors(handle_, target, 32);
    if (!h) throw EImageError("Unable to change bit-depth of image.");
    Replace(h);
}

void TKVImage::Crop(const RECT& r) {
    if (r.left < 0 || r.top < 0 || r.right >= width_ || r.bottom >= height_ || r.left > r.right || r.top > r.bottom)
        throw EImageError("Invalid Crop Rect.");
    HIMG h = ImgCopy(handle_, RectWidthIncl(r), RectHeightIncl(r), &r, 0);
    if (!h) throw EImageError("Unable to Crop image.");
    Replace(h);
}

std::string TKVImage::SaveFormat(const std::string& fileName) {
    std::string ext = LowerCase(ExtractFileExt(fileName));
    if (!ext.empty()) ext.erase(0, 1);
    if (ext == "jpeg" || ext == "jpe" || ext == "jif" || ext == "jfif") return "jpg";
    if (ext == "tiff") return "tif";
    if (ext == "dib" || ext == "rle") return "bmp";
    return ext;
}

void TKVImage::SaveToFile(const std::string& fileName) const {
    RefuseAlteredPath(fileName);
    const BITMAPINFOHEADER* dib = DIBPtr();
    if (!dib) throw EImageError("Can not save image.");
    uint8_t options[32] = {};
    HIMGWRITER w = ImgXBeginWriteMem(SaveFormat(fileName).c_str(), dib, 0, options, 0, 0);
    if (!w) throw EImageError("Can not save image.");
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    const bool encoded = ImgXWriteBlock(w, dib->biHeight, DIBBits(), options) == 1;
    if (ImgXEndWriteMem(w, options, &block, &size) != 1 || !encoded) throw EImageError("Can not save image.");
    const void* bytes = GlobalLock(block);
    const bool written = bytes && WriteWhole(fileName, bytes, size);
    GlobalUnlock(block);
    GlobalFree(block);
    if (!written) throw EImageError("Can not save image.");
}

bool TKVImage::CanSave(const std::string& fileName) { return ImgXFormatWritable(SaveFormat(fileName).c_str()) == 1; }

std::vector<uint8_t> TKVImage::EncodePages(const std::string& fileName, const std::vector<const TKVImage*>& pages) {
    std::vector<const BITMAPINFOHEADER*> dibs;
    for (const TKVImage* page : pages) {
        const BITMAPINFOHEADER* dib = page ? page->DIBPtr() : nullptr;
        if (!dib) return {};
        dibs.push_back(dib);
    }
    HGLOBAL block = nullptr;
    uint32_t size = 0;
    if (dibs.empty() ||
        ImgXWritePagesMem(SaveFormat(fileName).c_str(), dibs.data(), int(dibs.size()), &block, &size) != 1)
        return {};
    std::vector<uint8_t> bytes;
    if (const auto* p = static_cast<const uint8_t*>(GlobalLock(block))) {
        bytes.assign(p, p + size);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return bytes;
}

void TKVImage::WriteFile(const std::string& fileName, const std::vector<uint8_t>& bytes) {
    RefuseAlteredPath(fileName);
    if (bytes.empty() || !WriteWhole(fileName, bytes.data(), uint32_t(bytes.size())))
        throw EImageError("Can not save image.");
}

std::unique_ptr<TKVImage> TKVImage::CopyWithPages() const {
    HIMG h = handle_ ? ImgDuplicate(handle_) : 0;
    if (!h) throw Exception("Unable to copy image");
    auto copy = std::make_unique<TKVImage>();
    copy->handle_ = h;
    copy->fileName_ = fileName_;
    copy->pageCount_ = pageCount_;
    copy->page_ = page_;
    copy->RefreshInfo();
    copy->originalWidth_ = originalWidth_;
    copy->originalHeight_ = originalHeight_;
    copy->originalBitCount_ = originalBitCount_;
    return copy;
}

const BITMAPINFOHEADER* TKVImage::DIBPtr() const { return handle_ ? ImgGetDIBPtr(handle_) : nullptr; }

const uint8_t* TKVImage::DIBBits() const {
    const BITMAPINFOHEADER* p = DIBPtr();
    if (!p) return nullptr;
    return reinterpret_cast<const uint8_t*>(p) + Dib::HeaderSize(*reinterpret_cast<const Dib::Header*>(p));
}

void TKVImage::SetOnChange(TNotifyEvent listener) {
    if (listener && onChange_) throw EImageError("Image already has a control.");
    onChange_ = std::move(listener);
}

void TKVImage::RefreshInfo() {
    const BITMAPINFOHEADER* p = DIBPtr();
    width_ = p ? p->biWidth : 0;
    height_ = p ? p->biHeight : 0;
    bitCount_ = p ? p->biBitCount : 0;
}

void TKVImage::Changed() {
    if (onChange_) onChange_(this);
}

void TKVImage::Replace(HIMG h) {
    Close();
    handle_ = h;
    RefreshInfo();
    Changed();
}
