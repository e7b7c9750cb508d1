#include "FileSys/CompoundStream.h"

#include <algorithm>
#include <cstring>

using namespace Compound;

TCompoundStream::TCompoundStream(TCompoundStore& store, std::shared_ptr<TCompoundRecord> record, TCompoundMode mode,
                               WriteBack writeBack)
    : disk_(store), entry_(std::move(record)), mode_(mode), folder_(std::move(writeBack)) {
    TCompoundStore::Lock lock(disk_.Mutex());
    Sync();
    gen_ = entry_->generation;
    if (mode_ != TCompoundMode::Rewrite) return;
    // Reset the first sector and hold the rest of the chain, whatever the stored size says.
    if (!LoadSector(0)) disk_.Corrupt();
    uint32_t rest = sectorHeader_.next;
    std::vector<uint32_t> tail;
    if (rest != 0) tail = disk_.CollectChain(rest, 1);  // check the tail before anything changes
    // The entry lets its bytes go first: however the rest stops, it claims no more than the chain
    // holds. When that fails, nothing has changed.
    const uint32_t oldSize = entry_->entry.size;
    entry_->entry.size = 0;
    try {
        TouchEntry();
    } catch (...) {
        entry_->entry.size = oldSize;
        throw;
    }
    try {
        // The chain ends at its first sector (still full), then that sector empties: each write
        // leaves the old content or a beginning of it. Once the first is written the tail is this
        // stream's; a later failure frees it.
        if (rest != 0) {
            sectorHeader_.next = 0;
            Changed();
            StoreSector();
            held_ = disk_.Reserve(std::move(tail));
        }
        ids_.resize(1);
        tail_ = sectorHeader_;
        EndHere(0);
        Changed();
    } catch (...) {
        Changed();  // the buffer may hold what the file does not
        if (held_) {
            try {
                disk_.ReleaseReserve(held_);
            } catch (...) {
            }
        }
        throw;
    }
}

TCompoundStream::~TCompoundStream() {
    if (!held_) return;
    try {
        disk_.ReleaseReserve(held_);
    } catch (...) {
        // The sectors stay lost; a scan frees them.
    }
}

// A damaged entry may claim more than the whole file holds; no reader gets to size a buffer by
// that: the chain cannot hold more bytes than the file has sectors.
int64_t TCompoundStream::Size() const {
    TLocalLock lock(disk_.Mutex());
    return std::min<int64_t>(entry_->entry.size, (int64_t(disk_.TotalSectorsLocked()) - 1) * kDataSize);
}

// Drops what this stream cached when another stream changed the chain since.
void TCompoundStream::Sync() {
    if (disk_.Closed()) throw ECompoundError(TCompoundFault::Gone, "The stealth drive \"" + disk_.Name() + "\" is closed.");
    if (entry_->deleted) throw ECompoundError(TCompoundFault::Gone, "The item no longer exists");
    if (gen_ != entry_->generation) {
        ids_.clear();
        previousSequence_ = -1;
        aheadCount_ = 0;
        gen_ = entry_->generation;
    }
}

// A sector of a sound chain: its place in the sequence, a used count within the data area, a
// next id within the file, and full when another sector follows.
void TCompoundStream::Check(const TCompoundSectorHeader& h, size_t index) const {
    if (h.sequence != index || h.used > kDataSize || h.next >= disk_.TotalSectorsLocked() ||
        (h.next != 0 && h.used != kDataSize))
        disk_.Corrupt();
}

bool TCompoundStream::LoadSector(size_t index) {
    if (previousSequence_ >= 0 && size_t(previousSequence_) == index) return true;
    while (ids_.size() <= index) {
        uint32_t id = ids_.empty() ? entry_->entry.firstSector : tail_.next;
        if (!ids_.empty() && id == 0) return false;
        if (ids_.size() == index) {
            // The sector wanted: read it whole, with the sectors after it when they follow on.
            TCompoundSectorHeader h;
            previousSequence_ = -1;
            if (!ReadAhead(id, index, h)) disk_.ReadSector(id, h, buffer_);
            Check(h, index);
            ids_.push_back(id);
            tail_ = sectorHeader_ = h;
            previousSequence_ = int64_t(index);
            return true;
        }
        TCompoundSectorHeader h = disk_.ReadSectorHeader(id);
        Check(h, ids_.size());
        ids_.push_back(id);
        tail_ = h;
    }
    TCompoundSectorHeader h;
    previousSequence_ = -1;
    if (!ReadAhead(ids_[index], index, h)) disk_.ReadSector(ids_[index], h, buffer_);
    Check(h, index);
    if (index + 1 < ids_.size() ? h.next != ids_[index + 1] : h.next != tail_.next) disk_.Corrupt();
    sectorHeader_ = h;
    previousSequence_ = int64_t(index);
    return true;
}

// Makes the buffered sector the chain's last, holding `used` bytes. Each write changes one field
// of the sector header and nothing else, so a write that stops or tears leaves the old sector or
// the new, never a sector short of full with another after it nor bytes of neither content. The
// data area keeps its bytes: nothing past `used` is ever read.
void TCompoundStream::EndHere(uint32_t used) {
    if (sectorHeader_.next != 0) {
        sectorHeader_.next = 0;  // the sector is still full here
        StoreSector();
    }
    if (sectorHeader_.used != used) {
        sectorHeader_.used = used;
        StoreSector();
    }
}

void TCompoundStream::StoreSector() {
    aheadCount_ = 0;
    disk_.WriteSector(ids_[size_t(previousSequence_)], sectorHeader_, buffer_);
    if (size_t(previousSequence_) + 1 == ids_.size()) tail_ = sectorHeader_;
}

// How many sectors a take from the host file at `id` (the chain's `index`th) reads: no further
// than the item reaches, so a small file costs one sector's read; a take that goes on where the
// last one ended reads more than the last.
uint32_t TCompoundStream::AheadWant(uint32_t id, size_t index) const {
    const uint32_t window = aheadEnd_ != 0 && id == aheadEnd_ ? aheadWindow_ : kAheadSectors;
    const int64_t rest = int64_t(entry_->entry.size) - int64_t(index) * kDataSize;
    return uint32_t(std::clamp<int64_t>((rest + kDataSize - 1) / kDataSize, 1, window));
}

// The sector `id`, the chain's `index`th, from the sectors read ahead, reading the next ones when
// it is not among them; null leaves it to the plain read.
const uint8_t* TCompoundStream::AheadBytes(uint32_t id, size_t index) {
    if (!(aheadCount_ && id >= aheadFirst_ && id < aheadFirst_ + aheadCount_)) {
        aheadCount_ = 0;
        if (id < 1 || id >= disk_.TotalSectorsLocked()) return nullptr;  // the plain read reports it
        const uint32_t want = AheadWant(id, index);
        if (want == 1) return nullptr;
        if (aheadRoom_ < want) {
            ahead_.reset();
            ahead_.reset(new uint8_t[size_t(want) * kSectorSize]);
            aheadRoom_ = want;
        }
        aheadWindow_ = std::min(std::max(want, kAheadSectors) * 2, kAheadMostSectors);
        aheadFirst_ = id;
        aheadCount_ = disk_.ReadSectorRun(id, ahead_.get(), want);
        aheadEnd_ = aheadCount_ ? id + aheadCount_ : 0;
        if (aheadCount_ == 0) return nullptr;  // a short last sector: the plain read judges it
    }
    return ahead_.get() + size_t(id - aheadFirst_) * kSectorSize;
}

bool TCompoundStream::ReadAhead(uint32_t id, size_t index, TCompoundSectorHeader& h) {
    const uint8_t* raw = AheadBytes(id, index);
    if (!raw) return false;
    h = DecodeSectorHeader(raw);
    std::memcpy(buffer_, raw + kSectorHeaderSize, kDataSize);
    return true;
}

// The id of the chain's `index`th sector when the ids met so far reach it; false at the chain's
// end or past what is known.
bool TCompoundStream::NextId(size_t index, uint32_t& id) const {
    if (index > ids_.size()) return false;
    if (index < ids_.size()) {
        id = ids_[index];
        return true;
    }
    id = ids_.empty() ? entry_->entry.firstSector : tail_.next;
    return ids_.empty() || id != 0;
}

// The header of sector `id`, the chain's `index`th, given its raw bytes: checked as LoadSector
// checks it and added to the ids met when it is the next of them.
TCompoundSectorHeader TCompoundStream::TakeHeader(size_t index, uint32_t id, const uint8_t* raw) {
    const TCompoundSectorHeader h = DecodeSectorHeader(raw);
    Check(h, index);
    if (index == ids_.size()) {
        ids_.push_back(id);
        tail_ = h;
    } else if (index + 1 < ids_.size() ? h.next != ids_[index + 1] : h.next != tail_.next) {
        disk_.Corrupt();
    }
    return h;
}

// For a request that holds at least what a take of read-ahead would read: the sectors from the
// chain's `index`th (id `id`) on come from the host file straight into `out` in one transfer and
// their data is moved together there, one copy fewer. Every header is checked before its data is
// moved, and the run stops where the chain leaves the ids that follow on. Returns the bytes
// placed (0: not done here); `ended` tells that the chain's last sector was among them.
int64_t TCompoundStream::ReadDirect(size_t index, uint32_t id, uint8_t* out, int64_t room, bool& ended) {
    if (id < 1 || id >= disk_.TotalSectorsLocked()) return 0;  // the plain read reports it
    const int64_t rest = int64_t(entry_->entry.size) - int64_t(index) * kDataSize;
    const uint32_t count = uint32_t(std::min<int64_t>(room / kSectorSize, (rest + kDataSize - 1) / kDataSize));
    if (count < 2 || count < AheadWant(id, index)) return 0;
    // What was read ahead earlier is let go: no read serves sectors older than the last transfer.
    aheadCount_ = 0;
    const uint32_t got = disk_.ReadSectorRun(id, out, count);
    aheadEnd_ = got ? id + got : 0;
    int64_t done = 0;
    for (uint32_t i = 0; i < got; ++i) {
        // Sector i's data lands at i × 1024, below its own bytes and short of the next header.
        const TCompoundSectorHeader h = TakeHeader(index + i, id + i, out + size_t(i) * kSectorSize);
        std::memmove(out + done, out + size_t(i) * kSectorSize + kSectorHeaderSize, h.used);
        done += h.used;
        if (h.used < kDataSize) {
            ended = true;
            break;
        }
        if (h.next != id + i + 1) break;  // the chain goes on elsewhere
    }
    return done;
}

// Whole sectors from the chain's `index`th on, into `out` (room for `room` bytes): from the host
// file straight into `out` when the request is large enough, else copied from the sectors read
// ahead. The buffered sector stays as it was. Returns the bytes placed; what it leaves,
// LoadSector takes.
int64_t TCompoundStream::ReadWhole(size_t index, uint8_t* out, int64_t room) {
    int64_t done = 0;
    while (room - done >= int64_t(kDataSize)) {
        uint32_t id;
        if (!NextId(index, id)) break;
        if (!(aheadCount_ && id >= aheadFirst_ && id < aheadFirst_ + aheadCount_)) {
            bool ended = false;
            if (const int64_t n = ReadDirect(index, id, out + done, room - done, ended)) {
                done += n;
                index += size_t(n / kDataSize);
                if (ended) break;
                continue;
            }
        }
        const uint8_t* raw = AheadBytes(id, index);
        if (!raw) break;
        const TCompoundSectorHeader h = TakeHeader(index, id, raw);
        if (h.used == 0) break;
        std::memcpy(out + done, raw + kSectorHeaderSize, h.used);
        done += h.used;
        ++index;
        if (h.used < kDataSize) break;  // the chain's last sector
    }
    return done;
}

// Puts the buffered sector into the run, which is written when it breaks or the write ends.
void TCompoundStream::QueueCurrent(int64_t writeEnd) {
    aheadCount_ = 0;
    uint32_t id = ids_[size_t(previousSequence_)];
    uint8_t* slot;
    if (runCount_ && id == runFirst_ + runCount_ - 1) {
        slot = run_.data() + size_t(runCount_ - 1) * kSectorSize;  // the same sector again
    } else {
        if (runCount_ && (id != runFirst_ + runCount_ || runCount_ == kRunSectors)) FlushRun();
        if (runCount_ == 0) runFirst_ = id;
        run_.resize(size_t(runCount_ + 1) * kSectorSize);
        slot = run_.data() + size_t(runCount_) * kSectorSize;
        ++runCount_;
    }
    EncodeSectorHeader(sectorHeader_, slot);
    std::memcpy(slot + kSectorHeaderSize, buffer_, kDataSize);
    runWriteEnd_ = std::max(runWriteEnd_, writeEnd);
    if (size_t(previousSequence_) + 1 == ids_.size()) tail_ = sectorHeader_;
}

// Free-list sectors leave the list on disk before they are overwritten; new sectors are written
// before the header counts them; then the sector ahead of the run links to it; then the entry's
// size grows by what the run holds.
void TCompoundStream::FlushRun() {
    if (runCount_) {
        if (runTake_ == TTake::FreeList) {
            disk_.WriteHeader();
            runHeaderWritten_ = true;
        }
        disk_.WriteSectorRun(runFirst_, run_.data(), runCount_);
        runCount_ = 0;
        if (runTake_ == TTake::New) disk_.WriteHeader();
        runTaken_.clear();
        runTake_ = TTake::None;
        runHeaderWritten_ = false;
        if (linkPending_) {
            disk_.WriteSectorHeader(linkFrom_, linkHeader_);
            linkPending_ = false;
        }
    }
    if (runWriteEnd_ > int64_t(entry_->entry.size)) entry_->entry.size = uint32_t(runWriteEnd_);
    runWriteEnd_ = 0;
}

// After a failure: what never reached the file is forgotten. Sectors the run added go back where
// they came from unless the file may already hold them elsewhere; those stay lost.
void TCompoundStream::DropRun() {
    if (!runTaken_.empty()) {
        TCompoundHeader& header = disk_.Header();
        for (auto it = runTaken_.rbegin(); it != runTaken_.rend(); ++it) {
            if (runTake_ == TTake::Held && held_ && held_->taken > 0)
                --held_->taken;
            else if (runTake_ == TTake::New)
                disk_.GiveBackNewSectors(1);
            else if (runTake_ == TTake::FreeList && !runHeaderWritten_)
                header.freeHead = *it;  // its header on disk still links to the old next
        }
    }
    runTaken_.clear();
    runTake_ = TTake::None;
    runHeaderWritten_ = false;
    linkPending_ = false;
    freeAheadCount_ = 0;
    runCount_ = 0;
    runWriteEnd_ = 0;
    ids_.clear();
    previousSequence_ = -1;
    aheadCount_ = 0;
}

// Moves the buffer to the sector after the current one, adding a sector when the chain ends
// here. The current sector is full and has been queued.
void TCompoundStream::Advance() {
    size_t next = size_t(previousSequence_) + 1;
    if (LoadSector(next)) return;
    uint32_t prev = ids_[next - 1];
    TTake take = held_ && !held_->Empty()        ? TTake::Held
                 : disk_.Header().freeHead != 0 ? TTake::FreeList
                                                 : TTake::New;
    // The run goes on when `prev` is its last sector and was added by it, and the new sector
    // follows on and comes from the same place.
    bool prevAdded = !runTaken_.empty() && runTaken_.back() == prev && runFirst_ + runCount_ - 1 == prev;
    uint32_t id;
    if (take == TTake::Held)
        id = held_->ids[held_->taken];
    else if (take == TTake::FreeList)
        id = disk_.Header().freeHead;
    else
        id = disk_.TotalSectorsLocked();
    bool inRun = prevAdded && take == runTake_ && id == prev + 1 && runCount_ < kRunSectors;
    if (!inRun) {
        // A run of its own, linked from `prev` once it is on disk.
        FlushRun();
        linkPending_ = true;
        linkFrom_ = prev;
        linkHeader_ = tail_;
        linkHeader_.next = id;
        runTake_ = take;
    }
    // Taken in memory only: the run's flush writes what makes it count on disk.
    if (take == TTake::Held)
        ++held_->taken;
    else if (take == TTake::FreeList)
        id = TakeFreeHead();
    else
        id = disk_.TakeNewSector();
    runTaken_.push_back(id);
    if (inRun) PutU32(run_.data() + size_t(runCount_ - 1) * kSectorSize + 8, id);
    tail_.next = id;
    ids_.push_back(id);
    tail_ = sectorHeader_ = {uint32_t(next), 0, 0};
    std::memset(buffer_, 0, sizeof buffer_);
    previousSequence_ = int64_t(next);
}

// Takes the free list's head, checking it as any allocation does: stamped free, its next within
// the file. The headers are read a window at a time: a freed chain lies on the list in reverse
// order, so while the list is seen to run downwards a window ends at the head.
uint32_t TCompoundStream::TakeFreeHead() {
    TCompoundHeader& header = disk_.Header();
    uint32_t head = header.freeHead;
    if (head == 0 || head >= disk_.TotalSectorsLocked()) disk_.Corrupt();
    if (!(freeAheadCount_ && head >= freeAheadFirst_ && head < freeAheadFirst_ + freeAheadCount_)) {
        freeAhead_.resize(size_t(kRunSectors) * kSectorSize);
        freeAheadFirst_ = !freeDownwards_ ? head : head > kRunSectors ? head - (kRunSectors - 1) : 1;
        freeAheadCount_ = disk_.ReadSectorRun(freeAheadFirst_, freeAhead_.data(), kRunSectors);
    }
    const bool inWindow = head >= freeAheadFirst_ && head < freeAheadFirst_ + freeAheadCount_;
    TCompoundSectorHeader h = inWindow ? DecodeSectorHeader(freeAhead_.data() + size_t(head - freeAheadFirst_) * kSectorSize)
                                              : disk_.ReadSectorHeader(head);
    if (h.sequence != kFreeSequence || h.next >= disk_.TotalSectorsLocked() || h.next == head) disk_.Corrupt();
    freeDownwards_ = h.next != 0 && h.next < head;
    header.freeHead = h.next;
    disk_.MarkHeaderDirty();
    return head;
}

void TCompoundStream::WriteBytes(const uint8_t* data, int64_t count, bool zeros) {
    freeAheadCount_ = 0;  // what was free when last looked at may not be now
    int64_t done = 0;
    while (done < count) {
        size_t index = size_t(position_ / kDataSize);
        uint32_t off = uint32_t(position_ % kDataSize);
        if (off == 0 && index > 0 && !(previousSequence_ >= 0 && size_t(previousSequence_) == index)) {
            // At a sector boundary: the previous sector is full; step on, appending as needed.
            if (!LoadSector(index - 1)) disk_.Corrupt();
            Advance();
        } else if (!LoadSector(index)) {
            disk_.Corrupt();  // the chain is shorter than the item's size
        }
        uint32_t n = uint32_t(std::min<int64_t>(count - done, kDataSize - off));
        if (zeros)
            std::memset(buffer_ + off, 0, n);
        else
            std::memcpy(buffer_ + off, data + done, n);
        sectorHeader_.used = std::max(sectorHeader_.used, off + n);
        Changed();
        done += n;
        position_ += n;
        QueueCurrent(position_);
    }
    FlushRun();
}

int32_t TCompoundStream::Write(const void* buffer, int32_t count, bool touch) {
    TCompoundStore::Lock lock(disk_.Mutex());
    if (mode_ == TCompoundMode::Read) throw ECompoundError(TCompoundFault::ReadOnly, "Access Denied");
    Sync();
    if (count <= 0) return 0;
    int64_t room = kMaxItemSize - position_;
    if (room <= 0) throw ECompoundError(TCompoundFault::Full, "Derizur Azuv has reached its maxium size.");
    int64_t n = std::min<int64_t>(count, room);
    try {
        if (position_ > entry_->entry.size) {
            int64_t at = position_;
            position_ = entry_->entry.size;
            WriteBytes(nullptr, at - position_, true);
        }
        WriteBytes(static_cast<const uint8_t*>(buffer), n, false);
    } catch (...) {
        // Whatever reached the file stays recorded in the entry; the buffer may hold bytes that
        // did not, so it is dropped.
        DropRun();
        try {
            if (touch) TouchEntry();
            disk_.WriteHeaderIfDirty();
        } catch (...) {
        }
        throw;
    }
    if (touch) {
        TouchEntry();
        disk_.WriteHeaderIfDirty();
    }
    return int32_t(n);
}

// Under the in-process part of the lock: what the stream has read ahead is served from memory,
// and every transfer from the host file takes the whole lock for itself. A read that fails
// leaves the position where it was.
int32_t TCompoundStream::Read(void* buffer, int32_t count) {
    TLocalLock lock(disk_.Mutex());
    Sync();
    int64_t size = entry_->entry.size;
    if (count <= 0 || position_ >= size) return 0;
    int64_t want = std::min<int64_t>(count, size - position_);
    auto* out = static_cast<uint8_t*>(buffer);
    const int64_t start = position_;
    int64_t done = 0;
    try {
        while (done < want) {
            size_t index = size_t(position_ / kDataSize);
            uint32_t off = uint32_t(position_ % kDataSize);
            if (off == 0 && want - done >= int64_t(kDataSize)) {
                if (int64_t n = ReadWhole(index, out + done, want - done)) {
                    done += n;
                    position_ += n;
                    continue;
                }
            }
            if (!LoadSector(index) || sectorHeader_.used <= off) break;  // the chain ends before the size says
            uint32_t n = uint32_t(std::min<int64_t>(want - done, sectorHeader_.used - off));
            std::memcpy(out + done, buffer_ + off, n);
            done += n;
            position_ += n;
        }
    } catch (...) {
        position_ = start;
        throw;
    }
    return int32_t(done);
}

int64_t TCompoundStream::Seek(int64_t offset, TCompoundOrigin origin) {
    TLocalLock lock(disk_.Mutex());
    int64_t base = origin == TCompoundOrigin::Beginning ? 0
                   : origin == TCompoundOrigin::End     ? int64_t(entry_->entry.size)
                                                        : position_;
    offset = std::clamp<int64_t>(offset, -2 * kMaxItemSize, 2 * kMaxItemSize);
    int64_t target = base + offset;
    if (target < 0) return -1;
    position_ = std::min(target, kMaxItemSize);
    return position_;
}

void TCompoundStream::SetSize(int64_t newSize) {
    TCompoundStore::Lock lock(disk_.Mutex());
    if (mode_ == TCompoundMode::Read) throw ECompoundError(TCompoundFault::ReadOnly, "Access Denied");
    Sync();
    newSize = std::clamp<int64_t>(newSize, 0, kMaxItemSize);
    int64_t size = entry_->entry.size;
    if (newSize > size) {
        position_ = size;
        try {
            WriteBytes(nullptr, newSize - size, true);
        } catch (...) {
            DropRun();
            try {
                TouchEntry();
            } catch (...) {
            }
            throw;
        }
    } else {
        // The sector that keeps the new end; everything after it is freed.
        size_t keep = newSize == 0 ? 0 : size_t((newSize - 1) / kDataSize);
        if (!LoadSector(keep)) disk_.Corrupt();
        uint32_t rest = sectorHeader_.next;
        if (rest != 0) disk_.CollectChain(rest, uint32_t(keep + 1));
        // The entry gives up the bytes before the chain does, so that however the rest stops it
        // claims no more than the chain holds. When that fails, nothing has changed.
        if (newSize < size) {
            entry_->entry.size = uint32_t(newSize);
            try {
                TouchEntry();
            } catch (...) {
                entry_->entry.size = uint32_t(size);
                throw;
            }
        }
        try {
            EndHere(uint32_t(newSize - int64_t(keep) * kDataSize));
        } catch (...) {
            ids_.clear();  // the buffer may hold what the file does not
            previousSequence_ = -1;
            Changed();
            throw;
        }
        ids_.resize(keep + 1);
        tail_ = sectorHeader_;
        Changed();
        if (rest != 0) disk_.FreeChain(rest, uint32_t(keep + 1));
    }
    entry_->entry.size = uint32_t(newSize);
    position_ = newSize;
    TouchEntry();
}

void TCompoundStream::TouchEntry() {
    TCompoundStore::Lock lock(disk_.Mutex());
    entry_->entry.written = CompoundNow();
    if (folder_) folder_(*entry_);
}
