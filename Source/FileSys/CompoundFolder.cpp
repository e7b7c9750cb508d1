#include "FileSys/CompoundFolder.h"

#include <exception>
#include <unordered_set>

using namespace Compound;

std::shared_ptr<TCompoundFolder> TCompoundFolder::OpenRoot(TCompoundStore& store) {
    TCompoundStore::Lock lock(store.Mutex());
    auto root = store.Root();
    if (auto live = root->folder.lock()) return live;
    auto folder = std::make_shared<TCompoundFolder>(store, root, nullptr);
    root->folder = folder;
    return folder;
}

std::shared_ptr<TCompoundFolder> TCompoundFolder::OpenChild(const RecordPtr& record) {
    TCompoundStore::Lock lock(store_.Mutex());
    CheckAlive();
    if (!Holds(record) || !record->entry.IsFolder() || record->hidden)
        throw ECompoundError(TCompoundFault::General, "Not a folder of this folder");
    if (auto live = record->folder.lock()) return live;
    // A folder whose chain is one of its own ancestors' would show itself forever.
    for (const TCompoundFolder* f = this; f; f = f->parent_.get())
        if (f->self_->entry.firstSector == record->entry.firstSector) store_.Corrupt();
    auto folder = std::make_shared<TCompoundFolder>(store_, record, shared_from_this());
    record->folder = folder;
    return folder;
}

std::vector<TCompoundEntry> TCompoundFolder::ReadRecords(TCompoundStore& store, const RecordPtr& folder) {
    TCompoundStore::Lock lock(store.Mutex());
    TCompoundStream in(store, folder, TCompoundMode::Read, nullptr);
    uint32_t size = folder->entry.size;
    uint8_t raw[kEntrySize];
    if (size < 4 || in.Read(raw, 4) != 4) store.Corrupt();
    uint32_t count = GetU32(raw);
    // A damaged count or size must not decide how much memory is taken: no chain holds more
    // records than the file has sectors for, and the list grows only by records actually read.
    uint64_t room = (uint64_t(store.TotalSectorsLocked()) - 1) * kDataSize;
    if (count > (size - 4) / kEntrySize || count > room / kEntrySize) store.Corrupt();
    std::vector<TCompoundEntry> out;
    out.reserve(std::min<uint32_t>(count, 256));
    for (uint32_t i = 0; i < count; ++i) {
        if (in.Read(raw, kEntrySize) != int32_t(kEntrySize)) store.Corrupt();
        TCompoundEntry& e = out.emplace_back();
        if (!DecodeEntry(raw, e)) store.Corrupt();
        e.slot = i;
    }
    return out;
}

std::vector<TCompoundEntry> TCompoundFolder::ReadUsedRecords(TCompoundStore& store, const RecordPtr& folder) {
    std::vector<TCompoundEntry> records = ReadRecords(store, folder);
    std::vector<bool> leftover = LeftoverSlots(records);
    std::vector<TCompoundEntry> out;
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].IsFree() && !leftover[i]) out.push_back(std::move(records[i]));
    return out;
}

// The record's bytes as a free slot: only the name's first byte differs from the used record.
void TCompoundFolder::EncodeFreed(const TCompoundEntry& entry, uint8_t* raw) {
    EncodeEntry(entry, raw);
    raw[kEntryNameOffset] = 0;
}

std::vector<bool> TCompoundFolder::LeftoverSlots(const std::vector<TCompoundEntry>& records) {
    std::vector<bool> out(records.size(), false);
    std::unordered_set<uint32_t> firsts;
    for (size_t i = 0; i < records.size(); ++i)
        if (!records[i].IsFree() && !firsts.insert(records[i].firstSector).second) out[i] = true;
    return out;
}

TCompoundFolder::TCompoundFolder(TCompoundStore& store, RecordPtr self, std::shared_ptr<TCompoundFolder> parent)
    : store_(store), self_(std::move(self)), parent_(std::move(parent)) {
    TCompoundStore::Lock lock(store_.Mutex());
    std::vector<TCompoundEntry> entries = ReadRecords(store_, self_);
    std::vector<bool> leftover = LeftoverSlots(entries);
    slots_.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        if (leftover[i]) {
            slots_.push_back(Leftover(entries[i]));
            continue;
        }
        auto r = std::make_shared<TCompoundRecord>();
        r->entry = std::move(entries[i]);
        slots_.push_back(std::move(r));
        Index(slots_.size() - 1);
    }
}

TCompoundFolder::RecordPtr TCompoundFolder::Leftover(const TCompoundEntry& entry) {
    auto r = std::make_shared<TCompoundRecord>();
    r->entry = entry;
    r->hidden = r->leftover = true;
    ++leftovers_;
    return r;
}

// Puts a used record into the name index; a record with a name that breaks the rule, or that
// repeats one met earlier in slot order, stays hidden in its slot.
void TCompoundFolder::Index(size_t slot) {
    auto& r = *slots_[slot];
    if (r.entry.IsFree()) return;
    if (!IsValidCompoundName(r.entry.name) ||
        !byName_.emplace(CompoundNameKey(r.entry.name), slot).second)
        r.hidden = true;
}

bool TCompoundFolder::Alive() const {
    TCompoundStore::Lock lock(store_.Mutex());
    for (const TCompoundFolder* f = this; f; f = f->parent_.get())
        if (f->dead_ || f->self_->deleted) return false;
    return true;
}

void TCompoundFolder::CheckAlive() const {
    if (store_.Closed()) throw ECompoundError(TCompoundFault::Gone, "The stealth drive \"" + store_.Name() + "\" is closed.");
    if (!Alive()) throw ECompoundError(TCompoundFault::Gone, "The folder no longer exists");
}

std::vector<TCompoundFolder::RecordPtr> TCompoundFolder::Slots() const {
    TCompoundStore::Lock lock(store_.Mutex());
    return slots_;
}

std::vector<TCompoundFolder::RecordPtr> TCompoundFolder::Children() const {
    TCompoundStore::Lock lock(store_.Mutex());
    std::vector<RecordPtr> out;
    for (const auto& r : slots_)
        if (!r->entry.IsFree() && !r->hidden) out.push_back(r);
    return out;
}

TCompoundFolder::RecordPtr TCompoundFolder::Find(std::string_view name) const {
    TCompoundStore::Lock lock(store_.Mutex());
    auto it = byName_.find(CompoundNameKey(name));
    return it == byName_.end() ? nullptr : slots_[it->second];
}

bool TCompoundFolder::HasSubFolders() const {
    TCompoundStore::Lock lock(store_.Mutex());
    for (const auto& r : slots_)
        if (!r->entry.IsFree() && !r->hidden && r->entry.IsFolder()) return true;
    return false;
}

bool TCompoundFolder::Holds(const RecordPtr& record) const {
    return record && record->entry.slot < slots_.size() && slots_[record->entry.slot] == record;
}

TCompoundStream& TCompoundFolder::Stream() {
    if (!stream_) {
        std::weak_ptr<TCompoundFolder> parent = parent_;
        TCompoundStore* store = &store_;
        stream_ = std::make_unique<TCompoundStream>(
            store_, self_, TCompoundMode::ReadWrite, [parent, store](TCompoundRecord& r) {
                if (auto p = parent.lock())
                    p->UpdateEntry(r);
                else
                    store->WriteHeader();  // the root's entry lives in the header
            });
    }
    return *stream_;
}

void TCompoundFolder::UpdateEntry(TCompoundRecord& record) {
    TCompoundStore::Lock lock(store_.Mutex());
    if (!Alive()) return;  // a deleted folder's slots are gone with it
    StoreRecord(record);
    Stream().TouchEntry();
}

// The record's bytes only; the folder's own entry is touched by the caller afterwards, so a
// failure tells whether the record reached the file.
void TCompoundFolder::StoreRecord(const TCompoundRecord& record) {
    uint8_t raw[kEntrySize];
    EncodeEntry(record.entry, raw);
    StoreRaw(record.entry.slot, raw);
}

// A record that straddles two sectors may reach the file only in part; its slot is then written
// again, from memory, before the next record.
void TCompoundFolder::StoreRaw(uint32_t slot, const uint8_t* raw) {
    while (!dirtySlots_.empty()) {
        uint32_t dirty = dirtySlots_.back();
        if (dirty < slots_.size()) {
            uint8_t again[kEntrySize];
            EncodeEntry(slots_[dirty]->entry, again);
            WriteSlot(dirty, again);
        }
        dirtySlots_.pop_back();
    }
    try {
        WriteSlot(slot, raw);
    } catch (...) {
        dirtySlots_.push_back(slot);
        throw;
    }
}

void TCompoundFolder::WriteSlot(uint32_t slot, const uint8_t* raw) {
    auto& s = Stream();
    s.Seek(4 + int64_t(slot) * kEntrySize, TCompoundOrigin::Beginning);
    s.Write(raw, kEntrySize, false);
}

void TCompoundFolder::WriteCount() {
    uint8_t raw[4];
    PutU32(raw, uint32_t(slots_.size()));
    auto& s = Stream();
    s.Seek(0, TCompoundOrigin::Beginning);
    s.Write(raw, 4, false);
}

void TCompoundFolder::CheckNewName(std::string_view name, bool folder) const {
    if (IsCompoundNameTooLong(name))
        throw ECompoundError(TCompoundFault::InvalidName, folder ? "Directory name is too long" : "File name is too long");
    if (!IsValidCompoundName(name))
        throw ECompoundError(TCompoundFault::InvalidName, "\"" + std::string(name) + "\" is not a valid name.");
}

// The first free slot, or the count when every slot is in use.
size_t TCompoundFolder::AllocSlot() const {
    size_t slot = freeHint_;
    while (slot < slots_.size() && !(slots_[slot]->entry.IsFree() && !slots_[slot]->hidden)) ++slot;
    return slot;
}

// Writes a used record into a free slot, or past the count, so that the file shows it all at once
// whenever a write stops, whole or torn. In a free slot the record first goes in with its name's
// first byte 0 (still free, whatever part of it arrives), then that byte alone changes. Past the
// count, the record and then the folder's size reach the file before the caller writes the count.
void TCompoundFolder::Place(const TCompoundEntry& entry, bool appended) {
    uint8_t raw[kEntrySize];
    EncodeEntry(entry, raw);
    if (appended) {
        StoreRaw(entry.slot, raw);
        Stream().TouchEntry();
        return;
    }
    uint8_t free[kEntrySize];
    EncodeFreed(entry, free);
    StoreRaw(entry.slot, free);
    StoreRaw(entry.slot, raw);
}

// Frees the slots of leftover records, one name byte each, before the folder changes.
void TCompoundFolder::Tidy() {
    for (size_t i = 0; leftovers_ > 0 && i < slots_.size(); ++i) {
        if (!slots_[i]->leftover) continue;
        uint8_t raw[kEntrySize];
        EncodeFreed(slots_[i]->entry, raw);
        StoreRaw(uint32_t(i), raw);
        auto freed = std::make_shared<TCompoundRecord>();
        freed->entry = slots_[i]->entry;
        freed->entry.name.clear();
        slots_[i] = freed;
        --leftovers_;
        freeHint_ = std::min(freeHint_, i);
    }
}

TCompoundFolder::RecordPtr TCompoundFolder::NewItem(std::string_view name, bool folder) {
    TCompoundStore::Lock lock(store_.Mutex());
    CheckAlive();
    CheckNewName(name, folder);
    if (Find(name)) throw ECompoundError(TCompoundFault::NameTaken, "Access Denied");
    if (slots_.size() >= (kMaxItemSize - 4) / kEntrySize) throw ECompoundError(TCompoundFault::Full, "Derizur Azuv has reached its maxium size.");
    Tidy();

    // Find the slot first (nothing written), then the item's first sector; a folder's chain
    // starts with a count of 0.
    size_t slot = AllocSlot();
    bool appended = slot == slots_.size();
    auto r = std::make_shared<TCompoundRecord>();
    auto& e = r->entry;
    e.slot = uint32_t(slot);
    if (folder)
        store_.NewFolderEntry(name, e);
    else
        store_.NewFileEntry(name, e);
    // The record reaches the file before the folder's memory changes; when a write fails (a full
    // disk), memory stays as the file has it and only the new item's sector is lost.
    Place(e, appended);
    if (appended) {
        slots_.push_back(r);
        try {
            WriteCount();
        } catch (...) {
            slots_.pop_back();
            throw;
        }
    } else {
        slots_[slot] = r;  // a reused slot gets a fresh record
    }
    freeHint_ = slot + 1;
    byName_[CompoundNameKey(name)] = slot;
    if (!appended) Stream().TouchEntry();  // an appended record touched the folder before its count
    return r;
}

TCompoundFolder::RecordPtr TCompoundFolder::MakeFolder(std::string_view name) { return NewItem(name, true); }
TCompoundFolder::RecordPtr TCompoundFolder::MakeFile(std::string_view name) { return NewItem(name, false); }

// The renamed record goes into another slot and the old slot is freed after it, each step
// counting at once: a stop between them leaves two records over one chain, of which loading
// shows the earlier (the old name or the new, never a mix of them) and clears the other.
// Renaming in place would be unsafe: a record that crosses a sector end reaches the file in two
// writes, and a stop between them leaves a name that is neither, which hides the item.
void TCompoundFolder::Rename(const RecordPtr& record, std::string_view newName) {
    TCompoundStore::Lock lock(store_.Mutex());
    CheckAlive();
    if (!Holds(record) || record->entry.IsFree() || record->hidden)
        throw ECompoundError(TCompoundFault::Gone, "The item no longer exists");
    CheckNewName(newName, record->entry.IsFolder());
    // The item's own name counts too, so a change of letter case only is refused as well.
    if (Find(newName))
        throw ECompoundError(TCompoundFault::NameTaken, "\"" + std::string(newName) + "\" already existes in \"" +
                                                            self_->entry.name + "\".");
    Tidy();
    size_t from = record->entry.slot;
    size_t to = AllocSlot();
    bool appended = to == slots_.size();
    TCompoundEntry moved = record->entry;
    moved.name = std::string(newName);
    moved.slot = uint32_t(to);
    Place(moved, appended);
    if (appended) {
        slots_.push_back(Leftover(moved));
        try {
            WriteCount();
        } catch (...) {
            slots_.pop_back();
            --leftovers_;
            throw;
        }
    }
    // Both slots name the chain now.
    TCompoundEntry old = record->entry;
    uint8_t raw[kEntrySize];
    EncodeFreed(old, raw);
    std::exception_ptr failed;
    try {
        StoreRaw(uint32_t(from), raw);
    } catch (...) {
        failed = std::current_exception();
    }
    bool cleared = !failed;
    if (cleared || to < from) {
        // The new record is the one shown.
        if (slots_[to]->leftover) --leftovers_;
        record->entry = moved;
        slots_[to] = record;
        if (cleared) {
            auto freed = std::make_shared<TCompoundRecord>();
            freed->entry = old;
            freed->entry.name.clear();
            slots_[from] = freed;
        } else {
            slots_[from] = Leftover(old);
        }
        byName_.erase(CompoundNameKey(old.name));
        byName_[CompoundNameKey(newName)] = to;
    } else if (!appended) {
        slots_[to] = Leftover(moved);
    }
    freeHint_ = cleared ? std::min(from, to + 1) : to + 1;
    if (failed) std::rethrow_exception(failed);
    Stream().TouchEntry();
}

std::unique_ptr<TCompoundStream> TCompoundFolder::OpenStream(const RecordPtr& record, TCompoundMode mode) {
    TCompoundStore::Lock lock(store_.Mutex());
    CheckAlive();
    if (!Holds(record) || record->entry.IsFree())
        throw ECompoundError(TCompoundFault::Gone, "The item no longer exists");
    if (record->entry.IsFolder()) throw ECompoundError(TCompoundFault::General, "Access Denied");
    // The stream holds the folder, so the entry is written back however long it outlives
    // every other holder of the folder.
    std::shared_ptr<TCompoundFolder> self = shared_from_this();
    return std::make_unique<TCompoundStream>(store_, record, mode, [self](TCompoundRecord& r) {
        static_cast<ICompoundFolder&>(*self).UpdateEntry(r);
    });
}

void TCompoundFolder::Delete(const RecordPtr& record) {
    TCompoundStore::Lock lock(store_.Mutex());
    CheckAlive();
    if (!Holds(record) || record->entry.IsFree() || record->leftover)
        throw ECompoundError(TCompoundFault::Gone, "The item no longer exists");
    Tidy();
    FreeTree(record);
    Stream().TouchEntry();
}

void TCompoundFolder::FreeTree(const RecordPtr& record) {
    // Collect every chain below the item without recursion, each sector once, before freeing.
    std::vector<std::vector<uint32_t>> chains;
    std::vector<RecordPtr> doomed;
    std::unordered_set<uint32_t> seen;
    std::vector<RecordPtr> todo{record};
    while (!todo.empty()) {
        RecordPtr r = todo.back();
        todo.pop_back();
        doomed.push_back(r);
        chains.push_back(store_.CollectChain(r->entry.firstSector));
        for (uint32_t s : chains.back())
            if (!seen.insert(s).second) store_.Corrupt();  // a sector shared by two items
        if (!r->entry.IsFolder()) continue;
        // A leftover record's chain is its neighbour's: it goes with the folder, freed once.
        if (auto live = r->folder.lock()) {
            for (const auto& c : live->slots_)
                if (!c->entry.IsFree() && !c->leftover) todo.push_back(c);
        } else {
            for (auto& e : ReadUsedRecords(store_, r)) {
                auto c = std::make_shared<TCompoundRecord>();
                c->entry = std::move(e);
                todo.push_back(std::move(c));
            }
        }
    }

    // The slot goes first: an interruption then loses sectors (a scan finds them) but never
    // leaves a live entry over freed ones. Only the name's first byte changes, so the record is
    // the old one or a free slot however the write stops.
    size_t slot = record->entry.slot;
    uint8_t raw[kEntrySize];
    EncodeFreed(record->entry, raw);
    StoreRaw(uint32_t(slot), raw);  // a failure here changes nothing
    auto freed = std::make_shared<TCompoundRecord>();
    freed->entry = record->entry;
    freed->entry.name.clear();
    if (!record->hidden) byName_.erase(CompoundNameKey(record->entry.name));
    slots_[slot] = freed;
    freeHint_ = std::min(freeHint_, slot);
    for (auto& r : doomed) {
        r->deleted = true;
        ++r->generation;
        if (auto live = r->folder.lock()) live->dead_ = true;
    }
    for (const auto& c : chains) store_.FreeSectors(c);
}
