// The intro window shown before the program starts: four large choice panels that light up under
// the mouse, and whether it shows again at the next start.
#pragma once

#include <functional>

#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmIntro : public TForm {
public:
    explicit TfrmIntro(TComponent* owner);

    TPanel* pnlProgram;        // tag 1: start the program
    TPanel* pnlIntro;          // tag 2: the introduction in the help
    TPanel* pnlHelp;           // tag 4: the help index
    TPanel* pnlUnlockStealth;  // tag 5: convert stealth drives to folders
    TCheckBox* chkShow;
    TTimer* Timer1;

    // What a click on a panel (or its label or picture) does, by the panel's tag.
    void PanelClick(TPanel* panel);
    // The mouse over a panel: it is raised, the others flat.
    void HoverPanel(TPanel* panel);
    // The left button pressed on a panel (lowered) or released (raised again).
    void PressPanel(TPanel* panel, bool down);
    // The timer's work: every panel flat while the mouse is over no window of this one.
    void FlattenWhenAway();
    // The window under the mouse (replaceable for tests).
    std::function<HWND()> WindowUnderCursor;

protected:
    bool DoKeyDown(WORD& key, TShiftState shift) override;

private:
    TPanel* MakeChoice(const char* name, int tag, int top, const char* glyph, const char* title, const char* text);
    void Follow(TControl* control, TPanel* panel);
    void FlattenAll();
    TPanel* panels_[4] = {};
};

// The intro when "Browser\" "Show Intro" is on: shown modally; an unchecked "Show at Startup"
// turns the setting off. Start-up always goes on: the result is false.
bool RunIntroScreen();
