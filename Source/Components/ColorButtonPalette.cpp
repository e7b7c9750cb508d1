/*
 * The colour button's drop-down palette is a borderless form whose pane paints the 4 x 5 cells and
 * the other swatch. Mouse moves and arrow keys move a highlight, and a click or Enter makes a
 * choice that goes back through the button's PaletteSelected. Closing reports to PaletteClosed at
 * most once, from DoClose or the destructor, guarded by closing_. While the palette lives it
 * replaces the application's deactivation and hint handlers, and its destructor puts the saved
 * ones back.
 */
#include "Components/ColorButton.h"

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"

using namespace ColorPalette;

// The palette's client area: it paints the cells and takes the mouse and the arrow keys.
class TOrvikColorButtonPalette::TPane : public TCustomControl {
public:
    TPane(TOrvikColorButtonPalette* palette) : TCustomControl(palette), palette_(palette) { SetTabStop(true); }

protected:
    void Paint() override { palette_->PaintPane(Canvas()); }
    void WndProc(TMessage& m) override {
        switch (m.Msg) {
            // Without asking for all keys and arrows, dialog navigation would take the arrows,
            // Enter and Escape before KeyPressed sees them.
            case WM_GETDLGCODE: m.Result = DLGC_WANTALLKEYS | DLGC_WANTARROWS; return;
            case WM_KEYDOWN: palette_->KeyPressed(static_cast<WORD>(m.WParam)); return;
            case WM_MOUSEMOVE: {
                // The cast to short turns positions left of or above the pane, which arrive as
                // large unsigned words, into negative coordinates.
                int x = static_cast<short>(LOWORD(m.LParam)), y = static_cast<short>(HIWORD(m.LParam));
                TCellPos cell = HitTest(x, y, Width());
                // Only a move onto another valid cell changes the highlight and hint, so moving
                // off the cells keeps the last highlight. CancelHint lets the new cell's hint
                // show.
                if (cell != palette_->highlighted_ && cell.Valid()) {
                    palette_->SetHighlighted(cell);
                    SetHint(palette_->HintAt(x, y));
                    SetShowHint(!Hint().empty());
                    Application->CancelHint();
                }
                break;
            }
            case WM_LBUTTONUP: {
                int x = static_cast<short>(LOWORD(m.LParam)), y = static_cast<short>(HIWORD(m.LParam));
                // A release anywhere ends the palette: Choose reports only a valid cell but closes
                // in every case.
                palette_->Choose(HitTest(x, y, Width()));
                return;
            }
            default: break;
        }
        TCustomControl::WndProc(m);
    }

private:
    TOrvikColorButtonPalette* palette_;
};

TOrvikColorButtonPalette::TOrvikColorButtonPalette(TComponent* owner, TOrvikColorButton* button)
    : TForm(owner), button_(button), colors_(kColumns, kRows), custom_(8, 2, clWhite) {
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetKeyPreview(true);
    Font().SetName("MS Sans Serif");
    Font().SetHeight(-11);
    SetClientSize(kClientWidth, kClientHeight);
    pane_ = new TPane(this);
    pane_->SetAlign(alClient);
    pane_->SetParent(this);
    btnOther_ = new TButton(this);
    btnOther_->SetName("btnOther");
    btnOther_->SetText("&Other");
    btnOther_->SetBounds(kOtherLeft, kOtherTop, kOtherWidth, kOtherHeight);
    btnOther_->SetParent(pane_);
    btnOther_->OnClick = [this](TObject*) { OtherClicked(); };
    SetActiveControl(pane_);
    OnDeactivate = [this](TObject*) {
        if (!dialogOpen_) Close();
    };
    savedAppDeactivate_ = Application->OnDeactivate;
    Application->OnDeactivate = [this](TObject*) { AppDeactivated(); };
    savedAppShowHint_ = Application->OnShowHint;
    Application->OnShowHint = [this](std::string& text, bool& canShow, TControl* control) { AppShowHint(text, canShow, control); };
}

TOrvikColorButtonPalette::~TOrvikColorButtonPalette() {
    Application->OnDeactivate = savedAppDeactivate_;
    Application->OnShowHint = savedAppShowHint_;
    // This covers a palette freed without DoClose running, so the button still learns that it
    // closed.
    if (button_ && !closing_) {
        closing_ = true;
        button_->PaletteClosed(closedByKey_, custom_);
    }
}

void TOrvikColorButtonPalette::AppDeactivated() {
    if (!dialogOpen_) Close();
}

void TOrvikColorButtonPalette::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    // caFree makes the form free itself, which runs the destructor. closing_ is already set by
    // then, so the destructor does not report a second time.
    action = TCloseAction::caFree;
    if (closing_) return;
    closing_ = true;
    Hide();
    if (button_) button_->PaletteClosed(closedByKey_, custom_);
    // With button_ cleared, HintAt returns "" and Choose reports nothing from here on.
    button_ = nullptr;
}

// Over the pane the hint is the colour of the cell under the cursor (none outside the cells);
// other controls keep the program's own hint handling.
void TOrvikColorButtonPalette::AppShowHint(std::string& text, bool& canShow, TControl* control) {
    try {
        // ScreenToClient needs the pane's window, so without it the saved handler answers instead.
        if (control != pane_ || !pane_->HandleAllocated()) {
            if (savedAppShowHint_) savedAppShowHint_(text, canShow, control);
            return;
        }
        POINT p{};
        GetCursorPos(&p);
        ::ScreenToClient(pane_->Handle(), &p);
        text = HintAt(p.x, p.y);
        canShow = !text.empty();
    } catch (...) {
        // No exception leaves the hint handler; it goes to the application's handler and no hint
        // shows.
        canShow = false;
        Application->HandleException(this);
    }
}

TColor TOrvikColorButtonPalette::CellColor(TCellPos cell) const {
    return cell.IsOther() ? otherColor_ : colors_.Cell(cell.x, cell.y);
}

void TOrvikColorButtonPalette::SetHighlighted(TCellPos cell) {
    // An invalid cell collapses to kNoCell, so PaintPane then draws no highlight.
    highlighted_ = cell.Valid() ? cell : kNoCell;
    pane_->Invalidate();
}

std::string TOrvikColorButtonPalette::HintAt(int x, int y) {
    TCellPos cell = HitTest(x, y, pane_->Width());
    if (!button_ || !button_->ShowColorHints() || !cell.Valid()) return "";
    TColor c = CellColor(cell);
    // The hint text is built from the RGB value, so a system colour is described by its current
    // RGB. The event receives the unconverted colour and may rewrite the text.
    std::string text = HintText(static_cast<TColor>(ColorToRGB(c)));
    if (button_->OnGetColorHintText) button_->OnGetColorHintText(button_, c, cell.x, cell.y, text);
    return text;
}

void TOrvikColorButtonPalette::Choose(TCellPos cell) {
    // This ignores a choice that arrives after the palette began closing, such as a mouse-up after
    // Enter.
    if (closing_) return;
    if (cell.Valid() && button_) button_->PaletteSelected(cell.IsOther(), CellColor(cell));
    Close();
}

void TOrvikColorButtonPalette::KeyPressed(WORD key) {
    switch (key) {
        case VK_LEFT: SetHighlighted(MoveHighlight(highlighted_, TArrow::Left)); break;
        case VK_RIGHT: SetHighlighted(MoveHighlight(highlighted_, TArrow::Right)); break;
        case VK_UP: SetHighlighted(MoveHighlight(highlighted_, TArrow::Up)); break;
        case VK_DOWN: SetHighlighted(MoveHighlight(highlighted_, TArrow::Down)); break;
        case VK_RETURN:
            closedByKey_ = true;
            Choose(highlighted_);
            break;
        case VK_ESCAPE:
            closedByKey_ = true;
            Close();
            break;
        default: break;
    }
}

void TOrvikColorButtonPalette::OtherClicked() {
    TColorDialog dialog(nullptr);
    dialog.Options = cdFullOpen;
    dialog.Color = otherColor_;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 8; ++x) dialog.CustomColors[static_cast<size_t>((y - 1) * 8 + x - 1)] = custom_.Cell(x, y);
    dialogOpen_ = true;
    bool ok = false;
    try {
        ok = dialog.Execute();
    } catch (...) {
        // dialogOpen_ is cleared on an exception too, so that deactivation can close the palette
        // again.
        dialogOpen_ = false;
        throw;
    }
    dialogOpen_ = false;
    // Cancel leaves the palette open and its custom colours unchanged.
    if (!ok) return;
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 8; ++x) custom_.SetCell(x, y, dialog.CustomColors[static_cast<size_t>((y - 1) * 8 + x - 1)]);
    otherColor_ = dialog.Color;
    // The other cell reports otherColor_, which now holds the dialog's colour.
    Choose(kOtherCell);
}

void TOrvikColorButtonPalette::DrawCell(TCanvas& c, TCellPos cell, bool highlighted) {
    TBox b = CellBox(cell, pane_->Width());
    RECT r{b.left, b.top, b.right, b.bottom};
    // Each frame shrinks r by one pixel on every side. A highlighted cell gets three plain rings
    // and a normal one gets one flat and two 3D rings; the fill then covers what remains.
    auto frame = [&](TColor color) {
        c.Brush().SetColor(color);
        c.FrameRect(r);
        InflateRect(&r, -1, -1);
    };
    auto frame3d = [&](TColor topLeft, TColor bottomRight) {
        c.Pen().SetColor(topLeft);
        c.MoveTo(r.left, r.bottom - 1);
        c.LineTo(r.left, r.top);
        c.LineTo(r.right - 1, r.top);
        c.Pen().SetColor(bottomRight);
        c.LineTo(r.right - 1, r.bottom - 1);
        // LineTo leaves out its end point, so ending at r.left - 1 draws the bottom edge through
        // r.left.
        c.LineTo(r.left - 1, r.bottom - 1);
        InflateRect(&r, -1, -1);
    };
    if (highlighted) {
        frame(cl3DDkShadow);
        frame(clBtnHighlight);
        frame(cl3DDkShadow);
    } else {
        frame(clBtnFace);
        frame3d(clBtnShadow, clBtnHighlight);
        frame3d(cl3DDkShadow, cl3DLight);
    }
    c.Brush().SetColor(CellColor(cell));
    c.FillRect(r);
}

void TOrvikColorButtonPalette::PaintPane(TCanvas& c) {
    RECT all = pane_->ClientRect();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(all);
    for (int y = 1; y <= kRows; ++y)
        for (int x = 1; x <= kColumns; ++x) DrawCell(c, {x, y}, false);
    int w = pane_->Width();
    c.Pen().SetColor(clBtnShadow);
    // The etched separator is a shadow line with a highlight line one pixel below it.
    c.MoveTo(2, 93);
    c.LineTo(w - 2, 93);
    c.Pen().SetColor(clBtnHighlight);
    c.MoveTo(2, 94);
    c.LineTo(w - 2, 94);
    DrawCell(c, kOtherCell, false);
    // The highlighted cell is drawn last, over its normal drawing from the loops above.
    if (highlighted_.Valid()) DrawCell(c, highlighted_, true);
}
