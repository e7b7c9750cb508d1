// TfrmSlideShowProgress: "Creating Slideshow", shown while a show's list is put together from
// folders; its Cancel ends the start.
#pragma once

#include <string>

#include "Platform/ComCtrls.h"
#include "Platform/Forms.h"

class TButton;
class TLabel;
class TProgressBar;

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
    TAnimate* aniSearch = nullptr;
    TProgressBar* pbProgress = nullptr;
    TButton* btnCancel = nullptr;

private:
    bool cancelled_ = false;
};
