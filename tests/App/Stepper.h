// A hidden window of a test whose WM_APP runs a step inside a dialog's modal loop, once the
// dialog shows.
#pragma once

#include <windows.h>

#include <functional>
#include <utility>

// A hidden window; Post stores one step and posts WM_APP, and Proc runs the step when any message
// loop, a modal one included, dispatches that message.
class Stepper {
public:
    Stepper() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"GlimmoraTestStepper";
        // For a second Stepper the registration fails because the class already exists, with the
        // same procedure, and creation uses it.
        RegisterClassW(&wc);
        wnd_ = CreateWindowW(wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
    }
    ~Stepper() { DestroyWindow(wnd_); }
    Stepper(const Stepper&) = delete;
    Stepper& operator=(const Stepper&) = delete;
    void Post(std::function<void()> step) {
        step_ = std::move(step);
        PostMessageW(wnd_, WM_APP, 0, 0);
    }
    HWND Handle() const { return wnd_; }

private:
    // The step is moved out and cleared before it runs, so it may Post a new one. A WM_APP that
    // finds no step goes to DefWindowProcW.
    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
        if (msg == WM_APP && step_) {
            auto step = std::move(step_);
            step_ = nullptr;
            step();
            return 0;
        }
        return DefWindowProcW(wnd, msg, wp, lp);
    }
    // Static, so all Steppers share one pending step; a second Post before dispatch replaces the
    // first.
    static inline std::function<void()> step_;
    HWND wnd_ = nullptr;
};
