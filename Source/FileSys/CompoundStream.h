// A stream over one item's sector chain: the bytes of a file, or the records of a folder.
// Positions are 64-bit and clamped to what a container can hold. Each stream keeps one sector in
// its buffer and the ids of the chain's sectors it has met, so moving about a long item costs
// nothing after the first pass.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "FileSys/CompoundStore.h"

enum class TCompoundMode { Read = 0, Rewrite = 1, ReadWrite = 2 };
enum class TCompoundOrigin { Beginning = 0, Current = 1, End = 2 };

class TCompoundStream {
public:
    // A sequential read takes this many sectors from the host file at first (fewer near the
    // item's end), in one transfer under the whole lock; the reads they serve need the
    // in-process part of the lock only. Each further take that goes on where the last one ended
    // is twice as large, up to kAheadMostSectors: a long sequential read asks for the whole lock
    // a quarter as often.
    static constexpr uint32_t kAheadSectors = 1024;
    static constexpr uint32_t kAheadMostSectors = 4096;

    // Called with the record after every change of its size or written time, to store the
    // entry where it lives (the parent folder's stream, or the file header for the root).
    using WriteBack = std::function<void(TCompoundRecord&)>;

    // Rewrite empties the item at once: its first sector is reset and the rest of its chain,
    // checked, is held for this stream's writes (freed with the stream), whatever size the entry
    // gave.
    TCompoundStream(TCompoundStore& store, std::shared_ptr<TCompoundRecord> record, TCompoundMode mode,
                   WriteBack writeBack);
    // Frees what a rewrite held and did not use; never raises.
    ~TCompoundStream();
    TCompoundStream(const TCompoundStream&) = delete;
    TCompoundStream& operator=(const TCompoundStream&) = delete;

    // Reads up to count bytes from the position; stops at the item's size or its chain's end.
    int32_t Read(void* buffer, int32_t count);
    // Writes count bytes at the position; a position past the end first grows the item with
    // zeros. A write that fails part-way still records the bytes that reached the file.
    int32_t Write(const void* buffer, int32_t count) { return Write(buffer, count, true); }
    // `touch` false leaves the written time and the write-back of the entry to the caller's TouchEntry.
    int32_t Write(const void* buffer, int32_t count, bool touch);
    // Stamps the entry as written now and writes it back where it lives.
    void TouchEntry();
    // Returns the new position, or -1 (position unchanged) for a target before 0.
    int64_t Seek(int64_t offset, TCompoundOrigin origin);
    int64_t Position() const { return position_; }
    int64_t Size() const;
    // Growing adds zeros; shrinking frees the sectors no longer needed. The position moves to
    // the new size.
    void SetSize(int64_t newSize);

    const std::shared_ptr<TCompoundRecord>& Record() const { return entry_; }
    TCompoundMode Mode() const { return mode_; }

private:
    void Sync();
    bool LoadSector(size_t index);
    void Check(const TCompoundSectorHeader& h, size_t index) const;
    void StoreSector();
    void EndHere(uint32_t used);
    void Advance();
    void WriteBytes(const uint8_t* data, int64_t count, bool zeros);
    void QueueCurrent(int64_t writeEnd);
    void FlushRun();
    void DropRun();
    const uint8_t* AheadBytes(uint32_t id, size_t index);
    bool ReadAhead(uint32_t id, size_t index, TCompoundSectorHeader& h);
    int64_t ReadWhole(size_t index, uint8_t* out, int64_t room);
    int64_t ReadDirect(size_t index, uint32_t id, uint8_t* out, int64_t room, bool& ended);
    bool NextId(size_t index, uint32_t& id) const;
    TCompoundSectorHeader TakeHeader(size_t index, uint32_t id, const uint8_t* raw);
    uint32_t AheadWant(uint32_t id, size_t index) const;
    void Changed() { gen_ = ++entry_->generation; }

    TCompoundStore& disk_;                    // the container
    std::shared_ptr<TCompoundRecord> entry_;  // the item's entry: size, times, first sector
    TCompoundMode mode_;                      // Read is the read-only stream
    WriteBack folder_;                        // where the entry is written back after a change
    uint32_t gen_ = 0;
    std::vector<uint32_t> ids_;    // the chain's sectors met so far, by sequence
    TCompoundSectorHeader tail_;   // header of the last of them
    int64_t previousSequence_ = -1;       // sequence of the sector in the buffer, -1 before the first load
    TCompoundSectorHeader sectorHeader_;  // sequence, used, next of that sector
    uint8_t buffer_[Compound::kDataSize] = {};
    int64_t position_ = 0;                // absolute position in the item

    // Sectors written by one Write wait here while their ids run on by one, and go to the file
    // in one transfer. A sector added at the chain's end is written, and counted by the file
    // header when it is new, before the sector ahead of it links to it: an interruption loses
    // sectors at worst and never leaves a chain leading into one that is not there.
    static constexpr uint32_t kRunSectors = 256;
    std::vector<uint8_t> run_;
    uint32_t runFirst_ = 0;
    uint32_t runCount_ = 0;
    int64_t runWriteEnd_ = 0;     // the item's size once the run is on disk
    // Where the sectors added by the run come from: new ones at the end of the file, the free
    // list's head, or the sectors this rewrite took off the item's old chain. One run holds added
    // sectors of one kind only, all linked inside the run.
    enum class TTake { None, New, FreeList, Held };
    TTake runTake_ = TTake::None;
    std::vector<uint32_t> runTaken_;
    bool runHeaderWritten_ = false;
    // The link to the run's first added sector, from the sector before it; written after the run.
    bool linkPending_ = false;
    uint32_t linkFrom_ = 0;
    TCompoundSectorHeader linkHeader_;
    // Headers of the free sectors that follow, read in one go while a write reuses them.
    std::vector<uint8_t> freeAhead_;
    uint32_t freeAheadFirst_ = 0;
    uint32_t freeAheadCount_ = 0;
    bool freeDownwards_ = false;  // the list last ran to a lower id
    uint32_t TakeFreeHead();
    // A rewrite's old chain, held for its writes (see TCompoundReserve).
    std::shared_ptr<TCompoundReserve> held_;
    // The sectors read ahead of a sequential read, by id; the buffer keeps its largest size.
    std::unique_ptr<uint8_t[]> ahead_;
    size_t aheadRoom_ = 0;        // sectors the buffer holds
    uint32_t aheadFirst_ = 0;
    uint32_t aheadCount_ = 0;
    uint32_t aheadEnd_ = 0;       // the id after the last take, 0 when none goes on there
    uint32_t aheadWindow_ = kAheadSectors;  // sectors of the next take that goes on there
};
