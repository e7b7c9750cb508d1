// Byte layout of a container file (".vkd"): the 384-byte file header in sector 0, sectors of
// 1036 bytes (a 12-byte sector header and 1024 bytes of data), and the 292-byte directory entry.
// All integers are little-endian; times are FILETIME values (100 ns since 1601, UTC).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Compound {
constexpr uint32_t kSectorSize = 1036;
constexpr uint32_t kSectorHeaderSize = 12;
constexpr uint32_t kDataSize = 1024;
constexpr uint32_t kHeaderSize = 384;
constexpr uint32_t kEntrySize = 292;
constexpr uint32_t kNameField = 261;
constexpr uint32_t kEntryNameOffset = 21;  // name[0] = 0 marks a free slot
constexpr uint32_t kMaxNameBytes = 260;
constexpr uint32_t kPasswordFieldSize = 64;
// The largest sector count whose bytes stay below 2^31.
constexpr uint32_t kMaxSectors = 2072860;
// No item can hold more bytes than the sectors of a full container.
constexpr int64_t kMaxItemSize = int64_t(kMaxSectors) * kDataSize;
constexpr uint32_t kVersion = 0x10004;
constexpr uint32_t kVersion2 = 0x10002;
constexpr uint32_t kVersion3 = 0x10003;
constexpr uint32_t kFreeSequence = 0xFFFFFFFFu;
constexpr uint32_t kBrowserFileId = 0x4B764300;
constexpr uint8_t kAttrReadOnly = 1;
constexpr uint8_t kAttrFolder = 2;
constexpr uint64_t kHeaderMountedOffset = 380;
}  // namespace Compound

using TPasswordField = std::array<uint8_t, Compound::kPasswordFieldSize>;

struct TCompoundSectorHeader {
    uint32_t sequence = 0;
    uint32_t used = 0;
    uint32_t next = 0;
};

struct TCompoundEntry {
    uint32_t size = 0;
    uint64_t written = 0;
    uint64_t created = 0;
    uint8_t attributes = 0;
    std::string name;  // empty: a free slot
    uint32_t firstSector = 0;
    uint32_t slot = 0;

    bool IsFolder() const { return (attributes & Compound::kAttrFolder) != 0; }
    bool IsFree() const { return name.empty(); }
};

struct TCompoundHeader {
    uint32_t version = Compound::kVersion;
    uint32_t fileId = 0;
    uint64_t creationStamp = 0;
    TPasswordField password{};
    uint32_t totalSectors = 1;
    uint32_t freeHead = 0;
    TCompoundEntry root;
    uint8_t mounted = 0;
};

class TCompoundFolder;

// One directory entry as the container keeps it in memory, shared by the folder that holds it,
// the items over it and the streams on its chain. Guarded by the container's lock.
struct TCompoundRecord {
    TCompoundEntry entry;
    // Raised by every change of the chain's bytes or sectors, so streams on the same item drop
    // what they cached.
    uint32_t generation = 0;
    bool deleted = false;  // the item was deleted (or its folder was); the record is a husk
    bool hidden = false;   // a duplicate or unusable name: kept in its slot, never shown
    // A leftover of an interrupted rename: the chain belongs to an earlier record of the same
    // folder. Hidden, never freed with anything, and its slot is cleared by the folder's next change.
    bool leftover = false;
    uint32_t handle = 0;   // the item-ID handle, 0 until one is asked for
    std::weak_ptr<TCompoundFolder> folder;  // the folder object over this record, while alive
};

void EncodeSectorHeader(const TCompoundSectorHeader& h, uint8_t* out);
TCompoundSectorHeader DecodeSectorHeader(const uint8_t* in);
void EncodeEntry(const TCompoundEntry& e, uint8_t* out);
// False when the name field holds no NUL in its 261 bytes.
bool DecodeEntry(const uint8_t* in, TCompoundEntry& out);
void EncodeHeader(const TCompoundHeader& h, uint8_t* out);
bool DecodeHeader(const uint8_t* in, TCompoundHeader& out);

inline uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// ---- names ------------------------------------------------------------------

// The one naming rule of items in a container: not empty, not "." or "..", no control
// characters, none of \ / : * ? " < > |, at most 260 bytes of UTF-8.
bool IsValidCompoundName(std::string_view name);
bool IsCompoundNameTooLong(std::string_view name);
bool SameCompoundName(std::string_view a, std::string_view b);     // ASCII case-insensitive
int CompareCompoundNames(std::string_view a, std::string_view b);  // ASCII case-insensitive
std::string CompoundNameKey(std::string_view name);                // ASCII lower case
// The root folder's name: the file name without its folder, cut before its first "."; at most
// 260 bytes, cut at a character boundary.
std::string CompoundRootName(std::string_view fileName);

// ---- times ------------------------------------------------------------------

uint64_t CompoundNow();  // the system clock as a FILETIME value, UTC
// The creation stamp of the header: the low u32 plus 16 times the high u32.
uint64_t CompoundCreationStamp(uint64_t fileTime);
