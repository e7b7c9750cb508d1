// The byte layout of a thumbnail and metadata cache file. Existing cache files hold it, so it
// never changes: an 844-byte little-endian header, then the thumbnail as a packed DIB
// (BITMAPINFOHEADER, colour table, rows) up to the end of the file. Text fields hold the
// system ANSI code page, ended by a zero byte. Portable: no Windows headers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvmeta_file {

inline constexpr size_t kReservedOffset = 0;       // 4 bytes, kept as read
inline constexpr size_t kKeywordsOffset = 4;       // 32 bytes
inline constexpr size_t kDescriptionOffset = 36;   // 261 bytes
inline constexpr size_t kCollectionOffset = 297;   // 261 bytes
inline constexpr size_t kCollectionNameOffset = 558;  // 261 bytes
inline constexpr size_t kPaddingOffset = 819;      // 1 byte
inline constexpr size_t kImageWidthOffset = 820;
inline constexpr size_t kImageHeightOffset = 824;
inline constexpr size_t kBitCountOffset = 828;
inline constexpr size_t kPageCountOffset = 832;
inline constexpr size_t kThumbWidthOffset = 836;
inline constexpr size_t kThumbHeightOffset = 840;
inline constexpr size_t kHeaderSize = 844;

inline constexpr size_t kKeywordBytes = 32;
inline constexpr size_t kTextFieldSize = 261;
// A text is shorter than this many bytes, so it always ends with a zero inside its field.
inline constexpr size_t kMaxTextLength = 260;

// The largest thumbnail side we accept from a file; ours are far smaller.
inline constexpr int32_t kMaxThumbnailSide = 4096;

}  // namespace kvmeta_file

// The header exactly as it lies in the file, with typed access to its fields.
struct TKVMetaHeader {
    std::array<uint8_t, kvmeta_file::kHeaderSize> bytes{};

    int32_t GetInt(size_t offset) const;
    void SetInt(size_t offset, int32_t value);

    // The bytes of a text field up to its first zero (at most 261).
    std::string GetText(size_t offset) const;
    // Stores the bytes followed by a zero; the rest of the field is left as it was. The caller
    // has checked the length (below kMaxTextLength).
    void SetText(size_t offset, std::string_view text);

    std::array<uint8_t, kvmeta_file::kKeywordBytes> GetKeywords() const;
    void SetKeywords(const std::array<uint8_t, kvmeta_file::kKeywordBytes>& keywords);

    int32_t ImageWidth() const { return GetInt(kvmeta_file::kImageWidthOffset); }
    int32_t ImageHeight() const { return GetInt(kvmeta_file::kImageHeightOffset); }
    int32_t BitCount() const { return GetInt(kvmeta_file::kBitCountOffset); }
    int32_t PageCount() const { return GetInt(kvmeta_file::kPageCountOffset); }
    int32_t ThumbWidth() const { return GetInt(kvmeta_file::kThumbWidthOffset); }
    int32_t ThumbHeight() const { return GetInt(kvmeta_file::kThumbHeightOffset); }

    // Nothing the user entered: no keyword and an empty description (the collection texts do
    // not count, as the clean-up has always treated them).
    bool CarriesNoUserData() const;
};

// Whether a thumbnail tail read from a file can be drawn: a 40-byte info header, sides 1..4096,
// a depth of 1, 4, 8 or 24, uncompressed, and the whole bitmap within `length` bytes. When the
// header names a thumbnail size (both above 0), the bitmap must have exactly that size. On
// success `dibSize` (when given) is the bitmap's packed size.
bool ThumbnailTailValid(const void* dib, size_t length, int32_t expectWidth, int32_t expectHeight,
                        size_t* dibSize = nullptr);

// "%08X-%d.VZC": the key in upper-case hexadecimal, the byte size in decimal.
std::string CacheFileName(uint32_t key, int32_t size);
// Whether a file name is exactly the name CacheFileName gives for some key and size (letters
// of any case, as the file system ignores case); the key and size are given back.
bool ParseCacheFileName(std::string_view name, uint32_t* key = nullptr, int32_t* size = nullptr);
// The same without the extension: the form of cache files before they had one.
bool IsBareCacheFileName(std::string_view name);
