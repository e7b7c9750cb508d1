// The headers of the cache folder's records in one place: per content (key and byte size) the
// 844-byte header its cache file holds, as a record reads it (a thumbnail size the tail does not
// bear out already made 0), with the byte length and last-write time the cache file had then: an
// entry stands for the file only while the file still shows both. A folder seen before then finds its records' keywords, texts, picture
// and thumbnail sizes here without opening one cache file per picture; the thumbnails themselves
// are read from the cache files when they are drawn.
//
// The index lies in the cache folder as one file:
//   "GLRI"  version (u32 = 1)  count (u32)
//   count x { key (u32), size (i32), file length (u64), file last write (u64),
//             reserved (4 bytes), keywords (32 bytes),
//             description, collection, collection name: each a length (u16, at most 261) and
//             the field's bytes up to its last non-zero byte (the rest of the field is zero),
//             padding (1 byte), image width, image height, bit count, page count,
//             thumbnail width, thumbnail height (i32 each) }
//   CRC-32 of everything before it (u32)
// little-endian, in order of size and then key, each content once. A file that does not read back
// exactly so is ignored whole: the headers are then taken from the cache files again.
//
// No system calls here: the format builds and runs on any platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Engine/KVMetaFile.h"

// One record as the index knows it.
struct TIndexedRecord {
    TKVMetaHeader header;
    uint64_t fileLength = 0;
    uint64_t lastWrite = 0;  // as a file time; 0 stands for no file ever
};

class TRecordIndex {
public:
    static constexpr uint32_t kVersion = 1;

    // The entry of a content, or false when the index has none.
    bool Find(uint32_t key, int32_t size, TIndexedRecord& record) const;
    // The entry's cache-file length and last-write time alone, or false when the index has none.
    bool FindStamp(uint32_t key, int32_t size, uint64_t& fileLength, uint64_t& lastWrite) const;
    bool Contains(uint32_t key, int32_t size) const { return entries_.count({size, key}) != 0; }
    // Records the entry; false when it was there already, byte for byte.
    bool Put(uint32_t key, int32_t size, const TIndexedRecord& record);
    // False when there was none.
    bool Forget(uint32_t key, int32_t size);
    // Forgets every entry for which `gone` (key, size) holds; the number forgotten.
    size_t ForgetWhere(const std::function<bool(uint32_t key, int32_t size)>& gone);
    size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    // The file's bytes, and back. Load replaces the contents; on a damaged or foreign file it
    // leaves the index empty and answers false.
    std::vector<uint8_t> Save() const;
    bool Load(const uint8_t* data, size_t size);

private:
    // (size, key), the order of the file -> the header in its stored form (without key and
    // size): most fields are short or empty, so a large folder's index stays small in memory.
    std::map<std::pair<int32_t, uint32_t>, std::string> entries_;
};
