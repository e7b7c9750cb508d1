/*
 * Reads single sectors and followed chains out of the host file, decodes and patches folder
 * records at fixed byte offsets, and writes edits back only after re-reading the target and
 * finding it unchanged. The LoadChain and SaveChain pair shares Walk, so a save covers exactly the
 * sectors a load showed. DumpRow formats any loaded buffer for display.
 */
#include "FileSys/CompoundEditCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "FileSys/CompoundErrors.h"

using namespace Compound;

namespace CompoundEditCore {

namespace {

// Byte offset of sector `id`. Sector 0 starts at offset 0, where the file header sits.
uint64_t At(uint32_t id) { return uint64_t(id) * kSectorSize; }

// Adding kDataSize before dividing lets a partly present last sector count. The result is capped
// at kMaxSectors, so ids at or past it are treated as outside the file.
uint32_t SectorsIn(ICompoundHostFile& file) { return uint32_t(std::min<uint64_t>((file.Size() + kDataSize) / kSectorSize, kMaxSectors)); }

// Walks the chain from `first`, calling `visit` (sector, used bytes, offset in the stream) for
// every sound sector while it answers true; returns the reason the walk stopped early, or empty.
template <class Visit>
std::string Walk(ICompoundHostFile& file, uint32_t first, Visit&& visit) {
    const uint32_t sectors = SectorsIn(file);
    // `offset` is where this sector's data starts in the joined stream, and `position` is the
    // sequence number the sector must carry.
    uint64_t offset = 0;
    uint32_t position = 0;
    for (uint32_t s = first;; ++position) {
        if (s == 0) return "Sector 0 holds the file header, not a chain.";
        if (s >= sectors) return "Sector " + std::to_string(s) + " lies outside the file.";
        uint8_t raw[kSectorHeaderSize] = {};
        if (file.ReadAt(At(s), raw, sizeof raw) != sizeof raw) return "Sector " + std::to_string(s) + " is cut short.";
        TCompoundSectorHeader h = DecodeSectorHeader(raw);
        if (h.sequence != position) return "Sector " + std::to_string(s) + " is out of sequence.";
        if (h.used > kDataSize) return "Sector " + std::to_string(s) + " has an invalid size.";
        // Only the last sector of a chain may be partly filled, which keeps stream offsets a plain
        // running sum.
        if (h.next != 0 && h.used != kDataSize) return "Sector " + std::to_string(s) + " is not full inside the chain.";
        if (!visit(s, h.used, offset)) return "Sector " + std::to_string(s) + " is cut short by the end of the file.";
        offset += h.used;
        if (h.next == 0) return {};
        // The sequence rises with every sector, so a chain that loops stops above.
        s = h.next;
    }
}

}  // namespace

std::vector<uint8_t> LoadSector(ICompoundHostFile& file, uint32_t id) {
    std::vector<uint8_t> out(kSectorSize);
    // A read cut short by the end of the file shrinks the vector, so an id past the end gives an
    // empty result.
    out.resize(file.ReadAt(At(id), out.data(), out.size()));
    return out;
}

std::vector<uint8_t> LoadChain(ICompoundHostFile& file, uint32_t first, std::string& problem) {
    std::vector<uint8_t> out;
    // Bytes in use that the file's end cut off are not shown: they are not there to edit, and a
    // save must not write them past the end.
    problem = Walk(file, first, [&](uint32_t s, uint32_t used, uint64_t) {
        size_t at = out.size();
        out.resize(at + used);
        // Keeps whatever part was read. Answering false stops the walk after these bytes, with the
        // cut-short reason.
        size_t got = file.ReadAt(At(s) + kSectorHeaderSize, out.data() + at, used);
        out.resize(at + got);
        return got == used;
    });
    return out;
}

// The first 4 bytes are skipped and a trailing partial record is not counted. For example, size 4
// + 2 * kEntrySize + 10 gives 2.
uint32_t EntryCount(size_t size) { return size < 4 ? 0 : uint32_t((size - 4) / kEntrySize); }

TCompoundEntry EntryAt(const std::vector<uint8_t>& stream, uint32_t index) {
    TCompoundEntry e;
    // An index out of range yields a default entry rather than an error, unlike Record below.
    if (index >= EntryCount(stream.size())) return e;
    const uint8_t* p = stream.data() + 4 + size_t(index) * kEntrySize;
    e.size = GetU32(p);
    // Each 64-bit time is stored as two 32-bit words, with the low word first.
    e.written = uint64_t(GetU32(p + 4)) | uint64_t(GetU32(p + 8)) << 32;
    e.created = uint64_t(GetU32(p + 12)) | uint64_t(GetU32(p + 16)) << 32;
    e.attributes = p[20];
    const char* name = reinterpret_cast<const char*>(p + 21);
    e.name.assign(name, strnlen(name, kMaxNameBytes));
    e.firstSector = GetU32(p + 284);
    e.slot = GetU32(p + 288);
    return e;
}

static uint8_t* Record(std::vector<uint8_t>& stream, uint32_t index) {
    if (index >= EntryCount(stream.size())) throw ECompoundError(TCompoundFault::General, "No such entry");
    return stream.data() + 4 + size_t(index) * kEntrySize;
}

void SetEntrySize(std::vector<uint8_t>& stream, uint32_t index, uint32_t size) { PutU32(Record(stream, index), size); }

void SetEntryFirstSector(std::vector<uint8_t>& stream, uint32_t index, uint32_t sector) {
    PutU32(Record(stream, index) + 284, sector);
}

void SetEntryName(std::vector<uint8_t>& stream, uint32_t index, const std::string& name) {
    if (name.size() > kMaxNameBytes) throw ECompoundError(TCompoundFault::InvalidName, "The name is longer than 260 characters.");
    uint8_t* p = Record(stream, index) + 21;
    // The whole field is zeroed first, so a shorter name leaves no tail of the old one.
    std::memset(p, 0, kNameField);
    std::memcpy(p, name.data(), name.size());
}

namespace {

void RequireUnchanged(const std::vector<uint8_t>& now, const std::vector<uint8_t>& asLoaded) {
    if (now != asLoaded)
        throw ECompoundError(TCompoundFault::General,
                             "The file has changed since it was read.  Nothing has been saved; load it again to edit it.");
}

}  // namespace

void SaveSector(ICompoundHostFile& file, uint32_t id, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& asLoaded) {
    // The whole sector is compared, header bytes included.
    RequireUnchanged(LoadSector(file, id), asLoaded);
    file.WriteAt(At(id), bytes.data(), std::min<size_t>(bytes.size(), kSectorSize));
}

void SaveChain(ICompoundHostFile& file, uint32_t first, const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& asLoaded) {
    std::string problem;
    // The reason the chain ended is not needed here, because the comparison alone decides. A
    // broken chain still compares equal if it broke the same way when loaded.
    RequireUnchanged(LoadChain(file, first, problem), asLoaded);
    Walk(file, first, [&](uint32_t s, uint32_t used, uint64_t offset) {
        // Bytes past the end of `bytes` stop the walk, and bytes beyond the chain's used total are
        // never written. The chain's length and the sector headers stay as they were.
        if (offset >= bytes.size()) return false;
        size_t n = std::min<size_t>(used, bytes.size() - size_t(offset));
        if (n) file.WriteAt(At(s) + kSectorHeaderSize, bytes.data() + offset, n);
        return true;
    });
}

std::string DumpRow(const std::vector<uint8_t>& bytes, size_t row) {
    char text[16];
    // The row's start offset is printed as six hex digits. For example, row 2 gives "000020".
    std::snprintf(text, sizeof text, "%06zX  ", row * 16);
    std::string hex = text, chars;
    for (size_t i = 0; i < 16; ++i) {
        size_t at = row * 16 + i;
        if (at < bytes.size()) {
            std::snprintf(text, sizeof text, "%02X ", bytes[at]);
            hex += text;
            chars += bytes[at] >= 32 && bytes[at] <= 127 ? char(bytes[at]) : '.';
        } else {
            // A short last row is padded so its character column lines up with the full rows.
            hex += "   ";
        }
    }
    return hex + " " + chars;
}

}  // namespace CompoundEditCore
