// Container throughput beside plain disk files in the same run: one 200 MB file written, read and
// written again in 64 KB blocks (the best of five rounds on each side, the sides taking turns), and 10,000 small files
// added to one folder and read back. Prints both figures and their ratio; the small files are
// timed in halves to show the growth is linear. "container_bench large" runs the large file only.
// The machine's load averages are printed beside the figures.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchLoad.h"
#include "FileSys/CFSItem.h"
#include "FileSys/CompoundVerify.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr size_t kBlock = 64 * 1024;
constexpr size_t kBig = 200u * 1024 * 1024;
constexpr int kSmall = 10000;
constexpr size_t kSmallSize = 3000;

std::string Temp() {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return WideToUtf8(dir);
}

HANDLE OpenPlain(const std::string& path, bool write) {
    return CreateFileW(Utf8ToWide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ, 0, nullptr,
                       write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Report(const char* what, double disk, double container) {
    std::printf("%-34s disk %8.3f s   container %8.3f s   ratio %5.2f\n", what, disk, container, container / disk);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // "large" measures the large file alone.
    bool largeOnly = argc > 1 && std::wstring(argv[1]) == L"large";
    const std::string loadBefore = LoadAverage();
    std::string base = Temp() + "glimmora-bench\\";
    CreateDirectoryW(Utf8ToWide(base).c_str(), nullptr);
    std::vector<uint8_t> block(kBlock);
    for (size_t i = 0; i < kBlock; ++i) block[i] = uint8_t(i * 7 + 3);
    DWORD n = 0;

    // ---- the large file -----------------------------------------------------------------
    // Disk and container take turns round by round (each side first in every other round), so
    // both meet the same load; each side's figure is its best round. Both read into the same
    // buffer in the same 64 KB blocks, each right after its own write (the file cache warm).
    // Each container round starts from a fresh container, so every round's first write grows the
    // file as the disk rounds do; the rewrite then frees the file's chain and takes its sectors back.
    constexpr int kRounds = 5;
    Clock::time_point t;
    HANDLE h;
    std::string vkd = base + "bench.vkd";
    TRef<TCFileSystem> fs;
    TRef<IFSItem> root;
    double diskWrite = 1e9, diskRead = 1e9;
    double cWrite = 1e9, cRewrite = 1e9, cRead = 1e9, cRewriteOpen = 1e9;
    std::vector<double> diskReads, cReads;  // every round's, for the medians
    auto diskRound = [&] {
        t = Clock::now();
        h = OpenPlain(base + "big.bin", true);
        for (size_t done = 0; done < kBig; done += kBlock) WriteFile(h, block.data(), DWORD(kBlock), &n, nullptr);
        CloseHandle(h);
        diskWrite = std::min(diskWrite, Seconds(t));
        t = Clock::now();
        h = OpenPlain(base + "big.bin", false);
        while (ReadFile(h, block.data(), DWORD(kBlock), &n, nullptr) && n > 0) {
        }
        CloseHandle(h);
        diskReads.push_back(Seconds(t));
        diskRead = std::min(diskRead, diskReads.back());
    };
    auto containerRound = [&] {
        if (fs) fs->Close();
        root.Reset();
        DeleteFileW(Utf8ToWide(vkd).c_str());
        fs = TCFileSystem::Create(vkd, "bench", Compound::kBrowserFileId, false, false);
        root = fs->GetRoot();
        t = Clock::now();
        {
            auto s = root->CreateFile("big.bin");
            for (size_t done = 0; done < kBig; done += kBlock) s->WriteBuffer(block.data(), int32_t(kBlock));
        }
        cWrite = std::min(cWrite, Seconds(t));
        t = Clock::now();
        {
            auto s = root->FindChild("big.bin")->OpenStream(omRead);
            while (s->Read(block.data(), int32_t(kBlock)) > 0) {
            }
        }
        cReads.push_back(Seconds(t));
        cRead = std::min(cRead, cReads.back());
        t = Clock::now();
        {
            auto s = root->CreateFile("big.bin");
            cRewriteOpen = std::min(cRewriteOpen, Seconds(t));
            for (size_t done = 0; done < kBig; done += kBlock) s->WriteBuffer(block.data(), int32_t(kBlock));
        }
        cRewrite = std::min(cRewrite, Seconds(t));
    };
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            diskRound();
            containerRound();
        } else {
            containerRound();
            diskRound();
        }
    }
    // The container's own file read plainly in the same blocks once the container is closed,
    // taking turns with the disk file: what the host file costs by itself. Written in runs of
    // 1036-byte sectors, it is not laid out in the file cache as a file written in whole pages is.
    auto plainRead = [&](const std::string& path) {
        t = Clock::now();
        h = OpenPlain(path, false);
        while (ReadFile(h, block.data(), DWORD(kBlock), &n, nullptr) && n > 0) {
        }
        CloseHandle(h);
        return Seconds(t);
    };
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    auto hostRead = [&](double& disk, double& host) {
        disk = host = 1e9;
        for (int round = 0; round < kRounds; ++round) {
            disk = std::min(disk, plainRead(base + "big.bin"));
            host = std::min(host, plainRead(vkd));
        }
    };
    std::string folder = base + "many\\";
    double diskSmall[2] = {};
    double diskSmallRead = 0;
    if (!largeOnly) {
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        for (int half = 0; half < 2; ++half) {
            t = Clock::now();
            for (int i = half * kSmall / 2; i < (half + 1) * kSmall / 2; ++i) {
                h = OpenPlain(folder + "f" + std::to_string(i) + ".jpg", true);
                WriteFile(h, block.data(), DWORD(kSmallSize), &n, nullptr);
                CloseHandle(h);
            }
            diskSmall[half] = Seconds(t);
        }
        t = Clock::now();
        for (int i = 0; i < kSmall; ++i) {
            h = OpenPlain(folder + "f" + std::to_string(i) + ".jpg", false);
            ReadFile(h, block.data(), DWORD(kSmallSize), &n, nullptr);
            CloseHandle(h);
        }
        diskSmallRead = Seconds(t);
    }
    if (largeOnly) {
        auto verify = VerifyCompound(fs->Store());
        fs->Close();
        double diskAgain, hostFile;
        hostRead(diskAgain, hostFile);
        std::printf("Container benchmark (%zu MB in %zu KB blocks; load average before %s, after %s)\n", kBig >> 20,
                    kBlock >> 10, loadBefore.c_str(), LoadAverage().c_str());
        Report("large file write", diskWrite, cWrite);
        Report("large file rewrite", diskWrite, cRewrite);
        Report("large file read", diskRead, cRead);
        Report("large file read, median round", median(diskReads), median(cReads));
        Report("its host file read plainly", diskAgain, hostFile);
        std::printf("rewrite: %.3f s of it to empty the old file\n", cRewriteOpen);
        std::printf("container check: %s, %u lost sectors\n", verify.Sound() ? "sound" : verify.problems[0].c_str(),
                    verify.lostSectors);
        DeleteFileW(Utf8ToWide(vkd).c_str());
        DeleteFileW(Utf8ToWide(base + "big.bin").c_str());
        RemoveDirectoryW(Utf8ToWide(base).c_str());
        return verify.Sound() ? 0 : 1;
    }
    auto many = root->CreateFolder("many");
    double cSmall[2] = {};
    for (int half = 0; half < 2; ++half) {
        t = Clock::now();
        for (int i = half * kSmall / 2; i < (half + 1) * kSmall / 2; ++i)
            many->CreateFile("f" + std::to_string(i) + ".jpg")->WriteBuffer(block.data(), int32_t(kSmallSize));
        cSmall[half] = Seconds(t);
    }
    t = Clock::now();
    many->LoadFiles();
    for (const auto& e : many->GetFiles().Snapshot()) e.item->OpenStream(omRead)->ReadBuffer(block.data(), int32_t(kSmallSize));
    double cSmallRead = Seconds(t);
    auto verify = VerifyCompound(fs->Store());
    fs->Close();
    double diskAgain, hostFile;
    hostRead(diskAgain, hostFile);

    std::printf("Container benchmark (%zu MB in %zu KB blocks; %d files of %zu bytes in one folder; load average before %s, after %s)\n",
                kBig >> 20, kBlock >> 10, kSmall, kSmallSize, loadBefore.c_str(), LoadAverage().c_str());
    Report("large file write", diskWrite, cWrite);
    Report("large file rewrite", diskWrite, cRewrite);
    Report("large file read", diskRead, cRead);
    Report("large file read, median round", median(diskReads), median(cReads));
    Report("its host file read plainly", diskAgain, hostFile);
    std::printf("rewrite: %.3f s of it to empty the old file\n", cRewriteOpen);
    Report("small files add, first half", diskSmall[0], cSmall[0]);
    Report("small files add, second half", diskSmall[1], cSmall[1]);
    Report("small files read", diskSmallRead, cSmallRead);
    std::printf("container: %.1f MB/s write, %.1f MB/s read; second half of the adds / first half: %.2f\n",
                (kBig >> 20) / cWrite, (kBig >> 20) / cRead, cSmall[1] / cSmall[0]);
    // The same adds on the container core over a file in memory, free of the disk's noise.
    double coreHalf[2] = {};
    {
        auto host = std::make_shared<TCompoundMemoryFile>();
        TCompoundStore store(host, "memory.vkd?");
        store.CreateNew(Compound::kBrowserFileId, TPasswordField{}, "memory");
        auto croot = TCompoundFolder::OpenRoot(store);
        auto dir = croot->OpenChild(croot->MakeFolder("many"));
        for (int half = 0; half < 2; ++half) {
            t = Clock::now();
            for (int i = half * kSmall / 2; i < (half + 1) * kSmall / 2; ++i) {
                auto r = dir->MakeFile("f" + std::to_string(i) + ".jpg");
                dir->OpenStream(r, TCompoundMode::Rewrite)->Write(block.data(), int32_t(kSmallSize));
            }
            coreHalf[half] = Seconds(t);
        }
    }
    std::printf("core in memory: small files add %.3f s then %.3f s (ratio %.2f)\n", coreHalf[0], coreHalf[1],
                coreHalf[1] / coreHalf[0]);
    std::printf("container check: %s, %u lost sectors\n", verify.Sound() ? "sound" : verify.problems[0].c_str(),
                verify.lostSectors);

    DeleteFileW(Utf8ToWide(vkd).c_str());
    DeleteFileW(Utf8ToWide(base + "big.bin").c_str());
    for (int i = 0; i < kSmall; ++i) DeleteFileW(Utf8ToWide(folder + "f" + std::to_string(i) + ".jpg").c_str());
    RemoveDirectoryW(Utf8ToWide(folder).c_str());
    RemoveDirectoryW(Utf8ToWide(base).c_str());
    return verify.Sound() ? 0 : 1;
}
