#include "FileSys/CompoundChain.h"

#include <algorithm>
#include <cstring>

using namespace Compound;

TCompoundChain::TCompoundChain(TCompoundStore& store, std::shared_ptr<TCompoundRecord> record, TCompoundMode mode,
                               WriteBack writeBack)
    : store_(store), rec_(std::move(record)), mode_(mode), writeBack_(std::move(writeBack)) {
    TCompoundStore::Lock lock(store_.Mutex());
    Sync();
    gen_ = rec_->generation;
    if (mode_ != TCompoundMode::Rewrite) return;
    // Reset the first sector and hold the rest of the chain, whatever the stored size says.
    if (!LoadSector(0)) store_.Corrupt();
    uint32_t rest = hdr_.next;
    std::vector<uint32_t> tail;
    if (rest != 0) tail = store_.CollectChain(rest, 1);  // check the tail before anything changes
    try {
        // The chain ends at its first sector (still full), then that sector empties: each write
        // leaves the old content or a beginning of it. Once the first is written the tail is this
        // stream's; a later failure frees it.
        if (rest != 0) {
            hdr_.next = 0;
            Changed();
            StoreSector();
            held_ = store_.Reserve(std::move(tail));
        }
        ids_.resize(1);
        tail_ = hdr_;
        EndHere(0);
        Changed();
        rec_->entry.size = 0;
        TouchEntry();
    } catch (...) {
        Changed();  // the buffer may hold what the file does not
        if (held_) {
            try {
                store_.ReleaseReserve(held_);
            } catch (...) {
            }
        }
        throw;
    }
}

TCompoundChain::~TCompoundChain() {
    if (!held_) return;
    try {
        store_.ReleaseReserve(held_);
    } catch (...) {
        // The sectors stay lost; a scan frees them.
    }
}

// A damaged entry may claim more than the whole file holds; no reader gets to size a buffer by
// that: the chain cannot hold more bytes than the file has sectors.
int64_t TCompoundChain::Size() const {
    TCompoundStore::Lock lock(store_.Mutex());
    return std::min<int64_t>(rec_->entry.size, (int64_t(store_.TotalSectorsLocked()) - 1) * kDataSize);
}

// Drops what this stream cached when another stream changed the chain since.
void TCompoundChain::Sync() {
    if (store_.Closed()) throw ECompoundError(TCompoundFault::Gone, "The stealth drive \"" + store_.Name() + "\" is closed.");
    if (rec_->deleted) throw ECompoundError(TCompoundFault::Gone, "The item no longer exists");
    if (gen_ != rec_->generation) {
        ids_.clear();
        cur_ = -1;
        aheadCount_ = 0;
        gen_ = rec_->generation;
    }
}

// A sector of a sound chain: its place in the sequence, a used count within the data area, a
// next id within the file, and full when another sector follows.
void TCompoundChain::Check(const TCompoundSectorHeader& h, size_t index) const {
    if (h.sequence != index || h.used > kDataSize || h.next >= store_.TotalSectorsLocked() ||
        (h.next != 0 && h.used != kDataSize))
        store_.Corrupt();
}

bool TCompoundChain::LoadSector(size_t index) {
    if (cur_ >= 0 && size_t(cur_) == index) return true;
    while (ids_.size() <= index) {
        uint32_t id = ids_.empty() ? rec_->entry.firstSector : tail_.next;
        if (!ids_.empty() && id == 0) return false;
        if (ids_.size() == index) {
            // The sector wanted: read it whole, with the sectors after it when they follow on.
            TCompoundSectorHeader h;
            cur_ = -1;
            if (!ReadAhead(id, index, h)) store_.ReadSector(id, h, data_);
            Check(h, index);
            ids_.push_back(id);
            tail_ = hdr_ = h;
            cur_ = int64_t(index);
            return true;
        }
        TCompoundSectorHeader h = store_.ReadSectorHeader(id);
        Check(h, ids_.size());
        ids_.push_back(id);
        tail_ = h;
    }
    TCompoundSectorHeader h;
    cur_ = -1;
    if (!ReadAhead(ids_[index], index, h)) store_.ReadSector(ids_[index], h, data_);
    Check(h, index);
    if (index + 1 < ids_.size() ? h.next != ids_[index + 1] : h.next != tail_.next) store_.Corrupt();
    hdr_ = h;
    cur_ = int64_t(index);
    return true;
}

// Makes the buffered sector the chain's last, holding `used` bytes. Each write changes one field
// of the sector header and nothing else, so a write that stops or tears leaves the old sector or
// the new, never a sector short of full with another after it nor bytes of neither content. The
// data area keeps its bytes: nothing past `used` is ever read.
void TCompoundChain::EndHere(uint32_t used) {
    if (hdr_.next != 0) {
        hdr_.next = 0;  // the sector is still full here
        StoreSector();
    }
    if (hdr_.used != used) {
        hdr_.used = used;
        StoreSector();
    }
}

void TCompoundChain::StoreSector() {
    aheadCount_ = 0;
    store_.WriteSector(ids_[size_t(cur_)], hdr_, data_);
    if (size_t(cur_) + 1 == ids_.size()) tail_ = hdr_;
}

bool TCompoundChain::ReadAhead(uint32_t id, size_t index, TCompoundSectorHeader& h) {
    if (!(aheadCount_ && id >= aheadFirst_ && id < aheadFirst_ + aheadCount_)) {
        aheadCount_ = 0;
        if (id < 1 || id >= store_.TotalSectorsLocked()) return false;  // the plain read reports it
        // No further than the item reaches: a small file costs one sector's read.
        int64_t rest = int64_t(rec_->entry.size) - int64_t(index) * kDataSize;
        uint32_t want = uint32_t(std::clamp<int64_t>((rest + kDataSize - 1) / kDataSize, 1, kAheadSectors));
        if (want == 1) return false;
        ahead_.resize(size_t(want) * kSectorSize);
        aheadFirst_ = id;
        aheadCount_ = store_.ReadSectorRun(id, ahead_.data(), want);
        if (aheadCount_ == 0) return false;  // a short last sector: the plain read judges it
    }
    const uint8_t* raw = ahead_.data() + size_t(id - aheadFirst_) * kSectorSize;
    h = DecodeSectorHeader(raw);
    std::memcpy(data_, raw + kSectorHeaderSize, kDataSize);
    return true;
}

// Puts the buffered sector into the run, which is written when it breaks or the write ends.
void TCompoundChain::QueueCurrent(int64_t writeEnd) {
    aheadCount_ = 0;
    uint32_t id = ids_[size_t(cur_)];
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
    EncodeSectorHeader(hdr_, slot);
    std::memcpy(slot + kSectorHeaderSize, data_, kDataSize);
    runWriteEnd_ = std::max(runWriteEnd_, writeEnd);
    if (size_t(cur_) + 1 == ids_.size()) tail_ = hdr_;
}

// Free-list sectors leave the list on disk before they are overwritten; new sectors are written
// before the header counts them; then the sector ahead of the run links to it; then the entry's
// size grows by what the run holds.
void TCompoundChain::FlushRun() {
    if (runCount_) {
        if (runTake_ == TTake::FreeList) {
            store_.WriteHeader();
            runHeaderWritten_ = true;
        }
        store_.WriteSectorRun(runFirst_, run_.data(), runCount_);
        runCount_ = 0;
        if (runTake_ == TTake::New) store_.WriteHeader();
        runTaken_.clear();
        runTake_ = TTake::None;
        runHeaderWritten_ = false;
        if (linkPending_) {
            store_.WriteSectorHeader(linkFrom_, linkHeader_);
            linkPending_ = false;
        }
    }
    if (runWriteEnd_ > int64_t(rec_->entry.size)) rec_->entry.size = uint32_t(runWriteEnd_);
    runWriteEnd_ = 0;
}

// After a failure: what never reached the file is forgotten. Sectors the run added go back where
// they came from unless the file may already hold them elsewhere; those stay lost.
void TCompoundChain::DropRun() {
    if (!runTaken_.empty()) {
        TCompoundHeader& header = store_.Header();
        for (auto it = runTaken_.rbegin(); it != runTaken_.rend(); ++it) {
            if (runTake_ == TTake::Held && held_ && held_->taken > 0)
                --held_->taken;
            else if (runTake_ == TTake::New)
                store_.GiveBackNewSectors(1);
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
    cur_ = -1;
    aheadCount_ = 0;
}

// Moves the buffer to the sector after the current one, adding a sector when the chain ends
// here. The current sector is full and has been queued.
void TCompoundChain::Advance() {
    size_t next = size_t(cur_) + 1;
    if (LoadSector(next)) return;
    uint32_t prev = ids_[next - 1];
    TTake take = held_ && !held_->Empty()        ? TTake::Held
                 : store_.Header().freeHead != 0 ? TTake::FreeList
                                                 : TTake::New;
    // The run goes on when `prev` is its last sector and was added by it, and the new sector
    // follows on and comes from the same place.
    bool prevAdded = !runTaken_.empty() && runTaken_.back() == prev && runFirst_ + runCount_ - 1 == prev;
    uint32_t id;
    if (take == TTake::Held)
        id = held_->ids[held_->taken];
    else if (take == TTake::FreeList)
        id = store_.Header().freeHead;
    else
        id = store_.TotalSectorsLocked();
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
        id = store_.TakeNewSector();
    runTaken_.push_back(id);
    if (inRun) PutU32(run_.data() + size_t(runCount_ - 1) * kSectorSize + 8, id);
    tail_.next = id;
    ids_.push_back(id);
    tail_ = hdr_ = {uint32_t(next), 0, 0};
    std::memset(data_, 0, sizeof data_);
    cur_ = int64_t(next);
}

// Takes the free list's head, checking it as any allocation does: stamped free, its next within
// the file. The headers are read a window at a time: a freed chain lies on the list in reverse
// order, so while the list is seen to run downwards a window ends at the head.
uint32_t TCompoundChain::TakeFreeHead() {
    TCompoundHeader& header = store_.Header();
    uint32_t head = header.freeHead;
    if (head == 0 || head >= store_.TotalSectorsLocked()) store_.Corrupt();
    if (!(freeAheadCount_ && head >= freeAheadFirst_ && head < freeAheadFirst_ + freeAheadCount_)) {
        freeAhead_.resize(size_t(kRunSectors) * kSectorSize);
        freeAheadFirst_ = !freeDownwards_ ? head : head > kRunSectors ? head - (kRunSectors - 1) : 1;
        freeAheadCount_ = store_.ReadSectorRun(freeAheadFirst_, freeAhead_.data(), kRunSectors);
    }
    const bool inWindow = head >= freeAheadFirst_ && head < freeAheadFirst_ + freeAheadCount_;
    TCompoundSectorHeader h = inWindow ? DecodeSectorHeader(freeAhead_.data() + size_t(head - freeAheadFirst_) * kSectorSize)
                                              : store_.ReadSectorHeader(head);
    if (h.sequence != kFreeSequence || h.next >= store_.TotalSectorsLocked() || h.next == head) store_.Corrupt();
    freeDownwards_ = h.next != 0 && h.next < head;
    header.freeHead = h.next;
    store_.MarkHeaderDirty();
    return head;
}

void TCompoundChain::WriteBytes(const uint8_t* data, int64_t count, bool zeros) {
    freeAheadCount_ = 0;  // what was free when last looked at may not be now
    int64_t done = 0;
    while (done < count) {
        size_t index = size_t(pos_ / kDataSize);
        uint32_t off = uint32_t(pos_ % kDataSize);
        if (off == 0 && index > 0 && !(cur_ >= 0 && size_t(cur_) == index)) {
            // At a sector boundary: the previous sector is full; step on, appending as needed.
            if (!LoadSector(index - 1)) store_.Corrupt();
            Advance();
        } else if (!LoadSector(index)) {
            store_.Corrupt();  // the chain is shorter than the item's size
        }
        uint32_t n = uint32_t(std::min<int64_t>(count - done, kDataSize - off));
        if (zeros)
            std::memset(data_ + off, 0, n);
        else
            std::memcpy(data_ + off, data + done, n);
        hdr_.used = std::max(hdr_.used, off + n);
        Changed();
        done += n;
        pos_ += n;
        QueueCurrent(pos_);
    }
    FlushRun();
}

int32_t TCompoundChain::Write(const void* buffer, int32_t count, bool touch) {
    TCompoundStore::Lock lock(store_.Mutex());
    if (mode_ == TCompoundMode::Read) throw ECompoundError(TCompoundFault::ReadOnly, "Access Denied");
    Sync();
    if (count <= 0) return 0;
    int64_t room = kMaxItemSize - pos_;
    if (room <= 0) throw ECompoundError(TCompoundFault::Full, "Derizur Azuv has reached its maxium size.");
    int64_t n = std::min<int64_t>(count, room);
    try {
        if (pos_ > rec_->entry.size) {
            int64_t at = pos_;
            pos_ = rec_->entry.size;
            WriteBytes(nullptr, at - pos_, true);
        }
        WriteBytes(static_cast<const uint8_t*>(buffer), n, false);
    } catch (...) {
        // Whatever reached the file stays recorded in the entry; the buffer may hold bytes that
        // did not, so it is dropped.
        DropRun();
        try {
            if (touch) TouchEntry();
            store_.WriteHeaderIfDirty();
        } catch (...) {
        }
        throw;
    }
    if (touch) {
        TouchEntry();
        store_.WriteHeaderIfDirty();
    }
    return int32_t(n);
}

int32_t TCompoundChain::Read(void* buffer, int32_t count) {
    TCompoundStore::Lock lock(store_.Mutex());
    Sync();
    int64_t size = rec_->entry.size;
    if (count <= 0 || pos_ >= size) return 0;
    int64_t want = std::min<int64_t>(count, size - pos_);
    auto* out = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < want) {
        size_t index = size_t(pos_ / kDataSize);
        uint32_t off = uint32_t(pos_ % kDataSize);
        if (!LoadSector(index) || hdr_.used <= off) break;  // the chain ends before the size says
        uint32_t n = uint32_t(std::min<int64_t>(want - done, hdr_.used - off));
        std::memcpy(out + done, data_ + off, n);
        done += n;
        pos_ += n;
    }
    return int32_t(done);
}

int64_t TCompoundChain::Seek(int64_t offset, TCompoundOrigin origin) {
    TCompoundStore::Lock lock(store_.Mutex());
    int64_t base = origin == TCompoundOrigin::Beginning ? 0
                   : origin == TCompoundOrigin::End     ? int64_t(rec_->entry.size)
                                                        : pos_;
    offset = std::clamp<int64_t>(offset, -2 * kMaxItemSize, 2 * kMaxItemSize);
    int64_t target = base + offset;
    if (target < 0) return -1;
    pos_ = std::min(target, kMaxItemSize);
    return pos_;
}

void TCompoundChain::SetSize(int64_t newSize) {
    TCompoundStore::Lock lock(store_.Mutex());
    if (mode_ == TCompoundMode::Read) throw ECompoundError(TCompoundFault::ReadOnly, "Access Denied");
    Sync();
    newSize = std::clamp<int64_t>(newSize, 0, kMaxItemSize);
    int64_t size = rec_->entry.size;
    if (newSize > size) {
        pos_ = size;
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
        if (!LoadSector(keep)) store_.Corrupt();
        uint32_t rest = hdr_.next;
        if (rest != 0) store_.CollectChain(rest, uint32_t(keep + 1));
        try {
            EndHere(uint32_t(newSize - int64_t(keep) * kDataSize));
        } catch (...) {
            ids_.clear();  // the buffer may hold what the file does not
            cur_ = -1;
            Changed();
            throw;
        }
        ids_.resize(keep + 1);
        tail_ = hdr_;
        Changed();
        rec_->entry.size = uint32_t(newSize);
        if (rest != 0) store_.FreeChain(rest, uint32_t(keep + 1));
    }
    rec_->entry.size = uint32_t(newSize);
    pos_ = newSize;
    TouchEntry();
}

void TCompoundChain::TouchEntry() {
    TCompoundStore::Lock lock(store_.Mutex());
    rec_->entry.written = CompoundNow();
    if (writeBack_) writeBack_(*rec_);
}
