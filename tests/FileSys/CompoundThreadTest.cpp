#include <gtest/gtest.h>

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
