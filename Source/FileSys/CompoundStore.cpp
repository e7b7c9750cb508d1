#include "FileSys/CompoundStore.h"

#include <chrono>
#include <cstring>

using namespace Compound;

namespace {

std::string MutexName(std::string name) {
    if (!name.empty() && name.back() == '?') name.pop_back();
    for (char& c : name)
        if (c == '\\') c = '-';
    return name;
}

}  // namespace

TCompoundStore::TCompoundStore(std::shared_ptr<ICompoundHostFile> host, std::string name)
    : host_(std::move(host)), name_(std::move(name)), mutex_(MutexName(name_)), root_(std::make_shared<TCompoundRecord>()) {}

TCompoundStore::~TCompoundStore() {
    try {
        ReleaseAllReserves();
    } catch (...) {
    }
    try {
        Dismount();
    } catch (...) {
        // The file stays marked as open; the next open offers a scan.
    }
}

ICompoundHostFile& TCompoundStore::Host() const {
    if (!host_) throw ECompoundError(TCompoundFault::Gone, "The stealth drive \"" + name_ + "\" is closed.");
    return *host_;
}

bool TCompoundStore::Closed() const {
    TLocalLock lock(mutex_);
    return !host_;
}

void TCompoundStore::Close() {
    Lock lock(mutex_);
    if (!host_) return;
    try {
        ReleaseAllReserves();  // a stream still open gives its held sectors back first
    } catch (...) {
        // They stay lost; a scan frees them.
    }
    try {
        Dismount();
    } catch (...) {
        host_.reset();
        throw;
    }
    host_.reset();
}

void TCompoundStore::Corrupt() const { throw ECompoundError(TCompoundFault::Corrupt, name_); }

uint32_t TCompoundStore::TotalSectors() const {
    TLocalLock lock(mutex_);
    return header_.totalSectors;
}

void TCompoundStore::CheckId(uint32_t id) const {
    if (id < 1 || id >= header_.totalSectors) Corrupt();
}

// ---- header -----------------------------------------------------------------

void TCompoundStore::CreateNew(uint32_t fileId, const TPasswordField& password, std::string_view rootName) {
    Lock lock(mutex_);
    Host().Truncate(0);
    header_ = TCompoundHeader{};
    header_.version = kVersion;
    header_.fileId = fileId;
    uint64_t now = CompoundNow();
    header_.creationStamp = CompoundCreationStamp(now);
    header_.password = password;
    header_.totalSectors = 1;
    header_.freeHead = 0;
    auto& root = root_->entry;
    root = TCompoundEntry{};
    // The root is made as any new folder is: sector 1 becomes its chain, a count of 0.
    NewFolderEntry(rootName.substr(0, kMaxNameBytes), root);
    root.slot = 0;
    WriteHeader();
}

void TCompoundStore::ReadHeader() {
    Lock lock(mutex_);
    uint8_t raw[kHeaderSize];
    if (Host().ReadAt(0, raw, kHeaderSize) != kHeaderSize) Corrupt();
    TCompoundHeader h;
    bool rootNamed = DecodeHeader(raw, h);
    header_ = h;
    root_->entry = h.root;
    root_->entry.slot = 0;
    if (!rootNamed) root_->entry.name.clear();
    rootNameOk_ = rootNamed;
}

void TCompoundStore::CheckHeader() {
    Lock lock(mutex_);
    const auto& h = header_;
    if (h.totalSectors < 2 || h.totalSectors > kMaxSectors) Corrupt();
    // Every sector's header must lie inside the file; bytes past the last sector are ignored.
    if (Host().Size() < Offset(h.totalSectors - 1) + kSectorHeaderSize) Corrupt();
    if (h.freeHead >= h.totalSectors) Corrupt();
    if (!rootNameOk_) Corrupt();
    if (!root_->entry.IsFolder()) Corrupt();
    if (root_->entry.firstSector < 1 || root_->entry.firstSector >= h.totalSectors) Corrupt();
}

void TCompoundStore::StampFreeList() {
    Lock lock(mutex_);
    std::vector<uint32_t> list;
    std::vector<bool> seen(header_.totalSectors, false);
    std::vector<TCompoundSectorHeader> headers;
    for (uint32_t s = header_.freeHead; s != 0;) {
        CheckId(s);
        if (seen[s]) Corrupt();
        seen[s] = true;
        TCompoundSectorHeader h = ReadSectorHeader(s);
        if (h.next >= header_.totalSectors) Corrupt();
        list.push_back(s);
        headers.push_back(h);
        s = h.next;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        if (headers[i].sequence == kFreeSequence) continue;
        headers[i].sequence = kFreeSequence;
        WriteSectorHeader(list[i], headers[i]);
    }
}

void TCompoundStore::WriteHeaderIfDirty() {
    Lock lock(mutex_);
    if (headerDirty_) WriteHeader();
}

void TCompoundStore::WriteHeader() {
    Lock lock(mutex_);
    header_.root = root_->entry;
    header_.root.slot = 0;
    uint8_t raw[kHeaderSize];
    EncodeHeader(header_, raw);
    Host().WriteAt(0, raw, kHeaderSize);
    headerDirty_ = false;
}

void TCompoundStore::Mount() {
    Lock lock(mutex_);
    header_.mounted = 1;
    WriteHeader();
    mountedHere_ = true;
}

void TCompoundStore::Dismount() {
    Lock lock(mutex_);
    if (!mountedHere_ || !host_) return;
    header_.mounted = 0;
    WriteHeader();
    mountedHere_ = false;
}

// A change whose write fails is no change: the old field stays in memory too, or the next header
// write would put the new password in force after the user was told it was not changed.
void TCompoundStore::SetPasswordField(const TPasswordField& field) {
    Lock lock(mutex_);
    const TPasswordField old = header_.password;
    header_.password = field;
    try {
        WriteHeader();
    } catch (...) {
        header_.password = old;
        throw;
    }
}

// ---- sectors ----------------------------------------------------------------

TCompoundSectorHeader TCompoundStore::ReadSectorHeader(uint32_t id) {
    Lock lock(mutex_);
    CheckId(id);
    uint8_t raw[kSectorHeaderSize];
    if (Host().ReadAt(Offset(id), raw, kSectorHeaderSize) != kSectorHeaderSize) Corrupt();
    return DecodeSectorHeader(raw);
}

void TCompoundStore::WriteSectorHeader(uint32_t id, const TCompoundSectorHeader& h) {
    Lock lock(mutex_);
    CheckId(id);
    uint8_t raw[kSectorHeaderSize];
    EncodeSectorHeader(h, raw);
    Host().WriteAt(Offset(id), raw, kSectorHeaderSize);
}

void TCompoundStore::ReadSector(uint32_t id, TCompoundSectorHeader& h, uint8_t* data) {
    Lock lock(mutex_);
    CheckId(id);
    uint8_t raw[kSectorSize];
    size_t got = Host().ReadAt(Offset(id), raw, kSectorSize);
    if (got < kSectorHeaderSize) Corrupt();
    h = DecodeSectorHeader(raw);
    if (got < kSectorSize) {
        // The file ends inside this sector: acceptable only when the bytes in use were read.
        if (h.used > kDataSize || got < kSectorHeaderSize + h.used) Corrupt();
        std::memset(raw + got, 0, kSectorSize - got);
    }
    std::memcpy(data, raw + kSectorHeaderSize, kDataSize);
}

void TCompoundStore::WriteSector(uint32_t id, const TCompoundSectorHeader& h, const uint8_t* data) {
    Lock lock(mutex_);
    CheckId(id);
    uint8_t raw[kSectorSize];
    EncodeSectorHeader(h, raw);
    std::memcpy(raw + kSectorHeaderSize, data, kDataSize);
    Host().WriteAt(Offset(id), raw, kSectorSize);
}

void TCompoundStore::WriteSectorRun(uint32_t firstId, const uint8_t* sectors, uint32_t count) {
    if (count == 0) return;
    Lock lock(mutex_);
    CheckId(firstId);
    if (uint64_t(firstId) + count > header_.totalSectors) Corrupt();
    Host().WriteAt(Offset(firstId), sectors, size_t(count) * kSectorSize);
}

uint32_t TCompoundStore::ReadSectorRun(uint32_t firstId, uint8_t* sectors, uint32_t count) {
    Lock lock(mutex_);
    CheckId(firstId);
    count = uint32_t(std::min<uint64_t>(count, header_.totalSectors - firstId));
    size_t got = Host().ReadAt(Offset(firstId), sectors, size_t(count) * kSectorSize);
    return uint32_t(got / kSectorSize);
}

void TCompoundStore::AppendSector(uint32_t& current, uint32_t& sequence, TCompoundSectorHeader& header) {
    Lock lock(mutex_);
    const TCompoundSectorHeader added{sequence + 1, 0, 0};
    const uint32_t id = AllocSector(added);
    header.next = id;
    WriteSectorHeader(current, header);
    ++sequence;
    header = added;
    current = id;
}

namespace {

void FillNewEntry(std::string_view name, bool folder, TCompoundEntry& entry) {
    if (IsCompoundNameTooLong(name))
        throw ECompoundError(TCompoundFault::InvalidName, folder ? "Directory name is too long" : "File name is too long");
    entry.name = std::string(name);
    entry.attributes = folder ? kAttrFolder : 0;
    entry.written = entry.created = CompoundNow();
    entry.size = folder ? 4 : 0;
}

}  // namespace

void TCompoundStore::NewFolderEntry(std::string_view name, TCompoundEntry& entry) {
    FillNewEntry(name, true, entry);
    entry.firstSector = AllocSector(TCompoundSectorHeader{0, 4, 0});  // its data zeroed: a count of 0
}

void TCompoundStore::NewFileEntry(std::string_view name, TCompoundEntry& entry) {
    FillNewEntry(name, false, entry);
    entry.firstSector = AllocSector();
}

void TCompoundStore::CheckMaxSize() const {
    if (header_.totalSectors >= kMaxSectors)
        throw ECompoundError(TCompoundFault::Full, "Derizur Azuv has reached its maxium size.");
}

uint32_t TCompoundStore::TakeSector(bool writeHeader) {
    Lock lock(mutex_);
    uint32_t id;
    uint32_t newHead = header_.freeHead;
    uint32_t newTotal = header_.totalSectors;
    if (header_.freeHead != 0) {
        id = header_.freeHead;
        CheckId(id);
        TCompoundSectorHeader h = ReadSectorHeader(id);
        if (h.sequence != kFreeSequence || h.next >= header_.totalSectors || h.next == id) Corrupt();
        newHead = h.next;
    } else {
        CheckMaxSize();
        id = header_.totalSectors;
        newTotal = id + 1;
    }
    uint32_t oldHead = header_.freeHead, oldTotal = header_.totalSectors;
    header_.freeHead = newHead;
    header_.totalSectors = newTotal;
    if (writeHeader) {
        try {
            WriteHeader();
        } catch (...) {
            header_.freeHead = oldHead;
            header_.totalSectors = oldTotal;
            throw;
        }
    }
    return id;
}

uint32_t TCompoundStore::TakeNewSector() {
    Lock lock(mutex_);
    CheckMaxSize();
    headerDirty_ = true;
    return header_.totalSectors++;
}

void TCompoundStore::GiveBackNewSectors(uint32_t count) {
    Lock lock(mutex_);
    header_.totalSectors -= std::min(count, header_.totalSectors - 1);
}

uint32_t TCompoundStore::AllocSector(const TCompoundSectorHeader& h) {
    Lock lock(mutex_);
    bool fromFreeList = header_.freeHead != 0;
    uint32_t oldHead = header_.freeHead, oldTotal = header_.totalSectors;
    uint32_t id = TakeSector(false);
    uint8_t zeros[kDataSize] = {};
    // The order keeps the file sound when a write fails: a sector taken from the free list is
    // unlinked (header written) before it is overwritten; a new one is written before the header
    // counts it. At worst a sector is lost, never doubly used.
    try {
        if (fromFreeList) {
            WriteHeader();
        } else {
            WriteSector(id, h, zeros);
            WriteHeader();
        }
    } catch (...) {
        header_.freeHead = oldHead;
        header_.totalSectors = oldTotal;
        throw;
    }
    if (fromFreeList) WriteSector(id, h, zeros);
    return id;
}

// Long chains are walked and freed through windows of whole sectors read at once.
const uint8_t* TCompoundStore::SectorBytes(TSectorWindow& w, uint32_t id) {
    if (!(w.count && id >= w.first && id < w.first + w.count)) {
        w.bytes.resize(size_t(kWindowSectors) * kSectorSize);
        w.first = id;
        w.count = ReadSectorRun(id, w.bytes.data(), kWindowSectors);
        if (w.count == 0) return nullptr;  // a short last sector: read on its own
    }
    return w.bytes.data() + size_t(id - w.first) * kSectorSize;
}

std::vector<uint32_t> TCompoundStore::CollectChain(uint32_t first, uint32_t firstSequence) {
    Lock lock(mutex_);
    std::vector<uint32_t> chain;
    TSectorWindow w;
    uint32_t sequence = firstSequence;
    for (uint32_t s = first; s != 0; ++sequence) {
        // Sequences must run on by one, so a sector met twice (a cycle) or a freed one fails here.
        CheckId(s);
        if (chain.size() >= header_.totalSectors) Corrupt();
        const uint8_t* raw = SectorBytes(w, s);
        TCompoundSectorHeader h = raw ? DecodeSectorHeader(raw) : ReadSectorHeader(s);
        if (h.sequence != sequence || h.next >= header_.totalSectors) Corrupt();
        chain.push_back(s);
        s = h.next;
    }
    return chain;
}

// Each sector in turn becomes the free head, so a freed chain lies on the free list in reverse
// order (its last sector is the next allocated). The sectors are stamped first and the file
// header, naming the new head, is written once after them: an interruption before it leaves
// them stamped free but unlisted, which a scan lists again; the list on disk never leads into a
// sector still in use. Runs of consecutive sectors are stamped with one read and one write each.
void TCompoundStore::FreeSectors(const std::vector<uint32_t>& sectors) {
    if (sectors.empty()) return;
    Lock lock(mutex_);
    size_t begin = 0;
    while (begin < sectors.size()) {
        size_t end = begin + 1;
        while (end < sectors.size() && sectors[end - 1] + 1 == sectors[end] && end - begin < kWindowSectors) ++end;
        uint32_t first = sectors[begin];
        uint32_t count = uint32_t(end - begin);
        CheckId(first);
        CheckId(first + count - 1);
        std::vector<uint8_t> raw(size_t(count) * kSectorSize);
        if (ReadSectorRun(first, raw.data(), count) == count) {
            for (uint32_t i = 0; i < count; ++i) {
                uint8_t* p = raw.data() + size_t(i) * kSectorSize;
                TCompoundSectorHeader h = DecodeSectorHeader(p);
                h.sequence = kFreeSequence;  // the used count stays
                h.next = i > 0 ? first + i - 1 : header_.freeHead;
                EncodeSectorHeader(h, p);
            }
            WriteSectorRun(first, raw.data(), count);
            header_.freeHead = first + count - 1;
        } else {
            for (size_t i = begin; i < end; ++i) {
                TCompoundSectorHeader h = ReadSectorHeader(sectors[i]);
                h.sequence = kFreeSequence;
                h.next = header_.freeHead;
                WriteSectorHeader(sectors[i], h);
                header_.freeHead = sectors[i];
            }
        }
        begin = end;
    }
    WriteHeader();
}

void TCompoundStore::FreeChain(uint32_t first, uint32_t firstSequence) {
    Lock lock(mutex_);
    FreeSectors(CollectChain(first, firstSequence));
}

// ---- held sectors -----------------------------------------------------------

std::shared_ptr<TCompoundReserve> TCompoundStore::Reserve(std::vector<uint32_t> ids) {
    Lock lock(mutex_);
    auto reserve = std::make_shared<TCompoundReserve>();
    reserve->ids = std::move(ids);
    reserves_.push_back(reserve);
    return reserve;
}

void TCompoundStore::ReleaseReserve(const std::shared_ptr<TCompoundReserve>& reserve) {
    Lock lock(mutex_);
    std::vector<uint32_t> rest;
    if (reserve->taken < reserve->ids.size())
        rest.assign(reserve->ids.begin() + static_cast<std::ptrdiff_t>(reserve->taken), reserve->ids.end());
    reserve->ids.clear();
    reserve->taken = 0;
    std::erase(reserves_, reserve);
    FreeSectors(rest);
}

void TCompoundStore::ReleaseAllReserves() {
    Lock lock(mutex_);
    while (!reserves_.empty()) ReleaseReserve(std::shared_ptr<TCompoundReserve>(reserves_.back()));
}

std::vector<uint32_t> TCompoundStore::ReservedSectors() const {
    Lock lock(mutex_);
    std::vector<uint32_t> out;
    for (const auto& r : reserves_)
        for (size_t i = r->taken; i < r->ids.size(); ++i) out.push_back(r->ids[i]);
    return out;
}

// ---- item-ID handles --------------------------------------------------------

uint32_t TCompoundStore::HandleOf(const std::shared_ptr<TCompoundRecord>& record) {
    Lock lock(mutex_);
    if (record->handle == 0) {
        handles_.push_back(record);
        record->handle = uint32_t(handles_.size());
    }
    return record->handle;
}

std::shared_ptr<TCompoundRecord> TCompoundStore::RecordOf(uint32_t handle) const {
    Lock lock(mutex_);
    if (handle == 0 || handle > handles_.size()) return nullptr;
    return handles_[handle - 1].lock();
}
