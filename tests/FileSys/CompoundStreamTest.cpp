#include <gtest/gtest.h>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

using namespace Compound;

namespace {

// Damage the large-read tests do to one sector's header: where in the header, and the value
// written there. A value of 0 (the sequence, the next sector) and kNextAfter are worked out for
// the sector and its chain by DamageValue.
struct THeaderDamage {
    const char* what;
    uint32_t offset;
    uint32_t value;
};
constexpr uint32_t kNextAfter = 0xFFFFFFFFu;  // the next but one sector of the chain
const THeaderDamage kHeaderDamages[] = {
    {"sequence one off", 0, 0},
    {"used 1025", 4, 1025},
    {"short of full inside the chain", 4, 1000},
    {"next past the file", 8, 0},
    {"freed sector", 0, kFreeSequence},
    {"next skips a sector", 8, kNextAfter},
};

// The value written for damage `d` to the chain's `k`th sector.
uint32_t DamageValue(const THeaderDamage& d, size_t k, uint32_t totalSectors, const std::vector<uint32_t>& chain) {
    if (d.offset == 0 && d.value == 0) return uint32_t(k + 1);
    if (d.offset == 8 && d.value == 0) return totalSectors;
    if (d.value == kNextAfter) return chain[k + 2];
    return d.value;
}

}  // namespace

TEST(CompoundStream, DamagedSecondSectorFailsWhenReached) {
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
    for (auto c : cases) {
        CompoundKit kit;
        auto f = kit.PutFile(*kit.root, "a.bin", Pattern(1500));
        uint32_t second = kit.SectorHeader(f->entry.firstSector).next;
        ASSERT_NE(second, 0u);
        if (c.offset == 8) c.value = kit.store->TotalSectors();
        kit.SetU32(kit.SectorAt(second) + c.offset, c.value);
        auto s = kit.root->OpenStream(f, TCompoundMode::Read);
        std::vector<uint8_t> buf(2000);
        EXPECT_EQ(s->Read(buf.data(), 1000), 1000) << c.what;  // the first sector is sound
        EXPECT_EQ(FaultOf([&] { s->Read(buf.data(), 1000); }, TCompoundFault::Corrupt), CompoundKit::kName) << c.what;
    }
}

TEST(CompoundStream, SectorShortOfFullInsideAChainIsCorrupt) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(1500));
    kit.SetU32(kit.SectorAt(f->entry.firstSector) + 4, 1000);
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t buf[16];
    EXPECT_EQ(FaultOf([&] { s->Read(buf, 16); }, TCompoundFault::Corrupt), CompoundKit::kName);
}

// Large reads take whole sectors straight from the sectors read ahead; every header is still
// checked when the read reaches it, on the first pass over the chain and on a later one. The
// blocks before the damage read whole and right; the block that reaches it fails.
TEST(CompoundStream, DamagedSectorFailsWhenALargeReadReachesIt) {
    constexpr size_t kAhead = TCompoundStream::kAheadSectors;
    constexpr size_t kSectors = kAhead + 64;  // more than one read-ahead
    constexpr int32_t kBlock = 64 * 1024;
    const size_t at[] = {1, 100, kAhead, kAhead + 44};
    for (bool secondPass : {false, true}) {
        for (const THeaderDamage& d : kHeaderDamages) {
            for (size_t k : at) {
                SCOPED_TRACE(std::string(d.what) + " at sector " + std::to_string(k) + (secondPass ? ", second pass" : ""));
                CompoundKit kit;
                auto bytes = Pattern(kSectors * kDataSize);
                auto f = kit.PutFile(*kit.root, "a.bin", bytes);
                std::vector<uint32_t> chain{f->entry.firstSector};
                while (kit.SectorHeader(chain.back()).next != 0) chain.push_back(kit.SectorHeader(chain.back()).next);
                ASSERT_EQ(chain.size(), kSectors);
                auto s = kit.root->OpenStream(f, TCompoundMode::Read);
                std::vector<uint8_t> buf(static_cast<size_t>(kBlock));
                if (secondPass) {
                    while (s->Read(buf.data(), kBlock) > 0) {
                    }
                    ASSERT_EQ(s->Seek(0, TCompoundOrigin::Beginning), 0);
                }
                kit.SetU32(CompoundKit::SectorAt(chain[k]) + d.offset, DamageValue(d, k, kit.store->TotalSectors(), chain));
                const size_t failing = k * kDataSize / size_t(kBlock);
                for (size_t block = 0; block < failing; ++block) {
                    ASSERT_EQ(s->Read(buf.data(), kBlock), kBlock);
                    ASSERT_TRUE(std::equal(buf.begin(), buf.end(), bytes.begin() + ptrdiff_t(block * size_t(kBlock))));
                }
                EXPECT_EQ(FaultOf([&] { s->Read(buf.data(), kBlock); }, TCompoundFault::Corrupt), CompoundKit::kName);
            }
        }
    }
}

// A read that holds at least a read-ahead's worth takes its sectors from the host file straight
// into the caller's buffer, in one transfer, and moves their data together there. The file here
// has a chain that leaves its run of ids part-way (another file's sectors lie between) and a last
// sector short of full. A sound file reads whole and right; damage to any sector such a read
// takes fails it, on the first pass over the chain and on a later one.
TEST(CompoundStream, LargeReadStraightIntoTheBufferChecksEverySector) {
    constexpr size_t kAhead = TCompoundStream::kAheadSectors;
    constexpr size_t kFirst = 2 * kAhead;      // sectors before the other file's
    constexpr size_t kSectors = kFirst + kAhead / 2;
    constexpr size_t kSize = (kSectors - 1) * kDataSize + 500;
    const auto bytes = Pattern(kSize);
    struct Made {
        CompoundKit kit;
        std::shared_ptr<TCompoundRecord> f;
        std::vector<uint32_t> chain;
    };
    auto make = [&](Made& m) {
        m.f = m.kit.PutFile(*m.kit.root, "a.bin", std::vector<uint8_t>(bytes.begin(), bytes.begin() + kFirst * kDataSize));
        m.kit.PutFile(*m.kit.root, "b.bin", Pattern(3000, 5));
        auto s = m.kit.root->OpenStream(m.f, TCompoundMode::ReadWrite);
        ASSERT_EQ(s->Seek(0, TCompoundOrigin::End), int64_t(kFirst * kDataSize));
        ASSERT_EQ(s->Write(bytes.data() + kFirst * kDataSize, int32_t(kSize - kFirst * kDataSize)), int32_t(kSize - kFirst * kDataSize));
        m.chain = {m.f->entry.firstSector};
        while (m.kit.SectorHeader(m.chain.back()).next != 0) m.chain.push_back(m.kit.SectorHeader(m.chain.back()).next);
        ASSERT_EQ(m.chain.size(), kSectors);
        ASSERT_NE(m.chain[kFirst], m.chain[kFirst - 1] + 1);
    };
    auto readAll = [&](TCompoundStream& s) {
        std::vector<uint8_t> all(kSize + 5000);
        all.resize(size_t(s.Read(all.data(), int32_t(all.size()))));
        return all;
    };
    {
        SCOPED_TRACE("sound");
        Made m;
        make(m);
        auto s = m.kit.root->OpenStream(m.f, TCompoundMode::Read);
        // The run of ids up to the other file's sectors in one transfer, the rest in another.
        m.kit.file->FailReadsAfter(2);
        EXPECT_TRUE(readAll(*s) == bytes);
        m.kit.file->FailReadsAfter(-1);
        ASSERT_EQ(s->Seek(0, TCompoundOrigin::Beginning), 0);
        EXPECT_TRUE(readAll(*s) == bytes);
        // Begun by a small read: what was read ahead serves first, the rest comes straight in.
        ASSERT_EQ(s->Seek(0, TCompoundOrigin::Beginning), 0);
        std::vector<uint8_t> all(kSize);
        ASSERT_EQ(s->Read(all.data(), 3000), 3000);
        ASSERT_EQ(s->Read(all.data() + 3000, int32_t(kSize - 3000)), int32_t(kSize - 3000));
        EXPECT_TRUE(all == bytes);
    }
    const size_t at[] = {0, 700, kFirst - 1, kFirst, kSectors - 1};
    for (bool secondPass : {false, true}) {
        for (const THeaderDamage& d : kHeaderDamages) {
            for (size_t k : at) {
                const bool last = k == kSectors - 1;
                if (last && (d.value == 1000 || d.value == kNextAfter)) continue;  // sound for the last sector
                if (last && secondPass) continue;  // the stream keeps the last sector it read in its buffer
                SCOPED_TRACE(std::string(d.what) + " at sector " + std::to_string(k) + (secondPass ? ", second pass" : ""));
                Made m;
                make(m);
                auto s = m.kit.root->OpenStream(m.f, TCompoundMode::Read);
                if (secondPass) {
                    ASSERT_TRUE(readAll(*s) == bytes);
                    ASSERT_EQ(s->Seek(0, TCompoundOrigin::Beginning), 0);
                }
                m.kit.SetU32(CompoundKit::SectorAt(m.chain[k]) + d.offset,
                             DamageValue(d, k, m.kit.store->TotalSectors(), m.chain));
                EXPECT_EQ(FaultOf([&] { readAll(*s); }, TCompoundFault::Corrupt), CompoundKit::kName);
                EXPECT_EQ(s->Position(), 0);
            }
        }
    }
}

// One stream read in large blocks, written in between, and read again: every read sees the
// writes before it, wherever they fell (a sector boundary, inside a sector, past the end).
TEST(CompoundStream, LargeReadsSeeTheWritesBetweenThem) {
    constexpr int64_t kAhead = TCompoundStream::kAheadSectors;
    constexpr int64_t kSize = (kAhead + 44) * 1024;
    const struct {
        const char* what;
        int64_t at;
        size_t length;
    } writes[] = {
        {"a sector boundary", 5 * 1024, 1024},
        {"inside a sector", 70000, 3000},
        {"across the read-ahead", (kAhead - 1) * 1024 + 500, 4096},
        {"past the end", kSize - 10, 5000},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.what);
        CompoundKit kit;
        auto expected = Pattern(size_t(kSize));
        auto f = kit.PutFile(*kit.root, "a.bin", expected);
        auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        std::vector<uint8_t> buf(size_t(kSize + 100 * 1024));
        ASSERT_EQ(s->Read(buf.data(), 100 * 1024), 100 * 1024);
        auto change = Pattern(w.length, 9);
        ASSERT_EQ(s->Seek(w.at, TCompoundOrigin::Beginning), w.at);
        ASSERT_EQ(s->Write(change.data(), int32_t(change.size())), int32_t(change.size()));
        if (expected.size() < size_t(w.at) + w.length) expected.resize(size_t(w.at) + w.length);
        std::copy(change.begin(), change.end(), expected.begin() + ptrdiff_t(w.at));
        ASSERT_EQ(s->Seek(0, TCompoundOrigin::Beginning), 0);
        std::vector<uint8_t> all;
        for (int32_t n; (n = s->Read(buf.data(), 64 * 1024)) > 0;) all.insert(all.end(), buf.begin(), buf.begin() + n);
        EXPECT_TRUE(all == expected);
        EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, f) == expected);
        EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
    }
}

TEST(CompoundStream, SeekPastTheEndThenWriteFillsTheGapWithZeros) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(3000));
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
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

TEST(CompoundStream, ShrinkFreesTheTailAndGrowAddsZeros) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(2048));
    uint32_t first = f->entry.firstSector;
    uint32_t second = kit.SectorHeader(first).next;
    {
        auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        s->SetSize(1024);
        EXPECT_EQ(s->Position(), 1024);
    }
    EXPECT_EQ(kit.SectorHeader(first).used, 1024u);
    EXPECT_EQ(kit.SectorHeader(first).next, 0u);
    EXPECT_EQ(kit.SectorHeader(second).sequence, kFreeSequence);
    EXPECT_EQ(kit.store->Header().freeHead, second);

    // Shrink to 100 leaves stale bytes behind; growing to 150 must show zeros there.
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    s->SetSize(100);
    s->SetSize(150);
    EXPECT_EQ(kit.SectorHeader(first).used, 150u);
    auto all = CompoundKit::ReadAll(*kit.root, f);
    ASSERT_EQ(all.size(), 150u);
    for (size_t i = 100; i < 150; ++i) ASSERT_EQ(all[i], 0);
    auto r = VerifyCompound(*kit.store);
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.lostSectors, 0u);
}

TEST(CompoundStream, EmptyItemReadsNothing) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "empty", {});
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t buf[10];
    EXPECT_EQ(s->Read(buf, 10), 0);
    EXPECT_EQ(s->Size(), 0);
}

TEST(CompoundStream, RewriteEmptiesTheChainWhateverTheStoredSize) {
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
    EXPECT_EQ(kit.store->TotalSectors(), total);
    auto r = VerifyCompound(*kit.store);
    EXPECT_TRUE(r.Sound());
    EXPECT_EQ(r.lostSectors, 0u);  // both tail sectors went to the free list
}

TEST(CompoundStream, WriteThatFailsPartWayKeepsTheSizeOfWhatWasWritten) {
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

// A shortening that stops on a failed write never leaves the entry claiming bytes its chain no
// longer holds: the item reads back whole at the size it shows, in memory and once opened again,
// and takes further writes at its end.
TEST(CompoundStream, ShorteningThatFailsPartWayNeverClaimsMoreThanTheChainHolds) {
    struct Case {
        const char* what;
        std::function<void(CompoundKit&, const std::shared_ptr<TCompoundRecord>&)> shorten;
    } cases[] = {
        {"set size", [](CompoundKit& k, const std::shared_ptr<TCompoundRecord>& f) {
             k.root->OpenStream(f, TCompoundMode::ReadWrite)->SetSize(2500);
         }},
        {"rewrite", [](CompoundKit& k, const std::shared_ptr<TCompoundRecord>& f) {
             k.root->OpenStream(f, TCompoundMode::Rewrite);
         }},
    };
    const auto data = Pattern(9000);
    for (const auto& c : cases) {
        for (int64_t allowed : {0, 1, 2, 3}) {
            CompoundKit kit;
            auto f = kit.PutFile(*kit.root, "a.bin", data);
            kit.file->FailWritesAfter(allowed);
            try {
                c.shorten(kit, f);
            } catch (const ECompoundError&) {
            } catch (const std::exception&) {
            }
            kit.file->FailWritesAfter(-1);
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) {
                    kit.Reopen();
                    f = kit.root->Find("a.bin");
                    ASSERT_TRUE(f != nullptr);
                }
                const size_t size = f->entry.size;
                auto back = CompoundKit::ReadAll(*kit.root, f);
                EXPECT_EQ(back.size(), size) << c.what << " " << allowed << " pass " << pass;
                EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin())) << c.what << " " << allowed;
            }
            auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
            s->Seek(0, TCompoundOrigin::End);
            auto more = Pattern(3000, 9);
            EXPECT_NO_THROW(s->Write(more.data(), 3000)) << c.what << " " << allowed;
        }
    }
}

TEST(CompoundStream, ReadOnlyStreamRefusesWrites) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(10));
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    uint8_t x = 1;
    EXPECT_EQ(FaultOf([&] { s->Write(&x, 1); }, TCompoundFault::ReadOnly), "Access Denied");
    EXPECT_EQ(FaultOf([&] { s->SetSize(0); }, TCompoundFault::ReadOnly), "Access Denied");
}

TEST(CompoundStream, PositionsAreClamped) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(10));
    auto s = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
    EXPECT_EQ(s->Seek(4, TCompoundOrigin::Beginning), 4);
    EXPECT_EQ(s->Seek(-5, TCompoundOrigin::Current), -1);
    EXPECT_EQ(s->Position(), 4);
    EXPECT_EQ(s->Seek(-10, TCompoundOrigin::End), 0);
    EXPECT_EQ(s->Seek(INT64_MAX, TCompoundOrigin::Current), kMaxItemSize);
    EXPECT_EQ(s->Seek(INT64_MIN, TCompoundOrigin::End), -1);
    uint8_t x = 1;
    EXPECT_EQ(FaultOf([&] { s->Write(&x, 1); }, TCompoundFault::Full), "Derizur Azuv has reached its maxium size.");
    EXPECT_EQ(f->entry.size, 10u);
}

TEST(CompoundStream, SizeAndTimesAreLiveAcrossStreams) {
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
    EXPECT_EQ(reader->Size(), 2100);
    EXPECT_GE(f->entry.written, written);
    std::vector<uint8_t> rest(3000);
    EXPECT_EQ(reader->Read(rest.data(), 3000), 2036);
    // A rewrite by another stream: the reader drops its cached sectors rather than reading freed ones.
    { auto w = kit.root->OpenStream(f, TCompoundMode::Rewrite); }
    reader->Seek(0, TCompoundOrigin::Beginning);
    EXPECT_EQ(reader->Read(rest.data(), 3000), 0);
}

TEST(CompoundStream, EntryWriteBackReachesTheFileAndTheRoot) {
    CompoundKit kit;
    auto dirRec = kit.root->MakeFolder("Trips");
    auto dir = kit.root->OpenChild(dirRec);
    auto f = kit.PutFile(*dir, "beach.jpg", Pattern(4000));
    kit.Reopen();
    auto trips = kit.root->Find("trips");
    ASSERT_TRUE(trips != nullptr);
    auto d = kit.root->OpenChild(trips);
    auto beach = d->Find("BEACH.JPG");
    ASSERT_TRUE(beach != nullptr);
    EXPECT_EQ(beach->entry.size, 4000u);
    EXPECT_TRUE(CompoundKit::ReadAll(*d, beach) == Pattern(4000));
    EXPECT_EQ(trips->entry.size, 4u + kEntrySize);
}

// The file as an interruption (a crash, a pulled drive) would leave it just before each write: a
// scan must find every sector in one place at most, no chain leading off the counted sectors or
// into a free one, and a sound free list. Lost sectors and a size behind its chain are what a
// scan mends; the data written so far stays reachable.
TEST(CompoundStream, EveryInterruptionOfAWriteLeavesNoChainIntoNothing) {
    // Each case makes a stream (not watched), then writes through it (watched).
    using Stream = std::unique_ptr<TCompoundStream>;
    struct Case {
        const char* what;
        std::function<Stream(CompoundKit&)> open;
        std::function<void(TCompoundStream&)> write;
    } cases[] = {
        {"new file grows the container",
         [](CompoundKit& k) { return k.root->OpenStream(k.root->MakeFile("a.bin"), TCompoundMode::Rewrite); },
         [](TCompoundStream& s) { s.Write(Pattern(5000).data(), 5000); }},
        {"written in pieces across sector ends",
         [](CompoundKit& k) { return k.root->OpenStream(k.root->MakeFile("a.bin"), TCompoundMode::Rewrite); },
         [](TCompoundStream& s) {
             auto data = Pattern(7000);
             for (size_t at = 0; at < data.size(); at += 700) s.Write(data.data() + at, 700);
         }},
        {"new file over the free list",
         [](CompoundKit& k) {
             k.root->Delete(k.PutFile(*k.root, "old.bin", Pattern(4000)));
             return k.root->OpenStream(k.root->MakeFile("a.bin"), TCompoundMode::Rewrite);
         },
         [](TCompoundStream& s) { s.Write(Pattern(6000).data(), 6000); }},
        {"rewrite longer than the old file",
         [](CompoundKit& k) { return k.root->OpenStream(k.PutFile(*k.root, "a.bin", Pattern(3000)), TCompoundMode::Rewrite); },
         [](TCompoundStream& s) { s.Write(Pattern(7000, 5).data(), 7000); }},
        {"rewrite shorter than the old file",
         [](CompoundKit& k) { return k.root->OpenStream(k.PutFile(*k.root, "a.bin", Pattern(7000)), TCompoundMode::Rewrite); },
         [](TCompoundStream& s) { s.Write(Pattern(2500, 5).data(), 2500); }},
        {"grown by setting the size",
         [](CompoundKit& k) { return k.root->OpenStream(k.PutFile(*k.root, "a.bin", Pattern(100)), TCompoundMode::ReadWrite); },
         [](TCompoundStream& s) { s.SetSize(5000); }},
    };
    for (const auto& c : cases) {
        CompoundKit kit;
        std::vector<std::vector<uint8_t>> moments;
        Stream stream = c.open(kit);
        kit.file->OnWrite = [&](uint64_t, size_t) { moments.push_back(kit.file->Bytes()); };
        c.write(*stream);
        stream.reset();  // a rewrite gives back what it held and did not use
        kit.file->OnWrite = nullptr;
        moments.push_back(kit.file->Bytes());
        for (size_t i = 0; i < moments.size(); ++i) {
            auto file = std::make_shared<TCompoundMemoryFile>(moments[i]);
            TCompoundStore store(file, "moment.vkd?");
            store.ReadHeader();
            EXPECT_NO_THROW(store.CheckHeader());
            auto v = VerifyCompound(store);
            for (const auto& p : v.problems)
                EXPECT_TRUE(p.find(" but chain holds ") != std::string::npos) << c.what << ", before write " << i << ": " << p;
            EXPECT_EQ(file->WriteCount(), 0u);  // the check only reads
        }
        auto end = VerifyCompound(*kit.store);
        EXPECT_TRUE(end.Sound()) << c.what;
        EXPECT_EQ(end.lostSectors, 0u) << c.what;
    }
}

// A rewrite keeps the old chain for its own writes instead of freeing it and taking it back:
// the container does not grow, the sectors stay out of every other item's reach, and what the
// new content does not need is freed when the stream ends, or when the container closes first.
TEST(CompoundStream, RewriteReusesTheOldChainAndFreesTheRest) {
    CompoundKit kit;
    auto f = kit.PutFile(*kit.root, "a.bin", Pattern(10 * 1024));
    uint32_t total = kit.store->TotalSectors();
    {
        auto s = kit.root->OpenStream(f, TCompoundMode::Rewrite);
        auto held = VerifyCompound(*kit.store);
        EXPECT_TRUE(held.Sound());
        EXPECT_EQ(held.lostSectors, 0u);
        EXPECT_EQ(kit.store->ReservedSectors().size(), 9u);
        EXPECT_EQ(kit.store->Header().freeHead, 0u);
        // Another item meanwhile grows the file rather than take a held sector.
        kit.PutFile(*kit.root, "b.bin", Pattern(1500));
        EXPECT_EQ(kit.store->TotalSectors(), total + 2);
        s->Write(Pattern(5000, 7).data(), 5000);
        EXPECT_EQ(kit.store->TotalSectors(), total + 2);
        EXPECT_EQ(kit.store->ReservedSectors().size(), 5u);
    }
    EXPECT_TRUE(kit.store->ReservedSectors().empty());
    auto v = VerifyCompound(*kit.store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, f) == Pattern(5000, 7));
    kit.Reopen();
    EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, kit.root->Find("a.bin")) == Pattern(5000, 7));

    // The container closed under an open rewrite: the held sectors reach the free list all the same.
    auto g = kit.root->Find("a.bin");
    auto s = kit.root->OpenStream(g, TCompoundMode::Rewrite);
    kit.store->Close();
    s.reset();
    kit.Reopen();
    auto after = VerifyCompound(*kit.store);
    EXPECT_TRUE(after.Sound());
    EXPECT_EQ(after.lostSectors, 0u);
    EXPECT_EQ(kit.root->Find("a.bin")->entry.size, 0u);
}
