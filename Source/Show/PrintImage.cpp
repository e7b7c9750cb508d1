/*
 * Prints one image as a single-page job and hosts the dialog that picks its style. The printer
 * comes from a test-installed source if one is set, else from the DEVMODE/DEVNAMES handles chosen
 * in printer set-up, else from the system default. PrintPage runs the GDI job sequence around
 * PrintLayout::DrawPage and throws EPrintError at the first step that fails. The form keeps its
 * own copy of the image, previews it through TPrintSample, and DoPrint passes the radio item plus
 * one to PrintPage as the style.
 */
#include "Show/PrintImage.h"

#include <cderr.h>

#include "Imaging/FitGeometry.h"
#include "Platform/CommonDialogLibrary.h"
#include "Platform/Dialogs.h"
#include "Platform/MakeControl.h"
#include "Platform/SysUtils.h"
#include "Show/PrintImageLayout.h"

namespace PrintJob {

const char* const kNoPrinterMessage = "There is no printer to print on. Add a printer in Windows, then print again.";

namespace {
// Printer set-up keeps its choice here for the rest of the process; SystemPrinter reads it and
// RunPrinterSetup hands it back to the dialog.
HGLOBAL g_devMode = nullptr;
HGLOBAL g_devNames = nullptr;

// Makes a DC for the printer last chosen in set-up. If none was chosen, or CreateDCW fails, it
// falls back to the default printer. Returns nullptr when there is no printer at all; the caller
// deletes the DC.
HDC SystemPrinter() {
    if (g_devNames) {
        auto* names = static_cast<DEVNAMES*>(GlobalLock(g_devNames));
        auto* mode = g_devMode ? static_cast<DEVMODEW*>(GlobalLock(g_devMode)) : nullptr;
        HDC dc = nullptr;
        if (names) {
            // DEVNAMES offsets count wide characters from the start of the block, so they are
            // added to a wchar_t pointer and not to a byte pointer.
            const wchar_t* base = reinterpret_cast<const wchar_t*>(names);
            dc = CreateDCW(base + names->wDriverOffset, base + names->wDeviceOffset, nullptr, mode);
        }
        // Unlocked only after CreateDCW has copied what it needs from both blocks.
        if (mode) GlobalUnlock(g_devMode);
        if (names) GlobalUnlock(g_devNames);
        if (dc) return dc;
    }
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    // No dialog is shown: PD_RETURNDEFAULT asks for the default printer, and PD_RETURNDC makes
    // PrintDlgW create its DC.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!CommonDialogCalls().PrintDlgW(&pd)) return nullptr;
    // Only the DC is wanted, so the device blocks the dialog allocated are freed at once rather
    // than kept as the set-up choice.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    return pd.hDC;
}

// A function-local static, so it is built on first use whatever the order of static
// initialisation.
TPrinterSource& Source() {
    static TPrinterSource source;
    return source;
}
}  // namespace

TPrinterSource SetPrinterSource(TPrinterSource source) {
    // The old source is moved out before the new one is moved in, so the caller can restore it
    // later with a second call.
    TPrinterSource previous = std::move(Source());
    Source() = std::move(source);
    return previous;
}

// An installed source, such as a test's, takes priority over the real printer.
HDC OpenPrinter() { return Source() ? Source()() : SystemPrinter(); }

// Checks by opening a real DC and deleting it straight away, so each call costs a driver round
// trip.
bool HasPrinter() {
    HDC dc = OpenPrinter();
    if (!dc) return false;
    DeleteDC(dc);
    return true;
}

void RunPrinterSetup(HWND owner) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    pd.hwndOwner = owner;
    // Passing the stored handles opens the dialog on the printer chosen last time; the dialog
    // returns the handles to keep in pd.
    pd.hDevMode = g_devMode;
    pd.hDevNames = g_devNames;
    pd.Flags = PD_PRINTSETUP;
    if (CommonDialogCalls().PrintDlgW(&pd)) {
        g_devMode = pd.hDevMode;
        g_devNames = pd.hDevNames;
    } else if (CommonDialogCalls().CommDlgExtendedError() == PDERR_NODEFAULTPRN) {
        AppMessageBox(kNoPrinterMessage, "", MB_OK | MB_ICONINFORMATION);
    }
}

PrintLayout::TPageLayout PrintPage(HDC printer, const TKVImage& image, const std::string& name, uint8_t style, bool includeName,
               bool overlay, const std::string& outputFile) {
    // An empty name is shown as "Image" only in the spooler's job name; DrawPage still receives
    // the empty name.
    const std::wstring docName = Utf8ToWide(name.empty() ? std::string("Image") : name);
    const std::wstring output = Utf8ToWide(outputFile);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = docName.c_str();
    // A null lpszOutput sends the job to the printer's port; an empty string would not mean the
    // same.
    doc.lpszOutput = output.empty() ? nullptr : output.c_str();
    // Every later failure aborts the document started here before throwing. EndDoc is the
    // exception, because once it runs there is no open document left to abort.
    if (StartDocW(printer, &doc) <= 0) throw EPrintError("The printer could not start the print job.");
    if (StartPage(printer) <= 0) {
        AbortDoc(printer);
        throw EPrintError("The printer could not start a page.");
    }
    // Layout and drawing happen between StartPage and EndPage, so everything lands on this single
    // page.
    const PrintLayout::TPageLayout layout = PrintLayout::DrawPage(printer, image, name, style, includeName, overlay);
    if (!layout.imageDrawn) {
        // A blank page is no print of the picture: the job is dropped, not finished.
        AbortDoc(printer);
        throw EPrintError("The printer did not take the picture. Nothing was printed.");
    }
    if (EndPage(printer) <= 0) {
        AbortDoc(printer);
        throw EPrintError("The printer could not finish the page.");
    }
    if (EndDoc(printer) <= 0) throw EPrintError("The printer could not finish the print job.");
    return layout;
}

}  // namespace PrintJob

// Builds the dialog in code: a "Stretch" tab with the style radio group and the preview panel, an
// "Information" tab with the two check boxes, and the buttons along the bottom.
TfrmPrintImage::TfrmPrintImage(TComponent* owner) : TForm(owner) {
    SetName("frmPrintImage");
    SetCaption("Print ");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(420, 300);
    pcPrint = MakeControl<TPageControl>(this, this, "", 8, 8, 404, 248);
    TTabSheet* stretch = new TTabSheet(this);
    stretch->SetPageControl(pcPrint);
    stretch->SetCaption("Stretch");
    TTabSheet* information = new TTabSheet(this);
    information->SetPageControl(pcPrint);
    information->SetCaption("Information");
    pcPrint->SetActivePageIndex(0);

    rgStretch = MakeControl<TRadioGroup>(this, stretch, "", 8, 4, 130, 200);
    rgStretch->SetItems({"Original Size", "Enlarge to Fit", "Shrink to Fit", "Best Fit", "Fill"});
    // Item 3 is "Best Fit", the style used until the user picks another.
    rgStretch->SetItemIndex(3);
    pnlPrint = MakeControl<TPanel>(this, stretch, "", 146, 8, 242, 196);
    pnlPrint->SetBevelOuter(bvLowered);
    imgPrint = MakeControl<TPrintSample>(this, pnlPrint, "", 1, 1, 240, 194);
    chkFilename = MakeControl<TCheckBox>(this, information, "Include &Filename", 16, 16, 200, 20);
    chkOverlay = MakeControl<TCheckBox>(this, information, "&Overlay Image", 16, 44, 200, 20);
    rgStretch->OnClick = [this](TObject*) { PlaceSample(); };

    btnSetup = MakeControl<TButton>(this, this, "Print &Setup", 8, 266, 85, 25);
    btnSetup->OnClick = [this](TObject*) { PrintJob::RunPrinterSetup(Handle()); };
    btnPrint = MakeControl<TButton>(this, this, "&Print", 177, 266, 75, 25);
    btnPrint->SetDefault(true);
    btnPrint->OnClick = [this](TObject*) { PrintClick(); };
    btnCancel = MakeCancelButton(this, 257, 266);
    btnHelp = MakeControl<TButton>(this, this, "Help", 337, 266, 75, 25);
}

// The sample holds a plain pointer into image_. It is cleared here, in the destructor body, so it
// is cleared before image_ is destroyed with the members.
TfrmPrintImage::~TfrmPrintImage() { imgPrint->SetPicture(nullptr); }

void TfrmPrintImage::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmPrintImage";
}

void TfrmPrintImage::DoShow() {
    // Centring first leaves the sample at its own size when the selected item matches no case in
    // PlaceSample.
    PlaceImageCentered(*pnlPrint, *imgPrint);
    PlaceSample();
    TForm::DoShow();
}

// Duplicate gives the form its own copy, so the caller's image may change or go away while the
// dialog is open.
void TfrmPrintImage::SetPrintImage(const TKVImage& image) {
    image_ = image.Duplicate();
    imgPrint->SetPicture(image_.get());
}

void TfrmPrintImage::PlaceSample() {
    // The item index plus one is the display style, the same number DoPrint passes to PrintPage.
    // The preview shows enlarge, shrink and best fit alike, each as wide as the panel.
    switch (rgStretch->ItemIndex() + 1) {
        case isNone: PlaceImageCentered(*pnlPrint, *imgPrint); break;
        case isEnlarge:
        case isShrink:
        case isFit: PlaceImageFitWidth(*pnlPrint, *imgPrint); break;
        case isFill: PlaceImageFill(*pnlPrint, *imgPrint); break;
        default: break;
    }
}

void TfrmPrintImage::PrintClick() {
    // With no image the dialog still closes with OK, and nothing is printed.
    if (!image_ || !image_->Handle()) {
        SetModalResult(mrOk);
        return;
    }
    // When DoPrint throws, no modal result is set and the exception leaves this handler.
    if (DoPrint()) SetModalResult(mrOk);
}

bool TfrmPrintImage::DoPrint() {
    if (!image_ || !image_->Handle()) return false;
    HDC printer = PrintJob::OpenPrinter();
    if (!printer) {
        AppMessageBox(PrintJob::kNoPrinterMessage, "", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    // Deletes the printer DC on every exit, including when PrintPage throws EPrintError.
    struct DcGuard {
        HDC dc;
        ~DcGuard() { DeleteDC(dc); }
    } guard{printer};
    PrintJob::PrintPage(printer, *image_, PrintName, static_cast<uint8_t>(rgStretch->ItemIndex() + 1),
                        chkFilename->Checked(), chkOverlay->Checked(), OutputFile);
    return true;
}
