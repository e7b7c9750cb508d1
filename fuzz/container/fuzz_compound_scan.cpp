// Scans arbitrary bytes as a container. A scan that goes through must leave a container that a
// second scan finds sound without writing anything, that opens and checks sound with no lost
// sectors, and whose sector states add up.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "FileSys/CompoundScan.h"
#include "FileSys/CompoundStore.h"
#include "FileSys/CompoundVerify.h"

namespace {

[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "fuzz_compound_scan: %s\n", what);
    std::abort();
}

// Sink for recovered files: Exists answers from the map, and Create makes the map entry for the
// path (starting at zero) and returns a File that only adds appended byte counts to it. An empty
// map after a scan therefore means nothing was recovered.
struct Lost : ICompoundLostFiles {
    std::map<std::string, size_t> files;
    struct File : IFile {
        // Refers into the map's value; std::map keeps references to its elements valid while other
        // paths are inserted.
        size_t& n;
        explicit File(size_t& s) : n(s) {}
        void Append(const uint8_t*, size_t count) override { n += count; }
    };
    bool Exists(const std::string& path) override { return files.count(path) != 0; }
    std::unique_ptr<IFile> Create(const std::string& path) override { return std::make_unique<File>(files[path]); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 1 MiB (1 << 20 = 1048576 bytes) are skipped, so one run stays small.
    if (size > 1 << 20) return 0;
    auto host = std::make_shared<TCompoundMemoryFile>(std::vector<uint8_t>(data, data + size));
    Lost lost;
    TCompoundScanResult r;
    {
        // The cached stream lives only in this block, so it is gone before the second scan opens
        // its own stream on the same host.
        TCachedWriteFileStream held(host);
        try {
            r = ScanCompound(held, "C:\\f\\fuzz.vkd", lost);
        } catch (const Exception&) {
            // A scan that throws must leave no trace: nothing held in the cache as modified and
            // not a single write on the host.
            if (held.IsModified() || host->WriteCount() != 0) Die("a refused scan changed the file");
            return 0;
        }
        // Each sector must be counted in exactly one of the four states.
        if (r.used + r.free + r.lost + r.found != r.total) Die("states do not add up");
        if (r.modified != held.IsModified()) Die("modified flag disagrees");
        // Until Flush, every repair must stay in the cache; the host may see writes only after
        // this point.
        if (host->WriteCount() != 0) Die("a write reached the file before the flush");
        held.Flush();
    }
    {
        TCachedWriteFileStream held(host);
        Lost again;
        TCompoundScanResult r2 = ScanCompound(held, "C:\\f\\fuzz.vkd", again);
        // The flushed result is scanned again: it must need no change, yield no recovered files
        // and give a report of exactly seven entries.
        if (r2.modified || !again.files.empty() || r2.report.size() != 7) Die("a second scan found something");
    }
    // The repaired bytes are opened as an ordinary container, with no scan in between.
    TCompoundStore store(host, "fuzz.vkd?");
    try {
        store.ReadHeader();
        store.CheckHeader();
    } catch (const ECompoundError&) {
        Die("the repaired container does not open");
    }
    TCompoundVerifyResult v = VerifyCompound(store);
    if (!v.Sound() || v.lostSectors != 0) Die("the repaired container is not sound");
    return 0;
}
