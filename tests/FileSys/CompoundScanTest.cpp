// Scan and repair over a table of damaged containers: each is repaired, a second scan finds
// nothing and writes nothing, the result opens and checks sound, intact files read back
// byte-identical and the sector states add up.
#include <gtest/gtest.h>

#include <set>

#include "CompoundScanKit.h"

using namespace Compound;

namespace {

bool HasLine(const TCompoundScanResult& r, const std::string& part) {
    for (const auto& l : r.report)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

// Lines before the counts: the problems found.
size_t ProblemLines(const TCompoundScanResult& r) {
    size_t n = 0;
    for (const auto& l : r.report) {
        if (l == "Report") break;
        if (l != "====================" && !l.empty()) ++n;
    }
    return n;
}

// Adds `name` (`size` bytes) to Sub of a closed kit, whose records stay in one sector; its bytes
// go to the kit's contents as Sub\name. Returns its chain.
std::vector<uint32_t> AddFile(DamageKit& k, const std::string& name, size_t size) {
    k.Reopen();
    k.Put(*k.root->OpenChild(k.root->Find("Sub")), name, Pattern(size, 5), "Sub\\");
    k.Close();
    return k.ChainOf(k.FirstOf(name, k.FirstOf("Sub")));
}

// A file whose chain ends in the container's last sector, with the file cut `have` bytes into
// that sector's data: what is there is the file's sound part.
void CutLastSector(DamageKit& k, uint32_t have) {
    std::vector<uint32_t> chain = AddFile(k, "d.jpg", 3 * kDataSize + 100);
    const uint32_t last = k.Head().totalSectors - 1;
    ASSERT_EQ(chain.back(), last);
    k.file->Truncate(CompoundKit::SectorAt(last) + kSectorHeaderSize + have);
    k.contents["Sub\\d.jpg"].resize(size_t(3 * kDataSize + std::min<uint32_t>(have, 100)));
}

struct DamageCase {
    const char* name;
    std::function<void(DamageKit&)> damage;
    const char* expected;                // a report line holds this; "" for no problem line
    std::vector<std::string> damaged;    // files not expected back intact
    int lostFiles;                       // lost files written
};

std::vector<DamageCase> Cases() {
    return {
        {"sound", [](DamageKit&) {}, "", {}, 0},
        {"mounted flag", [](DamageKit& k) { k.file->WriteAt(kHeaderMountedOffset, "\1", 1); }, "", {}, 0},
        {"shared sector",
         [](DamageKit& k) {
             // b's only sector now goes on into a's second sector.
             uint32_t b = k.FirstOf("b.jpg"), a1 = k.ChainOf(k.FirstOf("a.jpg"))[1];
             k.SetSectorHeader(b, {0, kDataSize, a1});
             k.SetU32(k.EntryAt("b.jpg"), 2048);
         },
         "b.jpg contains sector that are shared by another file.  The file has been deleted.", {"b.jpg"}, 1},
        {"out of sequence",
         [](DamageKit& k) {
             uint32_t a1 = k.ChainOf(k.FirstOf("a.jpg"))[1];
             auto h = k.SectorHeader(a1);
             h.sequence = 5;
             k.SetSectorHeader(a1, h);
         },
         "a.jpg contains sector that appear out of sequence.  The file has been deleted.", {"a.jpg"}, 1},
        {"size mismatch", [](DamageKit& k) { k.SetU32(k.EntryAt("a.jpg"), 99999); },
         "a.jpg's directory entry size does not match the actual file size.  The entry has been updated.", {}, 0},
        {"lost chain",
         [](DamageKit& k) { k.file->WriteAt(k.EntryAt("b.jpg") + 21, "\0", 1); },
         "Writing out lost file to C:\\x\\Photos.000", {"b.jpg"}, 1},
        {"unlisted free sector",
         [](DamageKit& k) {
             uint32_t head = k.Head().freeHead;
             k.SetU32(84, k.SectorHeader(head).next);
         },
         "", {}, 0},
        {"free-list cycle",
         [](DamageKit& k) {
             uint32_t head = k.Head().freeHead;
             auto chain = k.ChainOf(head);
             auto h = k.SectorHeader(chain.back());
             h.next = head;
             k.SetSectorHeader(chain.back(), h);
         },
         "Free sector list contains a sector that is shared by another file.  Breaking link to remaining sectors.", {}, 0},
        {"free sector not stamped",
         [](DamageKit& k) {
             uint32_t head = k.Head().freeHead;
             auto h = k.SectorHeader(head);
             h.sequence = 3;
             k.SetSectorHeader(head, h);
         },
         "Free sector list contains a sector that is was not deleted.", {}, 0},
        {"truncated file",
         [](DamageKit& k) {
             // The last sector loses even its header; the file holding it, if any, is dropped.
             uint32_t last = k.Head().totalSectors - 1;
             for (const auto& [path, bytes] : k.contents) {
                 size_t slash = path.find('\\');
                 uint32_t first = slash == std::string::npos ? k.FirstOf(path)
                                                             : k.FirstOf(path.substr(slash + 1), k.FirstOf(path.substr(0, slash)));
                 for (uint32_t s : k.ChainOf(first))
                     if (s == last) k.alsoDamaged.push_back(path);
             }
             k.file->Truncate(CompoundKit::SectorAt(last) + 5);
         },
         "The Derizur Azuv Total Sectors was misreported.", {}, -1},
        {"file cut inside its last sector", [](DamageKit& k) { CutLastSector(k, 60); },
         "d.jpg ends past the end of the Derizur Azuv file.  The part that is there has been kept.", {}, 0},
        {"file cut after its last sector's header", [](DamageKit& k) { CutLastSector(k, 0); },
         "d.jpg ends past the end of the Derizur Azuv file.  The part that is there has been kept.", {}, 0},
        {"file cut inside a sector within a chain",
         [](DamageKit& k) {
             // e.jpg takes two free sectors; a freed chain lies on the free list last sector
             // first, so e.jpg begins in the file's last sector and the file's end cuts the
             // middle of its chain.
             std::vector<uint32_t> chain = AddFile(k, "e.jpg", 2 * kDataSize);
             const uint32_t last = k.Head().totalSectors - 1;
             ASSERT_EQ(chain.size(), 2u);
             ASSERT_EQ(chain[0], last);
             k.file->Truncate(CompoundKit::SectorAt(last) + kSectorHeaderSize + 300);
             auto& e = k.contents["Sub\\e.jpg"];
             std::fill(e.begin() + 300, e.begin() + kDataSize, 0);
         },
         "e.jpg lost part of a sector at the end of the Derizur Azuv file.  The missing bytes read as zeros.", {}, 0},
        {"total too large", [](DamageKit& k) { k.SetU32(80, 0xFFFFFFF0u); },
         "The Derizur Azuv Total Sectors was misreported.", {}, 0},
        {"total too small", [](DamageKit& k) { k.SetU32(80, 2); },
         "The Derizur Azuv Total Sectors was misreported.", {}, 0},
        {"count larger than the records",
         [](DamageKit& k) { k.SetU32(CompoundKit::SectorAt(k.RootSector()) + kSectorHeaderSize, 200); },
         "Photos lists 200 entries but holds only", {}, 0},
        {"names",
         [](DamageKit& k) {
             k.SetName(k.EntryAt("b.jpg"), "A.JPG");  // a.jpg's name in another case
             k.SetName(k.EntryAt("Sub"), "S/u*b");
         },
         "A.JPG has an invalid or repeated name.  It has been renamed to A (2).JPG.", {"b.jpg", "Sub\\c.jpg"}, 0},
        {"name without its end",
         [](DamageKit& k) { k.SetName(k.EntryAt("b.jpg"), std::string(kNameField, 'n')); },
         "has an invalid or repeated name.", {"b.jpg"}, 0},
        // Only the root's name is damaged: the rest of its entry still leads to the tree.
        {"root name without its end", [](DamageKit& k) { k.SetName(88, std::string(kNameField, 'n')); },
         "The root folder's name is damaged.  It has been renamed to Photos.", {}, 0},
        {"root at an invalid sector", [](DamageKit& k) { k.SetU32(88 + 284, 0); },
         "Photos starts at an invalid sector.  The root folder has been replaced.",
         {"a.jpg", "b.jpg", "Sub\\c.jpg"}, -1},
        // A chain that runs on past the sectors its size needs: what the entry's size covers
        // reads back as it did, and the run-on part never costs the file or its neighbour.
        {"chain running on into an earlier file",
         [](DamageKit& k) {
             // c.jpg's two full sectors now go on into a.jpg's third, whose place fits.
             uint32_t sub = k.FirstOf("Sub");
             uint32_t c1 = k.ChainOf(k.FirstOf("c.jpg", sub))[1], a2 = k.ChainOf(k.FirstOf("a.jpg"))[2];
             auto h = k.SectorHeader(c1);
             h.next = a2;
             k.SetSectorHeader(c1, h);
         },
         "c.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        {"chain running on into a later file",
         [](DamageKit& k) {
             // c.jpg, scanned first, goes on into the third sector of d.jpg after it.
             std::vector<uint32_t> d = AddFile(k, "d.jpg", 3 * kDataSize + 100);
             uint32_t c1 = k.ChainOf(k.FirstOf("c.jpg", k.FirstOf("Sub")))[1];
             auto h = k.SectorHeader(c1);
             h.next = d[2];
             k.SetSectorHeader(c1, h);
         },
         "c.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        {"chain running on into a free sector",
         [](DamageKit& k) {
             uint32_t c1 = k.ChainOf(k.FirstOf("c.jpg", k.FirstOf("Sub")))[1];
             auto h = k.SectorHeader(c1);
             h.next = k.Head().freeHead;
             k.SetSectorHeader(c1, h);
         },
         "c.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        // A bad link out of the sector the size ends in: the item is whole and keeps its place.
        {"chain looping back from the sector its size ends in",
         [](DamageKit& k) {
             auto a = k.ChainOf(k.FirstOf("a.jpg"));
             auto h = k.SectorHeader(a[2]);
             h.next = a[0];
             k.SetSectorHeader(a[2], h);
         },
         "a.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        {"one-sector file linking to itself",
         [](DamageKit& k) {
             uint32_t b = k.FirstOf("b.jpg");
             auto h = k.SectorHeader(b);
             h.next = b;
             k.SetSectorHeader(b, h);
         },
         "b.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        {"last sector linking off the file",
         [](DamageKit& k) {
             auto a = k.ChainOf(k.FirstOf("a.jpg"));
             auto h = k.SectorHeader(a[2]);
             h.next = 0x7FFFFFFF;
             k.SetSectorHeader(a[2], h);
         },
         "a.jpg's chain runs on past its size into a damaged or shared sector.  The chain has been ended there.", {}, 0},
        {"old version with unstamped free sectors",
         [](DamageKit& k) {
             k.SetU32(0, kVersion3);
             for (uint32_t s : k.ChainOf(k.Head().freeHead)) {
                 auto h = k.SectorHeader(s);
                 h.sequence = 7;
                 k.SetSectorHeader(s, h);
             }
         },
         "", {}, 0},
    };
}

}  // namespace

TEST(CompoundScan, RepairsEveryDamageAndASecondScanFindsNothing) {
    for (const DamageCase& c : Cases()) {
        DamageKit kit;
        const auto soundBytes = kit.file->Bytes();
        c.damage(kit);
        const bool damaged = kit.file->Bytes() != soundBytes;
        MemoryLostFiles lost;
        TCompoundScanResult r = kit.Scan(lost);
        EXPECT_FALSE(r.cancelled) << c.name;
        EXPECT_EQ(r.used + r.free + r.lost + r.found, r.total) << c.name;
        EXPECT_EQ(r.map.size() % 32, 0u) << c.name;
        EXPECT_EQ(r.modified, damaged) << c.name;
        if (*c.expected) {
            EXPECT_TRUE(HasLine(r, c.expected)) << c.name << ": " << (r.report.empty() ? "" : r.report.front());
        } else {
            EXPECT_EQ(ProblemLines(r), 0u) << c.name << ": " << (r.report.empty() ? "" : r.report.front());
        }
        if (c.lostFiles >= 0) {
            EXPECT_EQ(lost.files.size(), size_t(c.lostFiles)) << c.name;
        }
        EXPECT_EQ(r.lostFiles.size(), lost.files.size()) << c.name;

        // A second scan: nothing to report, nothing held.
        const auto repaired = kit.file->Bytes();
        MemoryLostFiles again;
        TCompoundScanResult r2 = kit.Scan(again, false);
        EXPECT_FALSE(r2.modified) << c.name;
        EXPECT_EQ(ProblemLines(r2), 0u) << c.name << ": " << (r2.report.empty() ? "" : r2.report.front());
        EXPECT_EQ(r2.report.size(), 7u) << c.name;
        EXPECT_TRUE(again.files.empty()) << c.name;
        EXPECT_TRUE(kit.file->Bytes() == repaired) << c.name;
        EXPECT_EQ(kit.file->Size() % kSectorSize, 0u) << c.name;

        // The result opens, checks sound, and every file not damaged reads back as it was.
        ASSERT_NO_THROW(kit.Reopen());
        TCompoundVerifyResult v = VerifyCompound(*kit.store);
        EXPECT_TRUE(v.Sound()) << c.name << ": " << (v.problems.empty() ? "" : v.problems.front());
        EXPECT_EQ(v.lostSectors, 0u) << c.name;
        EXPECT_EQ(kit.Head().mounted, 0) << c.name;
        for (const auto& [path, bytes] : kit.contents) {
            if (std::find(c.damaged.begin(), c.damaged.end(), path) != c.damaged.end()) continue;
            if (std::find(kit.alsoDamaged.begin(), kit.alsoDamaged.end(), path) != kit.alsoDamaged.end()) continue;
            std::vector<uint8_t> back;
            EXPECT_TRUE(kit.ReadBack(path, back)) << c.name << ": " << path;
            EXPECT_TRUE(back == bytes) << c.name << ": " << path;
        }
    }
}

// A container whose file ends inside its last sector, after the sector's header but before its
// bytes in use: the reader refuses that sector, so the check must not call the container sound;
// the scan keeps the bytes that are there as the file's end.
TEST(CompoundScan, AFileEndingInsideTheLastSectorIsNotSoundAndTheScanKeepsWhatIsThere) {
    DamageKit kit;
    CutLastSector(kit, 60);
    kit.Reopen();  // the header and every sector header are there: it opens
    TCompoundVerifyResult v = VerifyCompound(*kit.store);
    ASSERT_FALSE(v.Sound());
    EXPECT_NE(v.problems.front().find("d.jpg: the file ends inside sector"), std::string::npos) << v.problems.front();
    try {
        auto sub = kit.root->OpenChild(kit.root->Find("Sub"));
        kit.ReadAll(*sub, sub->Find("d.jpg"));
        ADD_FAILURE() << "the cut sector was read";
    } catch (const ECompoundError& e) {
        EXPECT_EQ(e.Fault(), TCompoundFault::Corrupt);
    }
    kit.Close();

    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    EXPECT_TRUE(r.modified);
    EXPECT_TRUE(HasLine(r, "d.jpg's directory entry size does not match the actual file size.  The entry has been updated."));
    EXPECT_TRUE(lost.files.empty());
    std::vector<uint8_t> back;
    ASSERT_TRUE(kit.ReadBack("Sub\\d.jpg", back));
    EXPECT_EQ(back.size(), size_t(3 * kDataSize + 60));
    EXPECT_TRUE(back == kit.contents["Sub\\d.jpg"]);
    EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
}

// A lost chain whose last sector the file's end cut: only the bytes that were there are written out.
TEST(CompoundScan, ALostChainCutByTheFilesEndWritesOutOnlyWhatIsThere) {
    DamageKit kit;
    CutLastSector(kit, 60);
    kit.file->WriteAt(kit.EntryAt("d.jpg", kit.FirstOf("Sub")) + 21, "\0", 1);
    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    ASSERT_EQ(lost.files.size(), 1u);
    EXPECT_TRUE(lost.files.begin()->second == kit.contents["Sub\\d.jpg"]);
    EXPECT_TRUE(HasLine(r, "Writing out lost file to C:\\x\\Photos.000 (partial: the rest of its chain is damaged)"));
}

// A lost chain whose tail is broken is written out as far as it is sound (more is recovered
// than by freeing it whole), and the report says that file is partial.
TEST(CompoundScan, ALostChainWithABrokenTailIsWrittenOutAsItsSoundStartAndReportedPartial) {
    DamageKit kit;
    std::vector<uint32_t> chain = kit.ChainOf(kit.FirstOf("a.jpg"));
    ASSERT_EQ(chain.size(), 3u);
    kit.file->WriteAt(kit.EntryAt("a.jpg") + 21, "\0", 1);
    auto h = kit.SectorHeader(chain[2]);
    h.sequence = 7;
    kit.SetSectorHeader(chain[2], h);
    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    ASSERT_EQ(lost.files.size(), 1u);
    const std::vector<uint8_t>& a = kit.contents["a.jpg"];
    EXPECT_TRUE(lost.files.begin()->second == std::vector<uint8_t>(a.begin(), a.begin() + 2 * kDataSize));
    EXPECT_TRUE(HasLine(r, "Writing out lost file to C:\\x\\Photos.000 (partial: the rest of its chain is damaged)"));
    EXPECT_EQ(r.map[chain[0]], ssFound);
    EXPECT_EQ(r.map[chain[2]], ssLost);
}

TEST(CompoundScan, ASoundContainerReportsOnlyTheCountsAndWritesNothing) {
    DamageKit kit;
    int writes = 0;
    kit.file->OnWrite = [&](uint64_t, size_t) { ++writes; };
    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(r.modified);
    ASSERT_EQ(r.report.size(), 7u);
    EXPECT_EQ(r.report[0], "Report");
    EXPECT_EQ(r.report[2], "Used Sectors: " + std::to_string(r.used));
    EXPECT_EQ(r.report[3], "Free Sectors: 3");
    EXPECT_EQ(r.report[6], "Total Sectors: " + std::to_string(r.total));
    EXPECT_EQ(r.map[0], ssUsed);
    for (size_t s = r.total; s < r.map.size(); ++s) EXPECT_EQ(r.map[s], ssBeyond);
}

TEST(CompoundScan, TheMountedFlagAloneChangesOnlyTheHeader) {
    DamageKit kit;
    kit.file->WriteAt(kHeaderMountedOffset, "\1", 1);
    std::vector<std::pair<uint64_t, size_t>> writes;
    kit.file->OnWrite = [&](uint64_t at, size_t n) { writes.emplace_back(at, n); };
    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    EXPECT_TRUE(r.modified);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first, 0u);
    EXPECT_EQ(writes[0].second, size_t(kHeaderSize));
}

TEST(CompoundScan, ALostChainIsWrittenOutWithItsBytesAndItsSectorsFound) {
    DamageKit kit;
    uint32_t b = kit.FirstOf("b.jpg");
    kit.file->WriteAt(kit.EntryAt("b.jpg") + 21, "\0", 1);
    MemoryLostFiles lost;
    lost.taken = {"C:\\x\\Photos.000"};  // the first name is taken: the next one is used
    TCompoundScanResult r = kit.Scan(lost);
    ASSERT_EQ(lost.files.size(), 1u);
    EXPECT_EQ(lost.files.begin()->first, "C:\\x\\Photos.001");
    EXPECT_TRUE(lost.files.begin()->second == kit.contents["b.jpg"]);
    EXPECT_TRUE(HasLine(r, "Writing out lost file to C:\\x\\Photos.001"));
    EXPECT_FALSE(HasLine(r, "partial"));  // the whole chain was there
    EXPECT_EQ(r.map[b], ssFound);
    EXPECT_EQ(r.found, 1u);
}

TEST(CompoundScan, ASurplusPastTheStoredTotalIsKeptAndScanned) {
    // The header says 2 sectors; every chain past them is still found and nothing is cut.
    DamageKit kit;
    uint64_t size = kit.file->Size();
    kit.SetU32(80, 2);
    MemoryLostFiles lost;
    TCompoundScanResult r = kit.Scan(lost);
    EXPECT_EQ(kit.file->Size(), size);
    EXPECT_EQ(uint64_t(r.total) * kSectorSize, size);
}

TEST(CompoundScan, CancelWritesNothingAndStopsAtOnce) {
    struct Stop : ICompoundScanObserver {
        bool Cancelled() override { return true; }
    } stop;
    DamageKit kit;
    kit.file->WriteAt(kHeaderMountedOffset, "\1", 1);
    const auto before = kit.file->Bytes();
    TCachedWriteFileStream held(kit.file);
    MemoryLostFiles lost;
    TCompoundScanResult r = ScanCompound(held, DamageKit::kPath, lost, &stop);
    EXPECT_TRUE(r.cancelled);
    EXPECT_TRUE(kit.file->Bytes() == before);
}

TEST(CompoundScan, AnUnknownVersionIsRefusedBeforeAnythingChanges) {
    for (uint32_t version : {0u, 0x10001u, 0x10005u, 0xFFFFFFFFu}) {
        DamageKit kit;
        kit.SetU32(0, version);
        TCachedWriteFileStream held(kit.file);
        MemoryLostFiles lost;
        std::string message;
        try {
            ScanCompound(held, DamageKit::kPath, lost);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, "Invalid Stealth Version");
        EXPECT_FALSE(held.IsModified());
    }
}

TEST(CompoundScan, LostFileNamesGoOnPastThreeDigitsAndNoLostChainIsFreed) {
    EXPECT_EQ(CompoundScan::LostFileName("C:\\x\\Photos.vkd", 0), "C:\\x\\Photos.000");
    EXPECT_EQ(CompoundScan::LostFileName("C:\\x.y\\Photos", 12), "C:\\x.y\\Photos.012");
    EXPECT_EQ(CompoundScan::LostFileName("C:\\x\\a.b.vkd", 999), "C:\\x\\a.b.999");
    EXPECT_EQ(CompoundScan::LostFileName("C:\\x\\Photos.vkd", 1000), "C:\\x\\Photos.1000");
    // Every three-digit name taken: the lost chain is still written out, under the next number,
    // and its sectors are found, not lost.
    DamageKit kit;
    kit.file->WriteAt(kit.EntryAt("b.jpg") + 21, "\0", 1);
    MemoryLostFiles lost;
    for (uint32_t i = 0; i < 1000; ++i) lost.taken.push_back(CompoundScan::LostFileName(DamageKit::kPath, i));
    TCompoundScanResult r = kit.Scan(lost);
    ASSERT_EQ(lost.files.size(), 1u);
    EXPECT_TRUE(lost.files["C:\\x\\Photos.1000"] == kit.contents["b.jpg"]);
    EXPECT_TRUE(HasLine(r, "Writing out lost file to C:\\x\\Photos.1000"));
    EXPECT_EQ(r.lost, 0u);
    EXPECT_EQ(r.found, 1u);
}

TEST(CachedWriteFile, HoldsWritesUntilFlushAndMergesThem) {
    auto base = std::make_shared<TCompoundMemoryFile>(Pattern(100, 9));
    const auto original = base->Bytes();
    TCachedWriteFileStream f(base);
    EXPECT_FALSE(f.IsModified());
    f.WriteAt(10, "abcd", 4);
    f.WriteAt(14, "ef", 2);     // touches: joins
    f.WriteAt(8, "XY", 2);      // touches the front
    f.WriteAt(12, "Z", 1);      // inside
    f.WriteAt(120, "tail", 4);  // past the end: a gap of zeros
    EXPECT_EQ(f.HeldExtents(), 2u);
    EXPECT_EQ(f.Size(), 124u);
    EXPECT_TRUE(base->Bytes() == original);
    char buf[12] = {};
    ASSERT_EQ(f.ReadAt(7, buf, 10), 10u);
    EXPECT_EQ(std::string(buf + 1, 8), "XYabZdef");
    EXPECT_EQ(buf[0], char(original[7]));
    EXPECT_EQ(buf[9], char(original[16]));
    ASSERT_EQ(f.ReadAt(118, buf, 10), 6u);
    EXPECT_EQ(std::string(buf, 6), std::string("\0\0tail", 6));
    f.Truncate(50);
    f.Truncate(60);  // the file's own bytes past the cut do not come back
    ASSERT_EQ(f.ReadAt(48, buf, 12), 12u);
    EXPECT_EQ(buf[1], char(original[49]));
    EXPECT_EQ(buf[2], 0);
    f.Flush();
    EXPECT_EQ(base->Size(), 60u);
    auto after = base->Bytes();
    EXPECT_EQ(std::string(after.begin() + 8, after.begin() + 16), "XYabZdef");
    EXPECT_EQ(after[55], 0);
    EXPECT_FALSE(f.IsModified());
}

// A Cancel while a lost chain is being written out: the file beside the drive is whole (it
// stays after the Cancel, so a part of it would pass for the lost file), and nothing is held.
TEST(CompoundScan, CancelWhileALostChainIsWrittenOutLeavesItsFileWhole) {
    struct CancelOnFound : ICompoundScanObserver {
        bool found = false;
        void SectorChanged(uint32_t, uint8_t state) override { found |= state == ssFound; }
        bool Cancelled() override { return found; }
    } observer;
    DamageKit kit;
    kit.Reopen();
    const std::vector<uint8_t> big = Pattern(1500 * kDataSize, 6);
    kit.PutFile(*kit.root, "big.jpg", big);
    kit.Close();
    kit.file->WriteAt(kit.EntryAt("big.jpg") + 21, "\0", 1);
    const auto before = kit.file->Bytes();
    TCachedWriteFileStream held(kit.file);
    MemoryLostFiles lost;
    TCompoundScanResult r = ScanCompound(held, DamageKit::kPath, lost, &observer);
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(lost.files.size(), 1u);
    EXPECT_EQ(lost.files.begin()->second.size(), big.size());
    EXPECT_TRUE(lost.files.begin()->second == big);
    EXPECT_TRUE(kit.file->Bytes() == before);
}

// Writing the repairs fails after any number of writes: every file that read back intact from
// the damaged drive still does, so a repair cut short never leaves the drive worse.
TEST(CompoundScan, ARepairCutShortByAWriteFailureLosesNoFileThatReadBefore) {
    for (const DamageCase& c : Cases()) {
        std::set<std::string> intact;
        {
            DamageKit k;
            c.damage(k);
            for (auto& [p, b] : k.contents) {
                std::vector<uint8_t> back;
                try {
                    if (k.ReadBack(p, back) && back == b) intact.insert(p);
                } catch (...) {
                }
            }
        }
        for (int64_t n = 0; n < 400; ++n) {
            DamageKit k;
            c.damage(k);
            TCachedWriteFileStream held(k.file);
            MemoryLostFiles lost;
            ScanCompound(held, DamageKit::kPath, lost);
            k.file->FailWritesAfter(n);  // the n + 1st write raises
            bool failed = false;
            try {
                held.Flush();
            } catch (...) {
                failed = true;
            }
            k.file->FailWritesAfter(-1);
            if (!failed) break;
            for (auto& p : intact) {
                std::vector<uint8_t> back;
                bool ok = false;
                try {
                    ok = k.ReadBack(p, back) && back == k.contents[p];
                } catch (...) {
                }
                EXPECT_TRUE(ok) << c.name << " n=" << n << " " << p;
            }
        }
    }
}
