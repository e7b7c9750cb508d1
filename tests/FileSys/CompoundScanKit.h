// Damaged containers for the scan tests: a small sound container with known files, ways to
// break it, and a scan over it with the lost files kept in memory.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CompoundTestKit.h"
#include "FileSys/CompoundScan.h"

// Lost files in memory, by name; names in `taken` exist before the scan.
struct MemoryLostFiles : ICompoundLostFiles {
    std::map<std::string, std::vector<uint8_t>> files;
    std::vector<std::string> taken;
    struct File : IFile {
        std::vector<uint8_t>& bytes;
        explicit File(std::vector<uint8_t>& b) : bytes(b) {}
        void Append(const uint8_t* p, size_t n) override { bytes.insert(bytes.end(), p, p + n); }
    };
    bool Exists(const std::string& path) override {
        return files.count(path) || std::find(taken.begin(), taken.end(), path) != taken.end();
    }
    std::unique_ptr<IFile> Create(const std::string& path) override { return std::make_unique<File>(files[path]); }
};

// The sound container: a.jpg (3 sectors), b.jpg (1), folder Sub with c.jpg (2 full sectors),
// and a free list of three sectors left by a deleted file.
struct DamageKit : CompoundKit {
    static constexpr const char* kPath = "C:\\x\\Photos.vkd";
    std::map<std::string, std::vector<uint8_t>> contents;  // inner path -> bytes
    std::vector<std::string> alsoDamaged;                    // files a damage found it had to hit

    DamageKit() {
        Put(*root, "a.jpg", Pattern(3000, 1));
        Put(*root, "b.jpg", Pattern(500, 2));
        auto sub = root->OpenChild(root->MakeFolder("Sub"));
        Put(*sub, "c.jpg", Pattern(2048, 3), "Sub\\");
        auto gone = PutFile(*root, "gone.jpg", Pattern(2500, 4));
        root->Delete(gone);
        Close();
    }
    void Put(TCompoundFolder& folder, const std::string& name, std::vector<uint8_t> bytes, const std::string& at = "") {
        PutFile(folder, name, bytes);
        contents[at + name] = std::move(bytes);
    }

    // Raw access to the header and to the records of the root and of Sub, for the damage.
    TCompoundHeader Head() const {
        uint8_t raw[Compound::kHeaderSize];
        file->ReadAt(0, raw, sizeof raw);
        TCompoundHeader h;
        DecodeHeader(raw, h);
        return h;
    }
    uint32_t RootSector() const { return Head().root.firstSector; }
    // The slot of `name` in the folder whose records start in sector `folder`.
    uint32_t SlotOf(uint32_t folder, const std::string& name) const {
        uint32_t count = U32(SectorAt(folder) + Compound::kSectorHeaderSize);
        for (uint32_t i = 0; i < count; ++i) {
            char n[Compound::kNameField] = {};
            file->ReadAt(SlotAt(folder, i) + 21, n, sizeof n);
            if (name == n) return i;
        }
        return ~0u;
    }
    uint64_t EntryAt(const std::string& name, uint32_t folder = 0) const {
        if (!folder) folder = RootSector();
        return SlotAt(folder, SlotOf(folder, name));
    }
    uint32_t FirstOf(const std::string& name, uint32_t folder = 0) const { return U32(EntryAt(name, folder) + 284); }
    std::vector<uint32_t> ChainOf(uint32_t first) const {
        std::vector<uint32_t> out;
        for (uint32_t s = first; s != 0 && out.size() < 100; s = SectorHeader(s).next) out.push_back(s);
        return out;
    }
    void SetName(uint64_t entry, const std::string& name) {
        uint8_t field[Compound::kNameField] = {};
        std::memcpy(field, name.data(), std::min<size_t>(name.size(), sizeof field));
        file->WriteAt(entry + 21, field, sizeof field);
    }
    void SetSectorHeader(uint32_t id, const TCompoundSectorHeader& h) {
        SetU32(SectorAt(id), h.sequence);
        SetU32(SectorAt(id) + 4, h.used);
        SetU32(SectorAt(id) + 8, h.next);
    }

    // One scan through held writes; `flush` writes the repairs.
    TCompoundScanResult Scan(MemoryLostFiles& lost, bool flush = true) {
        TCachedWriteFileStream held(file);
        TCompoundScanResult r = ScanCompound(held, kPath, lost, nullptr);
        if (flush && !r.cancelled) held.Flush();
        return r;
    }

    // Reads a file of the (repaired) container by its inner path; empty when it is not there.
    bool ReadBack(const std::string& path, std::vector<uint8_t>& out) {
        Reopen();
        std::shared_ptr<TCompoundFolder> folder = root;
        std::string rest = path;
        for (size_t slash; (slash = rest.find('\\')) != std::string::npos; rest.erase(0, slash + 1)) {
            auto r = folder->Find(rest.substr(0, slash));
            if (!r) return false;
            folder = folder->OpenChild(r);
        }
        auto r = folder->Find(rest);
        if (!r) return false;
        out = ReadAll(*folder, r);
        return true;
    }
};
