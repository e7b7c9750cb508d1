/*
 * Builds the fixed notice window in code. It holds two wrapped lines of text, an OK button that
 * works as both default and cancel, and a button that opens the help on favourite buttons while
 * the window stays open.
 */
#include "App/dlgFavoritesNotBinded.h"

#include "App/HelpService.h"

TfrmFavoritesNotBinded::TfrmFavoritesNotBinded(TComponent* owner) : TForm(owner) {
    SetName("frmFavoritesNotBinded");
    SetText("Favorites Buttons");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(360, 130);
    // Each label is 32 pixels tall and the next one starts 34 pixels below it, so the two lines
    // sit at 12 and 46, above the buttons at 92.
    int y = 12;
    for (const char* text : {"There is no directory assigned to this button.",
                             "You can assign a favorite directory by pressing the down arrow on the right side of this "
                             "button."}) {
        auto* l = new TLabel(this);
        l->SetAutoSize(false);
        l->SetWordWrap(true);
        l->SetText(text);
        l->SetBounds(12, y, 336, 32);
        l->SetParent(this);
        y += 34;
    }
    btnOk = new TButton(this);
    btnOk->SetText("OK");
    btnOk->SetDefault(true);
    btnOk->SetCancel(true);
    btnOk->SetModalResult(mrOk);
    btnOk->SetBounds(12, 92, 80, 26);
    btnOk->SetParent(this);
    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetText("More Information on Favorite Buttons");
    Button1->SetBounds(104, 92, 244, 26);
    Button1->SetParent(this);
    Button1->OnClick = [](TObject*) { ShowHelpTopic(73); };
}
