// Listing a large disk folder through the file-system layer beside a plain FindFirstFileW loop,
// listing it again (same items, no events), and resolving a deep path. The first listing is
// taken in several rounds, each by a fresh disk file system and beside a plain loop of its own
// (their order alternating), and the median ratio is printed with the machine's load.
// Build: cmake --build <build> --target filesys_bench; run bin/filesys_bench.exe [rounds] under Wine.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchLoad.h"

#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"

namespace {

// User and kernel time of this process in seconds (the machine may be busy with other work).
double Cpu() {
    // FILETIME counts 100-ns units, so dividing by 1e7 gives seconds: 25,000,000 units is 2.5 s.
    // The creation and exit times are ignored.
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto v = [](FILETIME t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return v(k) + v(u);
}

// Seconds from the performance counter. The frequency is queried on each call, so the value is
// comparable only by difference.
double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

// Depth-first: files are deleted, subfolders are recursed into, and then the folder itself is
// removed. On a missing path both calls simply fail, which is how 376 clears any leftovers.
void RemoveTree(const std::wstring& path) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring full = path + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(full);
            else
                DeleteFileW(full.c_str());
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

// Counts files and folders alike, skipping "." and "..". For the root made below that is 10000 +
// 1000 = 11000. It returns 0 when the folder cannot be opened.
int PlainListing(const std::wstring& folder) {
    int n = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    do {
        if (wcscmp(fd.cFileName, L".") && wcscmp(fd.cFileName, L"..")) ++n;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return n;
}

// Counts every event delivered to the listener, whatever its kind.
struct Counter {
    int events = 0;
    void On(IFSItem*, TFSEvent) { ++events; }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Reads the round count from argv, at least 1. A non-numeric argument gives _wtoi 0, which
    // becomes 1. The default is 5.
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : 5;
    OleInitialize(nullptr);
    const int kFiles = 10000, kFolders = 1000, kDepth = 20;
    wchar_t temp[MAX_PATH], longTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    if (!GetLongPathNameW(temp, longTemp, MAX_PATH)) wcscpy(longTemp, temp);
    // The process id in the name keeps separate runs apart.
    std::wstring root = std::wstring(longTemp) + L"glimmora-bench-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i) {
        // Each file holds a single byte, so the listing, not the data, dominates.
        HANDLE h = CreateFileW((root + L"\\file" + std::to_wstring(i) + L".jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done;
        WriteFile(h, "x", 1, &done, nullptr);
        CloseHandle(h);
    }
    for (int i = 0; i < kFolders; ++i) CreateDirectoryW((root + L"\\folder" + std::to_wstring(i)).c_str(), nullptr);
    // Builds root\folder0\level0\...\level19, which is 21 levels below the root; the report prints
    // this as kDepth + 1.
    std::wstring deep = root + L"\\folder0";
    for (int i = 0; i < kDepth; ++i) {
        deep += L"\\level" + std::to_wstring(i);
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    std::string rootPath = WideToUtf8(root), deepPath = WideToUtf8(deep);

    const std::string loadBefore = LoadAverage();
    std::vector<double> plainTimes, firstTimes, ratios, foldersTimes, plainCpus, firstCpus;
    int plain = 0, listed = 0, eventsFirst = 0;
    TRef<IFSItem> folder;
    Counter counter;
    for (int round = 0; round < rounds; ++round) {
        double plainTime = 0, plainCpu = 0;
        auto plainLoop = [&] {
            double t0 = Now(), c0 = Cpu();
            plain = PlainListing(root);
            plainTime = Now() - t0;
            plainCpu = Cpu() - c0;
        };
        // The plain loop runs before the listing on even rounds and after it on odd rounds, so
        // neither side always meets a warm cache.
        if (round % 2 == 0) plainLoop();
        // A fresh file system each round: every round is a first listing of the folder.
        if (folder) {
            folder->RemoveListener(TFSNotifyEvent::Bind<&Counter::On>(&counter));
            folder.Reset();
            ReleaseNSFileSystem();
        }
        AcquireNSFileSystem();
        folder = FileSystem()->GetItem(rootPath);
        // Reset so eventsFirst counts only this round's listing.
        counter.events = 0;
        folder->AddListener(TFSNotifyEvent::Bind<&Counter::On>(&counter));
        // One start point serves both figures: foldersTime covers LoadFolders alone, and firstTime
        // covers both loads.
        double t0 = Now(), c0 = Cpu();
        folder->LoadFolders();
        double foldersTime = Now() - t0;
        folder->LoadFiles();
        double firstTime = Now() - t0, firstCpu = Cpu() - c0;
        if (round % 2 == 1) plainLoop();
        // `listed` and `eventsFirst` keep only the last round's values.
        listed = folder->GetFiles().Count() + folder->GetFolders().Count();
        eventsFirst = counter.events;
        plainTimes.push_back(plainTime);
        firstTimes.push_back(firstTime);
        // The ratio is taken within the round, and later the median of these ratios is printed
        // rather than a ratio of medians.
        ratios.push_back(firstTime / plainTime);
        foldersTimes.push_back(foldersTime);
        plainCpus.push_back(plainCpu);
        firstCpus.push_back(firstCpu);
    }
    // The file item pointers from the last listing are kept so the refresh below can be checked
    // for keeping the same objects.
    std::vector<IFSItem*> before;
    for (int i = 0; i < folder->GetFiles().Count(); ++i) before.push_back(folder->GetFiles().Item(i));

    counter.events = 0;
    double t0 = Now();
    folder->RefreshFolders();
    folder->RefreshFiles();
    double secondTime = Now() - t0;
    bool same = true;
    // Compares pointers position by position: "yes" means each file item at a position is the
    // object that was there before the refresh.
    for (int i = 0; i < folder->GetFiles().Count(); ++i) same = same && before[size_t(i)] == folder->GetFiles().Item(i);

    t0 = Now();
    // The first lookup walks the deep path. The second times a repeat lookup, and the two
    // references are compared in the report.
    TRef<IFSItem> deepItem = FileSystem()->GetItem(deepPath);
    double deepFirst = Now() - t0;
    t0 = Now();
    TRef<IFSItem> deepAgain = FileSystem()->GetItem(deepPath);
    double deepSecond = Now() - t0;

    std::printf("first listing, %d rounds (medians; load average before %s, after %s)\n", rounds, loadBefore.c_str(),
                LoadAverage().c_str());
    std::printf("plain FindFirstFileW loop: %d entries in %.1f ms\n", plain, Median(plainTimes) * 1000);
    std::printf("first listing (LoadFolders + LoadFiles): %d items in %.1f ms, %d added events\n", listed,
                Median(firstTimes) * 1000, eventsFirst);
    std::printf("  ratio to the plain loop: %.2fx (rounds:", Median(ratios));
    for (double r : ratios) std::printf(" %.2f", r);
    std::printf(")\n");
    std::printf("  process time: plain loop %.1f ms, first listing %.1f ms\n", Median(plainCpus) * 1000, Median(firstCpus) * 1000);
    std::printf("  of which the %d folders: %.1f ms\n", folder->GetFolders().Count(), Median(foldersTimes) * 1000);
    std::printf("second listing (RefreshFolders + RefreshFiles): %.1f ms, %d events, same item objects: %s\n",
                secondTime * 1000, counter.events, same ? "yes" : "no");
    std::printf("deep path (%d levels below the folder): first %.1f ms, again %.1f ms, same item: %s\n", kDepth + 1,
                deepFirst * 1000, deepSecond * 1000, deepItem == deepAgain ? "yes" : "no");

    // Teardown follows the loop's order: listener first, then every reference, then the file
    // system.
    folder->RemoveListener(TFSNotifyEvent::Bind<&Counter::On>(&counter));
    folder.Reset();
    deepItem.Reset();
    deepAgain.Reset();
    ReleaseNSFileSystem();
    RemoveTree(root);
    OleUninitialize();
    return 0;
}
