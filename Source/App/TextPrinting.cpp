/*
 * Prints lines of text on the default printer without showing a dialog. It goes through a service
 * slot whose default entry is PrintOnDefaultPrinter; SetTextPrinter replaces that entry and
 * PrintTextLines calls whatever is installed.
 */
#include "App/TextPrinting.h"

#include "Engine/Utils.h"
#include "Platform/CommonDialogLibrary.h"
#include "Platform/ServiceSlot.h"
#include "Platform/SysUtils.h"

namespace {

void PrintOnDefaultPrinter(const std::string& documentName, const std::vector<std::string>& lines) {
    PRINTDLGW pd{};
    pd.lStructSize = sizeof pd;
    // PD_RETURNDEFAULT takes the default printer without showing a dialog, and PD_RETURNDC also
    // returns a device context for it.
    pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
    if (!CommonDialogCalls().PrintDlgW(&pd) || !pd.hDC) {
        ShowErrorMessage("No printer is installed.");
        return;
    }
    // The device-mode and device-name handles the call allocates are not needed once the DC
    // exists, so they are freed at once.
    if (pd.hDevMode) GlobalFree(pd.hDevMode);
    if (pd.hDevNames) GlobalFree(pd.hDevNames);
    HDC dc = pd.hDC;
    std::wstring docName = Utf8ToWide(documentName);
    DOCINFOW doc{sizeof doc, docName.c_str(), nullptr, nullptr, 0};
    if (StartDocW(dc, &doc) > 0) {
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        int lineHeight = tm.tmHeight + tm.tmExternalLeading, pageHeight = GetDeviceCaps(dc, VERTRES);
        int margin = GetDeviceCaps(dc, LOGPIXELSY) / 2, y = margin;
        StartPage(dc);
        for (const std::string& line : lines) {
            // The margin is half an inch (LOGPIXELSY/2) at top and bottom, and a line that would
            // cross the bottom margin starts a new page. E.g. at 600 dpi the margin is 300 pixels,
            // so on a 6600-pixel page a line must end by 6300.
            if (y + lineHeight > pageHeight - margin) {
                EndPage(dc);
                StartPage(dc);
                y = margin;
            }
            std::wstring w = Utf8ToWide(line);
            // With no tab positions given, tabs fall every eight average character widths,
            // measured from the left margin.
            TabbedTextOutW(dc, margin, y, w.c_str(), static_cast<int>(w.size()), 0, nullptr, margin);
            y += lineHeight;
        }
        EndPage(dc);
        EndDoc(dc);
    }
    // Deleted whether or not StartDocW succeeded.
    DeleteDC(dc);
}

TServiceSlot<TTextPrinter>& Printer() {
    static TServiceSlot<TTextPrinter> printer(PrintOnDefaultPrinter);
    return printer;
}

}  // namespace

TTextPrinter SetTextPrinter(TTextPrinter printer) {
    return Printer().Replace(std::move(printer));
}

void PrintTextLines(const std::string& documentName, const std::vector<std::string>& lines) {
    Printer().Get()(documentName, lines);
}
