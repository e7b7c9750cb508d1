/*
 * Runs the welcome window, in which four panels act as large buttons, each choosing its action by
 * its tag. Each panel shares its mouse handlers with its picture and labels, so hovering raises
 * the panel, a left press lowers it and the release raises it again. A 100 ms timer and the
 * window's own mouse moves flatten the panels once the cursor leaves them. Enter picks the first
 * panel and Escape cancels.
 */
#include "App/dlgIntro.h"

#include <windows.h>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "Engine/Utils.h"
#include "Platform/MakeControl.h"

namespace {

constexpr int kPanelWidth = 392, kPanelHeight = 58;

// A toolbar glyph, its magenta background turned into the panel's face.
void LoadGlyph(TBitmap& picture, const char* name) {
    try {
        picture.SetPixelFormat(pf24bit);
        picture.LoadFromResourceName(BrowserResourceModule(), name);
    } catch (const std::exception&) {
        return;  // the panel goes without its picture
    }
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Scan lines of a 24-bit bitmap hold blue, green and red per pixel, so 255, 0, 255 is magenta,
    // and the face colour is written back in that same order.
    for (int y = 0; y < picture.Height(); ++y) {
        auto* p = static_cast<BYTE*>(picture.ScanLine(y));
        for (int x = 0; x < picture.Width(); ++x, p += 3)
            if (p[0] == 255 && p[1] == 0 && p[2] == 255) {
                p[0] = GetBValue(face);
                p[1] = GetGValue(face);
                p[2] = GetRValue(face);
            }
    }
}

}  // namespace

TfrmIntro::TfrmIntro(TComponent* owner) : TForm(owner) {
    SetName("frmIntro");
    SetText(std::string("Welcome to ") + kApplicationTitle);
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    // Four panel rows of 58 pixels plus an 8-pixel gap each, plus 44 for the check box, give 416
    // by 308 pixels.
    SetClientSize(kPanelWidth + 24, 4 * (kPanelHeight + 8) + 44);
    SetKeyPreview(true);
    ApplyGeneralFont(*this);
    pnlProgram = MakeChoice("pnlProgram", 1, 12, "GLYPH_THUMBNAILS", "Begin using the best image viewer on the planet!",
                            "Start browsing your pictures.");
    pnlIntro = MakeChoice("pnlIntro", 2, 12 + (kPanelHeight + 8), "GLYPH_DETAILS", "Introduction",
                          "Read an introduction to the program.");
    pnlHelp = MakeChoice("pnlHelp", 4, 12 + 2 * (kPanelHeight + 8), "GLYPH_HELP", "Help", "Search the Help file.");
    pnlUnlockStealth = MakeChoice("pnlUnlockStealth", 5, 12 + 3 * (kPanelHeight + 8), "GLYPH_FAVORITE",
                                  "Convert Redivov Orides To Folders", "Turn protected drives back into folders.");
    panels_[0] = pnlProgram;
    panels_[1] = pnlIntro;
    panels_[2] = pnlHelp;
    panels_[3] = pnlUnlockStealth;
    chkShow = MakeControl<TCheckBox>(this, this, "&Show at Startup", 14, 4 * (kPanelHeight + 8) + 16, 200, 18);
    chkShow->SetName("chkShow");
    chkShow->SetChecked(true);
    // Leaving the panels for the window's own face flattens them too.
    OnMouseMove = [this](TObject*, TShiftState, int, int) { FlattenAll(); };
    WindowUnderCursor = [] {
        POINT p{};
        GetCursorPos(&p);
        return WindowFromPoint(p);
    };
    Timer1 = new TTimer(this);
    Timer1->SetInterval(100);
    Timer1->OnTimer = [this](TObject*) { FlattenWhenAway(); };
}

TPanel* TfrmIntro::MakeChoice(const char* name, int tag, int top, const char* glyph, const char* title,
                              const char* text) {
    auto* panel = MakeControl<TPanel>(this, this, "", 12, top, kPanelWidth, kPanelHeight);
    panel->SetName(name);
    panel->SetTag(tag);
    panel->SetBevelOuter(bvNone);
    panel->SetCursor(crHandPoint);
    auto* picture = MakeControl<TImage>(this, panel, "", 12, 13, 32, 32);
    picture->SetStretch(true);
    LoadGlyph(picture->Picture(), glyph);
    auto* heading = MakeControl<TLabel>(this, panel, title, 58, 10, kPanelWidth - 66, 18);
    heading->Font().SetStyle(fsBold);
    auto* detail = MakeControl<TLabel>(this, panel, text, 58, 32, kPanelWidth - 66, 16);
    // The panel and each of its children get the same handlers, so the cursor over the picture or
    // a label counts as being over the panel.
    for (TControl* c : {static_cast<TControl*>(panel), static_cast<TControl*>(picture), static_cast<TControl*>(heading),
                        static_cast<TControl*>(detail)})
        Follow(c, panel);
    return panel;
}

void TfrmIntro::Follow(TControl* control, TPanel* panel) {
    control->OnMouseMove = [this, panel](TObject*, TShiftState shift, int, int) {
        // Moves with the left button held are ignored, so a pressed panel stays lowered while the
        // mouse moves across it.
        if (!(shift & ssLeft)) HoverPanel(panel);
    };
    control->OnMouseDown = [this, panel](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == TMouseButton::mbLeft) PressPanel(panel, true);
    };
    control->OnMouseUp = [this, panel](TObject*, TMouseButton button, TShiftState, int, int) {
        if (button == TMouseButton::mbLeft) PressPanel(panel, false);
    };
    control->OnClick = [this, panel](TObject*) { PanelClick(panel); };
}

void TfrmIntro::HoverPanel(TPanel* panel) {
    for (TPanel* p : panels_)
        if (p->BevelOuter() != (p == panel ? bvRaised : bvNone)) p->SetBevelOuter(p == panel ? bvRaised : bvNone);
}

void TfrmIntro::PressPanel(TPanel* panel, bool down) { panel->SetBevelOuter(down ? bvLowered : bvRaised); }

void TfrmIntro::FlattenAll() { HoverPanel(nullptr); }

void TfrmIntro::FlattenWhenAway() {
    HWND under = WindowUnderCursor ? WindowUnderCursor() : nullptr;
    // Flattens unless the cursor is over this window or one of its child controls. It also
    // flattens when the window has no handle or no window lies under the cursor.
    if (!HandleAllocated() || !under || (under != Handle() && !IsChild(Handle(), under))) FlattenAll();
}

void TfrmIntro::PanelClick(TPanel* panel) {
    // The tag set in MakeChoice picks the action; only tag 1 closes the window.
    switch (panel->Tag()) {
        case 1: SetModalResult(mrOk); break;
        case 2: ShowHelpTopic(2); break;
        case 4: HelpContentsAndIndex(); break;
        case 5: ShowInfoMessage("Stub: Convert"); break;
        default: break;
    }
}

bool TfrmIntro::DoKeyDown(WORD& key, TShiftState shift) {
    if (key == VK_RETURN) {
        // Setting the key to 0 and returning true consumes the key, so it does not also reach the
        // focused control.
        key = 0;
        PanelClick(pnlProgram);
        return true;
    }
    if (key == VK_ESCAPE) {
        key = 0;
        SetModalResult(mrCancel);
        return true;
    }
    return TForm::DoKeyDown(key, shift);
}

bool RunIntroScreen() {
    if (!ReadSetting(Setting::ShowIntro)) return false;
    TfrmIntro intro(nullptr);
    intro.ShowModal();
    // The window appears only while the setting is on; unchecking the box turns the setting off,
    // and nothing here turns it back on.
    if (!intro.chkShow->Checked()) WriteSetting(Setting::ShowIntro, false);
    return false;
}
