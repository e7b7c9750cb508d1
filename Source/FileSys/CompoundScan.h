// Scan and repair of a container file that is not mounted. Works on the raw bytes through a
// held-write file: every repair stays in memory until the caller flushes it, except the lost
// chains, which are written out at once as files beside the container.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/CompoundHeldFile.h"

// One byte per sector of the map.
enum TSectorState : uint8_t {
    ssUnreached = 0,  // reached by nothing (yet)
    ssFree = 1,       // on the free list
    ssUsed = 2,       // in the chain of an entry; sector 0 always
    ssLost = 3,       // reached by nothing, now freed
    ssFound = 4,      // part of a lost chain written out to a file, now freed
    ssBeyond = 5,     // past the last sector (fills the map's last row)
};

// What the scan tells its window while it works. Every call comes from the scanning thread.
class ICompoundScanObserver {
public:
    virtual ~ICompoundScanObserver() = default;
    // A new map (at the start, and when the scan adds a sector); `cells` is a multiple of 32.
    virtual void MapChanged(const std::vector<uint8_t>& /*map*/, uint32_t /*total*/) {}
    virtual void SectorChanged(uint32_t /*id*/, uint8_t /*state*/) {}
    virtual void Reported(const std::string& /*line*/) {}
    // Asked often; a window lets its messages run here (throttled) and answers whether the user
    // pressed Cancel.
    virtual bool Cancelled() { return false; }
};

// Where the lost chains go: files beside the container.
class ICompoundLostFiles {
public:
    class IFile {
    public:
        virtual ~IFile() = default;
        virtual void Append(const uint8_t* bytes, size_t count) = 0;
    };
    virtual ~ICompoundLostFiles() = default;
    virtual bool Exists(const std::string& path) = 0;
    // Creates a new file (the name is not taken) or raises.
    virtual std::unique_ptr<IFile> Create(const std::string& path) = 0;
};

struct TCompoundScanResult {
    bool cancelled = false;
    std::vector<std::string> report;  // problems found and what was done, then the counts
    std::vector<uint8_t> map;         // one state per sector, padded to a multiple of 32 cells
    uint32_t total = 0;
    uint32_t used = 0, free = 0, lost = 0, found = 0;
    std::vector<std::string> lostFiles;  // written out, in order
    bool modified = false;               // repairs are held: the file changes when flushed
};

namespace CompoundScan {
// "C:\x\Photos.vkd" with counter 7 gives "C:\x\Photos.007", with counter 1000 "C:\x\Photos.1000".
std::string LostFileName(const std::string& containerPath, uint32_t counter);
}  // namespace CompoundScan

// Scans `file` (the container at `containerPath`, which names the lost files) and repairs it
// in the held writes. A version outside 0x10002 to 0x10004 raises Exception "Invalid Stealth
// Version" before anything changes; errors of the file pass through. A cancel ends the scan at
// once with `cancelled` set; lost files already written stay.
TCompoundScanResult ScanCompound(TCachedWriteFileStream& file, const std::string& containerPath,
                                 ICompoundLostFiles& lostFiles, ICompoundScanObserver* observer = nullptr);
