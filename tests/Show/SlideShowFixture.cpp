/*
 * Implements the fixture's recording host and its setup and teardown. The host's delete,
 * preferences and error-report hooks each record the call and whether the show window had
 * WS_EX_TOPMOST at that moment, so tests can check that the show gave up its top place. SetUp
 * installs the manual timer service, the file systems and fresh preferences. It then binds a task
 * window to host.requester in slot 0 with threaded loaders and builds the picture folder. TearDown
 * deletes any open show before shutting the task window down, restores the timer service and
 * removes the registry tree and folders.
 */
#include "SlideShowFixture.h"

#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Imaging/ImgLib.h"
#include "Platform/Application.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/SysUtils.h"
#include "support/TestSupport.h"

bool RecordingHost::DeleteFileByPath(const std::string& path) {
    deleted.push_back(path);
    topmostDuringDelete =
        frmSlideShow && frmSlideShow->HandleAllocated() && (GetWindowLongW(frmSlideShow->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The path is recorded even when allowDelete is false; the file then stays and false is
    // returned.
    return allowDelete && DeleteFileW(Utf8ToWide(path).c_str()) != 0;
}

bool RecordingHost::ShowPreferences() {
    ++preferencesShown;
    topmostDuringDialog =
        frmSlideShow && frmSlideShow->HandleAllocated() && (GetWindowLongW(frmSlideShow->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    // The callback runs while the dialog counts as open, so its setting changes land as a real
    // dialog's would.
    if (preferences) preferences();
    return preferencesOk;
}

void RecordingHost::ReportException(const std::string& place, std::exception_ptr) {
    exceptions.push_back(place);
    topmostDuringReport =
        frmSlideShow && frmSlideShow->HandleAllocated() && (GetWindowLongW(frmSlideShow->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

std::string RecordingHost::ToolbarKey() {
    // The process id keeps concurrent runs apart; TearDown deletes this same tree.
    return "\\Software\\GlimmoraTest\\show-" + IntToStr(GetCurrentProcessId()) + "\\Toolbars\\";
}

void SlideShowFixture::SetUp() {
    ASSERT_EQ(ImgInit(), 1);
    previousTimers_ = SetTimerService(&timers);
    AcquireFileSystem();
    AcquireNSFileSystem();
    Preferences = new TPreferences();
    Preferences->SlideShowSet(0).SetImageSequencing(0);
    Boxes().shown.clear();
    Boxes().answers.clear();
    BarrierExceptions().clear();
    host.tasks = new TTaskForm(Application);
    // SlideShowCreated sets requester to the show; clearing this key makes the next request fail.
    host.tasks->SetSlotKey(0, &host.requester);
    host.tasks->SetLoaderFactory(NewThreadLoaderFactory());
    folder = MakeFolder();
}

void SlideShowFixture::TearDown() {
    // frmSlideShow is checked rather than show, since a show that closed itself has already
    // cleared it.
    if (frmSlideShow) delete frmSlideShow;
    show = nullptr;
    host.tasks->Shutdown();
    delete host.tasks;
    Application->ProcessMessages();
    delete Preferences;
    Preferences = nullptr;
    ReleaseNSFileSystem();
    ReleaseFileSystem();
    SetTimerService(previousTimers_);
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide("Software\\GlimmoraTest\\show-" + IntToStr(GetCurrentProcessId())).c_str());
    for (const std::string& f : made_) RemoveTree(f);
}

std::string SlideShowFixture::MakeFolder() {
    // Each call makes a new folder, e.g. the second gives "...-<pid>-2\".
    static int serial = 0;
    const std::string root =
        TempFolder() + "glimmora-show-" + IntToStr(GetCurrentProcessId()) + "-" + IntToStr(++serial) + "\\";
    RemoveTree(root);
    CreateDirectoryW(Utf8ToWide(root).c_str(), nullptr);
    made_.push_back(root);
    // colors[2] goes unused: i == 3 writes 3000 'x' bytes as a broken jpg. Widths grow by 10, e.g.
    // p1 is 130x90 and p5 170x90.
    const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), 0, RGB(0, 0, 255), RGB(255, 255, 0)};
    for (int i = 1; i <= 5; ++i) {
        if (i == 3) {
            PutBytes(root + "p3-broken.jpg", std::vector<uint8_t>(3000, 'x'));
            continue;
        }
        PutBytes(root + "p" + IntToStr(i) + ".bmp", SolidBmp(120 + 10 * i, 90, colors[i - 1]));
    }
    CreateDirectoryW(Utf8ToWide(root + "sub").c_str(), nullptr);
    PutBytes(root + "sub\\s1.bmp", SolidBmp(64, 64, RGB(0, 255, 255)));
    // The trailing backslash is dropped; tests append "\\p1.bmp".
    return root.substr(0, root.size() - 1);
}

TfrmSlideShow* SlideShowFixture::OpenShow(const std::string& from, bool showIt) {
    show = new TfrmSlideShow(Application, host);
    show->SetFormStyle(TFormStyle::fsNormal);  // not above the other test programs' windows
    show->SetWindowState(TWindowState::wsNormal);
    show->SetBounds(0, 0, 800, 600);
    show->SelectSettings(0);
    show->AddFiles(from, false);
    if (showIt) show->Show();
    return show;
}

bool SlideShowFixture::PumpUntil(const std::function<bool()>& done, int ms) { return PumpMessagesUntil(done, ms); }

bool SlideShowFixture::FireShowTimer() {
    // Returns false without firing when the timer is off or has no id, e.g. a paused show.
    if (!show || !show->Timer1->Enabled() || !show->Timer1->TimerId()) return false;
    return timers.Fire(show->Timer1->TimerId());
}

std::string SlideShowFixture::ShownName() { return show ? ExtractFileName(show->StatusText(1)) : std::string(); }
