// TfrmSlideShowProgress: "Creating Slideshow", shown while a show's list is put together from
// folders; its Cancel ends the start.
#pragma once

#include <string>

#include "Platform/Forms.h"

class TButton;
class TLabel;
class TProgressBar;

// The shell's "searching a folder" animation, running from when the window is made.
class TSearchAnimation : public TWinControl {
public:
    explicit TSearchAnimation(TComponent* owner) : TWinControl(owner) {}
    // Whether the shell's clip could be opened (else the control stays empty).
    bool Opened() const { return opened_; }
    bool Playing() const { return playing_; }
    void Stop();

protected:
    void CreateParams(TCreateParams& p) override;
    void InitializeWnd() override;

private:
    bool opened_ = false;
    bool playing_ = false;
};

class TfrmSlideShowProgress : public TForm {
public:
    explicit TfrmSlideShowProgress(TComponent* owner);

    // The folder being searched, shortened to the label's width.
    void ShowFolder(const std::string& path);
    void ShowCount(int images);
    void SetFinished();
    bool Cancelled() const { return cancelled_; }
    void Cancel();

    TLabel* lblLooking = nullptr;
    TLabel* lblFolder = nullptr;
    TLabel* lblCount = nullptr;
    TSearchAnimation* aniSearch = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton* btnCancel = nullptr;

private:
    bool cancelled_ = false;
};
