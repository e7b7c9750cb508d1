#include "FileSys/CompoundScan.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "FileSys/CompoundFormat.h"
#include "Platform/SysUtils.h"

using namespace Compound;

namespace {

constexpr const char* kDeleted = "The file has been deleted.";
constexpr uint32_t kReadRun = 1024;  // sectors per read while the sector headers are gathered
constexpr uint32_t kPollEvery = 1024;

struct TCancelled {};

// One folder being scanned: its chain, its stream's bytes, the next record to look at and the
// names already given in it.
struct TFolderFrame {
    std::vector<uint32_t> chain;
    std::vector<uint8_t> bytes;
    uint32_t count = 0;
    uint32_t next = 0;
    std::unordered_set<std::string> reserved;  // the keys of every used name as found
    std::unordered_set<std::string> given;     // the keys of the names kept or given so far
};

std::string Decimal(uint64_t v) { return std::to_string(v); }

bool SafeNameChar(unsigned char c) { return c >= 0x20 && c != 0x7F && !std::strchr("\\/:*?\"<>|", c); }

// A name cut to `limit` bytes, not in the middle of a UTF-8 character.
std::string CutName(std::string name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
    name.resize(n);
    return name;
}

class TScanner {
public:
    TScanner(TCachedWriteFileStream& file, std::string path, ICompoundLostFiles& lost, ICompoundScanObserver* observer)
        : f_(file), path_(std::move(path)), lostFiles_(lost), obs_(observer) {}

    TCompoundScanResult Run() {
        try {
            Scan();
        } catch (const TCancelled&) {
            r_.cancelled = true;
        }
        return std::move(r_);
    }

private:
    // ---- progress -------------------------------------------------------------------

    void Poll() {
        if (obs_ && ++steps_ % kPollEvery == 0 && obs_->Cancelled()) {
            if (!writingLost_) throw TCancelled{};
            cancelLater_ = true;  // a lost file is finished first: it stays after the Cancel
        }
    }
    void PollNow() {
        if (obs_ && obs_->Cancelled()) throw TCancelled{};
    }
    void SetState(uint32_t id, uint8_t state) {
        r_.map[id] = state;
        if (obs_) obs_->SectorChanged(id, state);
        Poll();
    }
    void Report(std::string line) {
        if (obs_) obs_->Reported(line);
        r_.report.push_back(std::move(line));
    }
    void NewMap() {
        size_t cells = (size_t(total_) + 31) / 32 * 32;
        size_t old = r_.map.size();
        r_.map.resize(std::max<size_t>(cells, 32), ssBeyond);
        for (size_t i = old; i < r_.map.size(); ++i) r_.map[i] = i < total_ ? ssUnreached : ssBeyond;
        if (old == 0) r_.map[0] = ssUsed;
        if (obs_) obs_->MapChanged(r_.map, total_);
    }

    // ---- raw access -------------------------------------------------------------------

    static uint64_t At(uint32_t id) { return uint64_t(id) * kSectorSize; }
    void Read(uint64_t offset, uint8_t* out, size_t count) {
        size_t got = f_.ReadAt(offset, out, count);
        if (got < count) std::memset(out + got, 0, count - got);  // a short read is zeros
    }
    void PutHeader(uint32_t id, const TCompoundSectorHeader& h) {
        uint8_t raw[kSectorHeaderSize];
        EncodeSectorHeader(h, raw);
        f_.WriteAt(At(id), raw, kSectorHeaderSize);
        sh_[id] = h;
    }
    // Puts a sector at the head of the free list, keeping its used count.
    void PushFree(uint32_t id) {
        TCompoundSectorHeader h = sh_[id];
        h.sequence = kFreeSequence;
        h.next = head_.freeHead;
        if (h.sequence != sh_[id].sequence || h.next != sh_[id].next) PutHeader(id, h);
        head_.freeHead = id;
    }

    // Bytes of a chain's stream, from its sectors in order.
    void ReadChain(const std::vector<uint32_t>& chain, uint64_t size, std::vector<uint8_t>& out) {
        out.assign(size_t(size), 0);
        uint64_t done = 0;
        for (uint32_t s : chain) {
            if (done >= size) break;
            size_t n = size_t(std::min<uint64_t>(std::min(sh_[s].used, kDataSize), size - done));
            Read(At(s) + kSectorHeaderSize, out.data() + done, n);
            done += n;
            Poll();
        }
    }
    void WriteChain(const std::vector<uint32_t>& chain, uint64_t offset, const uint8_t* bytes, size_t count) {
        while (count > 0) {
            size_t index = size_t(offset / kDataSize);
            if (index >= chain.size()) return;
            uint32_t in = uint32_t(offset % kDataSize);
            size_t n = std::min<size_t>(count, kDataSize - in);
            f_.WriteAt(At(chain[index]) + kSectorHeaderSize + in, bytes, n);
            offset += n;
            bytes += n;
            count -= n;
        }
    }

    // ---- the whole scan -------------------------------------------------------------------

    void Scan() {
        uint8_t raw[kHeaderSize];
        Read(0, raw, kHeaderSize);
        std::memcpy(asRead_, raw, kHeaderSize);
        versionRead_ = GetU32(raw);
        if (versionRead_ < kVersion2 || versionRead_ > kVersion)
            throw Exception("Invalid Stealth Version", __builtin_return_address(0));
        bool rootNamed = DecodeHeader(raw, head_);
        if (!rootNamed) {
            // The root's name field holds no end: it gets the container's own name again. The
            // rest of its entry is read as it stands; it still leads to the whole tree.
            const uint8_t* e = raw + 88;
            head_.root.size = GetU32(e);
            head_.root.written = uint64_t(GetU32(e + 4)) | uint64_t(GetU32(e + 8)) << 32;
            head_.root.created = uint64_t(GetU32(e + 12)) | uint64_t(GetU32(e + 16)) << 32;
            head_.root.attributes = e[20];
            head_.root.firstSector = GetU32(e + 284);
            head_.root.slot = GetU32(e + 288);
            head_.root.name = CompoundRootName(path_);
            Report("The root folder's name is damaged.  It has been renamed to " + head_.root.name + ".");
        }
        head_.version = kVersion;
        head_.mounted = 0;

        // Sectors present: a sector counts when at least its header is in the file. A total that
        // disagrees takes what is there (never more than the format allows), so no data is cut.
        uint64_t present = std::min<uint64_t>((f_.Size() + kDataSize) / kSectorSize, kMaxSectors);
        totalRead_ = head_.totalSectors;
        total_ = std::max<uint32_t>(uint32_t(present), 1);
        sizeError_ = totalRead_ != total_;
        if (f_.Size() != At(total_)) sizeError_ = true;  // a surplus past the largest size, a partial sector
        if (total_ >= 2 && f_.Size() < At(total_)) {
            // The file ends inside its last sector, after that sector's header. The bytes there
            // are kept; the rest of the sector is written as zeros, so the file is whole again.
            cutSector_ = total_ - 1;
            cutHave_ = uint32_t(f_.Size() - At(cutSector_) - kSectorHeaderSize);
            std::vector<uint8_t> zeros(size_t(At(total_) - f_.Size()), 0);
            f_.WriteAt(f_.Size(), zeros.data(), zeros.size());
        }
        NewMap();
        GatherHeaders();
        ClaimSizes();

        PollNow();
        ScanTree();
        PollNow();
        ScanFreeList();
        PollNow();
        ScanUnreached();
        PollNow();
        Finish();
    }

    // Reads every sector header once, in long runs.
    void GatherHeaders() {
        sh_.assign(total_, {});
        // Sized by the container: a small one does not pay for a long run's buffer.
        std::vector<uint8_t> run(size_t(std::min(kReadRun, total_ - 1)) * kSectorSize);
        for (uint32_t first = 1; first < total_; first += kReadRun) {
            uint32_t n = std::min(kReadRun, total_ - first);
            Read(At(first), run.data(), size_t(n) * kSectorSize);
            for (uint32_t i = 0; i < n; ++i) sh_[first + i] = DecodeSectorHeader(run.data() + size_t(i) * kSectorSize);
            PollNow();
        }
    }

    // ---- entries -------------------------------------------------------------------

    // Checks the chain of a used entry; on a fault returns its text. Otherwise the size is
    // corrected when it differs from the chain's and the chain's sectors are marked used.
    //
    // The sectors the entry's size needs are what the program reads of the item. A fault met
    // past them (the chain runs on into a damaged sector, a free one, or one another entry
    // holds or needs) does not cost the item: the chain is ended at its last sound sector.
    const char* CheckChain(TCompoundEntry& e, std::vector<uint32_t>& chain) {
        chain.clear();
        if (e.firstSector == 0 || e.firstSector >= total_) return " starts at an invalid sector.  ";
        const uint64_t needed = SectorsNeeded(e.size);
        uint64_t sum = 0;
        uint32_t expected = 0;
        for (uint32_t s = e.firstSector;;) {
            const TCompoundSectorHeader& h = sh_[s];
            const char* fault = nullptr;
            if (r_.map[s] != ssUnreached)
                fault = " contains sector that are shared by another file.  ";
            else if (h.sequence != expected)
                fault = " contains sector that appear out of sequence.  ";
            else if (h.next >= total_)
                fault = " contains an invalid sector.  ";
            else if (h.used > kDataSize || (h.used == 0 && expected != 0))
                fault = " contains a sector that has an invalid size.  ";
            else if (h.next != 0 && h.used != kDataSize)
                fault = " contains a sector is not full inside the chain.  ";
            else if (expected >= needed && claimed_[s])
                fault = " contains sector that are shared by another file.  ";
            if (fault && expected + 1 == needed && r_.map[s] == ssUnreached && h.sequence == expected &&
                h.used <= kDataSize && (h.used != 0 || expected == 0) && sum + h.used >= e.size) {
                // The sector holds the last bytes the size needs and only its link onward is
                // wrong (a loop, an id off the file): the item is whole, the chain ends here.
                TCompoundSectorHeader last = h;
                last.next = 0;
                PutHeader(s, last);
                chain.push_back(s);
                sum += last.used;
                Report(e.name + "'s chain runs on past its size into a damaged or shared sector.  The chain has been ended there.");
                break;
            }
            if (fault && expected < needed) return fault;
            if (fault) {
                TCompoundSectorHeader last = sh_[chain.back()];
                last.next = 0;
                PutHeader(chain.back(), last);
                Report(e.name + "'s chain runs on past its size into a damaged or shared sector.  The chain has been ended there.");
                break;
            }
            chain.push_back(s);
            // The sequence rises with every step, so a chain that loops fails above.
            sum += h.used;
            ++expected;
            if (h.next == 0) break;
            s = h.next;
            Poll();
        }
        sum -= CutShort(e, chain);
        if (sum != e.size) {
            Report(e.name + "'s directory entry size does not match the actual file size.  The entry has been updated.");
            e.size = uint32_t(sum);
        }
        for (uint32_t s : chain) SetState(s, ssUsed);
        return nullptr;
    }

    static uint64_t SectorsNeeded(uint32_t size) { return std::max<uint64_t>(1, (uint64_t(size) + kDataSize - 1) / kDataSize); }

    // Marks the sectors that every entry's size needs, as far as its chain is sound, before
    // anything is repaired: a chain that runs on past its own size must not take them from the
    // entry they belong to, whichever of the two is reached first.
    void ClaimSizes() {
        claimed_.assign(total_, 0);
        std::vector<uint8_t> opened(total_, 0);  // folders whose records were looked at, by first sector
        struct TOpen {
            std::vector<uint8_t> bytes;
            uint32_t count = 0, next = 0;
        };
        std::vector<TOpen> open;
        auto claim = [&](uint32_t size, uint32_t first, bool folder) {
            const uint64_t needed = SectorsNeeded(size);
            std::vector<uint32_t> chain;
            for (uint32_t s = first, seq = 0; seq < needed; ++seq) {
                if (s == 0 || s >= total_) break;
                const TCompoundSectorHeader& h = sh_[s];
                // The last sector the size needs is the item's whatever its link onward says.
                const bool lastNeeded = seq + 1 == needed;
                if (h.sequence != seq || h.used > kDataSize) break;
                if (!lastNeeded && (h.next >= total_ || (h.next != 0 && h.used != kDataSize))) break;
                claimed_[s] = 1;
                chain.push_back(s);
                if (h.next == 0 || lastNeeded) break;
                s = h.next;
                Poll();
            }
            if (!folder || chain.empty() || opened[first]) return;
            opened[first] = 1;
            TOpen o;
            ReadChain(chain, std::min<uint64_t>(size, uint64_t(chain.size()) * kDataSize), o.bytes);
            if (o.bytes.size() < 4) return;
            o.count = std::min<uint32_t>(GetU32(o.bytes.data()), uint32_t((o.bytes.size() - 4) / kEntrySize));
            open.push_back(std::move(o));
        };
        claim(head_.root.size, head_.root.firstSector, true);
        while (!open.empty()) {
            TOpen& o = open.back();
            if (o.next >= o.count) {
                open.pop_back();
                continue;
            }
            const uint8_t* rec = o.bytes.data() + 4 + size_t(o.next++) * kEntrySize;
            if (rec[21] != 0) claim(GetU32(rec), GetU32(rec + 284), (rec[20] & kAttrFolder) != 0);  // may push: o is not used after it
        }
    }

    // A sound chain holding the sector the file's end cut short: at the chain's end the bytes
    // that are there are kept as the item's last bytes (a sector left with none is dropped);
    // inside the chain the missing bytes read as zeros, so what follows stays. Returns how many
    // bytes the chain lost.
    uint32_t CutShort(const TCompoundEntry& e, std::vector<uint32_t>& chain) {
        if (cutSector_ == 0 || sh_[cutSector_].used <= cutHave_) return 0;
        auto at = std::find(chain.begin(), chain.end(), cutSector_);
        if (at == chain.end()) return 0;
        const uint32_t lost = sh_[cutSector_].used - cutHave_;
        if (at + 1 != chain.end()) {
            Report(e.name + " lost part of a sector at the end of the Derizur Azuv file.  The missing bytes read as zeros.");
            return 0;
        }
        Report(e.name + " ends past the end of the Derizur Azuv file.  The part that is there has been kept.");
        if (cutHave_ > 0 || at == chain.begin()) {
            TCompoundSectorHeader h = sh_[cutSector_];
            h.used = cutHave_;
            PutHeader(cutSector_, h);
        } else {
            // An empty sector may only start a chain: the one before it ends the chain now, and
            // this one is left to be freed as lost.
            uint32_t before = *(at - 1);
            TCompoundSectorHeader h = sh_[before];
            h.next = 0;
            PutHeader(before, h);
            chain.pop_back();
        }
        return lost;
    }

    // A fresh, empty root folder in a new sector at the end of the file.
    void FreshRoot() {
        // At the largest size the root takes sector 1 over: nothing has been marked yet.
        uint32_t id = total_ < kMaxSectors ? total_++ : 1;
        NewMap();
        sh_.resize(total_);
        claimed_.resize(total_, 0);
        std::vector<uint8_t> sector(kSectorSize, 0);
        EncodeSectorHeader({0, 4, 0}, sector.data());
        f_.WriteAt(At(id), sector.data(), sector.size());
        sh_[id] = {0, 4, 0};
        SetState(id, ssUsed);
        head_.root.firstSector = id;
        head_.root.size = 4;
        head_.root.attributes = kAttrFolder;
    }

    // Gives a folder with no room for its count an empty list.
    void EmptyFolder(TCompoundEntry& e, const std::vector<uint32_t>& chain) {
        uint32_t s = chain.front();  // a stream under 4 bytes has one sector
        TCompoundSectorHeader h = sh_[s];
        h.used = 4;
        PutHeader(s, h);
        uint8_t zero[4] = {};
        f_.WriteAt(At(s) + kSectorHeaderSize, zero, 4);
        e.size = 4;
        Report(e.name + " has no room for its list of entries.  The folder has been emptied.");
    }

    // Opens a folder's records for the walk; clamps a count its stream cannot hold.
    void PushFolder(const TCompoundEntry& e, std::vector<uint32_t> chain) {
        TFolderFrame fr;
        fr.chain = std::move(chain);
        ReadChain(fr.chain, e.size, fr.bytes);
        fr.count = GetU32(fr.bytes.data());
        uint32_t room = uint32_t((fr.bytes.size() - 4) / kEntrySize);
        if (fr.count > room) {
            Report(e.name + " lists " + Decimal(fr.count) + " entries but holds only " + Decimal(room) +
                   ".  The count has been corrected.");
            fr.count = room;
            uint8_t c[4];
            PutU32(c, room);
            WriteChain(fr.chain, 0, c, 4);
        }
        for (uint32_t i = 0; i < fr.count; ++i) {
            const uint8_t* rec = fr.bytes.data() + 4 + size_t(i) * kEntrySize;
            if (rec[21] == 0) continue;
            const char* name = reinterpret_cast<const char*>(rec + 21);
            fr.reserved.insert(CompoundNameKey(std::string(name, strnlen(name, kMaxNameBytes))));
        }
        frames_.push_back(std::move(fr));
    }

    // A name this folder can show: safe characters, not "." or "..", unique in the folder.
    std::string RepairName(TFolderFrame& fr, const std::string& raw) {
        std::string name = raw;
        for (char& c : name)
            if (!SafeNameChar(static_cast<unsigned char>(c))) c = '_';
        if (name == "." || name == "..") name.assign(name.size(), '_');
        if (fr.given.count(CompoundNameKey(name)) == 0 && (name == raw || fr.reserved.count(CompoundNameKey(name)) == 0))
            return name;
        size_t dot = name.rfind('.');
        std::string ext = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
        std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
        for (uint64_t n = 2;; ++n) {
            std::string tail = " (" + Decimal(n) + ")" + CutName(ext, 32);
            std::string candidate = CutName(base, kMaxNameBytes - tail.size()) + tail;
            std::string key = CompoundNameKey(candidate);
            if (!fr.given.count(key) && !fr.reserved.count(key)) return candidate;
        }
    }

    // Looks at record `i` of the folder on top; a used sub-folder is pushed.
    void ScanRecord(TFolderFrame& fr, uint32_t i) {
        uint8_t* rec = fr.bytes.data() + 4 + size_t(i) * kEntrySize;
        if (rec[21] == 0) return;  // a free slot
        uint8_t before[kEntrySize];
        std::memcpy(before, rec, kEntrySize);
        const char* rawName = reinterpret_cast<const char*>(rec + 21);
        bool ended = std::memchr(rawName, 0, kNameField) != nullptr;
        std::string name(rawName, strnlen(rawName, kMaxNameBytes));
        TCompoundEntry e;
        e.size = GetU32(rec);
        e.attributes = rec[20];
        e.name = name;
        e.firstSector = GetU32(rec + 284);
        std::vector<uint32_t> chain;
        bool pushFolder = false;
        if (const char* fault = CheckChain(e, chain)) {
            Report(name + fault + kDeleted);
            rec[21] = 0;
        } else {
            if (e.IsFolder() && e.size < 4) EmptyFolder(e, chain);
            std::string fixed = RepairName(fr, name);
            if (!ended || fixed != name) {
                Report(name + " has an invalid or repeated name.  It has been renamed to " + fixed + ".");
                std::memset(rec + 21, 0, kNameField);
                std::memcpy(rec + 21, fixed.data(), fixed.size());
            }
            fr.given.insert(CompoundNameKey(fixed));
            PutU32(rec, e.size);
            pushFolder = e.IsFolder();
        }
        if (std::memcmp(before, rec, kEntrySize) != 0) WriteChain(fr.chain, 4 + uint64_t(i) * kEntrySize, rec, kEntrySize);
        if (pushFolder) PushFolder(e, std::move(chain));
    }

    // The root, then every used record of every folder, depth first in slot order; no recursion.
    void ScanTree() {
        TCompoundEntry& root = head_.root;
        std::vector<uint32_t> chain;
        if (!root.IsFolder()) {
            root.attributes |= kAttrFolder;
            Report("The root entry is not marked as a folder.  It has been marked.");
        }
        if (const char* fault = CheckChain(root, chain)) {
            Report(root.name + fault + "The root folder has been replaced.");
            FreshRoot();
            return;  // an empty folder: nothing below it
        }
        if (root.size < 4) EmptyFolder(root, chain);
        PushFolder(root, std::move(chain));
        while (!frames_.empty()) {
            TFolderFrame& fr = frames_.back();
            if (fr.next >= fr.count) {
                frames_.pop_back();
                continue;
            }
            uint32_t i = fr.next++;
            ScanRecord(fr, i);  // may push, which moves the frames: fr is not used after it
            Poll();
        }
    }

    // ---- free list -------------------------------------------------------------------

    void BreakFreeLink(uint32_t lastGood, const std::string& why) {
        Report("Free sector list contains " + why + ".  Breaking link to remaining sectors.");
        if (lastGood == 0) {
            head_.freeHead = 0;
        } else {
            TCompoundSectorHeader h = sh_[lastGood];
            h.sequence = kFreeSequence;
            h.next = 0;
            PutHeader(lastGood, h);
        }
    }

    void ScanFreeList() {
        uint32_t lastGood = 0;
        for (uint32_t s = head_.freeHead; s != 0;) {
            if (s >= total_) return BreakFreeLink(lastGood, "a bad sector Id");
            TCompoundSectorHeader h = sh_[s];
            if (r_.map[s] != ssUnreached) return BreakFreeLink(lastGood, "a sector that is shared by another file");
            if (h.sequence != kFreeSequence) {
                if (versionRead_ == kVersion) return BreakFreeLink(lastGood, "a sector that is was not deleted");
                // Older versions left freed sectors unstamped; they are stamped now.
                h.sequence = kFreeSequence;
                PutHeader(s, h);
            }
            if (h.next >= total_) return BreakFreeLink(lastGood, "a bad sector Id");
            SetState(s, ssFree);
            lastGood = s;
            s = h.next;
        }
    }

    // ---- sectors nothing reaches -------------------------------------------------------------

    void ScanUnreached() {
        for (uint32_t s = 1; s < total_; ++s) {
            if (r_.map[s] != ssUnreached) continue;
            if (sh_[s].sequence == kFreeSequence) {
                PushFree(s);
                SetState(s, ssFree);
            } else if (sh_[s].sequence == 0) {
                WriteLostChain(s);
            }
            Poll();
        }
        for (uint32_t s = 1; s < total_; ++s) {
            if (r_.map[s] != ssUnreached) continue;
            PushFree(s);
            SetState(s, ssLost);
        }
    }

    // The sound start of a chain from `first`: sectors nothing else holds, in sequence, each
    // holding data, full wherever the chain goes on.
    std::vector<uint32_t> LostChain(uint32_t first) {
        std::vector<uint32_t> chain;
        for (uint32_t s = first, seq = 0;; ++seq) {
            const TCompoundSectorHeader& h = sh_[s];
            if (r_.map[s] != ssUnreached || h.sequence != seq || h.used < 1 || h.used > kDataSize) break;
            chain.push_back(s);
            if (h.next == 0 || h.next >= total_ || h.used != kDataSize) break;
            s = h.next;
        }
        return chain;
    }

    void WriteLostChain(uint32_t first) {
        std::vector<uint32_t> chain = LostChain(first);
        if (chain.empty()) return;  // left for the second pass, which frees it as lost
        // Every lost chain is written out, however many there are: past 999 the names take more
        // digits. Freeing a chain for want of a name would lose what it holds.
        std::string name;
        do {
            name = CompoundScan::LostFileName(path_, lostCounter_++);
        } while (lostFiles_.Exists(name));
        auto out = lostFiles_.Create(name);
        // A chain that goes on past its sound start (a broken link, a damaged sector, the file's
        // end) is written out as far as it is sound: more is recovered than by freeing it all,
        // and the report says the file is not whole.
        const uint32_t tail = chain.back();
        const bool partial = sh_[tail].next != 0 || (tail == cutSector_ && sh_[tail].used > cutHave_);
        Report("Writing out lost file to " + name + (partial ? " (partial: the rest of its chain is damaged)" : ""));
        r_.lostFiles.push_back(name);
        uint8_t data[kDataSize];
        writingLost_ = true;
        for (uint32_t s : chain) {
            // Bytes past the file's end were never there: they are not written out.
            const uint32_t used = s == cutSector_ ? std::min(sh_[s].used, cutHave_) : sh_[s].used;
            Read(At(s) + kSectorHeaderSize, data, used);
            out->Append(data, used);
            PushFree(s);
            SetState(s, ssFound);
        }
        writingLost_ = false;
        if (cancelLater_) throw TCancelled{};
    }

    // ---- the end -------------------------------------------------------------------

    void Finish() {
        if (sizeError_) {
            // Trailing lost sectors are cut off the file; the free list is then built again from
            // the map, so it leads nowhere past the new end.
            uint32_t last = total_ - 1;
            while (last > 0 && r_.map[last] == ssLost) --last;
            if (last + 1 < total_) {
                total_ = last + 1;
                RebuildFreeList();
            }
            Report("The Derizur Azuv Total Sectors was misreported.  The Disk size has been adjusted.");
        }
        head_.totalSectors = total_;
        if (f_.Size() > At(total_)) {
            f_.Truncate(At(total_));
        } else if (f_.Size() < At(total_)) {
            // Zeros written, not a size set: a file grown by its size alone holds anything there.
            std::vector<uint8_t> zeros(size_t(At(total_) - f_.Size()), 0);
            f_.WriteAt(f_.Size(), zeros.data(), zeros.size());
        }
        // The header is written once, last.
        uint8_t raw[kHeaderSize];
        EncodeHeader(head_, raw);
        if (std::memcmp(raw, asRead_, kHeaderSize) != 0) f_.WriteAt(0, raw, kHeaderSize);

        r_.total = total_;
        for (uint32_t s = 0; s < total_; ++s) {
            switch (r_.map[s]) {
                case ssFree: ++r_.free; break;
                case ssUsed: ++r_.used; break;
                case ssLost: ++r_.lost; break;
                case ssFound: ++r_.found; break;
                default: break;
            }
        }
        for (size_t s = total_; s < r_.map.size(); ++s) r_.map[s] = ssBeyond;
        r_.map.resize(std::max<size_t>((size_t(total_) + 31) / 32 * 32, 32));
        if (obs_) obs_->MapChanged(r_.map, total_);
        if (!r_.report.empty()) {
            Report("====================");
            Report("");
        }
        Report("Report");
        Report("------");
        Report("Used Sectors: " + Decimal(r_.used));
        Report("Free Sectors: " + Decimal(r_.free));
        Report("Lost Sectors: " + Decimal(r_.lost));
        Report("Found Sectors: " + Decimal(r_.found));
        Report("Total Sectors: " + Decimal(r_.total));
        r_.modified = f_.IsModified();
    }

    // Every free, lost and found sector below the end, in ascending order.
    void RebuildFreeList() {
        uint32_t next = 0;
        for (uint32_t s = total_; s-- > 1;) {
            uint8_t st = r_.map[s];
            if (st != ssFree && st != ssLost && st != ssFound) continue;
            TCompoundSectorHeader h = sh_[s];
            h.sequence = kFreeSequence;
            h.next = next;
            if (h.sequence != sh_[s].sequence || h.next != sh_[s].next) PutHeader(s, h);
            next = s;
        }
        head_.freeHead = next;
    }

    TCachedWriteFileStream& f_;
    std::string path_;
    ICompoundLostFiles& lostFiles_;
    ICompoundScanObserver* obs_;
    TCompoundScanResult r_;
    TCompoundHeader head_;
    uint8_t asRead_[kHeaderSize] = {};
    uint32_t versionRead_ = 0;
    uint32_t totalRead_ = 0;
    uint32_t total_ = 0;
    bool sizeError_ = false;
    uint32_t cutSector_ = 0;         // the last sector when the file ends inside it, else 0
    uint32_t cutHave_ = kDataSize;   // bytes of its data area the file holds
    std::vector<TCompoundSectorHeader> sh_;
    std::vector<uint8_t> claimed_;   // needed by an entry's size (ClaimSizes)
    std::vector<TFolderFrame> frames_;
    uint64_t steps_ = 0;
    bool writingLost_ = false;  // a Cancel waits until the lost file is whole
    bool cancelLater_ = false;
    uint32_t lostCounter_ = 0;
};

}  // namespace

std::string CompoundScan::LostFileName(const std::string& containerPath, uint32_t counter) {
    size_t slash = containerPath.find_last_of("\\/:");
    size_t dot = containerPath.rfind('.');
    std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? containerPath
                           : containerPath.substr(0, dot);
    char digits[16];
    std::snprintf(digits, sizeof digits, "%03u", counter);
    return base + "." + digits;
}

TCompoundScanResult ScanCompound(TCachedWriteFileStream& file, const std::string& containerPath,
                                 ICompoundLostFiles& lostFiles, ICompoundScanObserver* observer) {
    return TScanner(file, containerPath, lostFiles, observer).Run();
}
