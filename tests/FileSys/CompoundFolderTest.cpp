/*
 * Checks how a compound container's folders handle creating, renaming and deleting items, both in
 * memory and in the container's bytes after a reopen. Each test builds a fresh CompoundKit,
 * changes its root or a child folder, and then compares the kit's raw bytes, sector count,
 * VerifyCompound report or reloaded children against what the change should leave. Several tests
 * write damaged fields straight into the file at record offsets (name at 21, attributes at 20,
 * first sector at 284) to reach load and delete paths that valid calls cannot. The last test makes
 * host writes fail after a set count and checks that memory still matches the file.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

using namespace Compound;

// A name must be refused before any sector or slot is taken, so each rejected call must leave the
// sector count and every byte of the file unchanged.
TEST(CompoundFolder, NamesAreCheckedBeforeAnythingIsAllocated) {
    CompoundKit kit;
    kit.root->MakeFolder("same");
    // Each case gives the name, whether a folder or a file is being made, and the fault and
    // message FaultOf must report.
    struct Case {
        std::string name;
        bool folder;
        TCompoundFault fault;
        std::string message;
    } cases[] = {
        {"SAME", false, TCompoundFault::NameTaken, "Access Denied"},
        {"same", true, TCompoundFault::NameTaken, "Access Denied"},
        {std::string(261, 'd'), true, TCompoundFault::InvalidName, "Directory name is too long"},
        {std::string(261, 'f'), false, TCompoundFault::InvalidName, "File name is too long"},
        {"", false, TCompoundFault::InvalidName, "\"\" is not a valid name."},
        {"..", true, TCompoundFault::InvalidName, "\"..\" is not a valid name."},
        {"a:b", false, TCompoundFault::InvalidName, "\"a:b\" is not a valid name."},
        {"line\nbreak", false, TCompoundFault::InvalidName, "\"line\nbreak\" is not a valid name."},
    };
    // The snapshot is retaken each round, so a change leaked by one case is caught in that same
    // case.
    for (const auto& c : cases) {
        std::vector<uint8_t> before = kit.file->Bytes();
        uint32_t total = kit.store->TotalSectors();
        // FaultOf runs the call, expects the given fault and returns its message; "SAME" collides
        // with "same" because names compare without ASCII case, and 261 characters is one past the
        // limit.
        EXPECT_EQ(FaultOf([&] { c.folder ? kit.root->MakeFolder(c.name) : kit.root->MakeFile(c.name); }, c.fault),
                  c.message);
        EXPECT_EQ(kit.store->TotalSectors(), total);
        EXPECT_TRUE(kit.file->Bytes() == before);
    }
    // Only the "same" folder made before the loop exists, so no refused name left a record behind.
    EXPECT_EQ(kit.root->Children().size(), 1u);
}

// Deletes a tree three levels deep, with files at two of the levels, and checks that every sector
// is freed and that both the slot and the sectors are reused.
TEST(CompoundFolder, DeletingAFolderFreesEverythingBelowAndReusesTheSlot) {
    CompoundKit kit;
    auto keep = kit.PutFile(*kit.root, "keep.jpg", Pattern(3000));
    auto topRec = kit.root->MakeFolder("top");
    auto top = kit.root->OpenChild(topRec);
    kit.PutFile(*top, "one.jpg", Pattern(5000));
    auto subRec = top->MakeFolder("sub");
    {
        auto sub = top->OpenChild(subRec);  // one folder object alive, one not
        kit.PutFile(*sub, "two.jpg", Pattern(2500));
        sub->MakeFolder("deeper");
    }
    // The slot and the sector total are taken before the delete so that reuse can be checked
    // against them afterwards.
    uint32_t slot = topRec->entry.slot;
    uint32_t total = kit.store->TotalSectors();
    // Deleting through the root must also cut off the still-open folder object top, which is
    // checked below.
    kit.root->Delete(topRec);
    EXPECT_TRUE(topRec->deleted);
    EXPECT_FALSE(top->Alive());
    // The message for a folder that is gone differs from the one for an item, which is tested
    // further down.
    EXPECT_EQ(FaultOf([&] { top->MakeFile("x"); }, TCompoundFault::Gone), "The folder no longer exists");
    auto r = VerifyCompound(*kit.store);
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.lostSectors, 0u);
    EXPECT_EQ(r.items, 2u);  // the root and keep.jpg
    // The next item takes the freed slot and freed sectors: the file does not grow.
    auto again = kit.PutFile(*kit.root, "again.jpg", Pattern(4000));
    EXPECT_EQ(again->entry.slot, slot);
    EXPECT_EQ(kit.store->TotalSectors(), total);
    // After the reopen the state comes from disk alone, so the surviving file and the child count
    // are checked against what was written.
    kit.Reopen();
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, kit.root->Find("keep.jpg")) == Pattern(3000));
    EXPECT_EQ(kit.root->Children().size(), 2u);
}

// Each damage case corrupts one record in the subfolder; Delete must find the fault while walking
// the tree and change no byte before it does.
TEST(CompoundFolder, DeleteOfADamagedTreeFreesNothing) {
    struct Case {
        const char* what;
        std::function<void(CompoundKit&, TCompoundRecord& sub, TCompoundRecord& file)> damage;
    } cases[] = {
        {"a file sharing the folder's sector",
         [](CompoundKit& k, TCompoundRecord& sub, TCompoundRecord& file) {
             // Offset 284 is the entry's first-sector field, so the file's chain now starts at the
             // folder's own sector.
             k.SetU32(CompoundKit::SlotAt(sub.entry.firstSector, file.entry.slot) + 284, sub.entry.firstSector);
         }},
        {"a folder record pointing back at its parent",
         [](CompoundKit& k, TCompoundRecord& sub, TCompoundRecord& file) {
             // The same sector sharing as the first case, but the record is also marked as a
             // folder (attributes at offset 20), so walking it leads back into sub's own stream.
             k.SetU32(CompoundKit::SlotAt(sub.entry.firstSector, file.entry.slot) + 284, sub.entry.firstSector);
             uint8_t folder = kAttrFolder;
             k.file->WriteAt(CompoundKit::SlotAt(sub.entry.firstSector, file.entry.slot) + 20, &folder, 1);
         }},
        {"a chain into a freed sector",
         [](CompoundKit& k, TCompoundRecord&, TCompoundRecord& file) {
             // The file's second sector is stamped with the free-sequence marker, so the chain
             // runs into a sector that reads as free.
             k.SetU32(CompoundKit::SectorAt(k.SectorHeader(file.entry.firstSector).next), kFreeSequence);
         }},
        {"a folder count past its stream",
         [](CompoundKit& k, TCompoundRecord& sub, TCompoundRecord&) {
             // The count at the start of the folder's data area, after the 12-byte sector header,
             // is set to 9 while the stream holds only one record.
             k.SetU32(CompoundKit::SectorAt(sub.entry.firstSector) + 12, 9);
         }},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        auto subRec = kit.root->MakeFolder("sub");
        std::shared_ptr<TCompoundRecord> file;
        {
            auto sub = kit.root->OpenChild(subRec);
            file = kit.PutFile(*sub, "f.bin", Pattern(2000));
        }
        c.damage(kit, *subRec, *file);
        std::vector<uint8_t> before = kit.file->Bytes();
        // A Corrupt fault reports the container name as its message.
        EXPECT_EQ(FaultOf([&] { kit.root->Delete(subRec); }, TCompoundFault::Corrupt), CompoundKit::kName) << c.what;
        EXPECT_TRUE(kit.file->Bytes() == before) << c.what;
        // The in-memory record must stay live and findable too, not only the bytes on disk.
        EXPECT_FALSE(subRec->deleted) << c.what;
        EXPECT_TRUE(kit.root->Find("sub") != nullptr) << c.what;
    }
}

TEST(CompoundFolder, RenameChecksTheNameAndRefusesACaseChangeOnly) {
    CompoundKit kit;
    auto a = kit.PutFile(*kit.root, "a.jpg", Pattern(10));
    kit.PutFile(*kit.root, "b.jpg", Pattern(10));
    // Only the letter case differs from the current name, yet the rename is still refused as
    // NameTaken because lookups ignore ASCII case.
    EXPECT_EQ(FaultOf([&] { kit.root->Rename(a, "A.JPG"); }, TCompoundFault::NameTaken),
              "\"A.JPG\" already existes in \"Photos\".");
    EXPECT_EQ(FaultOf([&] { kit.root->Rename(a, "B.jpg"); }, TCompoundFault::NameTaken),
              "\"B.jpg\" already existes in \"Photos\".");
    // An empty name would free the live slot; a long one would overrun the field.
    EXPECT_EQ(FaultOf([&] { kit.root->Rename(a, ""); }, TCompoundFault::InvalidName), "\"\" is not a valid name.");
    EXPECT_EQ(FaultOf([&] { kit.root->Rename(a, std::string(300, 'x')); }, TCompoundFault::InvalidName),
              "File name is too long");
    // None of the four refusals changed the in-memory name.
    EXPECT_EQ(a->entry.name, "a.jpg");
    kit.root->Rename(a, "c.jpg");
    EXPECT_TRUE(kit.root->Find("a.jpg") == nullptr);
    kit.Reopen();
    // The lookup uses other letters, so after the reopen the renamed record is found without
    // regard to case.
    auto c = kit.root->Find("C.JPG");
    ASSERT_TRUE(c != nullptr);
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, c) == Pattern(10));
}

// Names that clash or break the naming rule, written straight into the file, must be hidden when
// the folder loads, yet keep their slots and stay deletable.
TEST(CompoundFolder, DuplicateAndBadNamesOnLoadAreHiddenNotLost) {
    CompoundKit kit;
    auto a = kit.PutFile(*kit.root, "pic.jpg", Pattern(10, 1));
    auto b = kit.PutFile(*kit.root, "other.jpg", Pattern(10, 2));
    auto c = kit.PutFile(*kit.root, "third.jpg", Pattern(10, 3));
    uint32_t sector = kit.store->Root()->entry.firstSector;
    // Slot 1 now repeats slot 0's name in other letters; slot 2 holds a forbidden character.
    const char dup[] = "PIC.jpg";
    // Offset 21 is the name field; sizeof also copies the NUL that ends the string.
    kit.file->WriteAt(CompoundKit::SlotAt(sector, b->entry.slot) + 21, dup, sizeof dup);
    const char bad[] = "th/rd";
    kit.file->WriteAt(CompoundKit::SlotAt(sector, c->entry.slot) + 21, bad, sizeof bad);
    kit.Reopen();
    auto shown = kit.root->Children();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, shown[0]) == Pattern(10, 1));  // the first in slot order
    // Hidden records keep their slots: a new item does not overwrite them.
    auto d = kit.PutFile(*kit.root, "new.jpg", Pattern(10, 4));
    // Slots 0 to 2 are all still held, two of them by hidden records, so the new file goes to slot
    // 3.
    EXPECT_EQ(d->entry.slot, 3u);
    EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
    // Deleting the hidden duplicate leaves the shown one findable.
    kit.root->Delete(kit.root->Slots()[1]);
    ASSERT_TRUE(kit.root->Find("pic.jpg") != nullptr);
    // Removing the hidden twin must not drop the lookup entry of the shown record in slot 0.
    EXPECT_EQ(kit.root->Find("pic.jpg")->entry.slot, 0u);
}

TEST(CompoundFolder, RecordWithoutNulIsCorrupt) {
    CompoundKit kit;
    auto a = kit.PutFile(*kit.root, "a", Pattern(10));
    // kNameField bytes with no zero among them fill the whole name field.
    std::vector<uint8_t> n(kNameField, 'n');
    kit.file->WriteAt(CompoundKit::SlotAt(kit.store->Root()->entry.firstSector, 0) + 21, n.data(), n.size());
    kit.Close();
    // The store is opened step by step so that the fault comes from reading the root's records and
    // not from the header checks.
    TCompoundStore store(kit.file, CompoundKit::kName);
    store.ReadHeader();
    store.CheckHeader();
    EXPECT_EQ(FaultOf([&] { TCompoundFolder::OpenRoot(store); }, TCompoundFault::Corrupt), CompoundKit::kName);
}

TEST(CompoundFolder, ManyItemsSpanSeveralSectorsAndSurviveReopen) {
    CompoundKit kit;
    auto dirRec = kit.root->MakeFolder("many");
    {
        auto dir = kit.root->OpenChild(dirRec);
        // Forty records overflow one folder sector; sizes run from 0 bytes (i = 0) to 1443 bytes,
        // and each file has its own seed.
        for (int i = 0; i < 40; ++i) kit.PutFile(*dir, "f" + std::to_string(i), Pattern(size_t(i * 37), uint32_t(i)));
        // Deleting i = 0, 3, …, 39 removes 14 files and leaves freed slots across several sectors.
        for (int i = 0; i < 40; i += 3) dir->Delete(dir->Find("f" + std::to_string(i)));
    }
    kit.Reopen();
    auto dir = kit.root->OpenChild(kit.root->Find("many"));
    EXPECT_EQ(dir->Children().size(), 40u - 14u);
    for (int i = 0; i < 40; ++i) {
        // Upper-case lookups show the reloaded names still match without regard to case.
        auto r = dir->Find("F" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_TRUE(r == nullptr);
        } else {
            ASSERT_TRUE(r != nullptr);
            EXPECT_TRUE(CompoundKit::ReadAll(*dir, r) == Pattern(size_t(i * 37), uint32_t(i)));
        }
    }
    auto v = VerifyCompound(*kit.store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
}

TEST(CompoundFolder, StreamsOnDeletedItemsFailCleanly) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(3000));
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    kit.root->Delete(f);
    uint8_t buf[10];
    EXPECT_EQ(FaultOf([&] { s->Read(buf, 10); }, TCompoundFault::Gone), "The item no longer exists");
    EXPECT_EQ(FaultOf([&] { kit.root->OpenStream(f, TCompoundMode::Read); }, TCompoundFault::Gone),
              "The item no longer exists");
    EXPECT_EQ(FaultOf([&] { kit.root->Delete(f); }, TCompoundFault::Gone), "The item no longer exists");
}

TEST(CompoundFolder, FolderIsNotAStream) {
    CompoundKit kit;
    auto d = kit.root->MakeFolder("d");
    EXPECT_EQ(FaultOf([&] { kit.root->OpenStream(d, TCompoundMode::Read); }, TCompoundFault::General), "Access Denied");
}

// A write that fails (a full disk) in the middle of a folder change leaves the folder in memory as
// the file has it, so the next changes cannot write a record count or a slot the file lacks.
TEST(CompoundFolder, FailedWritesLeaveMemoryAsTheFileHasIt) {
    struct Case {
        const char* what;
        std::function<void(CompoundKit&)> change;
    } cases[] = {
        {"new file", [](CompoundKit& k) { k.root->MakeFile("new.jpg"); }},
        {"new folder", [](CompoundKit& k) { k.root->MakeFolder("new"); }},
        {"new file in a freed slot",
         [](CompoundKit& k) {
             k.root->Delete(k.root->Find("b.jpg"));
             k.root->MakeFile("new.jpg");
         }},
        {"rename", [](CompoundKit& k) { k.root->Rename(k.root->Find("a.jpg"), "renamed.jpg"); }},
        {"delete", [](CompoundKit& k) { k.root->Delete(k.root->Find("a.jpg")); }},
    };
    for (const auto& c : cases) {
        // Writes are allowed to succeed 0 to 7 times before the host fails, so the failure hits
        // each early write of the change in turn.
        for (int64_t allowed = 0; allowed < 8; ++allowed) {
            CompoundKit kit;
            // Twelve records fill the root's first sector and three more spill into a second one.
            for (int i = 0; i < 3; ++i) kit.PutFile(*kit.root, "x" + std::to_string(i), Pattern(10));
            kit.PutFile(*kit.root, "a.jpg", Pattern(2000, 1));
            kit.PutFile(*kit.root, "b.jpg", Pattern(10, 2));
            kit.file->FailWritesAfter(allowed);
            try {
                c.change(kit);
            } catch (const ECompoundError& e) {
                // A change that fits in the allowed writes throws nothing; any change that does
                // throw must report a Host fault.
                EXPECT_EQ(e.Fault(), TCompoundFault::Host) << c.what << " " << allowed;
            }
            kit.file->FailWritesAfter(-1);
            kit.PutFile(*kit.root, "after.jpg", Pattern(1500, 3));  // memory is written through again
            std::vector<std::string> before;
            // Names are gathered through CompoundNameKey, so the memory list and the list reloaded
            // from disk are compared by that key.
            for (auto& r : kit.root->Children()) before.push_back(CompoundNameKey(r->entry.name));
            kit.Reopen();
            std::vector<std::string> after;
            for (auto& r : kit.root->Children()) after.push_back(CompoundNameKey(r->entry.name));
            EXPECT_TRUE(before == after) << c.what << " " << allowed;
            auto v = VerifyCompound(*kit.store);
            EXPECT_TRUE(v.Sound()) << c.what << " " << allowed << " " << (v.problems.empty() ? "" : v.problems[0]);
            // In the delete case a.jpg may be gone; where it survives, its 2000 bytes must be
            // intact.
            if (auto a = kit.root->Find("a.jpg")) {
                EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, a) == Pattern(2000, 1));
            }
        }
    }
}
