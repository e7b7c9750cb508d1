// Scan and repair of a 500 MB container of 5,000 files beside reading the whole file once, in the
// same run (the best of three rounds on each side). The container is written directly in its
// byte layout; the scan runs as the scan window runs it, through held writes, with a set mounted
// flag so that it has a repair to hold.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundScan.h"
#include "FileSys/CompoundWinFile.h"
#include "Platform/SysUtils.h"

using namespace Compound;

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr uint32_t kFiles = 5000;
// 5000 files of 102,400 bytes each is 512,000,000 bytes.
constexpr uint32_t kFileSize = 100 * 1024;  // 100 sectors each: 500 MB of files

// Reports that no lost-file name exists and throws on any create, so a scan that meets a lost
// chain ends in an exception instead of writing a file.
struct NoLostFiles : ICompoundLostFiles {
    bool Exists(const std::string&) override { return false; }
    std::unique_ptr<IFile> Create(const std::string&) override { throw std::runtime_error("a lost chain"); }
};

std::string Temp() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return WideToUtf8(dir);
}

// Writes the container: the root's records in sectors 1.., then each file's chain in order.
void MakeContainer(const std::string& path) {
    TCompoundWinFile out(path, TCompoundWinFile::TOpen::CreateAlways);
    // The root stream is a 4-byte entry count followed by one fixed-size record per file.
    const uint32_t rootBytes = 4 + kFiles * kEntrySize;
    // Ceiling division: a partial last sector still counts as a whole sector.
    const uint32_t rootSectors = (rootBytes + kDataSize - 1) / kDataSize;
    const uint32_t fileSectors = kFileSize / kDataSize;
    // The extra 1 is sector 0, which holds the header.
    const uint32_t total = 1 + rootSectors + kFiles * fileSectors;
    std::vector<uint8_t> stream(size_t(rootSectors) * kDataSize, 0);
    PutU32(stream.data(), kFiles);
    for (uint32_t i = 0; i < kFiles; ++i) {
        TCompoundEntry e;
        e.size = kFileSize;
        e.name = "picture" + std::to_string(i) + ".jpg";
        // Chains are contiguous: file i starts right after the root sectors plus i whole files.
        e.firstSector = 1 + rootSectors + i * fileSectors;
        e.slot = i;
        EncodeEntry(e, stream.data() + 4 + size_t(i) * kEntrySize);
    }
    TCompoundHeader h;
    h.fileId = kBrowserFileId;
    h.totalSectors = total;
    h.root.size = rootBytes;
    h.root.attributes = kAttrFolder;
    h.root.name = "Bench";
    h.root.firstSector = 1;
    h.mounted = 1;
    // Sectors are gathered in a 1024-sector buffer. The header fills sector 0, so `filled` starts
    // one sector in.
    std::vector<uint8_t> run(size_t(kSectorSize) * 1024, 0);
    uint8_t header[kHeaderSize];
    EncodeHeader(h, header);
    std::memcpy(run.data(), header, kHeaderSize);
    uint64_t at = 0;
    size_t filled = kSectorSize;  // sector 0
    // Appends one sector (its header, then its data bytes). When the buffer is full, it is written
    // at offset `at` and refilled from the start.
    auto put = [&](const TCompoundSectorHeader& sh, const uint8_t* data) {
        uint8_t* p = run.data() + filled;
        EncodeSectorHeader(sh, p);
        std::memcpy(p + kSectorHeaderSize, data, kDataSize);
        filled += kSectorSize;
        if (filled == run.size()) {
            out.WriteAt(at, run.data(), filled);
            at += filled;
            filled = 0;
        }
    };
    for (uint32_t s = 0; s < rootSectors; ++s) {
        // Only the last root sector can be partial; it carries the remainder of rootBytes.
        uint32_t used = std::min(kDataSize, rootBytes - s * kDataSize);
        // Root sector s is stored as container sector 1 + s, so its successor is 2 + s. The last
        // sector gets 0, which ends the chain.
        put({s, used, s + 1 < rootSectors ? 2 + s : 0}, stream.data() + size_t(s) * kDataSize);
    }
    std::vector<uint8_t> data(kDataSize);
    for (uint32_t i = 0; i < kFiles; ++i) {
        uint32_t first = 1 + rootSectors + i * fileSectors;
        for (uint32_t k = 0; k < fileSectors; ++k) {
            // The fill value wraps through uint8_t and differs per file and per sector.
            std::fill(data.begin(), data.end(), uint8_t(i + k));
            put({k, kDataSize, k + 1 < fileSectors ? first + k + 1 : 0}, data.data());
        }
    }
    // Writes whatever the final partial buffer holds.
    if (filled) out.WriteAt(at, run.data(), filled);
}

double ReadWhole(const std::string& path) {
    auto start = Clock::now();
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    std::vector<uint8_t> buf(1 << 20);
    DWORD got = 0;
    uint64_t sum = 0;
    while (ReadFile(f, buf.data(), DWORD(buf.size()), &got, nullptr) && got) sum += buf[got - 1];
    CloseHandle(f);
    double t = Seconds(start);
    // The print fires only when the sum is exactly 1, which gives the reads an observable use.
    if (sum == 1) std::printf(" ");
    return t;
}

double Scan(const std::string& path, TCompoundScanResult& r) {
    auto start = Clock::now();
    // The scan reads through held writes over the file, as the scan window does.
    auto file = std::make_shared<TCompoundWinFile>(path, TCompoundWinFile::TOpen::Existing);
    TCachedWriteFileStream held(file);
    NoLostFiles lost;
    r = ScanCompound(held, path, lost);
    return Seconds(start);
}

}  // namespace

int wmain() {
    std::string path = Temp() + "glimmora-scan-bench.vkd";
    auto made = Clock::now();
    MakeContainer(path);
    std::printf("container of %u files written in %.1f s\n", kFiles, Seconds(made));
    double read = 1e9, scan = 1e9;
    TCompoundScanResult r;
    // Read and scan alternate within each round, and each keeps its best time. `r` keeps the last
    // scan's result.
    for (int round = 0; round < 3; ++round) {
        read = std::min(read, ReadWhole(path));
        scan = std::min(scan, Scan(path, r));
    }
    std::printf("sectors %u: used %u free %u lost %u found %u, held repairs: %s\n", r.total, r.used, r.free, r.lost,
                r.found, r.modified ? "yes" : "no");
    std::printf("read the whole file once %8.3f s   scan and repair %8.3f s   ratio %5.2f\n", read, scan, scan / read);
    DeleteFileW(Utf8ToWide(path).c_str());
    // Exits 1 when the scan found lost or found sectors or used differs from total; a consistent
    // container gives 0.
    return r.lost || r.found || r.used != r.total ? 1 : 0;
}
