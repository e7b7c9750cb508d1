// The slide-show window over a generated folder of pictures (five solid-colour bitmaps and a
// corrupt ".jpg" among them), with the real task window and loaders, the disk file system, a
// manual timer service and a recording host in place of the main window.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/TimerService.h"
#include "Show/SlideShowHost.h"
#include "Show/SlideShowWindow.h"

class TTaskForm;

struct RecordingHost : ISlideShowHost {
    TTaskForm* Tasks() override { return tasks; }
    void SlideShowCreated(TObject* show) override { requester = show; }
    void SlideShowDestroyed() override {
        requester = nullptr;
        ++destroyed;
    }
    bool DeleteFileByPath(const std::string& path) override;
    void SelectItemByName(const std::string& name) override { selected.push_back(name); }
    bool LeavingApplication() override { return leaving; }
    void LeaveApplication() override {
        leaving = true;
        ++leaveRequests;
    }
    void SlideShowClosed() override { ++closed; }
    void HideSplash() override {}
    void MoveCDControls(TWinControl* into) override { cdMoves.push_back(into); }
    void BossKey() override { ++bossKeys; }
    // The dialog "changes" the settings through `preferences` and answers with `preferencesOk`.
    bool ShowPreferences() override;
    void ShowHelp(TSlideShowHelp help) override { helps.push_back(help); }
    std::string ToolbarKey() override;
    void ReportException(const std::string& place, std::exception_ptr) override;

    TTaskForm* tasks = nullptr;
    TObject* requester = nullptr;
    bool allowDelete = true, leaving = false;
    int destroyed = 0, closed = 0, leaveRequests = 0, bossKeys = 0;
    std::vector<std::string> deleted, selected, exceptions;
    std::vector<TWinControl*> cdMoves;
    std::vector<TSlideShowHelp> helps;
    std::function<void()> preferences;
    bool preferencesOk = true;
    int preferencesShown = 0;
    bool topmostDuringDialog = true;
    bool topmostDuringDelete = true;
    bool topmostDuringReport = true;
};

class SlideShowFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh copy of the pictures: p1, p2, p3-broken.jpg, p4, p5 (sorted so).
    std::string MakeFolder();
    // Creates the window over the folder with settings set 0 as the test left it.
    TfrmSlideShow* OpenShow(const std::string& folder, bool show = true);
    bool PumpUntil(const std::function<bool()>& done, int ms = 30000);
    // Fires the show timer when it runs; false when it does not.
    bool FireShowTimer();
    // The file name the status bar names (panel 1).
    std::string ShownName();

    RecordingHost host;
    TManualTimerService timers;
    TfrmSlideShow* show = nullptr;
    std::string folder;

private:
    ITimerService* previousTimers_ = nullptr;
    std::vector<std::string> made_;
};
