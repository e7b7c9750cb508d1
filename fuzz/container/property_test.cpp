// Random writes, reads, seeks and size changes on one container file, checked step by step
// against a std::vector model, with sizes gathered around the sector size. The container is
// checked whole as it goes and opened again at the end.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "FileSys/CompoundFolder.h"
#include "FileSys/CompoundVerify.h"

namespace {

// Counts failures across all seeds; main returns 1 if it is nonzero.
int failures = 0;

// Prints the condition text and a printf-style message, then carries on. The run exits with status
// 1 once failures pass 20, so a broken build does not flood the output.
#define CHECK(cond, ...)                                                                        \
    do {                                                                                        \
        if (!(cond)) {                                                                          \
            std::fprintf(stderr, "%s:%d: check failed: %s; ", __FILE__, __LINE__, #cond);       \
            std::fprintf(stderr, __VA_ARGS__);                                                  \
            std::fprintf(stderr, "\n");                                                         \
            if (++failures > 20) std::exit(1);                                                  \
        }                                                                                       \
    } while (0)

// Values around 1024 and 2048 plus small and larger sizes. size() below shifts them by -1, 0 or
// +1, so 1023 to 1026 and 2046 to 2050 all occur.
const int64_t kSizes[] = {0, 1, 1023, 1024, 1025, 2047, 2048, 2049, 3000, 5000};

// The expected contents of the subject file and the expected position of the writing stream.
struct Model {
    std::vector<uint8_t> data;
    int64_t pos = 0;
};

void RunSeed(uint32_t seed) {
    std::mt19937 rng(seed);
    auto pick = [&](int64_t lo, int64_t hi) { return std::uniform_int_distribution<int64_t>(lo, hi)(rng); };
    // One draw in four is uniform in 0..6000. Otherwise a kSizes entry is shifted by -1..1 and
    // clamped at 0, so 1024 + 1 gives 1025 and 0 - 1 gives 0.
    auto size = [&] { return pick(0, 3) == 0 ? pick(0, 6000) : std::max<int64_t>(0, kSizes[pick(0, 9)] + pick(-1, 1)); };

    auto host = std::make_shared<TCompoundMemoryFile>();
    auto store = std::make_unique<TCompoundStore>(host, "prop.vkd?");
    store->CreateNew(1, TPasswordField{}, "prop");
    auto root = TCompoundFolder::OpenRoot(*store);
    // A neighbour file, so freed and reused sectors interleave with another chain.
    auto other = root->MakeFile("other");
    auto file = root->MakeFile("subject");
    // Two streams on one file: stream changes it, and reader only reads, to show that a second
    // open stream sees the first one's data.
    auto stream = root->OpenStream(file, TCompoundMode::ReadWrite);
    auto reader = root->OpenStream(file, TCompoundMode::Read);
    Model m;
    std::vector<uint8_t> buf;

    for (int step = 0; step < 400; ++step) {
        // Ops 0-2 write (three in ten), 3-4 read, 5-6 seek, 7 sets the size, 8 reads through the
        // second stream, and 9 resizes the neighbour or reopens the stream.
        int op = int(pick(0, 9));
        if (std::getenv("PROP_TRACE")) std::fprintf(stderr, "step %d op %d pos %lld size %zu\n", step, op, (long long)m.pos, m.data.size());
        if (op <= 2) {  // write
            int64_t n = size();
            buf.resize(size_t(n));
            for (auto& b : buf) b = uint8_t(rng());
            int32_t put = stream->Write(buf.data(), int32_t(n));
            if (std::getenv("PROP_TRACE")) std::fprintf(stderr, "  wrote %lld -> %d\n", (long long)n, put);
            CHECK(put == n, "seed %u step %d write %lld -> %d", seed, step, (long long)n, put);
            // Writing nothing changes nothing, even past the end.
            if (n > 0 && m.pos > int64_t(m.data.size())) m.data.resize(size_t(m.pos), 0);
            if (n > 0 && m.pos + n > int64_t(m.data.size())) m.data.resize(size_t(m.pos + n));
            if (n > 0) std::memcpy(m.data.data() + m.pos, buf.data(), size_t(n));
            m.pos += n;
        } else if (op <= 4) {  // read
            int64_t n = size();
            buf.assign(size_t(n), 0xCD);
            int32_t got = stream->Read(buf.data(), int32_t(n));
            // Expect zero bytes at or past the end, otherwise the smaller of n and what remains.
            // For example, size 100, pos 90 and n 20 give 10.
            int64_t want = m.pos >= int64_t(m.data.size()) ? 0 : std::min<int64_t>(n, int64_t(m.data.size()) - m.pos);
            CHECK(got == want, "seed %u step %d read %lld at %lld -> %d, want %lld", seed, step, (long long)n,
                  (long long)m.pos, got, (long long)want);
            if (got == want && want > 0)
                CHECK(std::memcmp(buf.data(), m.data.data() + m.pos, size_t(want)) == 0, "seed %u step %d bytes", seed, step);
            // The position moves only by what was actually read.
            if (got > 0) m.pos += got;
        } else if (op <= 6) {  // seek
            int origin = int(pick(0, 2));
            // The offset is negative half the time, and origins 0, 1 and 2 are measured from the
            // start, the position and the end. A target below zero must return -1 and leave the
            // position alone; for example, size 50, origin 2 and offset -60 expect -1.
            int64_t off = pick(0, 1) ? size() : -size();
            int64_t base = origin == 0 ? 0 : origin == 1 ? m.pos : int64_t(m.data.size());
            int64_t got = stream->Seek(off, TCompoundOrigin(origin));
            int64_t want = base + off < 0 ? -1 : base + off;
            CHECK(got == want, "seed %u step %d seek -> %lld want %lld", seed, step, (long long)got, (long long)want);
            if (want >= 0) m.pos = want;
        } else if (op == 7) {  // set size
            int64_t n = size();
            stream->SetSize(n);
            // The model expects growth to read as zeros and the position to land on the new size.
            m.data.resize(size_t(n), 0);
            m.pos = n;
        } else if (op == 8) {  // the second stream reads somewhere
            // Up to 10 past the end, so reads that start beyond the data must return 0.
            int64_t at = pick(0, int64_t(m.data.size()) + 10);
            reader->Seek(at, TCompoundOrigin::Beginning);
            buf.assign(3000, 0);
            int32_t got = reader->Read(buf.data(), 3000);
            int64_t want = at >= int64_t(m.data.size()) ? 0 : std::min<int64_t>(3000, int64_t(m.data.size()) - at);
            CHECK(got == want, "seed %u step %d second read", seed, step);
            if (got == want && want > 0)
                CHECK(std::memcmp(buf.data(), m.data.data() + at, size_t(want)) == 0, "seed %u step %d second bytes", seed, step);
        } else {  // the neighbour changes size, or the stream is opened again
            if (pick(0, 1)) {
                // The neighbour's stream closes at the end of this block, and its size change
                // frees or takes sectors among the subject's.
                auto o = root->OpenStream(other, TCompoundMode::ReadWrite);
                o->SetSize(size());
            } else {
                // Replaces the writing stream. Rewrite (one time in four) is expected to empty the
                // file, and both modes start at position 0.
                stream = root->OpenStream(file, pick(0, 3) == 0 ? TCompoundMode::Rewrite : TCompoundMode::ReadWrite);
                if (stream->Mode() == TCompoundMode::Rewrite) m.data.clear();
                m.pos = 0;
            }
        }
        // After every operation the stream's size must match the model.
        CHECK(stream->Size() == int64_t(m.data.size()), "seed %u step %d size %lld want %zu", seed, step,
              (long long)stream->Size(), m.data.size());
        // The whole container is verified at steps 0, 50, ..., 350.
        if (step % 50 == 0) {
            auto v = VerifyCompound(*store);
            CHECK(v.Sound() && v.lostSectors == 0, "seed %u step %d verify: %s lost %u", seed, step,
                  v.problems.empty() ? "" : v.problems[0].c_str(), v.lostSectors);
        }
    }
    // Every handle and the store are released before a new store reads the same host.
    stream.reset();
    reader.reset();
    root.reset();
    store.reset();

    TCompoundStore again(host, "prop.vkd?");
    again.ReadHeader();
    again.CheckHeader();
    auto r = TCompoundFolder::OpenRoot(again);
    auto f = r->Find("subject");
    CHECK(f && f->entry.size == m.data.size(), "seed %u reopened size", seed);
    if (f) {
        auto s = r->OpenStream(f, TCompoundMode::Read);
        // One byte more than expected is asked for, so any data past the recorded size shows up as
        // a longer read.
        std::vector<uint8_t> all(m.data.size() + 1);
        CHECK(s->Read(all.data(), int32_t(all.size())) == int32_t(m.data.size()), "seed %u reopened read", seed);
        CHECK(std::memcmp(all.data(), m.data.data(), m.data.size()) == 0, "seed %u reopened bytes", seed);
    }
    auto v = VerifyCompound(again);
    CHECK(v.Sound() && v.lostSectors == 0, "seed %u reopened verify", seed);
}

}  // namespace

int main() {
    // Seeds 1 to 60, or 1 to PROP_SEEDS when that is set.
    for (uint32_t seed = 1; seed <= (std::getenv("PROP_SEEDS") ? uint32_t(std::atoi(std::getenv("PROP_SEEDS"))) : 60u); ++seed) RunSeed(seed);
    std::fprintf(stderr, "container property test: %d failures\n", failures);
    return failures == 0 ? 0 : 1;
}
