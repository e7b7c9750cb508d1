// Slide-show pace: a show of large JPEGs at the shortest delay (one second), the next image
// decoded in the background while the current one is on screen. For every image after the first
// it measures how long after its timer tick it reached the screen; an image that was already
// preloaded shows within the tick. The yardstick, timed in the same run, is one plain decode of
// the first image.
//   slideshow_bench run DIR COUNT   prints: images late_frames not_ready max_late_ms mean_late_ms decode_ms
// (late: on screen more than a frame after the tick; not_ready: the tick found no decoded image)
// (bench/slideshow_bench.sh makes the pictures with thumbnail_bench and runs this under Wine.)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Imaging/ImgLib.h"
#include "Imaging/KVImage.h"
#include "Platform/Application.h"
#include "Platform/ExtCtrls.h"
#include "Platform/TimerService.h"
#include "Show/SlideShowHost.h"
#include "Show/SlideShowWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

// The system's timers, with the time of each tick of the show's timer noted.
class TNotingTimers : public ITimerService {
public:
    explicit TNotingTimers(ITimerService& real) : real_(real) {}
    std::uintptr_t Start(unsigned intervalMs, std::function<void()> tick) override {
        if (intervalMs == 1000)
            return real_.Start(intervalMs, [this, tick] {
                lastTick = Clock::now();
                ++ticks;
                if (frmSlideShow && !frmSlideShow->PlayList().HasPreloaded()) ++notReady;
                tick();
            });
        return real_.Start(intervalMs, std::move(tick));
    }
    void Stop(std::uintptr_t id) override { real_.Stop(id); }
    Clock::time_point lastTick{};
    int ticks = 0;
    int notReady = 0;  // ticks that found the next image still decoding

private:
    ITimerService& real_;
};

class TBenchHost : public ISlideShowHost {
public:
    TTaskForm* Tasks() override { return tasks; }
    void SlideShowCreated(TObject* show) override { requester = show; }
    void SlideShowDestroyed() override { requester = nullptr; }
    bool DeleteFileByPath(const std::string&) override { return false; }
    void SelectItemByName(const std::string&) override {}
    bool LeavingApplication() override { return false; }
    void LeaveApplication() override {}
    void SlideShowClosed() override {}
    void HideSplash() override {}
    void MoveCDControls(TWinControl*) override {}
    void BossKey() override {}
    bool ShowPreferences() override { return false; }
    void ShowHelp(TSlideShowHelp) override {}
    std::string ToolbarKey() override { return "\\Software\\GlimmoraBench\\Toolbars\\"; }
    void ReportException(const std::string& place, std::exception_ptr) override {
        std::fprintf(stderr, "exception in %s\n", place.c_str());
    }
    TTaskForm* tasks = nullptr;
    TObject* requester = nullptr;
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 4 || WideToUtf8(argv[1]) != "run") {
        std::fprintf(stderr, "usage: slideshow_bench run DIR COUNT\n");
        return 2;
    }
    if (ImgInit() != 1) return 1;
    const std::string folder = WideToUtf8(argv[2]);
    const int wanted = StrToIntDef(WideToUtf8(argv[3]), 100);
    AcquireFileSystem();
    AcquireNSFileSystem();
    Preferences = new TPreferences();
    TSlideShowPreferences& set = Preferences->SlideShowSet(0);
    set.SetDelay(1000);
    set.SetPaneLayout(0);
    set.SetImageSequencing(0);
    set.SetOption(spAutoRewind, true);

    TNotingTimers timers(TimerService());
    SetTimerService(&timers);
    TBenchHost host;
    host.tasks = new TTaskForm(Application);
    host.tasks->SetSlotKey(0, &host.requester);
    host.tasks->SetLoaderFactory(NewThreadLoaderFactory());

    auto* show = new TfrmSlideShow(Application, host);
    show->SetFormStyle(TFormStyle::fsNormal);
    show->SetWindowState(TWindowState::wsNormal);
    show->SetBounds(0, 0, 1024, 768);
    show->SelectSettings(0);
    show->AddFiles(folder, false);
    if (show->Count() == 0) {
        std::fprintf(stderr, "no images in %s\n", folder.c_str());
        return 1;
    }
    // The yardstick: one decode of the first picture, as the loader does it.
    const auto d0 = Clock::now();
    {
        TKVImage image;
        image.LoadFromFile(show->PlayList().Ordered()[0]);
    }
    const double decodeMs = std::chrono::duration<double, std::milli>(Clock::now() - d0).count();

    show->Show();
    std::vector<double> lateness;
    TKVImage* onScreen = nullptr;
    int shown = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(wanted * 3 + 60);
    while (shown < wanted && Clock::now() < deadline) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        Application->ProcessMessages();
        TKVImage* now = show->Pane(0)->Image();
        if (now && now != onScreen) {
            onScreen = now;
            ++shown;
            if (timers.ticks > 0)
                lateness.push_back(std::chrono::duration<double, std::milli>(Clock::now() - timers.lastTick).count());
        }
    }
    // A frame at 60 Hz: an image later than that after its tick was not ready when it was due.
    int late = 0;
    double maxLate = 0, sum = 0;
    for (double ms : lateness) {
        if (ms > 1000.0 / 60) ++late;
        maxLate = std::max(maxLate, ms);
        sum += ms;
    }
    std::printf("%d %d %d %.1f %.1f %.1f\n", shown, late, timers.notReady, maxLate,
                lateness.empty() ? 0.0 : sum / double(lateness.size()), decodeMs);
    delete show;
    host.tasks->Shutdown();
    delete host.tasks;
    SetTimerService(nullptr);
    return 0;
}
