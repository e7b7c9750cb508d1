// The application object: its hidden owner window, the message loop, the main form and the
// program-wide exception handling.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>

#include "Platform/Forms.h"

class THintWindow;
class ITimerService;

using TMessageEvent = std::function<void(MSG& msg, bool& handled)>;
using TExceptionEvent = std::function<void(TObject* sender, std::exception_ptr e)>;

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner);
    ~TApplication() override;

    // The hidden window of class "TApplication" that owns every form; its text is the title.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }
    void HandleNeeded() { (void)Handle(); }
    const std::string& Title() const { return title_; }
    // Also the title of message boxes (SetAppTitle of Dialogs.h).
    void SetTitle(const std::string& title);
    std::string ExeName() const;

    // Routes every exception caught at a barrier to HandleException.
    void Initialize();

    // Creates a form owned by the application; the first one becomes the main form. OnCreate
    // runs once the form is complete.
    template <class T, class... Args>
    T* CreateForm(Args&&... args) {
        T* form = new T(this, std::forward<Args>(args)...);
        if (!mainForm_) mainForm_ = form;
        form->AfterConstruction();
        return form;
    }
    TForm* MainForm() const { return mainForm_; }
    void SetMainForm(TForm* form) { mainForm_ = form; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool v) { showMainForm_ = v; }

    // Shows the main form (unless ShowMainForm is off) and runs the message loop until the
    // application is terminated (closing the main form does that). Exceptions escaping a message
    // go to HandleException.
    void Run();
    // Handles every message waiting now.
    void ProcessMessages();
    // Handles one message, waiting for one when none is there.
    void HandleMessage();
    // Ends the message loop (WM_QUIT).
    void Terminate();
    bool Terminated() const { return terminated_; }

    // OnException, or a plain error box with the message. Never lets anything escape.
    void HandleException(TObject* sender, std::exception_ptr e = std::current_exception()) noexcept;
    void ShowException(std::exception_ptr e) noexcept;

    void Minimize();
    void Restore();
    // The application window is shown while any form is (it is the program's task-bar entry).
    void UpdateVisible();
    void BringToFront();

    // Hints. Whenever the queue runs dry the control under the mouse is looked up: its long
    // hint becomes Hint (OnHint runs); when hints are on and the control shows hints, its short
    // hint pops up after HintPause and goes after HintHidePause (or on a key or a click).
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v);
    int HintPause() const { return hintPause_; }
    void SetHintPause(int ms) { hintPause_ = ms; }
    int HintHidePause() const { return hintHidePause_; }
    void SetHintHidePause(int ms) { hintHidePause_ = ms; }
    // The control under the mouse changed (the idle check calls this).
    void MouseOver(TControl* control);
    void CancelHint();
    // The window showing the hint (null until the first hint).
    THintWindow* HintWindow() const { return hintWindow_; }
    std::function<void(std::string& text, bool& canShow, TControl* control)> OnShowHint;
    const std::string& HelpFile() const { return helpFile_; }
    void SetHelpFile(const std::string& file) { helpFile_ = file; }

    // Applied to every message taken from the queue before anything else; handled = true
    // stops it there.
    TMessageEvent OnMessage;
    TExceptionEvent OnException;
    TNotifyEvent OnHint;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TNotifyEvent OnMinimize;
    TNotifyEvent OnRestore;
    // Runs when Windows ends the session (log-off or shut-down): once it returns the system may
    // end the process at any moment, without the message loop ever ending.
    TNotifyEvent OnEndSession;

    // Frees the forms and other components the application owns and its window. The program
    // calls it at its end, before the settings go; a static guard calls it too.
    void Done();

private:
    static LRESULT CALLBACK WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
    bool ProcessMessage(MSG& msg);
    void Dispatch(MSG& msg);
    void Idle();
    void MouseIdle();
    void ShowHintNow();
    void HideHintNow();
    void StartHintTimer(int ms, void (TApplication::*then)());
    void StopHintTimer();

    TControl* hintControl_ = nullptr;
    THintWindow* hintWindow_ = nullptr;
    ITimerService* hintTimerService_ = nullptr;
    std::uintptr_t hintTimer_ = 0;
    int hintPause_ = 500;
    int hintShortPause_ = 50;
    int hintHidePause_ = 2500;

    HWND handle_ = nullptr;
    std::string title_;
    TForm* mainForm_ = nullptr;
    bool showMainForm_ = true;
    bool terminated_ = false;
    bool showHint_ = true;
    std::string hint_;
    std::string helpFile_;
    bool done_ = false;

    friend class TForm;
    void Notification(TComponent* component, TOperation operation) override;
};

extern TApplication* const Application;
