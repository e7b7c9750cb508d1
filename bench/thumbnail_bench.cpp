// Thumbnail chain speed: a folder of 12-megapixel JPEGs run through the real loader chain (task
// window, metadata loader threads, record list, cache files) into a fresh Data folder, then again
// with the cache warm (a new manager, new items and records: a revisit after a restart). Beside
// the warm pass, the yardstick of one plain read of the same files in the same run, and the bytes
// the warm pass read of the pictures (through the items' streams).
//   thumbnail_bench make DIR COUNT [W H]  writes COUNT different W x H (4000 x 3000) JPEGs into DIR
//   thumbnail_bench run PROGRAM DIR    prints: images cold_s cold_ips warm_s warm_ips peak_MB
//                                      read_s warm_MB_read threads
//   thumbnail_bench revisit PROGRAM DIR [ROUNDS]  a large folder: prints files list_s warm_s warm_MB_read
//                                      loads_s headers_s view_list_s fs_list_s batch_s per_item_s
//                                      load(3) batch_loads_s: the bare pair (a FindFirstFileW loop with
//                                      in-memory items, and the chain over them); the same loads on one
//                                      thread without the chain; the cache files' headers read alone;
//                                      the program's own listing of the folder into its file list with
//                                      thumbnails off, and the disk file system's enumeration alone; the
//                                      warm revisit through that listing and the chain until every item
//                                      has its record, by batch (as the main window asks) and one by one;
//                                      the load average before the rounds; the batch's trusted loads on
//                                      one thread. Rounds alternated; medians.
//   thumbnail_bench probe DIR PROGRAM  where a warm pass spends its time, without the chain
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchFiles.h"
#include "Engine/Crc32.h"
#include "FileSys/DiskBackedItem.h"
#include "support/MemFileSystem.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaManager.h"
#include "Engine/KVListView.h"
#include "Engine/Loader.h"
#include "Engine/TaskForm.h"
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "BenchLoad.h"
#include "Platform/Forms.h"
#include "Imaging/ImgLib.h"
#include "Platform/Application.h"
#include "Platform/Streams.h"

namespace {

int kWidth = 4000, kHeight = 3000;
constexpr int kBox = 120;

// A photograph-like picture as a bottom-up 24-bit DIB: smooth light, blocks and fine noise, with
// the seed moving everything so that every file differs.
std::vector<uint8_t> Picture(unsigned seed) {
    const size_t stride = (size_t(kWidth) * 3 + 3) & ~size_t(3);
    std::vector<uint8_t> dib(40 + stride * kHeight);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = DWORD(stride * kHeight);
    std::memcpy(dib.data(), &h, 40);
    uint32_t s = seed * 2654435761u + 1;
    for (int y = 0; y < kHeight; ++y) {
        uint8_t* p = dib.data() + 40 + size_t(y) * stride;
        for (int x = 0; x < kWidth; ++x, p += 3) {
            s = s * 1664525u + 1013904223u;
            const int noise = int(s >> 28) - 8;
            const bool block = ((x / 97) + (y / 61) + int(seed)) % 5 == 0;
            p[0] = uint8_t(std::clamp((x + int(seed) * 13) * 255 / kWidth % 256 + noise + (block ? 40 : 0), 0, 255));
            p[1] = uint8_t(std::clamp(y * 255 / kHeight + noise, 0, 255));
            p[2] = uint8_t(std::clamp(((x + y + int(seed)) % 256) / 2 + 64 + noise, 0, 255));
        }
    }
    return dib;
}

void Make(const std::string& folder, int count) {
    CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
    for (int i = 0; i < count; ++i) {
        const std::string path = folder + "\\img" + IntToStr(1000 + i) + ".jpg";
        if (FileExists(path)) continue;
        std::vector<uint8_t> dib = Picture(unsigned(i));
        uint8_t options[32] = {};
        HIMGWRITER w = ImgXBeginWriteMem("jpg", dib.data(), 0, options, 0, 0);
        if (!w || ImgXWriteBlock(w, kHeight, dib.data() + 40, options) != 1) return;
        HGLOBAL block = nullptr;
        uint32_t size = 0;
        if (ImgXEndWriteMem(w, options, &block, &size) != 1) return;
        TFileStream out(path, fmCreate);
        out.WriteBuffer(GlobalLock(block), int32_t(size));
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// A folder's pictures as its listing gives them: name, size and last-write time.
struct TListed {
    std::string name;
    uint32_t size = 0;
    TFSFileTime written;
};

std::vector<TListed> ListImages(const std::string& folder) {
    std::vector<TListed> listed;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "\\*.jpg").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return listed;
    do listed.push_back({WideToUtf8(data.cFileName), data.nFileSizeLow,
                         {data.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwHighDateTime}});
    while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(listed.begin(), listed.end(), [](const TListed& a, const TListed& b) { return a.name < b.name; });
    return listed;
}

std::vector<std::string> ImageNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const TListed& l : ListImages(folder)) names.push_back(l.name);
    return names;
}

// Bytes read of the pictures, by every loader thread.
std::atomic<int64_t> gBytesRead{0};

class TCountingStream : public TStream {
public:
    explicit TCountingStream(std::unique_ptr<TStream> inner) : inner_(std::move(inner)) {}
    int32_t Read(void* buffer, int32_t count) override {
        const int32_t got = inner_->Read(buffer, count);
        if (got > 0) gBytesRead += got;
        return got;
    }
    int32_t Write(const void* buffer, int32_t count) override { return inner_->Write(buffer, count); }
    int64_t Seek(int64_t offset, TSeekOrigin origin) override { return inner_->Seek(offset, origin); }
    int64_t Size() override { return inner_->Size(); }

private:
    std::unique_ptr<TStream> inner_;
};

// A picture on disk with the size and time its folder's listing gave, as the disk file system's
// items carry them; its reads are counted.
class TListedItem : public TDiskBackedItem {
public:
    TListedItem(TRef<IFSItem> inner, std::string disk, std::string path, const TListed& listed)
        : TDiskBackedItem(std::move(inner), std::move(disk)), path_(std::move(path)), listed_(listed) {}
    std::unique_ptr<TStream> OpenStream(TFSOpenMode mode) override {
        return std::make_unique<TCountingStream>(TDiskBackedItem::OpenStream(mode));
    }
    std::string GetFullPath() override { return path_; }
    uint32_t GetSize() override { return listed_.size; }
    TFSFileTime GetModifiedTime() override { return listed_.written; }

private:
    std::string path_;
    TListed listed_;
};

// The folder listed and its items made, as the program does with thumbnails turned off.
std::vector<TRef<IFSItem>> ListItems(TMemFileSystem& fs, const std::string& folder) {
    std::vector<TRef<IFSItem>> items;
    for (const TListed& l : ListImages(folder)) {
        TRef<IFSItem> inner = fs.FindItem("B:\\" + l.name);
        inner->SetMeta(nullptr);  // a new visit: no record yet
        items.push_back(TRef<IFSItem>(new TListedItem(inner, folder + "\\" + l.name, folder + "\\" + l.name, l)));
    }
    return items;
}

TRef<TMemFileSystem> FolderFileSystem(const std::string& folder) {
    TRef<TMemFileSystem> fs(new TMemFileSystem("B:", 0));
    for (const std::string& name : ImageNames(folder)) fs->AddNode("\\" + name, false, "");
    return fs;
}

// One plain read of every picture, whole, in the same sizes of pieces: the yardstick.
double PlainRead(const std::string& folder) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<uint8_t> bytes;
    for (const std::string& name : ImageNames(folder)) {
        TFileStream in(folder + "\\" + name, fmOpenRead | fmShareDenyWrite);
        bytes.resize(size_t(in.Size()));
        in.ReadBuffer(bytes.data(), int32_t(bytes.size()));
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One pass of the chain over fresh items and a fresh record list, as the main window runs it:
// the next item without a record, as many requests out as the task window runs loads. Returns
// seconds; `done` counts items that ended with a thumbnail. With `listing`, the folder's listing
// is timed with the pass.
double Pass(const std::string& programFolder, const std::string& folder, int& done, int* threads = nullptr,
            bool listing = false) {
    TMetaManager manager(programFolder);
    TRef<TMemFileSystem> fs = FolderFileSystem(folder);
    std::vector<TRef<IFSItem>> items;
    TKVMetaList list(kBox, kBox);
    TTaskForm form(nullptr);
    if (threads) *threads = form.Capacity() / 2;
    const auto start = std::chrono::steady_clock::now();
    items = ListItems(*fs, folder);
    const auto chainStart = std::chrono::steady_clock::now();
    // As many requests out as the task window runs loads at once, each item asked for once.
    size_t next = 0;
    int out = 0;
    std::function<void()> schedule = [&] {
        while (out < form.Capacity() && next < items.size()) {
            if (items[next]->GetMeta()) {
                ++next;
                continue;
            }
            ++out;
            form.AddMetaTask(&list, items[next++], [&](TRef<IKVMeta>, int) {
                --out;
                schedule();
            }, 0, false);
        }
    };
    schedule();
    while (out > 0) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application->ProcessMessages();
    }
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(end - (listing ? start : chainStart)).count();
    done = 0;
    for (const TRef<IFSItem>& item : items)
        if (TRef<IKVMeta> meta = item->GetMeta(); meta && meta->GetThumbnailWidth() > 0) ++done;
    form.Shutdown();
    return seconds;
}

// The folder listed with thumbnails turned off: the listing and the items, nothing read.
double ListOnly(const std::string& folder) {
    TRef<TMemFileSystem> fs = FolderFileSystem(folder);
    const auto start = std::chrono::steady_clock::now();
    std::vector<TRef<IFSItem>> items = ListItems(*fs, folder);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The main window's file list, hidden (nothing paints), the rows a screen shows at the top.
struct TBenchList {
    TForm form{nullptr};
    TKVListView* view = nullptr;
    TBenchList() {
        view = new TKVListView(&form);
        view->SetParent(&form);
        view->SetTypeFilter(TTypeFilter(0xFFFF));  // every kind of file shown
    }
    ~TBenchList() { view->SetFolder(nullptr); }
};
constexpr int kScreenRows = 40;

// The program's own listing of the folder with thumbnails turned off, as the main window lists a
// folder after a restart: a fresh disk file system, the folder's item refreshed and its files and
// folders listed into the file list's rows. Returns seconds; `fsOnly`, when given, gets the disk
// file system's enumeration alone (the items without the rows).
double ProgramList(TBenchList& list, const std::string& folder, TRef<IFSItem>& held, double* fsOnly = nullptr) {
    list.view->SetFolder(nullptr);
    held.Reset();
    ReleaseNSFileSystem();
    AcquireNSFileSystem();
    const auto start = std::chrono::steady_clock::now();
    held = FileSystem()->GetItem(folder);
    held->RefreshFolders();
    held->RefreshFiles();
    if (fsOnly) {
        held->LoadFolders();
        held->LoadFiles();
        *fsOnly = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    list.view->SetFolder(held.Get());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void EndProgramList(TBenchList& list, TRef<IFSItem>& held) {
    list.view->SetFolder(nullptr);
    held.Reset();
}

// The warm revisit through the program's listing and the main window's chain: with `batch`, the
// list's items without a record asked for in one batch (from the top, the first screen's rows with
// their thumbnails locked), and those it hands back asked for one by one as they come, as many out
// as the task window runs; without, every item one by one (the chain before the batch). Seconds
// until every item has its record, listing included; `done` counts those with a thumbnail.
double ProgramRevisit(TBenchList& view, const std::string& programFolder, const std::string& folder, bool batch,
                      int& done) {
    TMetaManager manager(programFolder);
    TKVMetaList list(kBox, kBox);
    TTaskForm form(nullptr);
    TRef<IFSItem> held;
    std::vector<TRef<IKVMeta>> locked;  // the first screen's thumbnails, held as the rows hold them
    const auto start = std::chrono::steady_clock::now();
    ProgramList(view, folder, held);
    std::vector<TRef<IFSItem>> items;
    for (TKVListItem* row : view.view->ItemList())
        if (IFSItem* item = row->FSItem(); item && item->GetCapabilities(fscImage)) items.push_back(item);
    std::vector<size_t> fallback;  // what the batch handed back, in its order
    size_t next = 0, nextFallback = 0;
    int out = 0;
    bool batchOut = false;
    auto ask = [&](size_t i) {
        ++out;
        const bool keep = i < size_t(kScreenRows);
        form.AddMetaTask(&list, items[i], [&, keep](TRef<IKVMeta> meta, int) {
            --out;
            if (meta && keep) locked.push_back(meta);
        }, 0, keep);
    };
    std::function<void()> schedule = [&] {
        if (batchOut || !fallback.empty()) {
            while (out < form.Capacity() && nextFallback < fallback.size())
                if (const size_t i = fallback[nextFallback++]; !items[i]->GetMeta()) ask(i);
            return;
        }
        while (out < form.Capacity() && next < items.size())
            if (const size_t i = next++; !items[i]->GetMeta()) ask(i);
    };
    if (batch && !items.empty()) {
        std::vector<TMetaBatchEntry> entries;
        for (size_t i = 0; i < items.size(); ++i) {
            TMetaBatchEntry e;
            e.item = items[i];
            e.tag = int(i);
            e.keepLocked = i < size_t(kScreenRows);
            entries.push_back(std::move(e));
        }
        batchOut = true;
        form.AddMetaBatch(&list, std::move(entries), [&](TMetaBatchChunk& chunk, bool last) {
            for (TMetaBatchEntry& e : chunk)
                if (!e.meta)
                    fallback.push_back(size_t(e.tag));
                else if (e.keepLocked)
                    locked.push_back(e.meta);
            if (last) batchOut = false;
            schedule();
        });
    }
    schedule();
    while (out > 0 || batchOut) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application->ProcessMessages();
        schedule();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    done = 0;
    for (const TRef<IFSItem>& item : items)
        if (TRef<IKVMeta> meta = item->GetMeta(); meta && meta->GetThumbnailWidth() > 0) ++done;
    for (const TRef<IKVMeta>& meta : locked) meta->UnlockThumbnail();
    locked.clear();
    items.clear();
    EndProgramList(view, held);
    form.Shutdown();
    return seconds;
}

double PeakMB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return double(pmc.PeakPagefileUsage) / (1024.0 * 1024.0);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (ImgInit() != 1) {
        std::fprintf(stderr, "imaging library not ready\n");
        return 1;
    }
    const std::string mode = argc > 1 ? WideToUtf8(argv[1]) : "";
    int rc = 0;
    if (mode == "make" && argc > 3) {
        if (argc > 5) {
            kWidth = StrToIntDef(WideToUtf8(argv[4]), kWidth);
            kHeight = StrToIntDef(WideToUtf8(argv[5]), kHeight);
        }
        Make(WideToUtf8(argv[2]), StrToIntDef(WideToUtf8(argv[3]), 200));
    } else if (mode == "run" && argc > 3) {
        const std::string program = WideToUtf8(argv[2]), folder = WideToUtf8(argv[3]);
        CreateDirectoryW(Utf8ToWide(program).c_str(), nullptr);
        ClearFolder(program + "\\Data");
        int coldDone = 0, warmDone = 0, threads = 0;
        const double cold = Pass(program, folder, coldDone, &threads);
        const double read = PlainRead(folder);  // after the cold pass: the same warm system cache
        gBytesRead = 0;
        const double warm = Pass(program, folder, warmDone);
        const double warmMB = double(gBytesRead.load()) / (1024.0 * 1024.0);
        std::printf("%d %.2f %.1f %.2f %.1f %.0f %.3f %.1f %d\n", coldDone, cold, coldDone / cold, warm,
                    warmDone / warm, PeakMB(), read, warmMB, threads);
    } else if (mode == "revisit" && argc > 3) {
        const std::string program = WideToUtf8(argv[2]), folder = WideToUtf8(argv[3]);
        CreateDirectoryW(Utf8ToWide(program).c_str(), nullptr);
        ClearFolder(program + "\\Data");
        const int rounds = argc > 4 ? std::max(1, StrToIntDef(WideToUtf8(argv[4]), 5)) : 5;
        OleInitialize(nullptr);
        int done = 0;
        TBenchList view;
        ProgramRevisit(view, program, folder, true, done);  // the first visit, untimed
        // The yardstick the program offers: its own listing into its file list with thumbnails
        // off; beside it the warm revisit through the same listing and the chain, by batch and
        // one by one; and the older pair, a bare FindFirstFileW loop with in-memory items and the
        // chain over them. Each round in its own order; medians.
        const std::string loadBefore = LoadAverage();
        std::vector<double> progList, fsList, progBatch, progItems, bareList, bareWarm;
        double warmMB = 0;
        int batchDone = 0, itemsDone = 0;
        for (int i = 0; i < rounds; ++i) {
            std::vector<std::function<void()>> steps{
                [&] {
                    TRef<IFSItem> held;
                    double fs = 0;
                    progList.push_back(ProgramList(view, folder, held, &fs));
                    fsList.push_back(fs);
                    EndProgramList(view, held);
                },
                [&] {
                    gBytesRead = 0;
                    progBatch.push_back(ProgramRevisit(view, program, folder, true, batchDone));
                },
                [&] { progItems.push_back(ProgramRevisit(view, program, folder, false, itemsDone)); },
                [&] { bareList.push_back(ListOnly(folder)); },
                [&] {
                    gBytesRead = 0;
                    bareWarm.push_back(Pass(program, folder, done, nullptr, true));
                    warmMB = std::max(warmMB, double(gBytesRead.load()) / (1024.0 * 1024.0));
                },
            };
            std::rotate(steps.begin(), steps.begin() + i % steps.size(), steps.end());
            if (i % 2) std::reverse(steps.begin(), steps.end());
            for (auto& step : steps) step();
        }
        const double list = Median(bareList), warm = Median(bareWarm);
        std::fprintf(stderr, "program list %.3f s (file system alone %.3f), batch revisit %.3f s (%d thumbs), per-item revisit %.3f s (%d thumbs)\n",
                     Median(progList), Median(fsList), Median(progBatch), batchDone, Median(progItems), itemsDone);
        // The same warm loads one after another on this thread, without the task window: what
        // the chain adds to them.
        double loads = 0;
        {
            TMetaManager manager(program);
            TRef<TMemFileSystem> fs = FolderFileSystem(folder);
            std::vector<TRef<IFSItem>> items = ListItems(*fs, folder);
            TKVMetaList list(kBox, kBox);
            const auto start = std::chrono::steady_clock::now();
            for (const TRef<IFSItem>& item : items) {
                TLoadResult result;
                LoadMeta(result, item.Get(), list, false);
            }
            loads = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        // The batch's body alone: the trusted records found on this thread, nothing read.
        double trusted = 0;
        int trustedFound = 0;
        {
            TMetaManager manager(program);
            TRef<TMemFileSystem> fs = FolderFileSystem(folder);
            std::vector<TRef<IFSItem>> items = ListItems(*fs, folder);
            TKVMetaList list(kBox, kBox);
            std::vector<TLoadResult> results(items.size());
            const auto start = std::chrono::steady_clock::now();
            for (size_t i = 0; i < items.size(); ++i)
                trustedFound += LoadTrustedMeta(results[i], items[i].Get(), list, false) ? 1 : 0;
            trusted = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::fprintf(stderr, "trusted on one thread: %d found in %.3f s\n", trustedFound, trusted);
        // The cache files alone: each opened, its header read, closed.
        double headers = 0;
        {
            std::vector<std::string> caches;
            WIN32_FIND_DATAW data;
            const std::string data_folder = program + "\\Data\\";
            HANDLE find = FindFirstFileW(Utf8ToWide(data_folder + "*.VZC").c_str(), &data);
            if (find != INVALID_HANDLE_VALUE) {
                do caches.push_back(data_folder + WideToUtf8(data.cFileName));
                while (FindNextFileW(find, &data));
                FindClose(find);
            }
            uint8_t header[844];
            const auto start = std::chrono::steady_clock::now();
            for (const std::string& path : caches) {
                HANDLE h = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                DWORD got = 0;
                if (h != INVALID_HANDLE_VALUE) {
                    ReadFile(h, header, sizeof header, &got, nullptr);
                    CloseHandle(h);
                }
            }
            headers = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        std::printf("%d %.3f %.3f %.1f %.3f %.3f %.3f %.3f %.3f %.3f %s %.3f\n", done, list, warm, warmMB, loads, headers,
                    Median(progList), Median(fsList), Median(progBatch), Median(progItems), loadBefore.c_str(), trusted);
    } else if (mode == "probe" && argc > 2) {
        // Where a warm pass spends its time: reading the files and keying them.
        const std::string folder = WideToUtf8(argv[2]);
        double readMs = 0, crcMs = 0;
        std::vector<uint8_t> bytes;
        for (const std::string& name : ImageNames(folder)) {
            auto t0 = std::chrono::steady_clock::now();
            TFileStream in(folder + "\\" + name, fmOpenRead | fmShareDenyWrite);
            bytes.resize(size_t(in.Size()));
            in.ReadBuffer(bytes.data(), int32_t(bytes.size()));
            auto t1 = std::chrono::steady_clock::now();
            volatile uint32_t crc = Crc32(bytes.data(), int64_t(bytes.size()));
            (void)crc;
            auto t2 = std::chrono::steady_clock::now();
            readMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            crcMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        }
        std::printf("read %.0f ms, crc %.0f ms\n", readMs, crcMs);
        // The metadata steps alone, without threads or messages, over a warm cache.
        const std::string program = argc > 3 ? WideToUtf8(argv[3]) : folder;
        TMetaManager manager(program);
        TRef<TMemFileSystem> fs(new TMemFileSystem("B:", 0));
        const std::vector<std::string> names = ImageNames(folder);
        for (const std::string& name : names) fs->AddNode("\\" + name, false, "");
        TKVMetaList list(kBox, kBox);
        double openMs = 0, readItemMs = 0, metaMs = 0;
        for (const std::string& name : names) {
            TRef<IFSItem> item(new TDiskBackedItem(fs->FindItem("B:\\" + name), folder + "\\" + name));
            auto t0 = std::chrono::steady_clock::now();
            std::vector<uint8_t> data;
            ReadItemBytes(item.Get(), data);
            auto t1 = std::chrono::steady_clock::now();
            TRef<IKVMeta> meta = list.GetOrCreate(Crc32(data.data(), int64_t(data.size())), int32_t(data.size()));
            auto t2 = std::chrono::steady_clock::now();
            TLoadResult result;
            TRef<IFSItem> fresh(new TDiskBackedItem(fs->FindItem("B:\\" + name), folder + "\\" + name));
            LoadMeta(result, fresh.Get(), list, false);
            auto t3 = std::chrono::steady_clock::now();
            readItemMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
            openMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
            metaMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
        }
        {
            TKVMetaList fresh(kBox, kBox);
            auto t0 = std::chrono::steady_clock::now();
            for (const std::string& name : names) {
                TRef<IFSItem> item(new TDiskBackedItem(fs->FindItem("B:\\" + name), folder + "\\" + name));
                TLoadResult result;
                LoadMeta(result, item.Get(), fresh, false);
            }
            std::printf("warm loads without threads: %.0f ms\n",
                        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::printf("read item %.0f ms, crc+record %.0f ms, whole load (record in list) %.0f ms\n", readItemMs, openMs, metaMs);
    } else {
        std::fprintf(stderr, "usage: thumbnail_bench make DIR COUNT | run PROGRAM DIR\n");
        rc = 2;
    }
    ImgShutdown();
    return rc;
}
