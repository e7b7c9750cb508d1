// The progress window of a batch file operation: the shell's animation, "From:" and "To:", a bar
// and Cancel (also Esc). One exists at a time, reachable through FileOpProgress(); the batches
// (FileSys/FileOps.h) see it as their IFileOpProgress.
#pragma once

#include <cstdint>
#include <string>

#include "FileSys/FileOps.h"
#include "Platform/ComCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

// The animation control over the shell's own clips.
class TFileOpProgress : public TForm, public IFileOpProgress {
public:
    TFileOpProgress(uint8_t mode, const std::string& caption, const std::string& title);
    ~TFileOpProgress() override;

    TAnimate* Animate1;
    TLabel* lblFrom;
    TLabel* lblFromValue;
    TLabel* lblTo;
    TLabel* lblToValue;
    TProgressBar* ProgressBar1;
    TButton* btnCancel;

    uint8_t Mode() const { return mode_; }
    bool Cancelled() const override { return cancelled_; }
    // Sorter mode shows the main window's status-bar bar instead of this window.
    void UpdateShow();
    // The two values, shortened to the labels' width. Within a batch of many small items the
    // window is drawn at most every 50 ms (`force` draws now).
    void ShowPaths(const std::string& from, const std::string& to, bool force = false) override;
    // The bar runs to `count` and the window shows; a single item fills the bar at once.
    void Begin(int count) override;
    void Step() override;
    int BarPosition() const override;
    int BarMax() const override;
    // Whether the shell's animation could be opened (else the control is hidden).
    bool AnimationShown() const;

protected:
    void DoShow() override;

private:
    uint8_t mode_;
    bool cancelled_ = false;
    bool statusBarShown_ = false;
    unsigned long lastPaint_ = 0;
};

// The progress window of the running batch, or null.
TFileOpProgress* FileOpProgress();
