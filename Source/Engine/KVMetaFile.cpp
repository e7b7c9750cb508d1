#include "Engine/KVMetaFile.h"

#include <cstdio>
#include <cstring>

#include "Engine/DibSize.h"

using namespace kvmeta_file;

int32_t TKVMetaHeader::GetInt(size_t offset) const {
    uint32_t v = uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
                 uint32_t(bytes[offset + 3]) << 24;
    return static_cast<int32_t>(v);
}

void TKVMetaHeader::SetInt(size_t offset, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + size_t(i)] = uint8_t(v >> (8 * i));
}

std::string TKVMetaHeader::GetText(size_t offset) const {
    const uint8_t* p = bytes.data() + offset;
    size_t n = 0;
    while (n < kTextFieldSize && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

void TKVMetaHeader::SetText(size_t offset, std::string_view text) {
    size_t n = text.size() < kMaxTextLength ? text.size() : kMaxTextLength - 1;
    std::memcpy(bytes.data() + offset, text.data(), n);
    bytes[offset + n] = 0;
}

std::array<uint8_t, kKeywordBytes> TKVMetaHeader::GetKeywords() const {
    std::array<uint8_t, kKeywordBytes> k{};
    std::memcpy(k.data(), bytes.data() + kKeywordsOffset, kKeywordBytes);
    return k;
}

void TKVMetaHeader::SetKeywords(const std::array<uint8_t, kKeywordBytes>& keywords) {
    std::memcpy(bytes.data() + kKeywordsOffset, keywords.data(), kKeywordBytes);
}

bool TKVMetaHeader::CarriesNoUserData() const {
    for (size_t i = 0; i < kKeywordBytes; ++i)
        if (bytes[kKeywordsOffset + i] != 0) return false;
    return bytes[kDescriptionOffset] == 0;
}

bool ThumbnailTailValid(const void* dib, size_t length, int32_t expectWidth, int32_t expectHeight,
                        size_t* dibSize) {
    TDibLayout layout;
    if (!DibCheckedLayout(dib, length, &layout)) return false;
    if (layout.infoSize != kDibInfoHeaderSize || layout.compression != kBiRgb) return false;
    if (layout.bitCount != 1 && layout.bitCount != 4 && layout.bitCount != 8 && layout.bitCount != 24) return false;
    if (layout.width < 1 || layout.width > kMaxThumbnailSide || layout.height < 1 ||
        layout.height > kMaxThumbnailSide)
        return false;
    if (expectWidth > 0 && expectHeight > 0 && (layout.width != expectWidth || layout.height != expectHeight))
        return false;
    if (dibSize) *dibSize = layout.totalSize;
    return true;
}

std::string CacheFileName(uint32_t key, int32_t size) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%08X-%d.VZC", static_cast<unsigned>(key), static_cast<int>(size));
    return buf;
}

namespace {

bool ParseBare(std::string_view name, uint32_t* key, int32_t* size) {
    if (name.size() < 10 || name[8] != '-') return false;
    uint32_t k = 0;
    for (size_t i = 0; i < 8; ++i) {
        char c = name[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return false;
        k = k << 4 | uint32_t(d);
    }
    std::string_view digits = name.substr(9);
    bool negative = !digits.empty() && digits[0] == '-';
    if (negative) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 10) return false;
    // No leading zeros: "%d" never writes them, so such a name is not one of ours.
    if (digits.size() > 1 && digits[0] == '0') return false;
    int64_t s = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        s = s * 10 + (c - '0');
    }
    if (negative) s = -s;
    if (s < INT32_MIN || s > INT32_MAX || (negative && s == 0)) return false;
    if (key) *key = k;
    if (size) *size = int32_t(s);
    return true;
}

}  // namespace

bool ParseCacheFileName(std::string_view name, uint32_t* key, int32_t* size) {
    if (name.size() < 4) return false;
    std::string_view ext = name.substr(name.size() - 4);
    if (ext[0] != '.' || (ext[1] | 0x20) != 'v' || (ext[2] | 0x20) != 'z' || (ext[3] | 0x20) != 'c') return false;
    return ParseBare(name.substr(0, name.size() - 4), key, size);
}

bool IsBareCacheFileName(std::string_view name) { return ParseBare(name, nullptr, nullptr); }
