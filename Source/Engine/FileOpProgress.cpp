/*
 * Builds and drives the progress dialog of one batch file operation. The constructor lays out the
 * animation, the two path rows, the bar and Cancel, and registers the form as the current progress
 * window; the destructor removes it. A batch shows the dialog with Begin or UpdateShow, calls
 * ShowPaths and Step for each item, and polls Cancelled, which the Cancel button sets. In sorter
 * mode, when the host's status-bar progress accepts, the form is never shown and the destructor
 * gives the status bar back.
 */
#include "Engine/FileOpProgress.h"

#include <windows.h>
#include <commctrl.h>
#include <shlwapi.h>

#include "Platform/GdiGuards.h"

namespace {
// Set by the constructor and cleared by the destructor only while it still points at that
// instance, so a newer window is never unregistered by an older one.
TFileOpProgress* gProgress = nullptr;
// The shell's common animations: copying files and deleting a file.
constexpr int kCopyFilesAvi = 160;
constexpr int kDeleteFileAvi = 164;
}  // namespace

TFileOpProgress* FileOpProgress() { return gProgress; }

TFileOpProgress::TFileOpProgress(uint8_t mode, const std::string& caption, const std::string& title)
    : TForm(nullptr), mode_(mode) {
    SetName("FileOpProgress");
    SetCaption(caption);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(0);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(380, 190);
    auto label = [this](int x, int y, int w, const std::string& text) {
        TLabel* l = new TLabel(this);
        l->SetParent(this);
        l->SetAutoSize(false);
        l->SetShowAccelChar(false);
        l->SetBounds(x, y, w, 16);
        l->SetCaption(text);
        return l;
    };
    // Delete mode plays the delete clip; copy and move share the copy clip.
    Animate1 = new TAnimate(this, mode == fpmDelete ? kDeleteFileAvi : kCopyFilesAvi);
    Animate1->SetParent(this);
    Animate1->SetBounds(10, 8, 360, 60);
    lblFrom = label(10, 76, 40, title);
    lblFromValue = label(55, 76, 315, "");
    lblTo = label(10, 96, 40, "To:");
    lblToValue = label(55, 96, 315, "");
    // A delete has no target, so the whole To row is hidden.
    if (mode == fpmDelete) {
        lblTo->SetVisible(false);
        lblToValue->SetVisible(false);
    }
    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetParent(this);
    ProgressBar1->SetBounds(10, 122, 360, 16);
    ProgressBar1->SetStep(1);
    btnCancel = new TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetBounds(295, 152, 75, 25);
    // Only sets a flag; the batch loop reads it between items after pumping messages.
    btnCancel->OnClick = [this](TObject*) { cancelled_ = true; };
    gProgress = this;
}

TFileOpProgress::~TFileOpProgress() {
    if (statusBarShown_ && FileOpHost().statusProgress) FileOpHost().statusProgress(false);
    if (gProgress == this) gProgress = nullptr;
}

void TFileOpProgress::UpdateShow() {
    const TFileOpHost& host = FileOpHost();
    // Returning here leaves the form hidden for the whole batch, and statusBarShown_ tells the
    // destructor to switch the status bar back off.
    if (host.sorterMode && host.sorterMode() && host.statusProgress && host.statusProgress(true)) {
        statusBarShown_ = true;
        return;
    }
    Show();
    // Paints at once, because the batch loop keeps working before any queued paint message is
    // handled.
    if (HandleAllocated()) UpdateWindow(Handle());
}

void TFileOpProgress::DoShow() {
    TForm::DoShow();
    // Without the shell's clip the empty control would only take room.
    if (Animate1->HandleAllocated() && !Animate1->Opened()) Animate1->SetVisible(false);
}

void TFileOpProgress::Begin(int count) {
    ProgressBar1->SetMax(count);
    UpdateShow();
    // With one item the bar is full from the start, since no later Step would visibly move it.
    if (count == 1) ProgressBar1->SetPosition(ProgressBar1->Max());
}

void TFileOpProgress::Step() { ProgressBar1->StepIt(); }

int TFileOpProgress::BarPosition() const { return ProgressBar1->Position(); }

int TFileOpProgress::BarMax() const { return ProgressBar1->Max(); }

bool TFileOpProgress::AnimationShown() const { return Animate1->Visible() && Animate1->Opened(); }

void TFileOpProgress::ShowPaths(const std::string& from, const std::string& to, bool force) {
    const unsigned long now = GetTickCount();
    // Throttles repaints. With lastPaint_ 1000 and now 1030 the call returns; at 1050 it draws.
    // The unsigned subtraction still gives the right gap when the tick count wraps.
    if (!force && lastPaint_ != 0 && now - lastPaint_ < 50) return;
    // Zero means never painted, so a tick of 0 is stored as 1 to keep the throttle working.
    lastPaint_ = now ? now : 1;
    auto shorten = [](TLabel* l, const std::string& path) {
        std::wstring w = Utf8ToWide(path);
        // PathCompactPathW works in place and needs room for MAX_PATH characters plus the
        // terminator. A 40-character path gets a 261-wide buffer, and c_str later stops at the
        // terminator it writes.
        w.resize(std::max<size_t>(w.size(), MAX_PATH) + 1);
        if (l->HandleAllocated()) {
            Gdi::WindowDC dc(l->Handle());
            Gdi::SelectGuard font(dc.Get(), l->Font().Handle());
            // The label's own font is selected, so the fit is measured in the pixels that label
            // actually draws.
            PathCompactPathW(dc.Get(), w.data(), UINT(l->Width()));
        }
        l->SetCaption(WideToUtf8(w.c_str()));
    };
    shorten(lblFromValue, from);
    shorten(lblToValue, to);
    if (HandleAllocated() && Visible()) UpdateWindow(Handle());
}
