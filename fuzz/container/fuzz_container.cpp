// Opens arbitrary bytes as a container, walks every folder, reads every file, then creates,
// writes, renames and deletes. Every write must land on a whole sector or sector header inside
// the file's own sectors, or on the header; a container that was sound stays sound.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "FileSys/CompoundFolder.h"
#include "FileSys/CompoundVerify.h"

using namespace Compound;

namespace {

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "fuzz_container: %s\n", what);
    std::abort();
}

struct Ops {
    const uint8_t* p;
    size_t n;
    size_t i = 0;
    uint32_t Next() {
        // The script is the input read backwards, so it changes with every mutation.
        uint32_t v = 0;
        // Each call takes four bytes from the end backwards, wrapping round by i % n; empty input
        // yields 0. For p = {1, 2, 3}, the first call reads p[2], p[1], p[0], p[2] and returns
        // 0x03020103.
        for (int k = 0; k < 4; ++k) v = v << 8 | (n ? p[(n - 1 - (i++ % n))] : 0);
        return v;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 20) return 0;
    auto host = std::make_shared<TCompoundMemoryFile>(std::vector<uint8_t>(data, data + size));
    TCompoundStore store(host, "fuzz.vkd?");
    // Every write the store sends to the host is checked here. A write at offset 0 must be the
    // whole header; any other write must start on a sector boundary and be either one sector
    // header or a run of whole sectors.
    host->OnWrite = [&store](uint64_t offset, size_t count) {
        if (offset == 0) {
            if (count != kHeaderSize) Die("partial header write");
            return;
        }
        // A sector header, or whole sectors (a run of them written at once).
        if (offset % kSectorSize != 0 || count == 0 || (count != kSectorHeaderSize && count % kSectorSize != 0))
            Die("write off a sector");
        // The write covers sectors id through last, and a sector header covers only sector id. For
        // example, offset 3 * kSectorSize with count 2 * kSectorSize gives id 3 and last 4, and
        // last must be below TotalSectors.
        uint64_t id = offset / kSectorSize;
        uint64_t last = id + (count == kSectorHeaderSize ? 0 : count / kSectorSize - 1);
        if (id < 1 || last >= store.TotalSectors()) Die("write outside the container's sectors");
    };
    try {
        store.ReadHeader();
        store.CheckHeader();
    } catch (const ECompoundError&) {
        // Refusing a header must not have written anything.
        if (host->WriteCount() != 0) Die("a refused open wrote");
        return 0;
    }
    // Soundness is measured before any change. Later checks that a Corrupt fault is a failure
    // apply only to containers that verified sound here.
    bool sound = false;
    {
        auto v = VerifyCompound(store);
        sound = v.Sound();
    }

    // The same input bytes that form the container also drive the operations, read backwards.
    Ops ops{data, size};
    std::vector<std::shared_ptr<TCompoundFolder>> folders;
    std::vector<std::pair<std::shared_ptr<TCompoundFolder>, std::shared_ptr<TCompoundRecord>>> files;
    try {
        folders.push_back(TCompoundFolder::OpenRoot(store));
    } catch (const ECompoundError&) {
        // A root that fails to open is tolerated only in a container that did not verify sound.
        if (sound) Die("a sound root failed to open");
        return 0;
    }
    // Walk every folder and read every file.
    std::vector<uint8_t> buf(4096);
    // The list grows while it is walked, so folders are visited breadth first. Collection stops
    // once 64 folders are held, which bounds the work.
    for (size_t k = 0; k < folders.size() && folders.size() < 64; ++k) {
        std::vector<std::shared_ptr<TCompoundRecord>> children;
        try {
            children = folders[k]->Children();
        } catch (const ECompoundError&) {
            // A folder whose listing throws is skipped, and its children are never visited.
            continue;
        }
        for (auto& c : children) {
            try {
                if (c->entry.IsFolder()) {
                    folders.push_back(folders[k]->OpenChild(c));
                } else {
                    // Each file is recorded with its parent before it is opened, so even an
                    // unreadable file can be picked by the steps below.
                    files.emplace_back(folders[k], c);
                    auto s = folders[k]->OpenStream(c, TCompoundMode::Read);
                    // Reads to the end in 4096-byte chunks; only an exception matters here, not
                    // the bytes.
                    while (s->Read(buf.data(), int32_t(buf.size())) > 0) {
                    }
                }
            } catch (const ECompoundError& e) {
                // Any fault other than Corrupt is tolerated. Corrupt is fatal only when the
                // container verified sound.
                if (sound && e.Fault() == TCompoundFault::Corrupt) Die("a sound container read as corrupt");
            }
        }
    }
    // Change things; now and then the host fails part-way (a full disk).
    bool failed = false;
    for (int step = 0; step < 12; ++step) {
        // One 32-bit word per step. A top nibble of 0xF injects a host failure after (bits 24-26)
        // 0 to 7 writes, (v >> 8) % 7 picks the operation, v >> 16 picks the target or a length,
        // and low bits give fill bytes. For example, v = 0xF3000200 sets FailWritesAfter(3), and
        // 0xF30002 % 7 = 5 selects case 5.
        uint32_t v = ops.Next();
        auto& folder = folders[v % folders.size()];
        bool inject = (v >> 28) == 0xF;
        if (inject) {
            host->FailWritesAfter((v >> 24) & 7);
            // Once any step has injected a failure, failed stays true for the rest of the run,
            // which turns off the corruption checks.
            failed = true;
        }
        try {
            switch ((v >> 8) % 7) {
            case 0:
                folders.push_back(folder->OpenChild(folder->MakeFolder("d" + std::to_string(step))));
                break;
            case 1: {
                auto r = folder->MakeFile("f" + std::to_string(step));
                files.emplace_back(folder, r);
                auto s = folder->OpenStream(r, TCompoundMode::Rewrite);
                // Between 1 and 3000 bytes, each equal to the low byte of v.
                std::vector<uint8_t> bytes((v >> 16) % 3000 + 1, uint8_t(v));
                s->Write(bytes.data(), int32_t(bytes.size()));
                break;
            }
            case 2:
                if (!files.empty()) {
                    auto& [f, r] = files[(v >> 16) % files.size()];
                    auto s = f->OpenStream(r, TCompoundMode::ReadWrite);
                    // Seek up to 3999, write 0 to 2099 bytes, then set the size below 5000. This
                    // mixes gaps, writes in place, growth and truncation on the same file.
                    s->Seek((v >> 16) % 4000, TCompoundOrigin::Beginning);
                    std::vector<uint8_t> bytes((v >> 4) % 2100, uint8_t(v >> 3));
                    s->Write(bytes.data(), int32_t(bytes.size()));
                    s->SetSize((v >> 12) % 5000);
                }
                break;
            case 3:
                if (!files.empty()) {
                    auto& [f, r] = files[(v >> 16) % files.size()];
                    f->Rename(r, "r" + std::to_string(step));
                }
                break;
            case 4:
                if (!files.empty()) {
                    auto& [f, r] = files[(v >> 16) % files.size()];
                    f->Delete(r);
                }
                break;
            case 5: {
                auto kids = folder->Children();
                // Deletes any child, folder or file. Entries already in folders or files may then
                // name deleted records, and any ECompoundError that this causes later is taken by
                // the catch below.
                if (!kids.empty()) folder->Delete(kids[(v >> 16) % kids.size()]);
                break;
            }
            case 6:
                if (!files.empty()) {
                    auto& [f, r] = files[(v >> 16) % files.size()];
                    // Opens in Rewrite mode and closes at the end of the block without writing
                    // anything.
                    auto s = f->OpenStream(r, TCompoundMode::Rewrite);
                }
                break;
            }
        } catch (const ECompoundError& e) {
            if (sound && !failed && e.Fault() == TCompoundFault::Corrupt) {
                std::fprintf(stderr, "step %d, operation %u\n", step, (v >> 8) % 7);
                Die("a sound container became corrupt");
            }
        }
        // Reset with -1 after every step, whether or not this step set a limit.
        host->FailWritesAfter(-1);
    }
    // After a failed write only the crash-free handling is checked: a scan mends the rest.
    if (sound && !failed) {
        auto v = VerifyCompound(store);
        if (!v.Sound()) {
            std::fprintf(stderr, "%s\n", v.problems[0].c_str());
            Die("a sound container was damaged");
        }
    }
    // Drops every folder and record handle while the store and host are still alive.
    folders.clear();
    files.clear();
    return 0;
}
