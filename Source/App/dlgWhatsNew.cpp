/*
 * Shows the release notes modally in a read-only rich edit box, scrolled to the top each time it
 * opens, with OK to close it and Print to send the same lines to the printer. The notes live in
 * one static list that both the box and the Print button read. The rich edit class is used only
 * when its library loads; otherwise the box stays a plain memo.
 */
#include "App/dlgWhatsNew.h"

#include <windows.h>
#include <richedit.h>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/TextPrinting.h"
#include "Platform/MakeControl.h"

namespace {

// A memo drawn by the system's rich edit control.
class TRichEdit : public TMemo {
public:
    // The library is loaded once per run through the function-local static, and every instance
    // reads that one result.
    explicit TRichEdit(TComponent* owner) : TMemo(owner) {
        static HMODULE library = LoadLibraryW(L"riched20.dll");
        available_ = library != nullptr;
    }

protected:
    void CreateParams(TCreateParams& params) override {
        TMemo::CreateParams(params);
        // Only the window class changes. If the library failed to load, the control keeps the
        // memo's own class and is created as a plain edit.
        if (available_) params.className = RICHEDIT_CLASSW;
    }

private:
    bool available_ = false;
};

}  // namespace

namespace WhatsNew {

const std::vector<std::string>& Lines() {
    static const std::vector<std::string> lines = {
        "What's New in Glimmora 3.3a",
        "",
        "Browser",
        "  - Favorite folders: three toolbars with up to fifteen folders, named in the Preferences.",
        "  - Thumbnails, details and list views remember their layout between runs.",
        "  - Keywords and descriptions can be given to a whole group of pictures at once.",
        "  - Files can be dragged out of the program while the ALT key is held.",
        "",
        "Stealth Drives",
        "  - Protected folders are mounted again at start when their password allows it.",
        "",
        "Slide Show",
        "  - Ten settings sets, each with its own desktop shortcut.",
        "  - The CD player follows the slide show and pauses with the boss key.",
        "",
        "General",
        "  - A tip of the day at start, an introduction window and a splash window, each of which",
        "    can be turned off.",
        "  - Error reports can be saved, printed or sent by e-mail.",
    };
    return lines;
}

}  // namespace WhatsNew

TfrmWhatsNew::TfrmWhatsNew(TComponent* owner) : TForm(owner) {
    SetName("frmWhatsNew");
    SetText("What's New");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(520, 340);
    reNotes = new TRichEdit(this);
    reNotes->SetName("reNotes");
    reNotes->SetReadOnly(true);
    reNotes->SetScrollBars(TScrollStyle::ssVertical);
    reNotes->SetBounds(8, 8, 504, 288);
    reNotes->SetParent(this);
    reNotes->SetLines(WhatsNew::Lines());
    // OK closes with mrOk and answers both Enter and Escape.
    btnOK = MakeControl<TButton>(this, this, "OK", 356, 306, 75, 25);
    btnOK->SetName("btnOK");
    btnOK->SetDefault(true);
    btnOK->SetCancel(true);
    btnOK->SetModalResult(mrOk);
    btnPrint = MakeControl<TButton>(this, this, "&Print", 437, 306, 75, 25);
    btnPrint->SetName("btnPrint");
    // Prints from the static list rather than from the box, so the printout does not depend on the
    // box's contents.
    btnPrint->OnClick = [](TObject*) { PrintTextLines("What's New", WhatsNew::Lines()); };
}

void TfrmWhatsNew::DoShow() {
    ApplyGeneralFont(*this);
    // From the top, whatever was scrolled before.
    reNotes->SetSelStart(0);
    reNotes->SetSelLength(0);
    SendMessageW(reNotes->Handle(), WM_VSCROLL, SB_TOP, 0);
    TForm::DoShow();
}

// The window lives on the stack and is destroyed when ShowModal returns; with a null owner, no
// component frees it.
void ShowWhatsNewWindow() {
    TfrmWhatsNew window(nullptr);
    window.ShowModal();
}
