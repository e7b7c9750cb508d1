/*
 * Keeps an in-memory map from (content size, key) to a compact stored form of an indexed record,
 * and serializes the whole map into one little-endian blob with a CRC at its end. Encode stores
 * each of the header's three text fields without its trailing zeros, prefixed by a 2-byte length.
 * StoredLength validates that layout before Decode copies it back into place. Load clears the map
 * and fills it only from a blob that passes every check, so Find and FindStamp see either all
 * entries of a valid blob or none.
 */
#include "Engine/RecordIndex.h"

#include <cstring>

#include "Engine/Crc32.h"

using namespace kvmeta_file;

namespace {

constexpr char kMagic[4] = {'G', 'L', 'R', 'I'};
constexpr size_t kFileHeaderBytes = 12;  // magic, version, count
// The start of each text field within the header, in the order Encode writes them.
constexpr size_t kTextOffsets[3] = {kDescriptionOffset, kCollectionOffset, kCollectionNameOffset};
// The fields stored whole, in file order after the texts.
constexpr size_t kTailOffset = kPaddingOffset;
constexpr size_t kTailBytes = kHeaderSize - kPaddingOffset;  // padding and the six numbers
// The shortest stored header: every text empty.
constexpr size_t kMinStoredBytes = 4 + kKeywordBytes + 3 * 2 + kTailBytes;
constexpr size_t kStampBytes = 16;  // file length, last write
// Each entry in the file holds a 4-byte key and a 4-byte size, then the stamps and at least the
// shortest stored header. Load uses this to bound the count.
constexpr size_t kMinEntryBytes = 8 + kStampBytes + kMinStoredBytes;

// Lowest byte first: PutLE(out, 0x0102, 2) appends 0x02 and then 0x01, which Get reads back as
// 0x0102.
void PutLE(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
}

uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(p[i]) << (8 * i);
    return value;
}

// The entry in its stored form.
std::string Encode(const TIndexedRecord& record) {
    const TKVMetaHeader& h = record.header;
    std::string out;
    out.reserve(kStampBytes + kMinStoredBytes + 16);
    PutLE(out, record.fileLength, 8);
    PutLE(out, record.lastWrite, 8);
    out.append(reinterpret_cast<const char*>(h.bytes.data()), 4 + kKeywordBytes);  // reserved, keywords
    for (size_t offset : kTextOffsets) {
        size_t length = kTextFieldSize;
        while (length > 0 && h.bytes[offset + length - 1] == 0) --length;
        PutLE(out, length, 2);
        out.append(reinterpret_cast<const char*>(h.bytes.data() + offset), length);
    }
    out.append(reinterpret_cast<const char*>(h.bytes.data() + kTailOffset), kTailBytes);
    return out;
}

// The length of the stored entry at `p` (at most `available` bytes), or 0 when it does not fit.
size_t StoredLength(const uint8_t* p, size_t available) {
    // Each check compares the bytes remaining with the bytes needed, rather than adding to `at`,
    // so no sum can wrap.
    if (available < kStampBytes + 4 + kKeywordBytes) return 0;
    size_t at = kStampBytes + 4 + kKeywordBytes;
    for (int i = 0; i < 3; ++i) {
        if (available - at < 2) return 0;
        const size_t length = size_t(Get(p + at, 2));
        at += 2;
        // A length above the field size could not come from Encode and would overrun the header in
        // Decode.
        if (length > kTextFieldSize || available - at < length) return 0;
        // A field stored with a zero at its end was not written by Encode: not ours.
        if (length > 0 && p[at + length - 1] == 0) return 0;
        at += length;
    }
    if (available - at < kTailBytes) return 0;
    return at + kTailBytes;
}

// The entry back from its stored form, which StoredLength has checked.
TIndexedRecord Decode(const std::string& stored) {
    const auto* p = reinterpret_cast<const uint8_t*>(stored.data());
    TIndexedRecord record;
    record.fileLength = Get(p, 8);
    record.lastWrite = Get(p + 8, 8);
    TKVMetaHeader& h = record.header;
    std::memcpy(h.bytes.data(), p + kStampBytes, 4 + kKeywordBytes);
    size_t at = kStampBytes + 4 + kKeywordBytes;
    for (size_t offset : kTextOffsets) {
        const size_t length = size_t(Get(p + at, 2));
        at += 2;
        std::memcpy(h.bytes.data() + offset, p + at, length);
        at += length;
    }
    std::memcpy(h.bytes.data() + kTailOffset, p + at, kTailBytes);
    return record;
}

}  // namespace

bool TRecordIndex::Find(uint32_t key, int32_t size, TIndexedRecord& record) const {
    // The map key is size first, then key, so entries are ordered by size and then by key.
    auto it = entries_.find({size, key});
    if (it == entries_.end()) return false;
    record = Decode(it->second);
    return true;
}

bool TRecordIndex::FindStamp(uint32_t key, int32_t size, uint64_t& fileLength, uint64_t& lastWrite) const {
    auto it = entries_.find({size, key});
    if (it == entries_.end()) return false;
    // The two stamps are the first 16 bytes of every stored entry, so they are read without
    // decoding the header.
    const auto* p = reinterpret_cast<const uint8_t*>(it->second.data());
    fileLength = Get(p, 8);
    lastWrite = Get(p + 8, 8);
    return true;
}

bool TRecordIndex::Put(uint32_t key, int32_t size, const TIndexedRecord& record) {
    std::string stored = Encode(record);
    std::string& entry = entries_[{size, key}];
    // False means the entry already held exactly these bytes. A new entry starts empty, and
    // Encode's output is at least 16 bytes, so a new entry reports true.
    if (entry == stored) return false;
    entry = std::move(stored);
    return true;
}

bool TRecordIndex::Forget(uint32_t key, int32_t size) { return entries_.erase({size, key}) != 0; }

size_t TRecordIndex::ForgetWhere(const std::function<bool(uint32_t key, int32_t size)>& gone) {
    size_t forgotten = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        // The callback gets key then size, the reverse of the map's pair.
        if (gone(it->first.second, it->first.first)) {
            it = entries_.erase(it);
            ++forgotten;
        } else {
            ++it;
        }
    }
    return forgotten;
}

std::vector<uint8_t> TRecordIndex::Save() const {
    std::string out;
    size_t bytes = kFileHeaderBytes + 4;
    for (const auto& entry : entries_) bytes += 8 + entry.second.size();
    out.reserve(bytes);
    out.append(kMagic, 4);
    PutLE(out, kVersion, 4);
    PutLE(out, entries_.size(), 4);
    for (const auto& entry : entries_) {
        // On disk the key comes before the size; Load reads them in this order.
        PutLE(out, entry.first.second, 4);
        PutLE(out, uint32_t(entry.first.first), 4);
        out += entry.second;
    }
    // The CRC covers everything before it, magic and count included.
    PutLE(out, Crc32(out.data(), int64_t(out.size())), 4);
    return std::vector<uint8_t>(out.begin(), out.end());
}

bool TRecordIndex::Load(const uint8_t* data, size_t size) {
    // Clearing first means every failure below returns with the index empty.
    entries_.clear();
    if (!data || size < kFileHeaderBytes + 4) return false;
    if (std::memcmp(data, kMagic, 4) != 0 || Get(data + 4, 4) != kVersion) return false;
    const size_t body = size - 4;
    // `body` excludes the trailing CRC. The CRC must match before any count or length is trusted.
    if (Crc32(data, int64_t(body)) != uint32_t(Get(data + body, 4))) return false;
    const uint64_t count = Get(data + 8, 4);
    // Each entry takes at least its fixed part: a count the file cannot hold is damage.
    if (count > (body - kFileHeaderBytes) / kMinEntryBytes) return false;
    std::map<std::pair<int32_t, uint32_t>, std::string> read;
    size_t at = kFileHeaderBytes;
    for (uint64_t i = 0; i < count; ++i) {
        if (body - at < kMinEntryBytes) return false;
        const uint32_t key = uint32_t(Get(data + at, 4));
        const int32_t contentSize = int32_t(uint32_t(Get(data + at + 4, 4)));
        at += 8;
        const size_t length = StoredLength(data + at, body - at);
        if (length == 0) return false;
        const std::pair<int32_t, uint32_t> id{contentSize, key};
        // In order and each once, as Save writes them.
        if (!read.empty() && !(read.rbegin()->first < id)) return false;
        read.emplace_hint(read.end(), id, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
    if (at != body) return false;  // bytes the count does not account for
    // Only a fully checked blob replaces the emptied entries.
    entries_ = std::move(read);
    return true;
}
