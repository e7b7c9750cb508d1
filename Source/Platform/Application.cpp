/*
 * Holds the program-wide state: a zero-size owner window for the task bar, the message loop,
 * exception reporting and shut-down. Run shows the main form, then calls HandleMessage until a
 * WM_QUIT sets terminated_. Dispatch cancels hints on input, offers each message to OnMessage and
 * then to form key handling, and only after that translates and dispatches it. Exceptions from the
 * loop and from barrier-guarded code reach HandleException, which passes them to OnException or
 * shows a message box. done_ makes Done run once, whether the program, the destructor or the
 * static finalizer calls it.
 */
#include "Platform/Application.h"

#include <algorithm>

#include "Platform/Barrier.h"
#include "Platform/HintWindow.h"
#include "Platform/TimerService.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

// The pointer never dangles, because the object is never deleted, so code that runs during static
// destruction can still use it.
TApplication* const Application = new TApplication(nullptr);  // freed by Done, never deleted

namespace {
// Frees the application's forms at the program's end when the program did not call Done.
struct Finalizer {
    // Done runs only once, so if the program already called it this call does nothing.
    ~Finalizer() { Application->Done(); }
} gFinalizer;
}  // namespace

TApplication::TApplication(TComponent* owner) : TComponent(owner), title_(AppTitle()) {}

TApplication::~TApplication() { Done(); }

void TApplication::Done() {
    if (done_) return;
    done_ = true;
    StopHintTimer();
    DestroyComponents();
    mainForm_ = nullptr;
    if (handle_) {
        HWND h = handle_;
        // handle_ is cleared before DestroyWindow, so Minimize, Restore and UpdateVisible return
        // early from then on.
        handle_ = nullptr;
        DestroyWindow(h);
    }
}

void TApplication::Notification(TComponent* component, TOperation operation) {
    // Clears cached pointers to components being removed so they never dangle; losing the hinted
    // control also stops the hint timer and releases the hint window.
    if (operation != TOperation::opRemove) return;
    if (component == mainForm_) mainForm_ = nullptr;
    if (component == hintWindow_) hintWindow_ = nullptr;
    if (component == hintControl_) {
        hintControl_ = nullptr;
        StopHintTimer();
        if (hintWindow_) hintWindow_->ReleaseHint();
    }
}

std::string TApplication::ExeName() const { return ApplicationExeName(); }

HWND TApplication::Handle() {
    // The window is created on first use. The class is registered only if GetClassInfoExW can't
    // find it, so a window created again after Done reuses the registration.
    if (!handle_) {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSEXW info{};
        info.cbSize = sizeof(info);
        if (!GetClassInfoExW(instance, L"TApplication", &info)) {
            info = WNDCLASSEXW{};
            info.cbSize = sizeof(info);
            info.lpfnWndProc = &TApplication::WndProc;
            info.hInstance = instance;
            info.hIcon = LoadIconW(instance, L"MAINICON");
            info.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));
            info.lpszClassName = L"TApplication";
            if (!RegisterClassExW(&info)) RaiseLastOSError();
        }
        int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
        handle_ = CreateWindowExW(0, L"TApplication", Utf8ToWide(title_).c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                                  nullptr, nullptr, instance, nullptr);
        if (!handle_) RaiseLastOSError();
    }
    return handle_;
}

LRESULT CALLBACK TApplication::WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return Guarded(LRESULT(0), [&]() -> LRESULT {
        TApplication* app = Application;
        switch (msg) {
            case WM_ACTIVATEAPP:
                // When the application loses activation, any hint is cancelled before OnDeactivate
                // runs.
                if (!wParam) app->CancelHint();
                if (wParam && app->OnActivate) app->OnActivate(app);
                if (!wParam && app->OnDeactivate) app->OnDeactivate(app);
                break;
            case WM_CLOSE:
                // Returning 0 keeps DefWindowProc from destroying this window; closing from the
                // task bar closes the main form instead.
                if (app->mainForm_) app->mainForm_->Close();
                return 0;
            case WM_ENDSESSION:
                // A copy: the handler may clear the event while it runs.
                if (TNotifyEvent handler = app->OnEndSession; wParam && handler) handler(app);
                return 0;
            case WM_SYSCOMMAND:
                // The low four bits of a system command are used by the system, so they are masked
                // off before comparing.
                if ((wParam & 0xFFF0) == SC_MINIMIZE) {
                    app->Minimize();
                    return 0;
                }
                if ((wParam & 0xFFF0) == SC_RESTORE) {
                    app->Restore();
                    return 0;
                }
                break;
            case WM_SETFOCUS:
                // The task-bar window hands the focus on to the form the user worked in.
                if (HWND popup = GetLastActivePopup(wnd); popup && popup != wnd && IsWindowVisible(popup) &&
                                                          IsWindowEnabled(popup)) {
                    SetFocus(popup);
                    return 0;
                }
                break;
            default:
                break;
        }
        return DefWindowProcW(wnd, msg, wParam, lParam);
    });
}

void TApplication::SetTitle(const std::string& title) {
    title_ = title;
    SetAppTitle(title);
    if (handle_) SetWindowTextW(handle_, Utf8ToWide(title).c_str());
}

void TApplication::Initialize() {
    SetBarrierHandler([](std::exception_ptr e) { Application->HandleException(nullptr, e); });
}

void TApplication::UpdateVisible() {
    if (!handle_) return;
    bool any = false;
    // The loop stops at the first visible top-level form that has a window; the task-bar window is
    // shown only while one exists.
    for (int i = 0; i < Screen->FormCount() && !any; ++i) {
        TForm* f = Screen->Forms(i);
        any = f->Visible() && !f->Parent() && !f->ParentWindow() && f->HandleAllocated();
    }
    UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(handle_, nullptr, 0, 0, 0, 0, flags | (any ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// ---- message loop -------------------------------------------------------------------

bool TApplication::ProcessMessage(MSG& msg) {
    // Non-blocking: returns false once the queue is empty, so ProcessMessages drains the queue and
    // returns.
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    Dispatch(msg);
    return true;
}

void TApplication::Dispatch(MSG& msg) {
    switch (msg.message) {
        case WM_KEYDOWN: case WM_SYSKEYDOWN:
        case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
        case WM_NCLBUTTONDOWN: case WM_NCRBUTTONDOWN: case WM_NCMBUTTONDOWN:
            CancelHint();
            break;
        default:
            break;
    }
    bool handled = false;
    if (OnMessage) OnMessage(msg, handled);
    // Messages taken by OnMessage or by form key handling are neither translated nor dispatched.
    if (handled || TForm::IsKeyMessage(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void TApplication::ProcessMessages() {
    MSG msg;
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage() {
    MSG msg;
    // Idle runs only when no message was waiting; its WaitMessage then blocks until input arrives,
    // so the loop doesn't spin.
    if (!ProcessMessage(msg)) Idle();
}

void TApplication::Idle() {
    try {
        MouseIdle();
    } catch (...) {
        HandleException(this);
    }
    // This is outside the try, so the loop still blocks after MouseIdle fails.
    WaitMessage();
}

void TApplication::Run() {
    if (!mainForm_) return;
    if (showMainForm_) {
        if (mainForm_->windowState_ == TWindowState::wsMinimized) {
            // The form is shown before the application is minimized, so its window exists when the
            // task-bar window minimizes.
            mainForm_->Show();
            Minimize();
        } else {
            mainForm_->Show();
        }
    }
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

// Run ends only when ProcessMessage later takes this WM_QUIT off the queue.
void TApplication::Terminate() { PostQuitMessage(0); }

// ---- exceptions -------------------------------------------------------------------

void TApplication::HandleException(TObject* sender, std::exception_ptr e) noexcept {
    if (!e) return;
    try {
        // Any mouse capture is cancelled first, so a drag under way doesn't keep the mouse while
        // the error is reported.
        if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
        if (OnException) {
            // A copy, so that the handler can replace OnException while it runs.
            TExceptionEvent handler = OnException;
            handler(sender, e);
        } else {
            ShowException(e);
        }
    } catch (...) {
        // The handler itself failed: nothing more can be done without risking a loop.
    }
}

void TApplication::ShowException(std::exception_ptr e) noexcept {
    try {
        ExceptionInfo info = DescribeException(e);
        AppMessageBox(info.message, Title(), MB_OK | MB_ICONSTOP);
    } catch (...) {
    }
}

// ---- the task-bar window ----------------------------------------------------------

void TApplication::Minimize() {
    if (!handle_) return;
    ShowWindow(handle_, SW_MINIMIZE);
    if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
    if (!handle_) return;
    if (IsIconic(handle_)) ShowWindow(handle_, SW_RESTORE);
    if (mainForm_ && mainForm_->HandleAllocated() && mainForm_->Visible()) SetActiveWindow(mainForm_->Handle());
    if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
    if (!handle_) return;
    HWND top = GetLastActivePopup(handle_);
    if (top && IsWindowVisible(top) && IsWindowEnabled(top)) SetForegroundWindow(top);
}
