// The imaging library is loaded by the program itself, on a worker thread at start-up or at the
// first picture asked for: pictures asked for meanwhile, from any thread, wait for it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Imaging/TestImages.h"

namespace {

struct TStartCase {
    const char* name;
    bool background;  // ImgStartLoading first; otherwise nothing starts the library beforehand
};

void PrintTo(const TStartCase& c, std::ostream* os) { *os << c.name; }

class LibraryStart : public testing::TestWithParam<TStartCase> {};

}  // namespace

// Each case runs in a process of its own, where no test has started the library yet.
TEST_P(LibraryStart, PicturesAskedForAtOnceFromSeveralThreadsAllDecode) {
    if (GetParam().background) ImgStartLoading();
    const std::vector<uint8_t>& jpeg = Fixture("baseline.jpg");
    std::atomic<int> decoded{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            Handle h(OpenAndLoad(jpeg));
            int w = 0, hgt = 0;
            if (h && ImgGetFileSize(h.get(), &w, &hgt) && w > 0 && hgt > 0) ++decoded;
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(decoded.load(), 4);
    EXPECT_EQ(ImgInit(), 1);
}

INSTANTIATE_TEST_SUITE_P(Starts, LibraryStart,
                         testing::Values(TStartCase{"loadedInTheBackground", true}, TStartCase{"loadedByTheFirstPicture", false}),
                         [](const testing::TestParamInfo<TStartCase>& info) { return std::string(info.param.name); });
