#include "FileSys/ShellNotify.h"

#include <shlobj.h>

#include <utility>

#include "Platform/Barrier.h"

namespace {

TNameSpaceUpdate* g_update = nullptr;
int g_quiet = 0;
constexpr wchar_t kClassName[] = L"GlimmoraNameSpaceUpdate";
constexpr LONG kRootEvents = SHCNE_MKDIR | SHCNE_RMDIR | SHCNE_MEDIAINSERTED | SHCNE_MEDIAREMOVED | SHCNE_RENAMEFOLDER;
constexpr LONG kFolderEvents = SHCNE_RENAMEITEM | SHCNE_CREATE | SHCNE_DELETE;
// Without SHCNRF_NewDelivery: wParam points at the two item-ID lists, lParam is the event.
constexpr int kSources = SHCNRF_InterruptLevel | SHCNRF_ShellLevel;

ULONG Register(HWND window, LONG events, UINT message, const uint8_t* list) {
    SHChangeNotifyEntry entry{};
    entry.pidl = reinterpret_cast<PCIDLIST_ABSOLUTE>(list);
    // Recursive even for a single folder: Wine delivers nothing to non-recursive registrations.
    // The handlers keep to direct children themselves.
    entry.fRecursive = TRUE;
    return SHChangeNotifyRegister(window, kSources, events, message, 1, &entry);
}

}  // namespace

TNameSpaceUpdate* NameSpaceUpdate() { return g_update; }

TShellQuiet::TShellQuiet() { ++g_quiet; }
TShellQuiet::~TShellQuiet() { --g_quiet; }
bool TShellQuiet::Active() { return g_quiet > 0; }

TNameSpaceUpdate::TNameSpaceUpdate() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (!GetClassInfoExW(instance, kClassName, &wc)) {
        wc = WNDCLASSEXW{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &TNameSpaceUpdate::WindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = kClassName;
        RegisterClassExW(&wc);
    }
    window_ = CreateWindowExW(0, kClassName, L"FrmNameSpaceUpdate", WS_POPUP, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    if (!window_) RaiseLastOSError();
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    const uint8_t desktop[2] = {0, 0};
    entries_[0].registration = Register(window_, kRootEvents, WM_USER, desktop);
    g_update = this;
}

TNameSpaceUpdate::~TNameSpaceUpdate() {
    if (g_update == this) g_update = nullptr;
    for (Entry& e : entries_)
        if (e.registration) SHChangeNotifyDeregister(std::exchange(e.registration, 0));
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

int TNameSpaceUpdate::MonitorCount() const {
    int n = 0;
    for (int i = 1; i <= kMonitors; ++i)
        if (entries_[i].registration) ++n;
    return n;
}

void TNameSpaceUpdate::AddMonitor(const uint8_t* folderList, TShellChangeCallback callback) {
    for (int i = 1; i <= kMonitors; ++i)
        if (entries_[i].registration && entries_[i].callback == callback) return;  // watching already
    for (int i = 1; i <= kMonitors; ++i) {
        if (entries_[i].registration) continue;
        ULONG reg = Register(window_, kFolderEvents, WM_USER + static_cast<UINT>(i), folderList);
        if (!reg) throw Exception("Unable to monitor for items.");
        entries_[i].registration = reg;
        entries_[i].callback = callback;
        return;
    }
    throw Exception("Unable to register monitor for items.");
}

void TNameSpaceUpdate::RemoveMonitor(TShellChangeCallback callback) {
    for (int i = 1; i <= kMonitors; ++i) {
        if (!entries_[i].registration || entries_[i].callback != callback) continue;
        SHChangeNotifyDeregister(std::exchange(entries_[i].registration, 0));
        entries_[i].callback = TShellChangeCallback();
        break;
    }
    if (closing_) Shutdown();
}

void TNameSpaceUpdate::Shutdown() {
    closing_ = true;
    if (MonitorCount() == 0) delete this;
}

void TNameSpaceUpdate::Dispatch(int entry, WPARAM wParam, LPARAM lParam) {
    if (closing_ || g_quiet > 0 || entry < 0 || entry > kMonitors) return;
    if (entry > 0 && !entries_[entry].registration) return;
    TShellChangeCallback callback = entries_[entry].callback;  // a copy: the handler may change the table
    if (!callback || !wParam) return;
    auto lists = reinterpret_cast<const uint8_t* const*>(wParam);
    // A notice that fails is lost; the next one is handled normally.
    Guarded([&] { callback(static_cast<long>(lParam), lists[0], lists[1]); });
}

LRESULT CALLBACK TNameSpaceUpdate::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER && message <= WM_USER + kMonitors) {
        auto* self = reinterpret_cast<TNameSpaceUpdate*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self) self->Dispatch(static_cast<int>(message - WM_USER), wParam, lParam);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
