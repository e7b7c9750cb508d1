/*
 * Turns the in-memory header, entry and sector-header structs into their little-endian byte layout
 * and back, and holds the naming and time rules the rest of the container code shares. Each
 * encoder zeroes its whole record first, so unused bytes and the name's terminator are always
 * written. The decoders reject an entry whose name field has no NUL. Names compare by folding only
 * the ASCII letters, so the name key, equality and ordering agree with one another.
 */
#include "FileSys/CompoundFormat.h"

#include <chrono>
#include <cstring>

using namespace Compound;

// The three fields go to bytes 0, 4 and 8 of the 12-byte sector header, in that order.
void EncodeSectorHeader(const TCompoundSectorHeader& h, uint8_t* out) {
    PutU32(out, h.sequence);
    PutU32(out + 4, h.used);
    PutU32(out + 8, h.next);
}

TCompoundSectorHeader DecodeSectorHeader(const uint8_t* in) {
    return {GetU32(in), GetU32(in + 4), GetU32(in + 8)};
}

// The memset leaves every gap zero. The name is cut to 260 bytes in a 261-byte field, so the NUL
// that DecodeEntry needs is always present.
void EncodeEntry(const TCompoundEntry& e, uint8_t* out) {
    std::memset(out, 0, kEntrySize);
    PutU32(out, e.size);
    // Each 64-bit time is split into its low u32 and then its high u32.
    PutU32(out + 4, uint32_t(e.written));
    PutU32(out + 8, uint32_t(e.written >> 32));
    PutU32(out + 12, uint32_t(e.created));
    PutU32(out + 16, uint32_t(e.created >> 32));
    out[20] = e.attributes;
    size_t n = std::min<size_t>(e.name.size(), kMaxNameBytes);
    std::memcpy(out + 21, e.name.data(), n);
    PutU32(out + 284, e.firstSector);
    PutU32(out + 288, e.slot);
}

// The NUL is looked for before anything is assigned, so on false the output entry is left
// untouched.
bool DecodeEntry(const uint8_t* in, TCompoundEntry& out) {
    const auto* name = reinterpret_cast<const char*>(in + 21);
    const void* nul = std::memchr(name, 0, kNameField);
    if (!nul) return false;
    out.size = GetU32(in);
    out.written = uint64_t(GetU32(in + 4)) | uint64_t(GetU32(in + 8)) << 32;
    out.created = uint64_t(GetU32(in + 12)) | uint64_t(GetU32(in + 16)) << 32;
    out.attributes = in[20];
    out.name.assign(name, static_cast<const char*>(nul));
    out.firstSector = GetU32(in + 284);
    out.slot = GetU32(in + 288);
    return true;
}

void EncodeHeader(const TCompoundHeader& h, uint8_t* out) {
    std::memset(out, 0, kHeaderSize);
    PutU32(out, h.version);
    PutU32(out + 4, h.fileId);
    PutU32(out + 8, uint32_t(h.creationStamp));
    PutU32(out + 12, uint32_t(h.creationStamp >> 32));
    std::memcpy(out + 16, h.password.data(), kPasswordFieldSize);
    PutU32(out + 80, h.totalSectors);
    PutU32(out + 84, h.freeHead);
    // The root entry fills bytes 88 to 379 and ends just before the mounted byte at 380.
    EncodeEntry(h.root, out + 88);
    out[kHeaderMountedOffset] = h.mounted;
}

// On false, the fields before the root and the mounted byte are already overwritten; only the root
// entry keeps its old value.
bool DecodeHeader(const uint8_t* in, TCompoundHeader& out) {
    out.version = GetU32(in);
    out.fileId = GetU32(in + 4);
    out.creationStamp = uint64_t(GetU32(in + 8)) | uint64_t(GetU32(in + 12)) << 32;
    std::memcpy(out.password.data(), in + 16, kPasswordFieldSize);
    out.totalSectors = GetU32(in + 80);
    out.freeHead = GetU32(in + 84);
    out.mounted = in[kHeaderMountedOffset];
    return DecodeEntry(in + 88, out.root);
}

// ---- names ------------------------------------------------------------------

bool IsCompoundNameTooLong(std::string_view name) { return name.size() > kMaxNameBytes; }

// Bytes are checked one by one as unsigned values, so UTF-8 sequences, whose bytes are all 0x80 or
// above, pass. The length limit counts bytes, not characters.
bool IsValidCompoundName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || IsCompoundNameTooLong(name)) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) return false;
        if (std::strchr("\\/:*?\"<>|", c)) return false;
    }
    return true;
}

static char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Only A-Z are folded and bytes compare unsigned. "abc" against "ABd" gives -1 at the third byte.
// With an equal prefix the shorter name sorts first, so "ab" comes before "abc".
int CompareCompoundNames(std::string_view a, std::string_view b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The length test first skips the byte loop for names of different lengths.
bool SameCompoundName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CompareCompoundNames(a, b) == 0;
}

std::string CompoundNameKey(std::string_view name) {
    std::string k(name);
    for (char& c : k) c = LowerAscii(c);
    return k;
}

// Example: "C:\Data\My.file.vkd" gives "My". A name with no folder part is used whole, and an
// empty name gives an empty string.
std::string CompoundRootName(std::string_view fileName) {
    size_t slash = fileName.find_last_of("\\/:");
    std::string_view base = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    size_t dot = base.find('.');
    if (dot != std::string_view::npos) base = base.substr(0, dot);
    // If byte 260 is a UTF-8 continuation byte, the cut moves back to that character's lead byte.
    // A three-byte character at 259..261 leaves 259 bytes.
    if (base.size() > kMaxNameBytes) {
        size_t n = kMaxNameBytes;
        while (n > 0 && (static_cast<unsigned char>(base[n]) & 0xC0) == 0x80) --n;  // not mid-character
        base = base.substr(0, n);
    }
    return std::string(base);
}

// ---- times ------------------------------------------------------------------

uint64_t CompoundNow() {
    using namespace std::chrono;
    // FILETIME counts 100 ns steps since 1601-01-01; the Unix epoch lies 11644473600 s later.
    auto since1970 = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Microseconds times 10 gives the count in 100 ns steps.
    return uint64_t(since1970) * 10 + 116444736000000000ull;
}

// Example: a high half of 1 and a low half of 5 give 5 + 16 = 21.
uint64_t CompoundCreationStamp(uint64_t fileTime) {
    return uint64_t(uint32_t(fileTime)) + uint64_t(uint32_t(fileTime >> 32)) * 16;
}
