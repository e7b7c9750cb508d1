// Small containers made in memory for the container tests, and helpers to damage them.
#pragma once

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/CompoundFolder.h"
#include "FileSys/CompoundVerify.h"

struct CompoundKit {
    static constexpr const char* kName = "C:\\x\\Photos.vkd?";
    std::shared_ptr<TCompoundMemoryFile> file = std::make_shared<TCompoundMemoryFile>();
    std::unique_ptr<TCompoundStore> store;
    std::shared_ptr<TCompoundFolder> root;

    CompoundKit() { Create(); }
    ~CompoundKit() { Close(); }

    void Create() {
        Close();
        store = std::make_unique<TCompoundStore>(file, kName);
        store->CreateNew(Compound::kBrowserFileId, TPasswordField{}, "Photos");
        root = TCompoundFolder::OpenRoot(*store);
    }
    void Close() {
        root.reset();
        store.reset();
    }
    // Opens the bytes again as a new container object, checking the header.
    void Reopen() {
        Close();
        store = std::make_unique<TCompoundStore>(file, kName);
        store->ReadHeader();
        store->CheckHeader();
        root = TCompoundFolder::OpenRoot(*store);
    }

    std::shared_ptr<TCompoundRecord> PutFile(TCompoundFolder& folder, const std::string& name,
                                             const std::vector<uint8_t>& bytes) {
        auto r = folder.MakeFile(name);
        auto s = folder.OpenStream(r, TCompoundMode::Rewrite);
        if (!bytes.empty()) s->Write(bytes.data(), int32_t(bytes.size()));
        return r;
    }
    static std::vector<uint8_t> ReadAll(TCompoundFolder& folder, const std::shared_ptr<TCompoundRecord>& r) {
        auto s = folder.OpenStream(r, TCompoundMode::Read);
        std::vector<uint8_t> out(size_t(s->Size()) + 100);
        int32_t n = s->Read(out.data(), int32_t(out.size()));
        out.resize(size_t(n));
        return out;
    }

    uint32_t U32(uint64_t offset) const {
        uint8_t b[4] = {};
        file->ReadAt(offset, b, 4);
        return GetU32(b);
    }
    void SetU32(uint64_t offset, uint32_t v) {
        uint8_t b[4];
        PutU32(b, v);
        file->WriteAt(offset, b, 4);
    }
    static uint64_t SectorAt(uint32_t id) { return uint64_t(id) * Compound::kSectorSize; }
    TCompoundSectorHeader SectorHeader(uint32_t id) const {
        return {U32(SectorAt(id)), U32(SectorAt(id) + 4), U32(SectorAt(id) + 8)};
    }
    // Offset in the file of slot `slot` of a folder whose records all lie in its first sector.
    static uint64_t SlotAt(uint32_t folderSector, uint32_t slot) {
        return SectorAt(folderSector) + Compound::kSectorHeaderSize + 4 + uint64_t(slot) * Compound::kEntrySize;
    }
};

// Every state the file passes through while `action` runs, as an interruption would leave it:
// before each host write, each write cut short at every 512-byte boundary inside it (the part
// before the boundary reached the disk), and the end.
inline std::vector<std::vector<uint8_t>> CutStates(CompoundKit& kit, const std::function<void()>& action) {
    std::vector<std::vector<uint8_t>> moments;
    std::vector<std::pair<uint64_t, size_t>> writes;
    kit.file->OnWrite = [&](uint64_t offset, size_t count) {
        moments.push_back(kit.file->Bytes());
        writes.emplace_back(offset, count);
    };
    action();
    kit.file->OnWrite = nullptr;
    moments.push_back(kit.file->Bytes());
    std::vector<std::vector<uint8_t>> states;
    for (size_t i = 0; i < writes.size(); ++i) {
        states.push_back(moments[i]);
        auto [offset, count] = writes[i];
        for (uint64_t b = (offset / 512 + 1) * 512; b < offset + count; b += 512) {
            std::vector<uint8_t> torn = moments[i];
            if (torn.size() < b) torn.resize(size_t(b));
            std::copy(moments[i + 1].begin() + std::ptrdiff_t(offset), moments[i + 1].begin() + std::ptrdiff_t(b),
                      torn.begin() + std::ptrdiff_t(offset));
            states.push_back(std::move(torn));
        }
    }
    states.push_back(moments.back());
    return states;
}

inline std::vector<uint8_t> Pattern(size_t n, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = uint8_t(seed >> 16);
    }
    return v;
}

inline bool IsCorrupt(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const ECompoundError& x) {
        return x.Fault() == TCompoundFault::Corrupt;
    } catch (...) {
        return false;
    }
}

// Runs `action`, which must raise ECompoundError of `fault`; returns the message.
template <class F>
std::string FaultOf(F&& action, TCompoundFault fault) {
    try {
        action();
    } catch (const ECompoundError& e) {
        return e.Fault() == fault ? e.Message() : std::string("<other fault> ") + e.Message();
    }
    return "<nothing raised>";
}
