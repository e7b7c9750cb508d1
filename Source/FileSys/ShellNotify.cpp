/*
 * Receives shell change notices on a hidden message-only window and routes them to callbacks.
 * Entry 0 is registered at construction for the desktop with folder-level events, and entries
 * 1..kMonitors each watch one folder for item events. The message number WM_USER+i selects the
 * entry. WindowProc finds the object through the window's user data and passes to Dispatch, which
 * drops notices while closing or when a live TShellQuiet covers either path, and otherwise calls
 * the entry's callback. After Shutdown the object deletes itself once its last folder monitor is
 * removed.
 */
#include "FileSys/ShellNotify.h"

#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

namespace {

// Set by the constructor; cleared by the destructor only if it still points at that object.
TFrmNameSpaceUpdate* g_update = nullptr;
// Each TShellQuiet adds itself on construction and erases itself on destruction, and Covers checks
// all of them.
std::vector<const TShellQuiet*> g_quiet;  // the operations running, innermost last
constexpr wchar_t kClassName[] = L"TFrmNameSpaceUpdate";
constexpr LONG kRootEvents = SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_RENAMEFOLDER;
constexpr LONG kFolderEvents = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE;
// Without SHCNRF_NewDelivery: wParam points at the two item-ID lists, lParam is the event.
constexpr int kSources = SHCNRF_InterruptLevel | SHCNRF_ShellLevel;

// Returns 0 when registration fails, which callers treat as no registration.
ULONG Register(HWND window, LONG events, UINT message, const uint8_t* list) {
    SHChangeNotifyEntry entry{};
    entry.pidl = reinterpret_cast<PCIDLIST_ABSOLUTE>(list);
    // Recursive even for a single folder: Wine delivers nothing to non-recursive registrations.
    // The handlers keep to direct children themselves.
    entry.fRecursive = TRUE;
    return SHChangeNotifyRegister(window, kSources, events, message, 1, &entry);
}

}  // namespace

TFrmNameSpaceUpdate* NameSpaceUpdate() { return g_update; }

namespace {

// A path as compared: no trailing backslash.
std::wstring QuietPath(const std::string& path) {
    std::wstring w = Utf8ToWide(path);
    while (w.size() > 3 && w.back() == L'\\') w.pop_back();
    return w;
}

bool SameOrBelow(const std::wstring& path, const std::wstring& top) {
    if (top.empty() || path.size() < top.size()) return false;
    if (CompareStringOrdinal(path.data(), int(top.size()), top.data(), int(top.size()), TRUE) != CSTR_EQUAL) return false;
    // Matches whole components only, case-insensitively: C:\Data covers C:\Data\x but not
    // C:\Database. A top ending in a backslash, such as C:\, covers everything beneath it.
    return path.size() == top.size() || path[top.size()] == L'\\' || top.back() == L'\\';
}

// The disk path a notice's item-ID list names, empty for an item that has none.
std::string PathOfList(const uint8_t* list) {
    if (!list) return std::string();
    wchar_t buffer[MAX_PATH * 2] = {};
    // Items with no disk path give an empty string, which Covers never treats as covered.
    if (!SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(list), buffer)) return std::string();
    return WideToUtf8(buffer);
}

}  // namespace

TShellQuiet::TShellQuiet(std::vector<std::string> paths) {
    for (const std::string& p : paths)
        if (!p.empty()) paths_.push_back(QuietPath(p));
    g_quiet.push_back(this);
}

TShellQuiet::~TShellQuiet() { std::erase(g_quiet, this); }

bool TShellQuiet::Covers(const std::string& path) {
    if (path.empty()) return false;
    std::wstring w = QuietPath(path);
    for (const TShellQuiet* q : g_quiet)
        for (const std::wstring& top : q->paths_)
            if (SameOrBelow(w, top)) return true;
    return false;
}

TFrmNameSpaceUpdate::TFrmNameSpaceUpdate() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    // The window class is registered once per process, and later instances reuse it.
    if (!GetClassInfoExW(instance, kClassName, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TFrmNameSpaceUpdate::WindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    }
    // HWND_MESSAGE makes a message-only window, which is never shown and receives no broadcasts.
    window_ = CreateWindowExW(0, kClassName, L"FrmNameSpaceUpdate", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_) RaiseLastOSError();
    // Links the window to this object for WindowProc. The destructor clears the link before
    // destroying the window, so late messages find null.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // An item-ID list with no records names the desktop, so entry 0 watches the whole namespace.
    const uint8_t desktop[2] = {0, 0};
    entries_[0].registration = Register(window_, kRootEvents, WM_USER, desktop);
    g_update = this;
}

TFrmNameSpaceUpdate::~TFrmNameSpaceUpdate() {
    if (g_update == this) g_update = nullptr;
    // Deregisters every slot, entry 0 included.
    for (Entry& e : entries_)
        if (e.registration) SHChangeNotifyDeregister(std::exchange(e.registration, 0));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

int TFrmNameSpaceUpdate::MonitorCount() const {
    int n = 0;
    for (int i = 1; i <= kMonitors; ++i)
        if (entries_[i].registration) ++n;
    return n;
}

void TFrmNameSpaceUpdate::AddMonitor(const uint8_t* folderList, TShellChangeCallback callback) {
    for (int i = 1; i <= kMonitors; ++i)
        if (entries_[i].registration && entries_[i].callback == callback) return;  // watching already
    for (int i = 1; i <= kMonitors; ++i) {
        if (entries_[i].registration) continue;
        // The slot number travels in the message, which is how Dispatch finds this entry again.
        ULONG reg = Register(window_, kFolderEvents, WM_USER + static_cast<UINT>(i), folderList);
        if (!reg) throw Exception("Unable to monitor for items.");
        entries_[i].registration = reg;
        entries_[i].callback = callback;
        return;
    }
    throw Exception("Unable to register monitor for items.");
}

void TFrmNameSpaceUpdate::RemoveMonitor(TShellChangeCallback callback) {
    for (int i = 1; i <= kMonitors; ++i) {
        if (!entries_[i].registration || entries_[i].callback != callback) continue;
        SHChangeNotifyDeregister(std::exchange(entries_[i].registration, 0));
        entries_[i].callback = TShellChangeCallback();
        break;
    }
    // While closing, each removal retries Shutdown, so the object goes away after the last monitor
    // leaves.
    if (closing_) Shutdown();
}

void TFrmNameSpaceUpdate::Shutdown() {
    closing_ = true;
    // Entry 0 is not counted. After this delete the caller must not touch the object.
    if (MonitorCount() == 0) delete this;
}

void TFrmNameSpaceUpdate::Dispatch(int entry, WPARAM wParam, LPARAM lParam) {
    if (closing_ || entry < 0 || entry > kMonitors) return;
    if (entry > 0 && !entries_[entry].registration) return;
    TShellChangeCallback callback = entries_[entry].callback;  // a copy: the handler may change the table
    if (!callback || !wParam) return;
    auto lists = reinterpret_cast<const uint8_t* const*>(wParam);
    // The program's own operation brings the tree up to date itself; only its own paths are quiet.
    if (!g_quiet.empty() && (TShellQuiet::Covers(PathOfList(lists[0])) || TShellQuiet::Covers(PathOfList(lists[1])))) return;
    // A notice that fails is lost; the next one is handled normally.
    Guarded([&] { callback(static_cast<long>(lParam), lists[0], lists[1]); });
}

LRESULT CALLBACK TFrmNameSpaceUpdate::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Covers entry 0 through kMonitors; other messages get default handling.
    if (message >= WM_USER && message <= WM_USER + kMonitors) {
        auto* self = reinterpret_cast<TFrmNameSpaceUpdate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) self->Dispatch(static_cast<int>(message - WM_USER), wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
