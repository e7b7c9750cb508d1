#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <atomic>
#include <thread>

#include "CompoundTestKit.h"
#include "support/TestSupport.h"

// Two readers go through files while another thread writes, renames and deletes others; then the
// container closes and opens again with every byte where it belongs.
TEST(CompoundThreads, ReadersBesideAWriterLoseNothing) {
    CompoundKit kit;
    std::vector<std::shared_ptr<TCompoundRecord>> stable;
    for (int i = 0; i < 6; ++i) stable.push_back(kit.PutFile(*kit.root, "s" + std::to_string(i), Pattern(3000 + i * 1111, uint32_t(i))));
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0}, errors{0};
    auto reader = [&] {
        int round = 0;
        while (!stop || round < 3) {
            for (int i = 0; i < 6; ++i) {
                try {
                    if (CompoundKit::ReadAll(*kit.root, stable[size_t(i)]) != Pattern(3000 + size_t(i) * 1111, uint32_t(i)))
                        ++mismatches;
                } catch (...) {
                    ++errors;
                }
            }
            ++round;
        }
    };
    std::thread r1(reader), r2(reader);
    try {
        for (int round = 0; round < 30; ++round) {
            std::string name = "w" + std::to_string(round);
            auto f = kit.PutFile(*kit.root, name, Pattern(size_t(500 + round * 300), uint32_t(100 + round)));
            kit.root->Rename(f, name + ".renamed");
            if (round % 2 == 0) kit.root->Delete(f);
        }
    } catch (...) {
        ++errors;
    }
    stop = true;
    r1.join();
    r2.join();
    EXPECT_EQ(mismatches.load(), 0);
    EXPECT_EQ(errors.load(), 0);
    kit.Reopen();
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, kit.root->Find("s" + std::to_string(i))) == Pattern(3000 + size_t(i) * 1111, uint32_t(i)));
    for (int round = 1; round < 30; round += 2)
        EXPECT_TRUE(CompoundKit::ReadAll(*kit.root, kit.root->Find("w" + std::to_string(round) + ".renamed")) ==
                    Pattern(size_t(500 + round * 300), uint32_t(100 + round)));
    auto v = VerifyCompound(*kit.store);
    EXPECT_TRUE(v.Sound());
    EXPECT_EQ(v.lostSectors, 0u);
}

namespace {

// Byte `p` of version `v` of a file, so that any stretch tells which version it came from.
uint8_t VersionByte(size_t p, int v) { return uint8_t(v + int(p % 251)); }
int VersionOf(uint8_t b, size_t p) { return uint8_t(b - uint8_t(p % 251)); }

}  // namespace

// One thread reads a file in large blocks while another rewrites it in place, a whole version per
// write: each block read is one version whole, and once the writer is done the reader's stream
// sees the last version everywhere, nothing of what it had read ahead before.
TEST(CompoundThreads, ReadsBesideAnInPlaceWriterSeeOneVersionPerRead) {
    CompoundKit kit;
    constexpr size_t kSize = 300 * 1024 + 77;
    constexpr int kVersions = 40;
    std::vector<uint8_t> content(kSize);
    auto fill = [&](int v) {
        for (size_t p = 0; p < kSize; ++p) content[p] = VersionByte(p, v);
    };
    fill(0);
    auto f = kit.PutFile(*kit.root, "a.bin", content);
    auto reading = kit.root->OpenStream(f, TCompoundMode::Read);
    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, errors{0}, blocks{0};
    std::thread reader([&] {
        std::vector<uint8_t> buf(64 * 1024);
        try {
            while (!stop || blocks < 10) {
                const int64_t at = reading->Position();
                const int32_t n = reading->Read(buf.data(), int32_t(buf.size()));
                if (n <= 0) {
                    reading->Seek(0, TCompoundOrigin::Beginning);
                    continue;
                }
                ++blocks;
                const int v = VersionOf(buf[0], size_t(at));
                for (int32_t i = 1; i < n; ++i)
                    if (VersionOf(buf[size_t(i)], size_t(at) + size_t(i)) != v) {
                        ++mixed;
                        break;
                    }
            }
        } catch (...) {
            ++errors;
        }
    });
    try {
        auto writing = kit.root->OpenStream(f, TCompoundMode::ReadWrite);
        for (int v = 1; v < kVersions; ++v) {
            fill(v);
            writing->Seek(0, TCompoundOrigin::Beginning);
            if (writing->Write(content.data(), int32_t(kSize)) != int32_t(kSize)) ++errors;
        }
    } catch (...) {
        ++errors;
    }
    stop = true;
    reader.join();
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_EQ(errors.load(), 0);
    ASSERT_EQ(reading->Seek(0, TCompoundOrigin::Beginning), 0);
    std::vector<uint8_t> all(kSize + 10);
    ASSERT_EQ(reading->Read(all.data(), int32_t(all.size())), int32_t(kSize));
    all.resize(kSize);
    EXPECT_TRUE(all == content);
    EXPECT_TRUE(VerifyCompound(*kit.store).Sound());
}

#if defined(_WIN32)
// While another process holds the container's system mutex (a second lock object of the same
// name, on a thread of its own, as another process would hold it), a stream goes on reading what
// it has read ahead; the first read that needs the host file waits until the other lets go.
TEST(CompoundThreads, ReadAheadServesWhileAnotherProcessHoldsTheFile) {
    CompoundKit kit;
    constexpr size_t kAhead = TCompoundStream::kAheadSectors;
    constexpr int32_t kBlock = 64 * 1024;
    const auto bytes = Pattern((kAhead + 200) * Compound::kDataSize);
    auto f = kit.PutFile(*kit.root, "big.bin", bytes);
    auto s = kit.root->OpenStream(f, TCompoundMode::Read);
    std::vector<uint8_t> buf(size_t(kBlock), 0);
    ASSERT_EQ(s->Read(buf.data(), kBlock), kBlock);

    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE letGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE asking = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> released{false};
    std::thread other([&] {
        TMutex second(kit.store->Mutex().Name());
        if (!second.Lock()) return;
        SetEvent(holding);
        WaitForSingleObject(letGo, 60000);
        released = true;
        second.Unlock();
    });
    const bool held = WaitForSingleObject(holding, 10000) == WAIT_OBJECT_0;
    int wrong = 0;
    int64_t at = kBlock;
    if (held) {
        for (; at + kBlock <= int64_t(kAhead * Compound::kDataSize); at += kBlock)
            if (s->Read(buf.data(), kBlock) != kBlock || !std::equal(buf.begin(), buf.end(), bytes.begin() + ptrdiff_t(at))) ++wrong;
    }
    int32_t got = -1;
    bool afterRelease = false;
    std::thread beyond([&] {
        SetEvent(asking);
        try {
            got = s->Read(buf.data(), kBlock);
        } catch (...) {
        }
        afterRelease = released.load();
    });
    WaitForSingleObject(asking, 10000);
    SetEvent(letGo);
    beyond.join();
    other.join();
    for (HANDLE h : {holding, letGo, asking}) CloseHandle(h);
    ASSERT_TRUE(held);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(got, kBlock);
    EXPECT_TRUE(afterRelease);
    EXPECT_TRUE(std::equal(buf.begin(), buf.end(), bytes.begin() + ptrdiff_t(at)));
}
#endif
