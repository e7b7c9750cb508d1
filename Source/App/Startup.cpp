#include "App/Startup.h"

#include <windows.h>

#include <memory>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/CommandLine.h"
#include "App/ErrorHandler.h"
#include "App/PasswordPrompt.h"
#include "App/RegistrationSwitches.h"
#include "App/SettingRoutines.h"
#include "App/SingleInstance.h"
#include "App/SlideShowLauncher.h"
#include "App/StealthLoad.h"
#include "App/TreeIconWarmUp.h"
#include "App/dlgAbout.h"
#include "App/dlgIntro.h"
#include "FileSys/CFileSystem.h"
#include "FileSys/FileSystem.h"
#include "FileSys/IconManager.h"
#include "FileSys/NSFileSystem.h"
#include "Engine/MetaManager.h"
#include "Engine/MetaManagerStatus.h"
#include "Engine/Preferences.h"
#include "Engine/TaskForm.h"
#include "Engine/Utils.h"
#include "Imaging/ImgLib.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Forms.h"
#include "Platform/Threads.h"

namespace {

// The one idle thread object: created suspended at start, resumed and freed at the end.
class TFakeThread : public TThread {
public:
    TFakeThread() = default;
    ~TFakeThread() override { WaitFor(); }  // the body ends while the object is still whole

protected:
    void Execute() override {}
};

std::unique_ptr<TSingleInstance> gInstance;
TFakeThread* gIdleThread = nullptr;
TMetaManager* gMetaManager = nullptr;
bool gFileSystemsAcquired = false;
bool gImagingStarted = false;

constexpr int kPasswordTries = 3;

}  // namespace

bool CheckSingleInstance() {
    gInstance = std::make_unique<TSingleInstance>("Glimmora");
    if (!gInstance->AnotherRunning()) return false;
    ShowInfoMessage("Glimmora is currently running.");
    ActivateRunningCopy(kApplicationTitle);
    return true;
}

std::string PromptStartupPassword() {
    return AskPassword("Password", "Enter Password").value_or(kPasswordCancelled);
}

bool StartupPasswordMatches(const std::string& typed) {
    const std::string stored = UnscrambleText(Preferences->General().Password());
    return AnsiUpperCase(typed) == AnsiUpperCase(stored);
}

TPasswordOutcome AskApplicationPassword() {
    for (int attempt = 1; attempt <= kPasswordTries; ++attempt) {
        const std::string typed = PromptStartupPassword();
        if (typed == kPasswordCancelled) return TPasswordOutcome::Cancelled;
        if (StartupPasswordMatches(typed)) return TPasswordOutcome::Matched;
        const int left = kPasswordTries - attempt;
        if (left == 0) break;
        ShowInfoMessage("Incorrect password.\r\rYou have " + std::to_string(left) +
                        (left > 1 ? " tries remaining." : " try remaining."));
    }
    ShowInfoMessage("Incorrect Password.\r\rThe application will now close.");
    return TPasswordOutcome::Failed;
}

bool CheckStartupPassword() {
    if (!Preferences->General().GetOption(gpUsePassword)) return false;
    return AskApplicationPassword() != TPasswordOutcome::Matched;
}

bool ShowIntroScreen() { return RunIntroScreen(); }

void ShowSplashScreen() {
    if (!ReadSetting(Setting::ShowSplash)) return;
    auto* splash = new TfrmSplash(nullptr);
    splash->lblVersion->SetText(kVersionText);
    ApplyGeneralFont(*splash);
    frmSplash = splash;
    splash->Show();
    splash->Update();
}

bool InitializeApplication(const std::vector<std::string>& params, int& exitCode) {
    InstallUnhandledExceptionLogger();
    bool registered = true;
    if (ProcessRegistrationSwitches(params, &registered)) {
        exitCode = registered ? seNormal : seRegistration;
        return false;
    }
    // The imaging library loads meanwhile; it is waited for once the main window is made
    // (ImagingReady), or by the first picture asked for before.
    ImgStartLoading();
    gImagingStarted = true;
    if (CheckStartupPassword()) {
        exitCode = sePassword;
        return false;
    }
    if (ShowIntroScreen()) {
        exitCode = seIntro;
        return false;
    }
    ShowSplashScreen();
    // The icon manager is made on first use; the mount chain, then the disk file system, then
    // the container file system.
    AcquireFileSystem();
    AcquireNSFileSystem();
    AcquireCompoundFileSystem();
    InstallStealthLoadHooks();
    gFileSystemsAcquired = true;
    gMetaManager = new TMetaManager(ApplicationFolder(), StatusWindowNotice());
    gIdleThread = new TFakeThread();
    return true;
}

bool ImagingReady(int& exitCode) {
    if (ImgInit() == 1) return true;
    // The splash stays on top: it must not hide the message.
    if (frmSplash) frmSplash->Hide();
    ShowErrorMessage("Unable to Init the imaging library");
    exitCode = seImaging;
    return false;
}

void ProcessStartSwitches(const std::vector<std::string>& params) {
    if (params.empty()) return;
    const char letter = StartSwitchLetter(params[0]);
    const std::string argument = params.size() > 1 ? FullCommandLinePath(params[1]) : std::string();
    if (letter >= '0' && letter <= '9') {
        // "-0" is set 10. The main window shows first, so that the show finds its folder loaded.
        if (!frmBrowser) return;
        frmBrowser->Show();
        Application->ProcessMessages();
        frmBrowser->StartSlideShow(letter == '0' ? 10 : letter - '0');
        return;
    }
    switch (letter) {
        case 'B':
            if (!argument.empty()) Preferences->General().SetStartFolder(argument);
            break;
        case 'S':
        case 'V':
            // The folder becomes the start folder whatever the slide show finds in it.
            StartCommandLineSlideShow(letter, argument);
            break;
        default:
            break;
    }
}

void FinishStartup(const std::vector<std::string>& params) {
    // Without a splash window nothing else would enable the main window.
    if (!frmSplash && frmBrowser) frmBrowser->SetEnabled(true);
    try {
        if (frmBrowser) frmBrowser->LoadStealthDriveList();
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
    try {
        ProcessStartSwitches(params);
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
}

void ShutdownApplication() {
    if (gIdleThread) {
        gIdleThread->Start();
        FreeAndNil(gIdleThread);
    }
    FreeAndNil(gMetaManager);
    if (gImagingStarted) {
        ImgShutdown();
        gImagingStarted = false;
    }
    if (gFileSystemsAcquired) {
        ReleaseCompoundFileSystem();
        ReleaseNSFileSystem();
        ReleaseFileSystem();
        gFileSystemsAcquired = false;
    }
}

namespace {

// The hidden task window, made after the main window; it knows its requesters by the
// program-wide window variables.
void CreateTaskWindow() {
    frmTask = new TTaskForm(Application);
    frmTask->SetSlotKey(0, &slideShowRequester);
    frmTask->SetSlotKey(2, &mainWindowRequester);
}

// Waits for a running load and drops its result, before the cache manager and the imaging
// library go.
void FreeTaskWindow() {
    if (!frmTask) return;
    frmTask->Shutdown();
    FreeAndNil(frmTask);
}

bool gClosingDown = false;

// Everything after the message loop, whichever way the run ends. The loads stop first (a loader
// thread works on the main window's record list and a finished load gives its lock back to a
// record there), then the main window goes, then the task window, then what start-up created;
// the settings are saved last.
void CloseDownProgram() {
    gClosingDown = true;
    Application->OnEndSession = nullptr;
    Guarded([] {
        if (frmTask) frmTask->Shutdown();
    });
    Guarded([] { delete frmBrowser; });
    // A splash still up (the program ended early or within its time) goes with the main window.
    Guarded([] { delete frmSplash; });
    Guarded([] { FreeTaskWindow(); });
    Guarded([] { ShutdownApplication(); });
    Guarded([] { Application->Done(); });

    Guarded([] { Preferences->SaveAll(); });
    FreeAndNil(Preferences);
    if (RemoveSettingsOnExit) DeleteSettingsTree();
    EndShellIconWarmUp();
    EndTreeIconWarmUp();
    gInstance.reset();  // the mutex last
}

}  // namespace

int ProgramEntry(const std::vector<std::string>& params) {
    // The shell's icons take long to come up: they are made meanwhile.
    StartShellIconWarmUp();
    // The program's name from the first window on, whatever the executable is called: a second
    // copy finds this one by it, also while a window before the main window (the password, the
    // intro) is up.
    Application->SetTitle(kApplicationTitle);
    Preferences = new TPreferences();
    Preferences->LoadAll();

    if (CheckSingleInstance()) {
        // This copy ends here; like every run it saves the settings it holds.
        Guarded([] { Preferences->SaveAll(); });
        FreeAndNil(Preferences);
        gInstance.reset();
        EndShellIconWarmUp();
        return seAlreadyRunning;
    }
    // Those of the folder tree's top nodes on a thread of their own, once this copy is the one
    // that runs (a copy that hands over to a running one ends at once).
    StartTreeIconWarmUp();

    Application->Initialize();
    // Failures go to the program's handler from the start (it only logs while no main window exists).
    Application->OnException = [](TObject*, std::exception_ptr e) { HandleAppException("Global", e); };
    int exitCode = seNormal;
    // Windows ends the process soon after telling it that the session ends: the program closes
    // down there and then, as it does at the end of the message loop (the stealth drives closed
    // cleanly, the window's state and the settings saved), wherever the run stands.
    Application->OnEndSession = [&exitCode](TObject*) {
        if (gClosingDown) return;  // already under way: it goes on by itself
        const UINT code = static_cast<UINT>(exitCode);
        Guarded([] {
            if (frmBrowser) frmBrowser->RememberStartFolder();
        });
        CloseDownProgram();
        ExitProcess(code);
    };
    try {
        if (InitializeApplication(params, exitCode)) {
            TfrmBrowser* browser = new TfrmBrowser(Application);
            Application->SetMainForm(browser);
            CreateTaskWindow();
            if (ImagingReady(exitCode)) {
                FinishStartup(params);
                Application->Run();
            }
        }
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
    CloseDownProgram();
    return exitCode;
}
