// Folder updates in an order that survives an interruption at any host write, or a write torn at
// a 512-byte boundary: the container opens and what the change did not touch reads back whole.
#include <gtest/gtest.h>

#include <algorithm>

#include "CompoundTestKit.h"

using namespace Compound;

namespace {

// Opens one interrupted state of a container as a container of its own.
struct CutKit : CompoundKit {
    explicit CutKit(const std::vector<uint8_t>& bytes) {
        Close();
        file->Assign(bytes);
        Reopen();
    }
};

std::string ProblemsBeyondSizes(TCompoundStore& store) {
    std::string out;
    for (const auto& p : VerifyCompound(store).problems)
        if (p.find(" but chain holds ") == std::string::npos) out += p + "; ";  // a size a scan mends
    return out;
}

}  // namespace

// A new record past the count: the folder's size must cover it before the count does, or the
// folder (the whole container, for the root) refuses to open.
TEST(CompoundOrder, NewRecordIsCountedOnlyOnceTheFolderSizeHoldsIt) {
    for (bool inRoot : {false, true}) {
        CompoundKit kit;
        auto a = inRoot ? kit.root : kit.root->OpenChild(kit.root->MakeFolder("a"));
        kit.PutFile(*a, "keep.bin", Pattern(3000));
        auto states = CutStates(kit, [&] { a->MakeFile("new"); });
        for (size_t i = 0; i < states.size(); ++i) {
            try {
                CutKit cut(states[i]);
                auto folder = inRoot ? cut.root : cut.root->OpenChild(cut.root->Find("a"));
                auto keep = folder->Find("keep.bin");
                ASSERT_TRUE(keep != nullptr) << inRoot << " state " << i;
                EXPECT_TRUE(CompoundKit::ReadAll(*folder, keep) == Pattern(3000)) << inRoot << " state " << i;
                EXPECT_EQ(ProblemsBeyondSizes(*cut.store), "") << inRoot << " state " << i;
            } catch (const ECompoundError& e) {
                EXPECT_TRUE(false) << (inRoot ? "root" : "a") << " state " << i << " of " << states.size() << ": "
                                   << e.Message();
            }
        }
    }
}

// The root holds d, f1, f2 and x, whose record crosses the end of the root's first sector; x is
// deleted and its first sector goes to a file in d. A new record in x's slot must never show
// its name over x's old first sector, nor a rename to a long name a mix of two names.
TEST(CompoundOrder, RecordAcrossASectorEndChangesAllAtOnce) {
    struct Case {
        const char* what;
        bool yInXsSlot;  // a file y (700 bytes) takes x's slot first
        std::function<void(CompoundKit&)> change;
        std::vector<std::string> names;  // what the changed slot may show afterwards
    } cases[] = {
        {"new item in a reused slot", false, [](CompoundKit& k) { k.root->MakeFile("new"); }, {"", "new"}},
        {"rename to a long name", true,
         [](CompoundKit& k) { k.root->Rename(k.root->Find("y"), "renamed " + std::string(200, 'r')); },
         {"y", "renamed " + std::string(200, 'r')}},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        auto dRec = kit.root->MakeFolder("d");
        kit.PutFile(*kit.root, "f1", Pattern(100, 1));
        kit.PutFile(*kit.root, "f2", Pattern(100, 2));
        auto x = kit.PutFile(*kit.root, "x", Pattern(100, 3));
        ASSERT_EQ(x->entry.slot, 3u);  // bytes 880 to 1171 of the root's records
        uint32_t xFirst = x->entry.firstSector;
        kit.root->Delete(x);
        auto d = kit.root->OpenChild(dRec);
        auto inD = kit.PutFile(*d, "inD", Pattern(5000, 4));
        ASSERT_EQ(inD->entry.firstSector, xFirst);
        if (c.yInXsSlot) { EXPECT_EQ(kit.PutFile(*kit.root, "y", Pattern(700, 5))->entry.slot, 3u); }
        d.reset();
        auto states = CutStates(kit, [&] { c.change(kit); });
        for (size_t i = 0; i < states.size(); ++i) {
            try {
                CutKit cut(states[i]);
                auto dd = cut.root->OpenChild(cut.root->Find("d"));
                EXPECT_TRUE(CompoundKit::ReadAll(*dd, dd->Find("inD")) == Pattern(5000, 4)) << c.what << " state " << i;
                EXPECT_EQ(ProblemsBeyondSizes(*cut.store), "") << c.what << " state " << i;
                std::vector<std::string> shown;
                for (auto& r : cut.root->Children())
                    if (r->entry.name != "d" && r->entry.name != "f1" && r->entry.name != "f2") shown.push_back(r->entry.name);
                bool known = shown.size() <= 1 &&
                             std::find(c.names.begin(), c.names.end(), shown.empty() ? "" : shown[0]) != c.names.end();
                EXPECT_TRUE(known) << c.what << " state " << i << ": " << (shown.empty() ? "" : shown[0]);
                if (!shown.empty() && shown[0] != "new") {
                    EXPECT_TRUE(CompoundKit::ReadAll(*cut.root, cut.root->Find(shown[0])) == Pattern(700, 5));
                }
                // Deleting what the slot shows, then writing, must leave the file in d alone.
                if (!shown.empty()) cut.root->Delete(cut.root->Find(shown[0]));
                cut.PutFile(*cut.root, "after", Pattern(6000, 6));
                EXPECT_TRUE(CompoundKit::ReadAll(*dd, dd->Find("inD")) == Pattern(5000, 4)) << c.what << " state " << i;
            } catch (const ECompoundError& e) {
                EXPECT_TRUE(false) << c.what << " state " << i << ": " << e.Message();
            }
        }
    }
}

// A damaged record count in an otherwise new container: the typed corruption error, without
// first taking memory for the records the count claims (about a gigabyte here).
TEST(CompoundOrder, DamagedRecordCountIsRefusedBeforeAnyLargeAllocation) {
    CompoundKit kit;
    kit.Close();
    kit.SetU32(88, 0xFFFFFFFFu);                                           // the root's size
    kit.SetU32(CompoundKit::SectorAt(1) + kSectorHeaderSize, 0x00E00000u);  // the root's count
    EXPECT_EQ(FaultOf([&] { kit.Reopen(); }, TCompoundFault::Corrupt), CompoundKit::kName);
    // A file entry that claims more than the container holds reports no more than it can.
    CompoundKit big;
    big.PutFile(*big.root, "a.bin", Pattern(3000));
    big.Close();
    big.SetU32(CompoundKit::SlotAt(1, 0), 0xFFFFFFF0u);
    big.Reopen();
    auto s = big.root->OpenStream(big.root->Find("a.bin"), TCompoundMode::Read);
    EXPECT_LE(s->Size(), int64_t(big.store->TotalSectors()) * kDataSize);
}

// A stream outliving every other holder of its folder object still writes its entry back.
TEST(CompoundOrder, StreamOutlivingItsFolderObjectKeepsItsSize) {
    for (bool inRoot : {false, true}) {
        CompoundKit kit;
        auto folder = inRoot ? kit.root : kit.root->OpenChild(kit.root->MakeFolder("d"));
        auto s = folder->OpenStream(folder->MakeFile("a.bin"), TCompoundMode::Rewrite);
        folder.reset();
        kit.root.reset();
        s->Write(Pattern(3000).data(), 3000);
        s.reset();
        kit.Reopen();
        auto f = inRoot ? kit.root : kit.root->OpenChild(kit.root->Find("d"));
        auto a = f->Find("a.bin");
        ASSERT_TRUE(a != nullptr) << inRoot;
        EXPECT_EQ(a->entry.size, 3000u) << inRoot;
        EXPECT_TRUE(CompoundKit::ReadAll(*f, a) == Pattern(3000)) << inRoot;
    }
}
