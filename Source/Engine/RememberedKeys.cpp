/*
 * Keeps one remembered key per path in a map keyed by the case-folded path, while still storing
 * the path as it was given. The map is what gets written out. Trusted and Trusts decide from size,
 * last-write time and the keying moment whether an entry may stand in for reading the file. The
 * Forget methods prune entries by path, by folder or by predicate. Save writes the entries sorted,
 * in little-endian with a CRC-32 trailer, and Load rebuilds the map all or nothing, folding each
 * stored path again.
 */
#include "Engine/RememberedKeys.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "Engine/Crc32.h"

namespace {

constexpr char kMagic[4] = {'G', 'L', 'R', 'K'};
constexpr size_t kHeaderBytes = 12;  // magic, version, count
// The path-length u16, size, last write, keyed at and key: 2+4+8+8+4 = 26 bytes, with the path's
// own bytes on top.
constexpr size_t kFixedEntryBytes = 2 + 4 + 8 + 8 + 4;

// Least significant byte first: 0x0102 with bytes = 2 gives 02 01.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

uint64_t Get(const uint8_t* p, int bytes) {
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= uint64_t(p[i]) << (8 * i);
    return value;
}

}  // namespace

bool TRememberedKeys::Trusts(const TRememberedKey& entry, uint32_t size, uint64_t lastWrite) {
    if (entry.size != size || entry.lastWrite != lastWrite || lastWrite == 0) return false;
    // The first test keeps the unsigned subtraction from wrapping. With keyedAt = 50,000,000,
    // lastWrite may be at most 30,000,000, so a file stamped one second before the keying is read
    // again.
    return entry.keyedAt >= kMargin && lastWrite <= entry.keyedAt - kMargin;
}

// Only ASCII a to z are folded, so bytes of multi-byte UTF-8 sequences pass unchanged.
std::string TRememberedKeys::Fold(std::string_view path) {
    std::string folded(path);
    for (char& c : folded)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return folded;
}

bool TRememberedKeys::Trusted(std::string_view path, uint32_t size, uint64_t lastWrite, uint32_t& key) const {
    const TRememberedKey* entry = Find(path);
    if (!entry || !Trusts(*entry, size, lastWrite)) return false;
    key = entry->key;
    return true;
}

const TRememberedKey* TRememberedKeys::Find(std::string_view path) const {
    auto it = entries_.find(Fold(path));
    return it == entries_.end() ? nullptr : &it->second.entry;
}

void TRememberedKeys::Remember(std::string_view path, const TRememberedKey& entry) {
    // The length must fit the u16 that Save writes.
    if (path.empty() || path.size() > kMaxPath) return;
    // A path differing only in case replaces the earlier entry, and the spelling given last is the
    // one saved.
    Stored& stored = entries_[Fold(path)];
    stored.path.assign(path);
    stored.entry = entry;
}

void TRememberedKeys::Forget(std::string_view path) { entries_.erase(Fold(path)); }

void TRememberedKeys::ForgetFolder(std::string_view folder) {
    std::string prefix = Fold(folder);
    if (prefix.empty()) return;
    // The trailing backslash keeps "C:\A" from matching "C:\AB\x.jpg". With no further backslash
    // after the prefix, only files directly in the folder go.
    if (prefix.back() != '\\') prefix.push_back('\\');
    for (auto it = entries_.begin(); it != entries_.end();) {
        const std::string& path = it->first;
        const bool inside = path.size() > prefix.size() && path.compare(0, prefix.size(), prefix) == 0 &&
                            path.find('\\', prefix.size()) == std::string::npos;
        it = inside ? entries_.erase(it) : std::next(it);
    }
}

size_t TRememberedKeys::ForgetPaths(const std::vector<std::string>& paths) {
    const size_t before = entries_.size();
    std::unordered_set<std::string> gone;
    for (const std::string& path : paths) {
        std::string folded = Fold(path);
        while (!folded.empty() && folded.back() == '\\') folded.pop_back();
        if (folded.empty()) continue;
        entries_.erase(folded);
        gone.insert(std::move(folded));
    }
    if (!gone.empty())
        for (auto it = entries_.begin(); it != entries_.end();) {
            const std::string& path = it->first;
            bool under = false;
            // Every prefix ending at a backslash is tried, from the right: "C:\A\B\f.jpg" checks
            // "C:\A\B", then "C:\A", then "C:".
            for (size_t slash = path.rfind('\\'); !under && slash != std::string::npos && slash > 0;
                 slash = path.rfind('\\', slash - 1))
                under = gone.count(path.substr(0, slash)) != 0;
            it = under ? entries_.erase(it) : std::next(it);
        }
    // Counts both the exact paths and the entries under them.
    return before - entries_.size();
}

size_t TRememberedKeys::ForgetWhere(const std::function<bool(uint32_t key, uint32_t size)>& gone) {
    size_t forgotten = 0;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (gone(it->second.entry.key, it->second.entry.size)) {
            it = entries_.erase(it);
            ++forgotten;
        } else {
            ++it;
        }
    }
    return forgotten;
}

std::vector<uint8_t> TRememberedKeys::Save() const {
    // In path order, so that the same list always gives the same file.
    std::vector<const std::pair<const std::string, Stored>*> order;
    order.reserve(entries_.size());
    // The exact file size: header, CRC and each entry's fixed part plus its path.
    size_t bytes = kHeaderBytes + 4;
    for (const auto& entry : entries_) {
        order.push_back(&entry);
        bytes += kFixedEntryBytes + entry.second.path.size();
    }
    // The keys are the folded paths, so the order ignores case; the unordered map's own order
    // could differ between runs.
    std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->first < b->first; });
    std::vector<uint8_t> out;
    out.reserve(bytes);
    out.insert(out.end(), kMagic, kMagic + 4);
    Put(out, kVersion, 4);
    Put(out, order.size(), 4);
    for (const auto* item : order) {
        const Stored& s = item->second;
        Put(out, s.path.size(), 2);
        out.insert(out.end(), s.path.begin(), s.path.end());
        Put(out, s.entry.size, 4);
        Put(out, s.entry.lastWrite, 8);
        Put(out, s.entry.keyedAt, 8);
        Put(out, s.entry.key, 4);
    }
    // The CRC covers every byte written so far, including the header.
    Put(out, Crc32(out.data(), int64_t(out.size())), 4);
    return out;
}

bool TRememberedKeys::Load(const uint8_t* data, size_t size) {
    // Cleared first, so every early false leaves the list empty.
    entries_.clear();
    // The smallest valid file is 16 bytes, an empty list.
    if (!data || size < kHeaderBytes + 4) return false;
    if (std::memcmp(data, kMagic, 4) != 0 || Get(data + 4, 4) != kVersion) return false;
    const size_t body = size - 4;
    if (Crc32(data, int64_t(body)) != uint32_t(Get(data + body, 4))) return false;
    const uint64_t count = Get(data + 8, 4);
    // Each entry takes at least its fixed part: a count the file cannot hold is damage.
    if (count > (body - kHeaderBytes) / kFixedEntryBytes) return false;
    std::unordered_map<std::string, Stored> read;
    read.reserve(size_t(count));
    size_t at = kHeaderBytes;
    for (uint64_t i = 0; i < count; ++i) {
        // The cursor never passes the body, so these unsigned subtractions cannot wrap.
        if (body - at < kFixedEntryBytes) return false;
        const size_t length = size_t(Get(data + at, 2));
        at += 2;
        if (length == 0 || body - at < length + kFixedEntryBytes - 2) return false;
        Stored s;
        s.path.assign(reinterpret_cast<const char*>(data + at), length);
        at += length;
        s.entry.size = uint32_t(Get(data + at, 4));
        s.entry.lastWrite = Get(data + at + 4, 8);
        s.entry.keyedAt = Get(data + at + 12, 8);
        s.entry.key = uint32_t(Get(data + at + 20, 4));
        at += kFixedEntryBytes - 2;
        std::string folded = Fold(s.path);
        // A later duplicate of a folded path overwrites the earlier one. The staging map reaches
        // entries_ only after the whole file checks out.
        read[std::move(folded)] = std::move(s);
    }
    // Bytes left over that no entry accounts for make the file invalid.
    if (at != body) return false;  // bytes the count does not account for
    entries_ = std::move(read);
    return true;
}
