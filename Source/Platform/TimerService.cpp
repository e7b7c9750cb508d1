#include "Platform/TimerService.h"

#include <windows.h>

#include "Platform/Barrier.h"
#include "Platform/SysUtils.h"

namespace {

// System timers on a message-only window.
class SystemTimers : public ITimerService {
public:
    std::uintptr_t Start(unsigned intervalMs, std::function<void()> tick) override {
        HWND wnd = Window();
        std::uintptr_t id = next_++;
        if (!SetTimer(wnd, id, intervalMs, nullptr)) throw EOutOfResources("Not enough timers available");
        ticks_[id] = std::move(tick);
        return id;
    }

    void Stop(std::uintptr_t id) override {
        auto it = ticks_.find(id);
        if (it == ticks_.end()) return;
        KillTimer(wnd_, id);
        ticks_.erase(it);
    }

private:
    HWND Window() {
        if (!wnd_) {
            HINSTANCE instance = GetModuleHandleW(nullptr);
            WNDCLASSEXW info{};
            info.cbSize = sizeof(info);
            if (!GetClassInfoExW(instance, L"TTimerWindow", &info)) {
                info = WNDCLASSEXW{};
                info.cbSize = sizeof(info);
                info.lpfnWndProc = &WndProc;
                info.hInstance = instance;
                info.lpszClassName = L"TTimerWindow";
                if (!RegisterClassExW(&info)) RaiseLastOSError();
            }
            wnd_ = CreateWindowExW(0, L"TTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
            if (!wnd_) RaiseLastOSError();
        }
        return wnd_;
    }

    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
        if (msg != WM_TIMER) return DefWindowProcW(wnd, msg, wParam, lParam);
        Guarded([&] {
            auto& self = Instance();
            auto it = self.ticks_.find(static_cast<std::uintptr_t>(wParam));
            if (it == self.ticks_.end()) return;
            std::function<void()> tick = it->second;  // the tick may stop its own timer
            tick();
        });
        return 0;
    }

public:
    static SystemTimers& Instance() {
        static auto* instance = new SystemTimers();  // lives as long as the thread's windows
        return *instance;
    }

private:
    HWND wnd_ = nullptr;
    std::uintptr_t next_ = 1;
    std::map<std::uintptr_t, std::function<void()>> ticks_;
};

ITimerService* gService = nullptr;

}  // namespace

ITimerService& TimerService() { return gService ? *gService : SystemTimers::Instance(); }

ITimerService* SetTimerService(ITimerService* service) {
    ITimerService* old = gService;
    gService = service;
    return old;
}

std::uintptr_t TManualTimerService::Start(unsigned intervalMs, std::function<void()> tick) {
    std::uintptr_t id = next_++;
    timers_[id] = Entry{intervalMs, std::move(tick)};
    return id;
}

void TManualTimerService::Stop(std::uintptr_t id) { timers_.erase(id); }

bool TManualTimerService::Fire(std::uintptr_t id) {
    auto it = timers_.find(id);
    if (it == timers_.end()) return false;
    std::function<void()> tick = it->second.tick;
    Guarded([&] { tick(); });
    return true;
}

int TManualTimerService::FireAll() {
    int fired = 0;
    for (std::uintptr_t id : Running()) fired += Fire(id) ? 1 : 0;
    return fired;
}

std::vector<std::uintptr_t> TManualTimerService::Running() const {
    std::vector<std::uintptr_t> ids;
    for (const auto& [id, entry] : timers_) ids.push_back(id);
    return ids;
}

unsigned TManualTimerService::Interval(std::uintptr_t id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second.interval;
}
