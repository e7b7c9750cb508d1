// TForm::ShowModal: the modal loop, with the other windows of the thread disabled meanwhile.
#include <vector>

#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/Forms.h"
#include "Platform/TaskWindows.h"

TTaskWindowsDisabled::TTaskWindowsDisabled() {
    // Disables every visible, enabled window of the calling thread and remembers them. ShowModal
    // creates this while its form is still hidden, so the modal form itself is not disabled.
    EnumThreadWindows(GetCurrentThreadId(), &Collect, reinterpret_cast<LPARAM>(this));
}

TTaskWindowsDisabled::~TTaskWindowsDisabled() {
    // Only windows that still exist are re-enabled; any destroyed during the modal loop are
    // skipped.
    for (HWND w : windows_)
        if (IsWindow(w)) EnableWindow(w, TRUE);
}

BOOL CALLBACK TTaskWindowsDisabled::Collect(HWND wnd, LPARAM self) {
    return Guarded(TRUE, [&] {
        if (IsWindowVisible(wnd) && IsWindowEnabled(wnd)) {
            reinterpret_cast<TTaskWindowsDisabled*>(self)->windows_.push_back(wnd);
            EnableWindow(wnd, FALSE);
        }
        // Returning TRUE continues the enumeration over the rest of the thread's windows.
        return TRUE;
    });
}

void TForm::CloseModal() {
    try {
        TCloseAction action = TCloseAction::caNone;
        if (CloseQuery()) {
            action = TCloseAction::caHide;
            DoClose(action);
        }
        // A vetoing CloseQuery, or OnClose choosing caNone, resets the result to mrNone so the
        // modal loop keeps running. caFree also schedules Release, and the loop ends with the
        // result as set.
        if (action == TCloseAction::caNone)
            modalResult_ = mrNone;
        else if (action == TCloseAction::caFree)
            Release();
    } catch (...) {
        modalResult_ = mrNone;
        Application->HandleException(this);
    }
}

int TForm::ShowModal() {
    if (std::optional<int> answer = AskModalService(*this)) {
        modalResult_ = *answer;
        return *answer;
    }
    // A form that is already visible, disabled or modal cannot be made modal.
    if (Visible() || !Enabled() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
    // Any mouse capture in progress is cancelled before the modal loop takes over.
    if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
    ReleaseCapture();
    HandleNeeded();

    // Locals are destroyed in reverse order. The form is hidden first, then the other windows are
    // re-enabled, and last modal_ is cleared, the cursor restored and the earlier active window
    // reactivated.
    struct ModalState {
        TForm& form;
        HWND previous = GetActiveWindow();
        TCursor cursor = Screen->Cursor();
        ~ModalState() {
            form.modal_ = false;
            Screen->SetCursor(cursor);
            if (previous && IsWindow(previous)) SetActiveWindow(previous);
        }
    } state{*this};
    modal_ = true;
    Screen->SetCursor(crDefault);
    TTaskWindowsDisabled disabled;
    struct HideAtEnd {
        TForm& form;
        ~HideAtEnd() {
            try {
                form.Hide();
            } catch (...) {
                Application->HandleException(&form);
            }
        }
    } hide{*this};

    modalResult_ = mrNone;
    Show();
    // Each pass handles one message. Termination ends the loop with mrCancel without calling
    // CloseModal.
    do {
        try {
            Application->HandleMessage();
        } catch (...) {
            Application->HandleException(this);
        }
        if (Application->Terminated())
            modalResult_ = mrCancel;
        else if (modalResult_ != mrNone)
            CloseModal();
    } while (modalResult_ == mrNone);
    // If this form is not the active window at the end, the earlier window is not reactivated, so
    // activation stays wherever it moved.
    if (GetActiveWindow() != Handle()) state.previous = nullptr;
    return modalResult_;
}
