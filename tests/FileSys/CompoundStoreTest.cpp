/*
 * Tests for the compound container's store: refusing damaged headers, chains and free lists,
 * naming its lock, allocating and freeing sectors, bounding sector reads and writes, the mounted
 * flag, the password field and record handles. Every test builds a fresh CompoundKit and drives or
 * damages the store through the kit's in-memory file. Assertions check the fault raised and, where
 * damage is refused, that the file's bytes and write count did not change. Offsets 80 and 84 hold
 * the total sector count and the free-list head; 88 begins the root's entry; 1036 begins the
 * root's first sector.
 */
#include <gtest/gtest.h>

#include <functional>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Opens the kit's bytes as a container and checks the header; returns the fault raised, if any.
std::string OpenFault(CompoundKit& kit) {
    // The kit's own store is closed first, so the store made here is the only one working on the
    // bytes.
    kit.Close();
    TCompoundStore store(kit.file, CompoundKit::kName);
    try {
        store.ReadHeader();
        store.CheckHeader();
        // Opening the root reads the root's entry and stream, so damage past the fixed header
        // fields surfaces here rather than in CheckHeader.
        auto root = TCompoundFolder::OpenRoot(store);
    } catch (const ECompoundError& e) {
        // A Corrupt fault yields its message, which the tests expect to be the container's name.
        // Any other fault kind yields "<other>", so a wrong fault kind fails the comparison as
        // well.
        return e.Fault() == TCompoundFault::Corrupt ? e.Message() : "<other>";
    }
    // An empty result means all three steps passed, which every caller counts as a failure because
    // it expects kName.
    return "";
}

}  // namespace

TEST(CompoundStore, DamagedHeadersAreRefusedWithoutWriting) {
    struct Case {
        const char* what;
        std::function<void(CompoundKit&)> damage;
    } cases[] = {
        {"total 0", [](CompoundKit& k) { k.SetU32(80, 0); }},
        {"total 1", [](CompoundKit& k) { k.SetU32(80, 1); }},
        {"total past the maximum", [](CompoundKit& k) { k.SetU32(80, kMaxSectors + 1); }},
        {"total past the file", [](CompoundKit& k) { k.SetU32(80, 3); }},
        {"free head past total", [](CompoundKit& k) { k.SetU32(84, 2); }},
        {"root first sector 0", [](CompoundKit& k) { k.SetU32(88 + 284, 0); }},
        {"root first sector past total", [](CompoundKit& k) { k.SetU32(88 + 284, 2); }},
        {"root is a file", [](CompoundKit& k) { uint8_t a = 0; k.file->WriteAt(88 + 20, &a, 1); }},
        {"root name without NUL", [](CompoundKit& k) {
             std::vector<uint8_t> n(kNameField, 'r');
             k.file->WriteAt(88 + 21, n.data(), n.size());
         }},
        {"file shorter than a header", [](CompoundKit& k) { k.file->Truncate(100); }},
        {"folder count past the root's stream", [](CompoundKit& k) { k.SetU32(1036 + 12, 1); }},
        {"root size below a count", [](CompoundKit& k) { k.SetU32(88, 2); }},
        {"root chain not starting at sequence 0", [](CompoundKit& k) { k.SetU32(1036, 1); }},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        // The kit is closed before the damage and the write count is sampled after it, so only
        // writes made while opening are counted.
        kit.Close();
        c.damage(kit);
        // A whole copy of the bytes is kept, because a rewrite of the same length would leave the
        // write count as the only sign of it.
        std::vector<uint8_t> before = kit.file->Bytes();
        uint64_t writes = kit.file->WriteCount();
        EXPECT_EQ(OpenFault(kit), CompoundKit::kName) << c.what;
        EXPECT_EQ(kit.file->WriteCount(), writes) << c.what;
        EXPECT_TRUE(kit.file->Bytes() == before) << c.what;
    }
}

TEST(CompoundStore, NonContainerBytesStayByteIdentical) {
    CompoundKit kit;
    kit.Close();
    std::vector<uint8_t> text(5000, 'x');
    kit.file->Assign(text);
    // ReadHeader alone does not refuse foreign bytes. The differing version is what a caller must
    // check before going on.
    kit.store = std::make_unique<TCompoundStore>(kit.file, CompoundKit::kName);
    kit.store->ReadHeader();
    EXPECT_NE(kit.store->Header().version, kVersion);
    kit.store.reset();  // never mounted: the destructor writes nothing
    EXPECT_EQ(kit.file->WriteCount(), 0u);
    EXPECT_TRUE(kit.file->Bytes() == text);
}

// The lock is named after the container's path ("\" as "-"); a name the system cannot take
// (261 characters or more) is refused before anything is opened.
TEST(CompoundStore, TheLocksNameIsThePathAndTooLongAPathIsRefused) {
    CompoundKit kit;
    EXPECT_EQ(kit.store->Mutex().Name(), "C:-x-Photos.vkd");
    // "C:\\" is 3 characters, so 3 + 257 = 260. The trailing "?" is not counted: 260 plus "?"
    // passes, while 261 plus "?" throws.
    const std::string longest = "C:\\" + std::string(257, 'n');  // 260 characters
    EXPECT_NO_THROW(TCompoundStore(kit.file, longest + "?"));
    try {
        TCompoundStore store(kit.file, longest + "n?");
        ADD_FAILURE() << "a name of 261 characters was taken";
    } catch (const ECompoundError&) {
        // A refusal reported as a container error counts as a failure of its own. Only a plain
        // Exception with the mutex message passes.
        ADD_FAILURE() << "refused as a container error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid Mutex Identifier");
    }
}

// The limit counts characters, as the system counts a mutex name, not the bytes of their UTF-8:
// a drive in a folder named in Cyrillic or Greek letters opens like any other.
TEST(CompoundStore, TheLocksNameLimitCountsCharactersNotBytes) {
    CompoundKit kit;
    auto letters = [](size_t n, const char* letter) {
        std::string s;
        for (size_t i = 0; i < n; ++i) s += letter;
        return s;
    };
    const std::string cyrillic = "C:\\" + letters(150, "\xD0\x96");  // 153 characters, 303 bytes
    EXPECT_NO_THROW(TCompoundStore(kit.file, cyrillic + "?"));
    const std::string longest = "C:\\" + letters(257, "\xCE\xA9");  // 260 characters, 517 bytes
    EXPECT_NO_THROW(TCompoundStore(kit.file, longest + "?"));
    // One more two-byte letter makes 261 characters (519 bytes), which is refused.
    EXPECT_THROW(TCompoundStore(kit.file, longest + "\xCE\xA9?"), Exception);
    // A character beyond the basic plane is two of the system's characters.
    const std::string astral = "C:\\" + std::string(255, 'n') + "\xF0\x9F\x93\xB7";  // 258 + 2
    EXPECT_NO_THROW(TCompoundStore(kit.file, astral + "?"));
    // The four-byte letter counts as 2, so 3 + 256 + 2 = 261 units are refused even though that is
    // only 260 code points.
    EXPECT_THROW(TCompoundStore(kit.file, astral + "n?"), Exception);
}

// A sector appended to a chain is written and counted before the sector ahead links to it.
TEST(CompoundStore, AnAppendedSectorIsCountedBeforeItIsLinked) {
    CompoundKit kit;
    auto& s = *kit.store;
    // The first sector is allocated as a full one (used kDataSize) at sequence 0, so appending
    // after it is the next step.
    uint32_t current = s.AllocSector({0, kDataSize, 0}), sequence = 0;
    TCompoundSectorHeader header{0, kDataSize, 0};
    const uint32_t first = current;
    std::vector<std::string> order;
    // Writes are sorted by offset: 0 is the container header, the first sector's offset is the
    // link, and anything else is the new sector.
    kit.file->OnWrite = [&](uint64_t at, size_t) {
        order.push_back(at == 0 ? "header" : at == CompoundKit::SectorAt(first) ? "link" : "new");
    };
    s.AppendSector(current, sequence, header);
    kit.file->OnWrite = nullptr;
    EXPECT_EQ(sequence, 1u);
    EXPECT_NE(current, first);
    EXPECT_EQ(kit.SectorHeader(first).next, current);
    EXPECT_EQ(kit.SectorHeader(current).sequence, 1u);
    // AppendSector updates the caller's header in place to describe the new tail: sequence 1 and
    // no next sector.
    EXPECT_EQ(header.sequence, 1u);
    EXPECT_EQ(header.next, 0u);
    ASSERT_FALSE(order.empty());
    // Linking last means an interruption before it leaves the new sector counted but unreached,
    // never a link to a sector not yet counted.
    EXPECT_EQ(order.back(), "link");
    EXPECT_TRUE(s.CollectChain(first) == (std::vector<uint32_t>{first, current}));
}

TEST(CompoundStore, AFreedChainLiesOnTheFreeListInReverseOrder) {
    CompoundKit kit;
    auto& s = *kit.store;
    // A fresh kit's first allocation gives id 2, so twelve allocations give 2 through 13 and a
    // total of 14.
    for (int i = 0; i < 12; ++i) s.AllocSector();  // ids 2 .. 13
    // A chain 5 -> 9 -> 12 -> 13 onto a free list holding 3; 12 and 13 make one run on disk.
    s.WriteSectorHeader(3, {0, 0, 0});
    s.FreeChain(3);
    s.WriteSectorHeader(5, {0, 1024, 9});
    s.WriteSectorHeader(9, {1, 1024, 12});
    s.WriteSectorHeader(12, {2, 1024, 13});
    s.WriteSectorHeader(13, {3, 10, 0});
    // Each chain sector is pushed onto the head in chain order, so the chain's last sector becomes
    // the head: 13 → 12 → 9 → 5 → 3.
    s.FreeChain(5);
    EXPECT_EQ(s.Header().freeHead, 13u);
    EXPECT_EQ(kit.U32(84), 13u);
    EXPECT_EQ(kit.SectorHeader(13).next, 12u);
    EXPECT_EQ(kit.SectorHeader(12).next, 9u);
    EXPECT_EQ(kit.SectorHeader(9).next, 5u);
    EXPECT_EQ(kit.SectorHeader(5).next, 3u);
    for (uint32_t id : {5u, 9u, 12u, 13u}) EXPECT_EQ(kit.SectorHeader(id).sequence, kFreeSequence);
    EXPECT_EQ(kit.SectorHeader(13).used, 10u);  // a freed sector keeps its used count
    // Allocation pops from the head, so the freed sectors come back last freed first.
    EXPECT_EQ(s.AllocSector(), 13u);
    EXPECT_EQ(s.AllocSector(), 12u);
    EXPECT_EQ(s.AllocSector(), 9u);
    EXPECT_EQ(s.AllocSector(), 5u);
    EXPECT_EQ(s.AllocSector(), 3u);
    EXPECT_EQ(s.Header().freeHead, 0u);

    // 5, 9, 12 onto an empty free list: 12 -> 9 -> 5 -> 0.
    s.WriteSectorHeader(5, {0, 1024, 9});
    s.WriteSectorHeader(9, {1, 1024, 12});
    s.WriteSectorHeader(12, {2, 1024, 0});
    // With freeHead at 0, the chain's first sector inherits next 0 and ends the list.
    s.FreeChain(5);
    EXPECT_EQ(kit.U32(84), 12u);
    EXPECT_EQ(kit.SectorHeader(12).next, 9u);
    EXPECT_EQ(kit.SectorHeader(9).next, 5u);
    EXPECT_EQ(kit.SectorHeader(5).next, 0u);
}

TEST(CompoundStream, RewrittenFileGetsItsSectorsBackInARow) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "big.bin", Pattern(300 * 1024, 1));
    // The second file sits behind the first, so the first cannot regain room by growing at the end
    // of the container.
    auto g = kit.PutFile(*kit.root, "after.bin", Pattern(5000, 2));  // something behind it
    std::vector<uint32_t> before = kit.store->CollectChain(f->entry.firstSector);
    uint32_t total = kit.store->TotalSectors();
    {
        // Rewrite keeps the old chain for its own writes, so 300 KiB written in 64 KiB blocks land
        // in the same sectors and the total stays put.
        auto s = kit.root->OpenStream(f, TCompoundMode::Rewrite);
        auto again = Pattern(300 * 1024, 3);
        for (size_t at = 0; at < again.size(); at += 65536)
            s->Write(again.data() + at, int32_t(std::min<size_t>(65536, again.size() - at)));
    }
    EXPECT_EQ(kit.store->TotalSectors(), total);  // no new sector at the end
    EXPECT_TRUE(kit.store->CollectChain(f->entry.firstSector) == before);
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, f) == Pattern(300 * 1024, 3));
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, g) == Pattern(5000, 2));
    auto v = VerifyCompound(*kit.store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
    // A damaged free sector met on the way is refused like any allocation. The emptied file's
    // sectors lie on the free list last first.
    { auto s = kit.root->OpenStream(f, TCompoundMode::Rewrite); }
    // Offset 0 of a sector is its sequence. Writing 7 there stamps the fourth sector from the head
    // as no longer free.
    kit.SetU32(CompoundKit::SectorAt(before[before.size() - 4]), 7);
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    // 8000 bytes need 8 sectors: the kept first sector plus 7 allocations. The first three
    // allocations pop sound sectors and the fourth meets the damage.
    auto data = Pattern(8000, 4);
    EXPECT_EQ(FaultOf([&] { s->Write(data.data(), 8000); }, TCompoundFault::Corrupt), CompoundKit::kName);
}

TEST(CompoundStore, DamagedChainsAreNotFreedAtAll) {
    struct Case {
        const char* what;
        TCompoundSectorHeader second;
    } cases[] = {
        {"sequence skips", {2, 1024, 0}},
        {"next past total", {1, 1024, 99}},
        {"cycle back to the first", {1, 1024, 5}},
        {"already free", {kFreeSequence, 1024, 0}},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        auto& s = *kit.store;
        // Eleven allocations give ids 2 through 12 and a total of 13, so 99 is past the total and
        // 5 closes a cycle.
        for (int i = 0; i < 11; ++i) s.AllocSector();
        s.WriteSectorHeader(5, {0, 1024, 9});
        s.WriteSectorHeader(9, c.second);
        std::vector<uint8_t> before = kit.file->Bytes();
        TCompoundHeader header = s.Header();
        EXPECT_EQ(FaultOf([&] { s.FreeChain(5); }, TCompoundFault::Corrupt), CompoundKit::kName) << c.what;
        // The whole chain is checked before any header is stamped or relinked, so a refused free
        // leaves every byte as it was.
        EXPECT_TRUE(kit.file->Bytes() == before) << c.what;
        EXPECT_EQ(s.Header().freeHead, header.freeHead) << c.what;
    }
}

TEST(CompoundStore, AllocationChecksTheFreeHeadFirst) {
    struct Case {
        const char* what;
        std::function<void(CompoundKit&)> damage;
    } cases[] = {
        {"head not stamped free", [](CompoundKit& k) { k.store->WriteSectorHeader(3, {0, 0, 0}); }},
        {"head's next past total", [](CompoundKit& k) { k.store->WriteSectorHeader(3, {kFreeSequence, 0, 50}); }},
        {"head's next is itself", [](CompoundKit& k) { k.store->WriteSectorHeader(3, {kFreeSequence, 0, 3}); }},
        {"head past total", [](CompoundKit& k) { k.store->Header().freeHead = 40; }},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        auto& s = *kit.store;
        for (int i = 0; i < 3; ++i) s.AllocSector();  // 2, 3, 4
        // Freeing the middle sector 3 makes it the sole free-list entry and the head.
        s.FreeChain(3);
        c.damage(kit);
        std::vector<uint8_t> before = kit.file->Bytes();
        TCompoundHeader header = s.Header();
        EXPECT_EQ(FaultOf([&] { s.AllocSector(); }, TCompoundFault::Corrupt), CompoundKit::kName) << c.what;
        EXPECT_TRUE(kit.file->Bytes() == before) << c.what;
        EXPECT_EQ(s.Header().freeHead, header.freeHead) << c.what;
        // A damaged free list is refused outright. Allocation does not fall back to growing the
        // container.
        EXPECT_EQ(s.Header().totalSectors, header.totalSectors) << c.what;
    }
}

TEST(CompoundStore, NewSectorHasZeroedDataEvenOverStaleBytes) {
    CompoundKit kit;
    auto& s = *kit.store;
    uint32_t id = s.AllocSector();
    std::vector<uint8_t> junk = Pattern(kDataSize);
    s.WriteSector(id, {0, 1024, 0}, junk.data());
    // A freed sector keeps its used count and stale data, so this tests that allocation clears
    // both.
    s.FreeChain(id);
    EXPECT_EQ(s.AllocSector(), id);
    TCompoundSectorHeader h;
    uint8_t data[kDataSize];
    s.ReadSector(id, h, data);
    EXPECT_EQ(h.sequence, 0u);
    EXPECT_EQ(h.used, 0u);
    for (uint8_t b : data) ASSERT_EQ(b, 0);
}

TEST(CompoundStore, LastSectorBeforeTheLimitAndThenFull) {
    CompoundKit kit;
    auto& s = *kit.store;
    // A sparse file as long as a container one sector short of the limit.
    s.Header().totalSectors = kMaxSectors - 1;
    kit.file->Truncate(uint64_t(kMaxSectors - 1) * kSectorSize);
    EXPECT_EQ(s.AllocSector(), kMaxSectors - 1);
    EXPECT_EQ(s.TotalSectors(), kMaxSectors);
    std::vector<uint8_t> header(kHeaderSize);
    kit.file->ReadAt(0, header.data(), header.size());
    uint64_t size = kit.file->Size();
    // At the limit the fault is Full, not Corrupt, and neither the file size nor the header bytes
    // change.
    EXPECT_EQ(FaultOf([&] { s.AllocSector(); }, TCompoundFault::Full), "Derizur Azuv has reached its maxium size.");
    EXPECT_EQ(kit.file->Size(), size);
    std::vector<uint8_t> after(kHeaderSize);
    kit.file->ReadAt(0, after.data(), after.size());
    EXPECT_TRUE(after == header);
    // A freed sector makes room again.
    s.WriteSectorHeader(kMaxSectors - 1, {0, 0, 0});
    s.FreeChain(kMaxSectors - 1);
    EXPECT_EQ(s.AllocSector(), kMaxSectors - 1);
}

TEST(CompoundStore, SectorIdsAreCheckedBeforeAnyTransfer) {
    CompoundKit kit;
    auto& s = *kit.store;
    uint8_t data[kDataSize] = {};
    uint64_t writes = kit.file->WriteCount();
    // With a total of 2, id 0 and any id from 2 up are out of range. Each is refused before any
    // transfer, so the write count and size stay put.
    EXPECT_EQ(FaultOf([&] { s.WriteSector(0, {}, data); }, TCompoundFault::Corrupt), CompoundKit::kName);
    EXPECT_EQ(FaultOf([&] { s.WriteSector(2, {}, data); }, TCompoundFault::Corrupt), CompoundKit::kName);
    EXPECT_EQ(FaultOf([&] { s.WriteSectorHeader(0xFFFFFFFF, {}); }, TCompoundFault::Corrupt), CompoundKit::kName);
    EXPECT_EQ(FaultOf([&] { s.ReadSectorHeader(0); }, TCompoundFault::Corrupt), CompoundKit::kName);
    EXPECT_EQ(kit.file->WriteCount(), writes);
    EXPECT_EQ(kit.file->Size(), 2072u);
}

TEST(CompoundStore, ShortReadIsCorruptUnlessTheUsedBytesArePresent) {
    CompoundKit kit;
    auto& s = *kit.store;
    uint32_t id = s.AllocSector();  // sector 2, the last of the file
    std::vector<uint8_t> bytes = Pattern(kDataSize);
    s.WriteSector(id, {0, 100, 0}, bytes.data());
    TCompoundSectorHeader h;
    std::vector<uint8_t> data(kDataSize);
    // Each sector is a 12-byte header followed by data, so this length keeps exactly the 100 used
    // bytes. The read accepts it and zero-fills the rest of the buffer.
    kit.file->Truncate(kit.SectorAt(id) + 12 + 100);  // the used bytes survive
    s.ReadSector(id, h, data.data());
    EXPECT_EQ(h.used, 100u);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 100, bytes.begin()));
    for (size_t i = 100; i < kDataSize; ++i) ASSERT_EQ(data[i], 0);
    kit.file->Truncate(kit.SectorAt(id) + 12 + 99);  // one used byte missing
    EXPECT_EQ(FaultOf([&] { s.ReadSector(id, h, data.data()); }, TCompoundFault::Corrupt), CompoundKit::kName);
    // Five bytes cannot hold the 12-byte header, so even a header read fails.
    kit.file->Truncate(kit.SectorAt(id) + 5);  // not even a header
    EXPECT_EQ(FaultOf([&] { s.ReadSectorHeader(id); }, TCompoundFault::Corrupt), CompoundKit::kName);
}

TEST(CompoundStore, StampFreeListMarksOlderFreedSectors) {
    CompoundKit kit;
    auto& s = *kit.store;
    for (int i = 0; i < 3; ++i) s.AllocSector();  // 2, 3, 4
    // An older file's free list 4 -> 2 with plain sequences.
    s.WriteSectorHeader(4, {0, 7, 2});
    s.WriteSectorHeader(2, {3, 0, 0});
    s.Header().freeHead = 4;
    s.StampFreeList();
    EXPECT_EQ(kit.SectorHeader(4).sequence, kFreeSequence);
    EXPECT_EQ(kit.SectorHeader(4).used, 7u);
    EXPECT_EQ(kit.SectorHeader(2).sequence, kFreeSequence);
    // A looping list is refused before anything is stamped.
    s.WriteSectorHeader(3, {0, 0, 3});
    s.Header().freeHead = 3;
    std::vector<uint8_t> before = kit.file->Bytes();
    EXPECT_EQ(FaultOf([&] { s.StampFreeList(); }, TCompoundFault::Corrupt), CompoundKit::kName);
    EXPECT_TRUE(kit.file->Bytes() == before);
}

TEST(CompoundStore, OnlyTheObjectThatMountedWritesOnClose) {
    CompoundKit kit;
    kit.store->Mount();
    // Close clears the mounted flag only because this store called Mount.
    kit.Close();
    EXPECT_EQ(kit.file->Bytes()[kHeaderMountedOffset], 0);
    // A container left mounted by a crash keeps its flag when an open is given up.
    uint8_t one = 1;
    kit.file->WriteAt(kHeaderMountedOffset, &one, 1);
    uint64_t writes = kit.file->WriteCount();
    {
        // The store reads and checks the header but never mounts, so its destructor must leave the
        // flag set by the crash.
        TCompoundStore store(kit.file, CompoundKit::kName);
        store.ReadHeader();
        store.CheckHeader();
    }
    EXPECT_EQ(kit.file->WriteCount(), writes);
    EXPECT_EQ(kit.file->Bytes()[kHeaderMountedOffset], 1);
}

// A password change whose header write fails was reported as failed: the old password stays in
// force, also when later work writes the header again.
TEST(CompoundStore, AFailedPasswordChangeKeepsTheOldPassword) {
    CompoundKit kit;
    TPasswordField older{}, newer{};
    older.fill(0x11);
    newer.fill(0x22);
    kit.store->SetPasswordField(older);
    // FailWritesAfter(0) makes the next write fail, and -1 turns failures off again.
    kit.file->FailWritesAfter(0);
    EXPECT_ANY_THROW(kit.store->SetPasswordField(newer));
    kit.file->FailWritesAfter(-1);
    EXPECT_EQ(kit.store->Header().password, older);
    // Later header writes must carry the in-memory password, which the failed change left at the
    // old value.
    kit.PutFile(*kit.root, "after.jpg", Pattern(3000));  // writes the header more than once
    kit.Reopen();
    EXPECT_EQ(kit.store->Header().password, older);
}

TEST(CompoundStore, HandlesNeverNameAReusedSlot) {
    CompoundKit kit;
    auto a = kit.PutFile(*kit.root, "a.jpg", Pattern(10));
    uint32_t ha = kit.store->HandleOf(a);
    EXPECT_EQ(kit.store->RecordOf(ha), a);
    kit.root->Delete(a);
    auto b = kit.PutFile(*kit.root, "b.jpg", Pattern(10));
    EXPECT_EQ(b->entry.slot, a->entry.slot);  // the slot is reused ...
    // The reused slot gets a fresh handle, so the old handle cannot reach the new record.
    EXPECT_NE(kit.store->HandleOf(b), ha);    // ... by a fresh record with its own handle
    EXPECT_TRUE(a->deleted);
    // Handle 0 and unknown handles map to no record.
    EXPECT_EQ(kit.store->RecordOf(0), nullptr);
    EXPECT_EQ(kit.store->RecordOf(12345), nullptr);
}
