// Printing one image on one page of the printer, and the dialog that chooses how.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "Imaging/KVImage.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"
#include "Show/PrintImageLayout.h"
#include "Show/PrintSample.h"

GLIMMORA_EXCEPTION(EPrintError, Exception);

namespace PrintJob {

extern const char* const kNoPrinterMessage;

// Where print jobs go: a printer device context, or nullptr when there is no printer. The owner
// of the job deletes the context. Tests replace it; returns the previous one.
using TPrinterSource = std::function<HDC()>;
TPrinterSource SetPrinterSource(TPrinterSource source);
// The chosen printer's context: the one picked in printer set-up, else the default printer.
HDC OpenPrinter();
// True when a printer is there to print on.
bool HasPrinter();
// The printer set-up dialog; the printer chosen there is used from then on.
void RunPrinterSetup(HWND owner);

// Prints the image as one page of a job named `name`; with `outputFile`, the job goes to that file
// instead of the printer's port. Returns where the image and name went; EPrintError when the
// printer fails.
PrintLayout::TPageLayout PrintPage(HDC printer, const TKVImage& image, const std::string& name, uint8_t style, bool includeName,
               bool overlay, const std::string& outputFile = std::string());

}  // namespace PrintJob

class TfrmPrintImage : public TForm {
public:
    explicit TfrmPrintImage(TComponent* owner);
    ~TfrmPrintImage() override;

    // Prints from its own copy of the image, so the opener's preview may change meanwhile.
    void SetPrintImage(const TKVImage& image);
    const TKVImage* PrintImage() const { return image_.get(); }
    std::string PrintName;
    // Where the job goes instead of the printer's port (print to file); empty: the port.
    std::string OutputFile;

    TPageControl* pcPrint;  // "Stretch", "Information"
    TRadioGroup* rgStretch;
    TPanel* pnlPrint;
    TPrintSample* imgPrint;  // the picture, placed by the chosen style
    TCheckBox* chkFilename;
    TCheckBox* chkOverlay;
    TButton* btnSetup;
    TButton* btnPrint;
    TButton* btnCancel;
    TButton* btnHelp;  // its OnClick is the opener's

    // "&Print": false (with a message) when there is no printer or no image.
    bool DoPrint();
    // The "&Print" button: prints when there is an image, and closes the dialog with OK either
    // way (unless there is no printer to print on).
    void PrintClick();
    // Places the sample picture by the chosen style.
    void PlaceSample();

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;

private:
    std::unique_ptr<TKVImage> image_;
};
