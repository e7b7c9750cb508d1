// Start-up speed, end to end: the real main window opened on a folder of images the way the
// program starts (file systems, imaging library, cache manager, main window, task window, the
// "-B" start switch, first show), timed from the creation of the process until
//   - the list holds every image of the folder,
//   - every image visible in the list at that moment has its thumbnail and the list has drawn
//     them (the first screen),
//   - every image has its thumbnail (or failed to get one).
// The settings live under a key of the benchmark's own, HKEY_CURRENT_USER\Software\GlimmoraBench,
// and the cache under PROGRAM\Data. The timed passes read the settings a used program leaves:
//   startup_bench settings PROGRAM DIR   starts from no settings, opens DIR, binds the fifteen
//                                        favourite buttons and fills the recent stealth drives,
//                                        then ends the way the program does and writes every
//                                        setting (the eleven slide-show sets, the toolbars' places)
//   startup_bench forget                 removes that key
//   startup_bench cold PROGRAM DIR [SHOT.bmp]   empties PROGRAM\Data first
//   startup_bench warm PROGRAM DIR [SHOT.bmp]   keeps what the cold run left there
// prints: pass images visible process_s window_s list_s screen_s all_s failed peak_MB read_s
// (the list counts as full when it holds as many images as DIR holds files; read_s is a plain
// read of the same files' bytes, in the same process, after the pass).
// SHOT.bmp, when given, receives a picture of the window once the first screen is drawn.
//   startup_bench walk PROGRAM ROOT   an empty cache, then the sub-folders of ROOT one after
//                                     another in one process; a line per folder:
//                                     walk index images seconds ws_MB peak_ws_MB records
// Started through bench/launch.cpp, the times count from the launch (bench/BenchClock.h).
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "BenchClock.h"
#include "BenchFiles.h"
#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/SettingRoutines.h"
#include "App/Startup.h"
#include "App/TreeIconWarmUp.h"
#include "Components/RecentFiles.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/FSIntf.h"
#include "FileSys/FileSystem.h"
#include "FileSys/IconManager.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/KVMetaList.h"
#include "Engine/MetaManager.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Imaging/ImgLib.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"

// The main window's inside as its tests reach it: the file list, the records, a folder change,
// the favourite buttons and the recent stealth files.
class TBrowserTestAccess {
public:
    static TKVListView* List(TfrmBrowser& b) { return b.panes_.ListView1; }
    static TKVMetaList* MetaList(TfrmBrowser& b) { return b.MetaList(); }
    static void GotoFolder(TfrmBrowser& b, const std::string& path) { b.GotoFolder(path); }
    static void BindFavorite(TfrmBrowser& b, int i, const std::string& caption, const std::string& path) {
        b.BindFavoriteButton(b.bars_.btnFav[i], caption, path);
    }
    static TRecentFiles* RecentFiles(TfrmBrowser& b) { return b.panes_.MRU; }
};

namespace {

using Inside = TBrowserTestAccess;

constexpr double kListTimeout = 120, kAllTimeout = 3600;

int CountFiles(const std::string& folder) {
    int n = 0;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do
        if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++n;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
}

struct TWorkingSet {
    double now = 0, peak = 0;
};

TWorkingSet WorkingSetMB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return {double(pmc.WorkingSetSize) / (1024.0 * 1024.0), double(pmc.PeakWorkingSetSize) / (1024.0 * 1024.0)};
}

// Seconds to read every file of the folder once, 1 MiB at a time.
double ReadAll(const std::string& folder) {
    const double start = SinceProcessStart();
    std::vector<char> buffer(size_t(1) << 20);
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(folder + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        HANDLE f = CreateFileW(Utf8ToWide(folder + "\\" + WideToUtf8(data.cFileName)).c_str(), GENERIC_READ,
                               FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (f == INVALID_HANDLE_VALUE) continue;
        DWORD got = 0;
        while (ReadFile(f, buffer.data(), DWORD(buffer.size()), &got, nullptr) && got > 0) {
        }
        CloseHandle(f);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return SinceProcessStart() - start;
}

// The sub-folders of a folder, by name.
std::vector<std::string> SubFolders(const std::string& root) {
    std::vector<std::string> out;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(Utf8ToWide(root + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        const std::string name = WideToUtf8(data.cFileName);
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..") out.push_back(root + "\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    std::sort(out.begin(), out.end());
    return out;
}

double PeakMB() {
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return double(pmc.PeakPagefileUsage) / (1024.0 * 1024.0);
}

// What the list shows: its image items (folders and other files have no thumbnail to wait for),
// those inside its client area when it became full (the first screen), and which have been seen
// done: a thumbnail in memory, or a failed attempt that the load chain does not repeat. An item
// once done counts as done. Items are known by their file-system item, not by their row: a list
// that builds its rows again must not count one file twice.
struct TListState {
    int items = 0, failed = 0, doneShown = 0;  // doneShown: the items in the list now seen done
    std::vector<IFSItem*> firstScreen;
    std::unordered_set<IFSItem*> done;
    int VisibleDone() const {
        int n = 0;
        for (IFSItem* item : firstScreen) n += int(done.count(item));
        return n;
    }
    bool AllDone() const { return doneShown == items; }
};

bool IsImage(TKVListItem* item) { return item->FSItem() && item->FSItem()->GetCapabilities(fscImage); }

// Looks only at the view's own item list and the records: asking the control for its rows would
// send two messages an item, which takes more from the message loop than the load chain does.
void Look(TfrmBrowser& browser, TListState& s) {
    const int boxWidth = Inside::MetaList(browser) ? Inside::MetaList(browser)->ThumbnailWidth() : 0;
    const int boxHeight = Inside::MetaList(browser) ? Inside::MetaList(browser)->ThumbnailHeight() : 0;
    s.items = 0;
    s.doneShown = 0;
    for (TKVListItem* row : Inside::List(browser)->ItemList()) {
        if (!IsImage(row)) continue;
        ++s.items;
        IFSItem* item = row->FSItem();
        if (s.done.count(item)) {
            ++s.doneShown;
            continue;
        }
        TRef<IKVMeta> meta = item->GetMeta();
        if (!meta || meta->NeedsThumbnail(boxWidth, boxHeight)) continue;
        s.done.insert(item);
        ++s.doneShown;
        if (meta->ThumbnailFailed()) ++s.failed;
    }
}

// Rows are asked for by their index: a row's own rectangle has the control search every row for
// it, which with 20,000 files took longer than the load chain.
void TakeFirstScreen(TfrmBrowser& browser, TListState& s) {
    const HWND list = Inside::List(browser)->Handle();
    RECT client;
    GetClientRect(list, &client);
    const int count = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        RECT r{}, both;
        r.left = LVIR_BOUNDS;
        if (!SendMessageW(list, LVM_GETITEMRECT, WPARAM(i), LPARAM(&r)) || !IntersectRect(&both, &r, &client))
            continue;
        auto* item = dynamic_cast<TKVListItem*>(Inside::List(browser)->Items()[i]);
        if (item && IsImage(item)) s.firstScreen.push_back(item->FSItem());
    }
}

// A 24-bit .bmp of the window as the screen shows it.
void SaveWindowPicture(HWND wnd, const std::string& path) {
    RECT r;
    GetWindowRect(wnd, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    const DWORD imageSize = DWORD(((w * 3 + 3) & ~3) * h);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + imageSize;
    HANDLE out = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(out, &file, sizeof file, &written, nullptr);
        WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr);
        WriteFile(out, bits, imageSize, &written, nullptr);
        CloseHandle(out);
    }
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
}

// When the window was first seen drawn: the end of the first paint of its list while the window
// is visible (a parent paints before its children), or else the first moment the window is
// visible with nothing of it or its list left to paint. That moment alone, looked for between
// messages, was missed in most runs: while thumbnails arrive the list nearly always has some item
// to paint again, often until the last. The list is watched from before the window is shown.
class TPaintWatch {
public:
    explicit TPaintWatch(TfrmBrowser& browser) : browser_(browser.Handle()), list_(Inside::List(browser)->Handle()) {
        SetWindowSubclass(list_, Painted, 1, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TPaintWatch() { RemoveWindowSubclass(list_, Painted, 1); }
    TPaintWatch(const TPaintWatch&) = delete;
    TPaintWatch& operator=(const TPaintWatch&) = delete;

    // The moment, or -1 while not yet.
    double Drawn() {
        if (drawn_ < 0 && IsWindowVisible(browser_) && !GetUpdateRect(browser_, nullptr, FALSE) &&
            !GetUpdateRect(list_, nullptr, FALSE))
            drawn_ = SinceProcessStart();
        return drawn_;
    }

private:
    static LRESULT CALLBACK Painted(HWND wnd, UINT msg, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR data) {
        const LRESULT result = DefSubclassProc(wnd, msg, w, l);
        auto* self = reinterpret_cast<TPaintWatch*>(data);
        if (msg == WM_PAINT && self->drawn_ < 0 && IsWindowVisible(self->browser_)) self->drawn_ = SinceProcessStart();
        return result;
    }

    HWND browser_, list_;
    double drawn_ = -1;
};

// How long the watch waits for the window to be drawn once every thumbnail is in.
constexpr double kDrawnTimeout = 10;

// Runs the message loop until the last thumbnail; the times are seconds on the benchmarks' clock (BenchClock.h).
struct TTimes {
    double window = -1, list = -1, screen = -1, all = -1;
};

// The list is looked at every 10 ms at most, and for at most a fifth of the time, so that
// watching takes little from the message loop that runs the load chain; `watching` receives the
// seconds spent looking.
TTimes Watch(TfrmBrowser& browser, TPaintWatch& paint, int expected, const std::string& shot, TListState& last,
            double& watching) {
    TTimes t;
    const double start = SinceProcessStart();
    double nextLook = 0;
    watching = 0;
    for (;;) {
        // One message at a time, so that the moment the window has nothing left to paint is seen.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            Application->HandleMessage();
            t.window = paint.Drawn();
            if (SinceProcessStart() >= nextLook) break;
        }
        t.window = paint.Drawn();
        const double now = SinceProcessStart();
        if (now >= nextLook) {
            Look(browser, last);
            const double looked = SinceProcessStart();
            if (t.list < 0 && last.items >= expected) {
                t.list = now;
                TakeFirstScreen(browser, last);
            }
            watching += SinceProcessStart() - now;
            // A long list takes long to look at: the pause grows with it, so that watching keeps
            // to a fifth of the loop's time whatever the size of the folder. The one-off note of
            // the first screen does not count, or the next look would come that much later.
            nextLook = SinceProcessStart() + std::max(0.01, 4 * (looked - now));
            if (t.list >= 0 && t.screen < 0 && last.VisibleDone() == int(last.firstScreen.size())) {
                // The records are in; the list paints what their events invalidated.
                UpdateWindow(Inside::List(browser)->Handle());
                GdiFlush();
                t.screen = SinceProcessStart();
                if (!shot.empty()) SaveWindowPicture(browser.Handle(), shot);
            }
            if (t.list >= 0 && t.all < 0 && last.AllDone()) t.all = SinceProcessStart();
            // The loop ends once the window has been drawn too (or has not been for a while).
            if (t.all >= 0 && (t.window >= 0 || now - t.all > kDrawnTimeout)) break;
            if (t.list < 0 && now - start > kListTimeout) break;
            if (now - start > kAllTimeout) break;
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    return t;
}

// Shows each folder in turn (the first is shown already) and waits until it has every
// thumbnail; a line per folder.
void Walk(TfrmBrowser& browser, const std::vector<std::string>& folders) {
    for (size_t i = 0; i < folders.size(); ++i) {
        const double start = SinceProcessStart();
        if (i > 0) Inside::GotoFolder(browser, folders[i]);
        const int expected = CountFiles(folders[i]);
        TListState s;
        double peak = 0;
        for (;;) {
            Application->ProcessMessages();
            Look(browser, s);
            peak = std::max(peak, WorkingSetMB().now);
            if (s.items >= expected && s.AllDone()) break;
            if (SinceProcessStart() - start > kAllTimeout) break;
            MsgWaitForMultipleObjectsEx(0, nullptr, 10, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        }
        const double seconds = SinceProcessStart() - start;
        const int records = Inside::MetaList(browser) ? Inside::MetaList(browser)->Count() : 0;
        std::printf("walk %d %d %.2f %.0f %.0f %d\n", int(i + 1), s.items, seconds, WorkingSetMB().now, peak, records);
        std::fflush(stdout);
    }
}

// Where the benchmark keeps the settings, below HKEY_CURRENT_USER.
const char* const kBenchKey = "Software\\GlimmoraBench";

// What a program in use has stored beyond its defaults: favourite buttons bound to folders and
// the recent stealth drives' menu full.
void UseLikeAPerson(TfrmBrowser& browser) {
    for (int i = 0; i < 15; ++i) {
        const std::string name = "Album " + IntToStr(2010 + i);
        Inside::BindFavorite(browser, i, name, "C:\\users\\Public\\Pictures\\" + name);
    }
    for (int i = 0; i < 9; ++i)
        Inside::RecentFiles(browser)->AddFile("C:\\users\\Public\\Documents\\Private " + IntToStr(i + 1) + ".vkd");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::string pass = argc > 1 ? WideToUtf8(argv[1]) : "";
    if (pass == "forget") {
        RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(kBenchKey).c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(kBenchKey).c_str());
        return 0;
    }
    if (argc < 4 || (pass != "cold" && pass != "warm" && pass != "walk" && pass != "settings")) {
        std::fprintf(stderr,
                     "usage: startup_bench settings|cold|warm PROGRAM DIR [SHOT.bmp] | walk PROGRAM ROOT | forget\n");
        return 2;
    }
    const bool settingsPass = pass == "settings";
    const std::string program = ExcludeTrailingBackslash(WideToUtf8(argv[2]));
    const bool walk = pass == "walk";
    const std::vector<std::string> walked = walk ? SubFolders(ExcludeTrailingBackslash(WideToUtf8(argv[3])))
                                                 : std::vector<std::string>();
    if (walk && walked.empty()) {
        std::fprintf(stderr, "no folders to walk\n");
        return 2;
    }
    const std::string folder = walk ? walked.front() : ExcludeTrailingBackslash(WideToUtf8(argv[3]));
    const std::string shot = argc > 4 ? WideToUtf8(argv[4]) : "";
    const int expected = CountFiles(folder);
    CreateDirectoryW(Utf8ToWide(program).c_str(), nullptr);
    if (pass != "warm") ClearFolder(program + "\\Data");
    if (settingsPass) RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(kBenchKey).c_str());
    const double processStart = SinceProcessStart();
    // The start-up steps and when each ended, for the log.
    std::vector<std::pair<const char*, double>> steps;
    auto step = [&](const char* name) { steps.emplace_back(name, SinceProcessStart()); };

    StartShellIconWarmUp();
    StartTreeIconWarmUp();
    // The settings the settings pass left (a first start's in that pass).
    const std::string software = "\\" + std::string(kBenchKey);
    SetSettingsRoot(HKEY_CURRENT_USER, software);
    Preferences = new TPreferences();
    Preferences->LoadAll(HKEY_CURRENT_USER, software + "\\Vandrel\\Glimmora\\Settings\\");
    if (!settingsPass) Preferences->General().SetOption(gpConfirmExit, false);
    step("settings");

    // The start-up steps of the program, its cache in PROGRAM\Data.
    Application->Initialize();
    Application->OnException = [](TObject*, std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            std::fprintf(stderr, "exception: %s\n", x.what());
        } catch (...) {
            std::fprintf(stderr, "exception\n");
        }
    };
    // The imaging library loads meanwhile, as the program's start has it; it is waited for once
    // the main window is made.
    ImgStartLoading();
    AcquireFileSystem();
    AcquireNSFileSystem();
    AcquireCompoundFileSystem();
    step("file systems");
    auto* manager = new TMetaManager(program);
    step("cache");
    TTimes times;
    TListState last;
    double watching = 0;
    int rc = 0;
    try {
        auto* browser = new TfrmBrowser(Application);
        Application->SetMainForm(browser);
        step("main window");
        frmTask = new TTaskForm(Application);
        frmTask->SetSlotKey(0, &slideShowRequester);
        frmTask->SetSlotKey(2, &mainWindowRequester);
        step("task window");
        if (ImgInit() != 1) throw std::runtime_error("imaging library not ready");
        step("imaging");
        FinishStartup({"-B", folder});
        step("start switches");
        TPaintWatch paint(*browser);
        browser->Show();
        step("show");
        if (walk)
            Walk(*browser, walked);
        else
            times = Watch(*browser, paint, expected, shot, last, watching);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "start-up failed: %s\n", e.what());
        rc = 1;
    } catch (...) {
        std::fprintf(stderr, "start-up failed\n");
        rc = 1;
    }
    if (walk) {
        // The lines are out.
    } else if (times.list >= 0 && settingsPass) {
        UseLikeAPerson(*frmBrowser);
    } else if (times.list < 0) {
        std::fprintf(stderr, "the list showed %d images of %d files within %.0f s\n", last.items, expected, kListTimeout);
        rc = 1;
    } else if (times.all < 0) {
        std::fprintf(stderr, "%d of %d thumbnails within %.0f s\n", last.doneShown, last.items, kAllTimeout);
        rc = 1;
    }
    if (!walk && !settingsPass) {
        const double read = ReadAll(folder);
        std::printf("%s %d %d %.2f %.2f %.2f %.2f %.2f %d %.0f %.2f\n", pass.c_str(), last.items,
                    int(last.firstScreen.size()), processStart, times.window, times.list, times.screen, times.all,
                    last.failed, PeakMB(), read);
        std::fflush(stdout);
        std::fprintf(stderr, "%s: %.2f s spent looking at the list\n", pass.c_str(), watching);
    }
    std::fprintf(stderr, "%s steps (seconds on the clock): main %.2f", pass.c_str(), processStart);
    for (const auto& [name, at] : steps) std::fprintf(stderr, ", %s %.2f", name, at);
    std::fprintf(stderr, "\n");

    // Down in the program's order: the loads stop before the main window (whose record list
    // they use) goes.
    if (frmTask) frmTask->Shutdown();
    delete frmBrowser;
    FreeAndNil(frmTask);
    delete manager;
    ImgShutdown();
    ReleaseCompoundFileSystem();
    ReleaseNSFileSystem();
    ReleaseFileSystem();
    EndShellIconWarmUp();
    EndTreeIconWarmUp();
    Application->Done();
    // Only the settings pass writes the settings model back, as the program does at its end; the
    // timed passes leave the tree as that pass left it (what the main window writes as it goes
    // is the same again).
    if (settingsPass && rc == 0) Preferences->SaveAll(HKEY_CURRENT_USER, software + "\\Vandrel\\Glimmora\\Settings\\");
    FreeAndNil(Preferences);
    return rc;
}
