// The sector editor's loads and saves over a small container: raw sectors, chains checked as
// they are followed, folder records read with bounded names, and edits that land exactly.
#include <gtest/gtest.h>

#include "CompoundScanKit.h"
#include "FileSys/CompoundEditCore.h"

using namespace Compound;
using namespace CompoundEditCore;

TEST(CompoundEditCore, SectorZeroIsTheHeaderThenZeros) {
    DamageKit kit;
    std::vector<uint8_t> s0 = LoadSector(*kit.file, 0);
    ASSERT_EQ(s0.size(), size_t(kSectorSize));
    auto bytes = kit.file->Bytes();
    EXPECT_TRUE(std::equal(s0.begin(), s0.begin() + kHeaderSize, bytes.begin()));
    EXPECT_TRUE(std::all_of(s0.begin() + kHeaderSize, s0.end(), [](uint8_t b) { return b == 0; }));
}

TEST(CompoundEditCore, AChainLoadsItsBytesAndABreakKeepsWhatCameBefore) {
    DamageKit kit;
    std::string problem;
    EXPECT_TRUE(LoadChain(*kit.file, kit.FirstOf("a.jpg"), problem) == kit.contents["a.jpg"]);
    EXPECT_EQ(problem, "");
    auto chain = kit.ChainOf(kit.FirstOf("a.jpg"));
    struct Break {
        const char* name;
        TCompoundSectorHeader second;
        const char* problem;
        size_t kept;  // bytes before the break
    };
    for (const Break& b : {Break{"next off the file", {1, kDataSize, 99999}, "lies outside the file", 2 * kDataSize},
                           Break{"loop", {1, kDataSize, chain[0]}, "out of sequence", 2 * kDataSize},
                           Break{"used too large", {1, 5000, 0}, "invalid size", kDataSize},
                           Break{"short inside", {1, 10, chain[2]}, "not full inside the chain", kDataSize}}) {
        DamageKit k;
        k.SetSectorHeader(chain[1], b.second);
        std::string why;
        std::vector<uint8_t> got = LoadChain(*k.file, chain[0], why);
        EXPECT_NE(why.find(b.problem), std::string::npos) << b.name << ": " << why;
        EXPECT_EQ(got.size(), b.kept) << b.name;
    }
    // Sector 0 is in the file, but it is the header: no chain starts there.
    std::string why;
    EXPECT_TRUE(LoadChain(*kit.file, 0, why).empty());
    EXPECT_EQ(why, "Sector 0 holds the file header, not a chain.");
}

// A chain whose last sector the file's end cuts inside its bytes in use: the editor shows the
// bytes that are there and says why the rest is missing; a save writes back only those bytes and
// never grows the file past its end.
TEST(CompoundEditCore, AChainCutByTheFilesEndShowsWhatIsThereAndASaveDoesNotGrowTheFile) {
    CompoundKit kit;
    const std::vector<uint8_t> bytes = Pattern(3 * kDataSize + 100, 7);
    const uint32_t first = kit.PutFile(*kit.root, "d.jpg", bytes)->entry.firstSector;
    kit.Close();
    const uint32_t last = kit.U32(80) - 1;
    ASSERT_EQ(kit.SectorHeader(last).sequence, 3u);  // d.jpg ends in the file's last sector
    kit.file->Truncate(CompoundKit::SectorAt(last) + kSectorHeaderSize + 60);
    const uint64_t size = kit.file->Size();

    std::string problem;
    const std::vector<uint8_t> shown = LoadChain(*kit.file, first, problem);
    EXPECT_NE(problem.find("Sector " + std::to_string(last) + " is cut short"), std::string::npos) << problem;
    ASSERT_EQ(shown.size(), size_t(3 * kDataSize + 60));
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), bytes.begin()));

    std::vector<uint8_t> edited = shown;
    edited[5] ^= 0x21;
    edited.back() ^= 0x21;
    SaveChain(*kit.file, first, edited, shown);
    EXPECT_EQ(kit.file->Size(), size);
    std::string again;
    EXPECT_TRUE(LoadChain(*kit.file, first, again) == edited);
}

TEST(CompoundEditCore, FolderRecordsListEverySlotWithBoundedNames) {
    DamageKit kit;
    std::string problem;
    std::vector<uint8_t> root = LoadChain(*kit.file, kit.RootSector(), problem);
    ASSERT_EQ(EntryCount(root.size()), 4u);  // a, b, Sub and the freed slot
    EXPECT_EQ(EntryAt(root, 0).name, "a.jpg");
    EXPECT_EQ(EntryAt(root, 0).size, 3000u);
    EXPECT_EQ(EntryAt(root, 3).name, "");
    EXPECT_EQ(EntryCount(3), 0u);
    EXPECT_EQ(EntryCount(0), 0u);
    std::memset(root.data() + 4 + 21, 'n', kNameField);  // no NUL
    EXPECT_EQ(EntryAt(root, 0).name, std::string(kMaxNameBytes, 'n'));
    EXPECT_THROW(SetEntryName(root, 0, std::string(kMaxNameBytes + 1, 'x')), ECompoundError);
    SetEntryName(root, 0, "new.jpg");
    EXPECT_EQ(EntryAt(root, 0).name, "new.jpg");
    EXPECT_THROW(SetEntrySize(root, 9, 1), ECompoundError);
}

TEST(CompoundEditCore, SavingAnEditedByteChangesExactlyThatByte) {
    DamageKit kit;
    const auto before = kit.file->Bytes();
    uint32_t b = kit.FirstOf("b.jpg");
    std::vector<uint8_t> sector = LoadSector(*kit.file, b);
    const std::vector<uint8_t> asLoaded = sector;
    sector[20] ^= 0xFF;
    SaveSector(*kit.file, b, sector, asLoaded);
    auto after = kit.file->Bytes();
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
    EXPECT_EQ(changed, 1u);
    EXPECT_NE(after[CompoundKit::SectorAt(b) + 20], before[CompoundKit::SectorAt(b) + 20]);

    // A chain's save writes the data areas only, headers untouched.
    std::string problem;
    uint32_t root = kit.RootSector();
    std::vector<uint8_t> records = LoadChain(*kit.file, root, problem);
    const std::vector<uint8_t> recordsAsLoaded = records;
    SetEntrySize(records, 1, 123);
    SaveChain(*kit.file, root, records, recordsAsLoaded);
    EXPECT_EQ(kit.U32(kit.EntryAt("b.jpg")), 123u);
    EXPECT_EQ(kit.SectorHeader(root).used, kDataSize);
}

// A view saved after the file changed under it would write its stale bytes over the change:
// the save is refused and writes nothing, in both views. A view saved twice checks against what
// it wrote the first time.
TEST(CompoundEditCore, ASaveOverBytesThatChangedSinceTheyWereReadWritesNothing) {
    DamageKit kit;
    const uint32_t b = kit.FirstOf("b.jpg"), root = kit.RootSector();
    std::string problem;
    struct View {
        const char* name;
        uint32_t at;
        bool chain;
        uint64_t outside;  // where the file changes meanwhile
    };
    for (const View& v : {View{"sector", b, false, CompoundKit::SectorAt(b) + kSectorHeaderSize + 100},
                          View{"chain", root, true, kit.EntryAt("a.jpg") + 21}}) {
        DamageKit k;
        auto load = [&] { return v.chain ? LoadChain(*k.file, v.at, problem) : LoadSector(*k.file, v.at); };
        auto save = [&](const std::vector<uint8_t>& bytes, const std::vector<uint8_t>& asLoaded) {
            if (v.chain)
                SaveChain(*k.file, v.at, bytes, asLoaded);
            else
                SaveSector(*k.file, v.at, bytes, asLoaded);
        };
        const std::vector<uint8_t> asLoaded = load();
        std::vector<uint8_t> edited = asLoaded;
        edited[40] ^= 0x5A;
        save(edited, asLoaded);
        std::vector<uint8_t> again = edited;
        again[41] ^= 0x5A;
        save(again, edited);  // checked against its own first save
        EXPECT_TRUE(load() == again) << v.name;

        k.file->WriteAt(v.outside, "Z", 1);  // another writer, meanwhile
        const auto changed = k.file->Bytes();
        std::vector<uint8_t> stale = again;
        stale[42] ^= 0x5A;
        try {
            save(stale, again);
            ADD_FAILURE() << v.name << ": saved over a change";
        } catch (const ECompoundError& e) {
            EXPECT_NE(std::string(e.what()).find("changed since it was read"), std::string::npos) << v.name;
        }
        EXPECT_TRUE(k.file->Bytes() == changed) << v.name;
    }
}

TEST(CompoundEditCore, DumpRows) {
    std::vector<uint8_t> bytes{'A', 0, 200, 127};
    EXPECT_EQ(DumpRow(bytes, 0), "000000  41 00 C8 7F " + std::string(36, ' ') + " A..\x7f");
}
