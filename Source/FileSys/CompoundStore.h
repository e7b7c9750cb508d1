// The sector store of one open container: its host file, the file header kept in memory, the
// free list, sector allocation and chains. Every transfer to the host file happens under the
// container's whole lock; its in-process part alone guards the header and the entry records in
// memory, which is all a reader needs while it is served from what it read ahead (TMutex).
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FileSys/CompoundErrors.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundHostFile.h"
#include "FileSys/CompoundMutex.h"

// Sectors a rewrite took off the old chain of its item: in no chain and off the free list, held
// for the same stream, whose writes take them back in order. Whatever is left goes to the free
// list when the stream ends or the container closes. On disk they are lost sectors meanwhile (a
// scan frees them), so an interruption never leaves a sector in two places.
struct TCompoundReserve {
    std::vector<uint32_t> ids;
    size_t taken = 0;
    bool Empty() const { return taken >= ids.size(); }
};

class TCompoundStore {
public:
    using Lock = std::lock_guard<TMutex>;

    // `name` is the container's name as the file system shows it (its path followed by "?");
    // it is the message of every corruption error.
    TCompoundStore(std::shared_ptr<ICompoundHostFile> host, std::string name);
    // Clears the mounted flag on disk when this object set it; never raises.
    ~TCompoundStore();
    TCompoundStore(const TCompoundStore&) = delete;
    TCompoundStore& operator=(const TCompoundStore&) = delete;

    // A new container: truncates the host file, writes the header and the root folder's chain
    // (a count of 0). The mounted flag is left 0; Mount sets it.
    void CreateNew(uint32_t fileId, const TPasswordField& password, std::string_view rootName);
    // Reads the header of an existing container without writing anything. Only a file too short
    // to hold a header raises here; CheckHeader tests the rest.
    void ReadHeader();
    // Tests the header read last against the file: total sectors from 2 to the maximum and
    // within the file's size, free head and root's first sector in range, root a folder.
    void CheckHeader();
    // Older versions left freed sectors unstamped: gives every sector of the free list the free
    // sequence after checking the whole list.
    void StampFreeList();

    // Sets the mounted flag and writes the header; Dismount writes it back 0.
    void Mount();
    void Dismount();
    bool MountedHere() const { return mountedHere_; }
    // Dismounts and lets the host file go; every later transfer raises (fault Gone).
    void Close();
    bool Closed() const;

    // Lock for the whole lock, TLocalLock for the in-process part.
    TMutex& Mutex() const { return mutex_; }
    const std::string& Name() const { return name_; }
    [[noreturn]] void Corrupt() const;

    // The header in memory; change it only under the lock and write it with WriteHeader.
    TCompoundHeader& Header() { return header_; }
    uint32_t TotalSectors() const;
    // Header changes made in memory only (sectors taken for a run) mark it dirty; WriteHeader
    // clears the mark.
    void MarkHeaderDirty() { headerDirty_ = true; }
    void WriteHeaderIfDirty();
    // The same for a caller that holds the lock.
    uint32_t TotalSectorsLocked() const { return header_.totalSectors; }
    void WriteHeader();
    void SetPasswordField(const TPasswordField& field);  // writes the header
    std::shared_ptr<TCompoundRecord> Root() const { return root_; }

    // Sector transfers; every id is checked to lie in 1 .. total - 1 first.
    TCompoundSectorHeader ReadSectorHeader(uint32_t id);
    void WriteSectorHeader(uint32_t id, const TCompoundSectorHeader& h);
    // Reads a whole sector. A short read is corruption unless it holds the sector header and the
    // used bytes; the rest of the data area then reads as zeros.
    void ReadSector(uint32_t id, TCompoundSectorHeader& h, uint8_t* data);
    void WriteSector(uint32_t id, const TCompoundSectorHeader& h, const uint8_t* data);
    // Writes `count` sectors of consecutive ids from one buffer of count × 1036 bytes.
    void WriteSectorRun(uint32_t firstId, const uint8_t* sectors, uint32_t count);
    // Reads up to `count` sectors of consecutive ids; returns how many whole ones were read.
    uint32_t ReadSectorRun(uint32_t firstId, uint8_t* sectors, uint32_t count);

    // A fresh sector, from the free list when it has one (checked: in range, stamped free, its
    // next in range), otherwise a new one at the end of the file. It gets the given header and a
    // zeroed data area; the file header is written. Nothing changes when the checks fail.
    uint32_t AllocSector(const TCompoundSectorHeader& h = {});
    // A new sector linked after `current` in its chain: it is written and counted before the
    // current sector's header (given in `header`) links to it; then it becomes current, with
    // `sequence` and `header` its own.
    void AppendSector(uint32_t& current, uint32_t& sequence, TCompoundSectorHeader& header);
    // Fill an entry for a new item, its times now, and give it its first sector: a folder's
    // holds a count of 0 (size 4), a file's nothing. Placing the entry in a folder is the
    // caller's step. A name over 260 characters raises "Directory name is too long" /
    // "File name is too long" before anything is allocated.
    void NewFolderEntry(std::string_view name, TCompoundEntry& entry);
    void NewFileEntry(std::string_view name, TCompoundEntry& entry);
    // The host file.
    ICompoundHostFile& GetStream() const { return Host(); }
    void CheckMaxSize() const;
    // A new sector at the end of the file, counted in memory only: the caller writes the sector,
    // then the header. GiveBackNewSectors undoes the last `count` of them when that failed.
    uint32_t TakeNewSector();
    void GiveBackNewSectors(uint32_t count);

    // The sectors of the chain from `first` on, checked: ids in range, sequences running from
    // `firstSequence` on (so no cycle and no freed sector). Raises corruption.
    std::vector<uint32_t> CollectChain(uint32_t first, uint32_t firstSequence = 0);
    // Puts checked sectors on the free list, in their order, and writes the header once.
    void FreeSectors(const std::vector<uint32_t>& sectors);
    // Checks the whole chain first; frees nothing when it is damaged.
    void FreeChain(uint32_t first, uint32_t firstSequence = 0);

    // Holds sectors of a checked chain for one stream (see TCompoundReserve).
    std::shared_ptr<TCompoundReserve> Reserve(std::vector<uint32_t> ids);
    // Frees what the stream did not take and forgets the reserve.
    void ReleaseReserve(const std::shared_ptr<TCompoundReserve>& reserve);
    // Every sector held now, for the whole-container check.
    std::vector<uint32_t> ReservedSectors() const;

    // Item-ID handles: opaque numbers into this container's entry table.
    uint32_t HandleOf(const std::shared_ptr<TCompoundRecord>& record);
    std::shared_ptr<TCompoundRecord> RecordOf(uint32_t handle) const;

private:
    void CheckId(uint32_t id) const;
    ICompoundHostFile& Host() const;
    static constexpr uint32_t kWindowSectors = 64;
    struct TSectorWindow {
        std::vector<uint8_t> bytes;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    const uint8_t* SectorBytes(TSectorWindow& w, uint32_t id);
    // Takes the next id (free head or end of file) in memory only.
    uint32_t TakeSector(bool writeHeader);
    uint64_t Offset(uint32_t id) const { return uint64_t(id) * Compound::kSectorSize; }
    void ReleaseAllReserves();

    std::shared_ptr<ICompoundHostFile> host_;
    std::string name_;
    mutable TMutex mutex_;
    TCompoundHeader header_;
    std::shared_ptr<TCompoundRecord> root_;
    bool mountedHere_ = false;
    bool headerDirty_ = false;
    bool rootNameOk_ = true;
    std::vector<std::weak_ptr<TCompoundRecord>> handles_;
    std::vector<std::shared_ptr<TCompoundReserve>> reserves_;
};
