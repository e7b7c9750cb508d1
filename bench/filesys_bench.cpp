// Listing a large disk folder through the file-system layer beside a plain FindFirstFileW loop,
// listing it again (same items, no events), and resolving a deep path.
// Build: cmake --build <build> --target filesys_bench; run bin/filesys_bench.exe under Wine.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"

namespace {

// User and kernel time of this process in seconds (the machine may be busy with other work).
double Cpu() {
    FILETIME c, e, k, u;
    GetProcessTimes(GetCurrentProcess(), &c, &e, &k, &u);
    auto v = [](FILETIME t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7; };
    return v(k) + v(u);
}

double Now() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return double(c.QuadPart) / double(f.QuadPart);
}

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

struct Counter {
    int events = 0;
    void On(IFSItem*, TFSEvent) { ++events; }
};

}  // namespace

int wmain() {
    OleInitialize(nullptr);
    const int kFiles = 10000, kFolders = 1000, kDepth = 20;
    wchar_t temp[MAX_PATH], longTemp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    if (!GetLongPathNameW(temp, longTemp, MAX_PATH)) wcscpy(longTemp, temp);
    std::wstring root = std::wstring(longTemp) + L"glimmora-bench-" + std::to_wstring(GetCurrentProcessId());
    RemoveTree(root);
    CreateDirectoryW(root.c_str(), nullptr);
    for (int i = 0; i < kFiles; ++i) {
        HANDLE h = CreateFileW((root + L"\\file" + std::to_wstring(i) + L".jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD done;
        WriteFile(h, "x", 1, &done, nullptr);
        CloseHandle(h);
    }
    for (int i = 0; i < kFolders; ++i) CreateDirectoryW((root + L"\\folder" + std::to_wstring(i)).c_str(), nullptr);
    std::wstring deep = root + L"\\folder0";
    for (int i = 0; i < kDepth; ++i) {
        deep += L"\\level" + std::to_wstring(i);
        CreateDirectoryW(deep.c_str(), nullptr);
    }
    std::string rootPath = WideToUtf8(root), deepPath = WideToUtf8(deep);

    double t0 = Now(), c0 = Cpu();
    int plain = PlainListing(root);
    double plainTime = Now() - t0, plainCpu = Cpu() - c0;

    AcquireNSFileSystem();
    TRef<IFSItem> folder = FileSystem()->GetItem(rootPath);
    Counter counter;
    folder->AddListener(TFSNotifyEvent::Bind<&Counter::On>(&counter));

    t0 = Now();
    c0 = Cpu();
    folder->LoadFolders();
    double foldersTime = Now() - t0;
    folder->LoadFiles();
    double firstTime = Now() - t0, firstCpu = Cpu() - c0;
    int listed = folder->GetFiles().Count() + folder->GetFolders().Count();
    std::vector<IFSItem*> before;
    for (int i = 0; i < folder->GetFiles().Count(); ++i) before.push_back(folder->GetFiles().Item(i));
    int eventsFirst = counter.events;

    counter.events = 0;
    t0 = Now();
    folder->RefreshFolders();
    folder->RefreshFiles();
    double secondTime = Now() - t0;
    bool same = true;
    for (int i = 0; i < folder->GetFiles().Count(); ++i) same = same && before[size_t(i)] == folder->GetFiles().Item(i);

    t0 = Now();
    TRef<IFSItem> deepItem = FileSystem()->GetItem(deepPath);
    double deepFirst = Now() - t0;
    t0 = Now();
    TRef<IFSItem> deepAgain = FileSystem()->GetItem(deepPath);
    double deepSecond = Now() - t0;

    std::printf("plain FindFirstFileW loop: %d entries in %.1f ms\n", plain, plainTime * 1000);
    std::printf("first listing (LoadFolders + LoadFiles): %d items in %.1f ms, %d added events (%.1fx the plain loop)\n",
                listed, firstTime * 1000, eventsFirst, firstTime / plainTime);
    std::printf("  process time: plain loop %.1f ms, first listing %.1f ms\n", plainCpu * 1000, firstCpu * 1000);
    std::printf("  of which the %d folders: %.1f ms\n", folder->GetFolders().Count(), foldersTime * 1000);
    std::printf("second listing (RefreshFolders + RefreshFiles): %.1f ms, %d events, same item objects: %s\n",
                secondTime * 1000, counter.events, same ? "yes" : "no");
    std::printf("deep path (%d levels below the folder): first %.1f ms, again %.1f ms, same item: %s\n", kDepth + 1,
                deepFirst * 1000, deepSecond * 1000, deepItem == deepAgain ? "yes" : "no");

    folder->RemoveListener(TFSNotifyEvent::Bind<&Counter::On>(&counter));
    folder.Reset();
    deepItem.Reset();
    deepAgain.Reset();
    ReleaseNSFileSystem();
    RemoveTree(root);
    OleUninitialize();
    return 0;
}
