// The keys the loader remembers for files it has read: per file path, the byte size and last-write
// time the file had and the content key (CRC-32) its bytes gave, with the moment the keying
// began. On a later visit a file whose size and last-write time are unchanged keeps its key
// without being read again, provided its last-write time lies a safe margin before that moment:
// a file written in the same clock tick as it was keyed (file systems stamp times as coarsely as
// two seconds) may have changed after the read without its time showing it, so it is read again.
//
// The list lies in the cache folder as one file:
//   "GLRK"  version (u32 = 1)  count (u32)
//   count x { path length (u16), path (UTF-8), size (u32), last write (u64), keyed at (u64), key (u32) }
//   CRC-32 of everything before it (u32)
// little-endian; times are in 100-nanosecond units since 1601 (as file times). A file that does not
// read back exactly so is ignored whole: the keys are then found from the bytes again.
//
// No system calls here: the format and the rule build and run on any platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct TRememberedKey {
    uint32_t size = 0;
    uint64_t lastWrite = 0;
    uint64_t keyedAt = 0;
    uint32_t key = 0;
};

class TRememberedKeys {
public:
    // Two seconds: the coarsest last-write time of the file systems in use (FAT).
    static constexpr uint64_t kMargin = 2ull * 10'000'000ull;
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kMaxPath = 0xFFFF;

    // Whether a remembered entry may stand for a file now seen with `size` and `lastWrite`: the
    // same size and time, a time known at all, and that time at least kMargin before the keying.
    static bool Trusts(const TRememberedKey& entry, uint32_t size, uint64_t lastWrite);

    // The key to use without reading the file, or false when it must be read.
    bool Trusted(std::string_view path, uint32_t size, uint64_t lastWrite, uint32_t& key) const;
    // Remembers what keying the file gave; `keyedAt` is the moment before its first byte was read.
    // Paths longer than kMaxPath are not remembered.
    void Remember(std::string_view path, const TRememberedKey& entry);
    void Forget(std::string_view path);
    // Forgets the files directly in `folder` (with or without its trailing backslash).
    void ForgetFolder(std::string_view folder);
    // Forgets each path and, for a folder, every file under it at any depth; the number forgotten.
    size_t ForgetPaths(const std::vector<std::string>& paths);
    // Forgets every entry for which `gone` (key, size) holds; the number forgotten.
    size_t ForgetWhere(const std::function<bool(uint32_t key, uint32_t size)>& gone);
    const TRememberedKey* Find(std::string_view path) const;
    size_t Count() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

    // The file's bytes, and back. Load replaces the contents; on a damaged or foreign file it
    // leaves the list empty and answers false.
    std::vector<uint8_t> Save() const;
    bool Load(const uint8_t* data, size_t size);

private:
    struct Stored {
        std::string path;  // as given
        TRememberedKey entry;
    };
    // Keyed by the path with A to Z folded to one case, as the file systems compare names.
    static std::string Fold(std::string_view path);
    std::unordered_map<std::string, Stored> entries_;
};
