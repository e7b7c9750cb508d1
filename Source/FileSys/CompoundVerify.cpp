#include "FileSys/CompoundVerify.h"

#include "FileSys/CompoundFolder.h"

using namespace Compound;

namespace {

struct Verifier {
    TCompoundStore& store;
    TCompoundVerifyResult result;
    std::vector<uint8_t> owner;  // 0 none, 1 a chain, 2 the free list, 3 held by a stream

    void Problem(std::string text) { result.problems.push_back(std::move(text)); }

    bool WholeEnough(uint32_t s) {
        TCompoundSectorHeader h;
        uint8_t data[kDataSize];
        try {
            store.ReadSector(s, h, data);
        } catch (const ECompoundError& e) {
            if (e.Fault() != TCompoundFault::Corrupt) throw;
            return false;
        }
        return true;
    }

    // Checks one item's chain; false when it is unusable.
    bool Chain(const TCompoundEntry& e) {
        uint32_t total = store.TotalSectors();
        uint64_t sum = 0;
        uint32_t seq = 0;
        if (e.firstSector == 0) return Problem(e.name + ": no first sector"), false;  // every item has one
        for (uint32_t s = e.firstSector; s != 0; ++seq) {
            if (s >= total || s == 0) return Problem(e.name + ": sector out of range"), false;
            if (owner[s]) return Problem(e.name + ": sector " + std::to_string(s) + " owned twice"), false;
            owner[s] = 1;
            TCompoundSectorHeader h = store.ReadSectorHeader(s);
            if (h.sequence != seq) return Problem(e.name + ": sequence broken"), false;
            if (h.used > kDataSize) return Problem(e.name + ": used count too large"), false;
            if (h.next != 0 && h.used != kDataSize) Problem(e.name + ": a sector short of full inside the chain");
            // Only the last sector can be cut short by the file's end; it is read as the reader
            // reads it, which wants the bytes in use to be there.
            if (s == total - 1 && !WholeEnough(s))
                Problem(e.name + ": the file ends inside sector " + std::to_string(s) + ", before its bytes in use");
            sum += h.used;
            s = h.next;
        }
        if (sum != e.size) Problem(e.name + ": size " + std::to_string(e.size) + " but chain holds " + std::to_string(sum));
        return true;
    }

    void Run() {
        uint32_t total = store.TotalSectors();
        owner.assign(total, 0);
        std::vector<std::shared_ptr<TCompoundRecord>> todo{store.Root()};
        while (!todo.empty()) {
            auto r = todo.back();
            todo.pop_back();
            ++result.items;
            if (!Chain(r->entry) || !r->entry.IsFolder()) continue;
            // A leftover of an interrupted rename shares its neighbour's chain; the folder clears it.
            for (auto& e : TCompoundFolder::ReadUsedRecords(store, r)) {
                auto c = std::make_shared<TCompoundRecord>();
                c->entry = std::move(e);
                todo.push_back(std::move(c));
            }
        }
        uint32_t count = 0;
        for (uint32_t s = store.Header().freeHead; s != 0;) {
            if (s >= total) return Problem("free list leaves the file");
            if (owner[s]) return Problem("free sector " + std::to_string(s) + " also in use or listed twice");
            owner[s] = 2;
            TCompoundSectorHeader h = store.ReadSectorHeader(s);
            if (h.sequence != kFreeSequence) Problem("free sector " + std::to_string(s) + " not stamped");
            s = h.next;
            if (++count > total) return Problem("free list loops");
        }
        // Sectors a rewriting stream holds for its next writes belong to it alone.
        for (uint32_t s : store.ReservedSectors()) {
            if (s == 0 || s >= total) return Problem("held sector out of range");
            if (owner[s]) return Problem("held sector " + std::to_string(s) + " also in use, free or held twice");
            owner[s] = 3;
        }
        for (uint32_t s = 1; s < total; ++s)
            if (!owner[s]) ++result.lostSectors;
    }
};

}  // namespace

TCompoundVerifyResult VerifyCompound(TCompoundStore& store) {
    TCompoundStore::Lock lock(store.Mutex());
    Verifier v{store, {}, {}};
    try {
        v.Run();
    } catch (const ECompoundError& e) {
        v.Problem(std::string("raised: ") + e.what());
    }
    return v.result;
}
