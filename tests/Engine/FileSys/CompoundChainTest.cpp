/*
 * Exercises the sector chains that hold each stored item. Each test builds a fresh CompoundKit and
 * stores an item with PutFile. It then either patches raw sector headers or drives a stream from
 * OpenStream, and checks reads, sizes, faults and the free list. In a header, next of 0 ends a
 * chain and kFreeSequence marks a freed sector. FaultOf runs a call, expects the given fault kind
 * and returns its message for comparison. VerifyCompound then checks that the whole store is still
 * sound.
 */
#include <gtest/gtest.h>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

using namespace Compound;

TEST(CompoundChain, DamagedSecondSectorFailsWhenReached) {
    // Each case damages one header field of the second sector. 1500 bytes span two sectors, so the
    // first 1000 bytes come from the sound first sector and the damage only shows when reading
    // crosses into the second.
    struct Case {
        const char* what;
        uint32_t offset;  // within the second sector's header
        uint32_t value;
    } cases[] = {
        {"sequence 2", 0, 2},
        {"used 1025", 4, 1025},
        {"next equal to total", 8, 0},  // value filled in below
        {"freed sector", 0, kFreeSequence},
    };
    // The case is taken by value so that the next-link case can set its value on this pass.
    for (auto c : cases) {
        CompoundKit kit;
        auto f = kit.PutFile(*kit.root, "a.bin", Pattern(1500));
        // The first header's next link gives the second sector. It must be nonzero, since 0 would
        // mean the chain already ended.
        uint32_t second = kit.SectorHeader(f->entry.firstSector).next;
        ASSERT_NE(second, 0u);
        // The sector count is only known once the kit exists, so a next link pointing past the
        // store is filled in here.
        if (c.offset == 8) c.value = kit.store->TotalSectors();
        kit.SetU32(kit.SectorAt(second) + c.offset, c.value);
        auto s = kit.root->OpenStream(f, TCompoundMode::Read);
        std::vector<uint8_t> buf(2000);
        EXPECT_EQ(s->Read(buf.data(), 1000), 1000) << c.what;  // the first sector is sound
        // This read needs bytes 1000 to 1999, which lie in the damaged sector, so it faults
        // instead of returning data.
        EXPECT_EQ(FaultOf([&] { s->Read(buf.data(), 1000); }, TCompoundFault::Corrupt), CompoundKit::kName) << c.what;
    }
}

TEST(CompoundChain, SectorShortOfFullInsideAChainIsCorrupt) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(1500));
    // Offset 4 is the used field. The first sector now claims 1000 bytes while its next link still
    // leads on, and a sector inside a chain must be full, so even the first read faults.
    kit.SetU32(kit.SectorAt(f->entry.firstSector) + 4, 1000);
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t buf[16];
    EXPECT_EQ(FaultOf([&] { s->Read(buf, 16); }, TCompoundFault::Corrupt), CompoundKit::kName);
}

TEST(CompoundChain, SeekPastTheEndThenWriteFillsTheGapWithZeros) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(3000));
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    // Seeking past the end is allowed and leaves the size alone. Only the write at 5000 extends
    // the item to 5003, and bytes 3000 to 4999 must read as zeros.
    EXPECT_EQ(s->Seek(5000, TCompoundOrigin::Beginning), 5000);
    EXPECT_EQ(s->Size(), 3000);
    uint8_t x[3] = {7, 8, 9};
    EXPECT_EQ(s->Write(x, 3), 3);
    EXPECT_EQ(f->entry.size, 5003u);
    auto all = CompoundKit::ReadAll(*kit.root, f);
    ASSERT_EQ(all.size(), 5003u);
    auto p = Pattern(3000);
    EXPECT_TRUE(std::equal(p.begin(), p.end(), all.begin()));
    for (size_t i = 3000; i < 5000; ++i) ASSERT_EQ(all[i], 0);
    EXPECT_EQ(all[5002], 9);
    EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
}

TEST(CompoundChain, ShrinkFreesTheTailAndGrowAddsZeros) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(2048));
    uint32_t first = f->entry.firstSector;
    // 2048 bytes fill exactly two 1024-byte sectors.
    uint32_t second = kit.SectorHeader(first).next;
    {
        auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        // The test expects SetSize to leave the position at the new size.
        s->SetSize(1024);
        EXPECT_EQ(s->Position(), 1024);
    }
    EXPECT_EQ(kit.SectorHeader(first).used, 1024u);
    EXPECT_EQ(kit.SectorHeader(first).next, 0u);
    EXPECT_EQ(kit.SectorHeader(second).sequence, kFreeSequence);
    // The freed second sector becomes the head of the free list.
    EXPECT_EQ(kit.store->Header().freeHead, second);

    // Shrink to 100 leaves stale bytes behind; growing to 150 must show zeros there.
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    s->SetSize(100);
    // Growing within the same sector must zero bytes 100 to 149 rather than expose the old
    // pattern.
    s->SetSize(150);
    EXPECT_EQ(kit.SectorHeader(first).used, 150u);
    auto all = CompoundKit::ReadAll(*kit.root, f);
    ASSERT_EQ(all.size(), 150u);
    for (size_t i = 100; i < 150; ++i) ASSERT_EQ(all[i], 0);
    auto r = VerifyCompound(*kit.store);
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.lostSectors, 0u);
}

TEST(CompoundChain, EmptyItemReadsNothing) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "empty", {});
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t buf[10];
    // An empty item reads 0 bytes without a fault.
    EXPECT_EQ(s->Read(buf, 10), 0);
    EXPECT_EQ(s->Size(), 0);
}

TEST(CompoundChain, RewriteEmptiesTheChainWhateverTheStoredSize) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(3000));
    uint32_t total = kit.store->TotalSectors();
    f->entry.size = 0;  // a size that lies: the chain still holds three sectors
    kit.root->UpdateEntry(*f);
    { auto s = kit.root->OpenStream(f, TCompoundMode::Rewrite); }
    auto h = kit.SectorHeader(f->entry.firstSector);
    EXPECT_EQ(h.sequence, 0u);
    EXPECT_EQ(h.used, 0u);
    EXPECT_EQ(h.next, 0u);
    // The sector count is unchanged, so the tail sectors are freed, not cut from the store. The
    // first sector stays as an empty head with sequence 0.
    EXPECT_EQ(kit.store->TotalSectors(), total);
    auto r = VerifyCompound(*kit.store);
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.lostSectors, 0u);  // both tail sectors went to the free list
}

TEST(CompoundChain, WriteThatFailsPartWayKeepsTheSizeOfWhatWasWritten) {
    // Each pass makes the host file fail at a different point of the same 5000-byte write.
    for (int64_t allowed : {0, 1, 2}) {
        CompoundKit kit;
        auto f = kit.PutFile(*kit.root, "a.bin", {});
        auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        auto data = Pattern(5000);
        kit.file->FailWritesAfter(allowed);
        EXPECT_EQ(FaultOf([&] { s->Write(data.data(), 5000); }, TCompoundFault::Host), "Write error") << allowed;
        kit.file->FailWritesAfter(-1);
        // Whatever the entry now says is really there.
        kit.root->UpdateEntry(*f);
        auto back = CompoundKit::ReadAll(*kit.root, f);
        EXPECT_EQ(back.size(), f->entry.size) << allowed;
        EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin())) << allowed;
        auto r = VerifyCompound(*kit.store);
        EXPECT_TRUE(r.Sound()) << allowed << " " << (r.problems.empty() ? "" : r.problems[0]);
    }
}

TEST(CompoundChain, ReadOnlyStreamRefusesWrites) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(10));
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t x = 1;
    // A Read-mode stream refuses both writing and resizing.
    EXPECT_EQ(FaultOf([&] { s->Write(&x, 1); }, TCompoundFault::ReadOnly), "Access Denied");
    EXPECT_EQ(FaultOf([&] { s->SetSize(0); }, TCompoundFault::ReadOnly), "Access Denied");
}

TEST(CompoundChain, PositionsAreClamped) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(10));
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    EXPECT_EQ(s->Seek(4, TCompoundOrigin::Beginning), 4);
    // A seek to a negative position returns -1 and keeps the position at 4.
    EXPECT_EQ(s->Seek(-5, TCompoundOrigin::Current), -1);
    EXPECT_EQ(s->Position(), 4);
    EXPECT_EQ(s->Seek(-10, TCompoundOrigin::End), 0);
    // An overflowing forward seek stops at kMaxItemSize.
    EXPECT_EQ(s->Seek(INT64_MAX, TCompoundOrigin::Current), kMaxItemSize);
    EXPECT_EQ(s->Seek(INT64_MIN, TCompoundOrigin::End), -1);
    uint8_t x = 1;
    // A write at the cap faults as Full and leaves the size at 10.
    EXPECT_EQ(FaultOf([&] { s->Write(&x, 1); }, TCompoundFault::Full), "Derizur Azuv has reached its maxium size.");
    EXPECT_EQ(f->entry.size, 10u);
}

TEST(CompoundChain, SizeAndTimesAreLiveAcrossStreams) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(100));
    auto reader = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t buf[64];
    EXPECT_EQ(reader->Read(buf, 64), 64);
    uint64_t written = f->entry.written;
    {
        auto writer = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        writer->Seek(0, TCompoundOrigin::End);
        auto more = Pattern(2000, 7);
        writer->Write(more.data(), 2000);
    }
    // The reader sees the writer's growth through the shared entry f.
    EXPECT_EQ(reader->Size(), 2100);
    EXPECT_GE(f->entry.written, written);
    std::vector<uint8_t> rest(3000);
    // The reader is at 64 of 2100 bytes, so 2100 - 64 = 2036 remain.
    EXPECT_EQ(reader->Read(rest.data(), 3000), 2036);
    // A rewrite by another stream: the reader drops its cached sectors rather than reading freed ones.
    { auto w = kit.root->OpenStream(f, TCompoundMode::Rewrite); }
    reader->Seek(0, TCompoundOrigin::Beginning);
    EXPECT_EQ(reader->Read(rest.data(), 3000), 0);
}

TEST(CompoundChain, EntryWriteBackReachesTheFileAndTheRoot) {
    CompoundKit kit;
    auto dirRec = kit.root->MakeFolder("Trips");
    auto dir = kit.root->OpenChild(dirRec);
    auto f = kit.PutFile(*dir, "beach.jpg", Pattern(4000));
    // Reopen reloads the store, so the lookups below see only what was written back.
    kit.Reopen();
    // Lookups ignore case, since "trips" finds "Trips" and "BEACH.JPG" finds "beach.jpg".
    auto trips = kit.root->Find("trips");
    ASSERT_TRUE(trips != nullptr);
    auto d = kit.root->OpenChild(trips);
    auto beach = d->Find("BEACH.JPG");
    ASSERT_TRUE(beach != nullptr);
    EXPECT_EQ(beach->entry.size, 4000u);
    EXPECT_TRUE(CompoundKit::ReadAll(*d, beach) == Pattern(4000));
    // The folder's size is four bytes plus one entry, matching its single child.
    EXPECT_EQ(trips->entry.size, 4u + kEntrySize);
}
