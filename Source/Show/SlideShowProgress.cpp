/*
 * Builds and updates the "Creating Slideshow" dialog. The constructor places three labels, a
 * search animation, a 0 to 100 progress bar and a Cancel button on a fixed client area. ShowFolder
 * and ShowCount rewrite a label and repaint it at once. Cancel only records the request in a flag
 * and resets the display; whoever fills the list must poll Cancelled() to stop.
 */
#include "Show/SlideShowProgress.h"

#include <windows.h>
#include <commctrl.h>

#include "Engine/Utils.h"
#include "Platform/ComCtrls.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"

namespace {

// Each control is owned by the form, named, positioned in client coordinates and then parented so
// it appears.
template <class T>
T* Place(TfrmSlideShowProgress* form, const char* name, int left, int top, int width, int height) {
    T* c = new T(form);
    c->SetName(name);
    c->SetBounds(left, top, width, height);
    c->SetParent(form);
    return c;
}

// The path with its middle replaced by "..." so that it fits the width in the control's font.
std::string FitPath(TControl* control, const std::string& path, int width) {
    std::wstring text = Utf8ToWide(path);
    // DT_MODIFYSTRING writes the shortened text, ellipsis included, back into this buffer, which
    // can need a few characters more than the original. The padding nulls end at c_str() below.
    text.resize(text.size() + 8);
    HDC dc = GetDC(nullptr);
    // Without a screen device context the path comes back unshortened.
    if (!dc) return path;
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT r{0, 0, width, 100};
    // With DT_CALCRECT nothing is drawn; only the buffer is rewritten to fit the width.
    DrawTextW(dc, text.data(), -1, &r, DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_SINGLELINE | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    (void)control;
    return WideToUtf8(text.c_str());
}

// The shell's clip of a folder being searched.
constexpr int kFindFolderAvi = 150;

}  // namespace

TfrmSlideShowProgress::TfrmSlideShowProgress(TComponent* owner) : TForm(owner) {
    SetName("frmSlideShowProgress");
    SetCaption("Creating Slideshow");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetClientSize(380, 150);
    lblLooking = Place<TLabel>(this, "lblLooking", 60, 12, 300, 16);
    lblLooking->SetCaption("Looking for images in");
    lblFolder = Place<TLabel>(this, "lblFolder", 60, 32, 310, 16);
    lblFolder->SetCaption("");
    lblCount = Place<TLabel>(this, "lblCount", 60, 52, 300, 16);
    lblCount->SetCaption("");
    aniSearch = new TAnimate(this, kFindFolderAvi);
    aniSearch->SetName("aniSearch");
    aniSearch->SetBounds(8, 8, 48, 60);
    aniSearch->SetParent(this);
    pbProgress = Place<TProgressBar>(this, "pbProgress", 12, 80, 356, 18);
    pbProgress->SetRange(0, 100);
    btnCancel = Place<TButton>(this, "btnCancel", 150, 110, 80, 26);
    btnCancel->SetCaption("Cancel");
    // As the cancel button, it also fires on Esc.
    btnCancel->SetCancel(true);
    btnCancel->OnClick = [this](TObject*) { Cancel(); };
}

void TfrmSlideShowProgress::ShowFolder(const std::string& path) {
    lblFolder->SetCaption(FitPath(lblFolder, path, lblFolder->Width()));
    lblFolder->Repaint();
}

void TfrmSlideShowProgress::ShowCount(int images) {
    lblCount->SetCaption(FormatInteger(images) + " images found");
    lblCount->Repaint();
}

void TfrmSlideShowProgress::SetFinished() {
    lblLooking->SetCaption("Slideshow Complete - Displaying");
    Repaint();
}

void TfrmSlideShowProgress::Cancel() {
    cancelled_ = true;
    aniSearch->Stop();
    lblFolder->SetCaption("");
    lblCount->SetCaption("");
    lblLooking->SetCaption("Canceling Slideshow");
    // This fills the bar to the 100 set in the constructor.
    pbProgress->SetPosition(pbProgress->Max());
    Repaint();
}
