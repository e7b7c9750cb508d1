// A push button that shows a colour. A click on its arrow part drops down a palette of 20 colour
// cells and an "&Other" button that opens the system's colour dialog; with CycleColors a click on
// the colour part steps to the next palette colour instead. The 16 custom colours of the colour
// dialog are kept per button in the registry under CustomColorsKey.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Components/ColorArray.h"
#include "Platform/Forms.h"
#include "Platform/GdiGuards.h"
#include "Platform/StdCtrls.h"

class TOrvikColorButtonPalette;

enum class TButtonStyle { bsAutoDetect, bsWin31, bsNew };
using TOrvikColorHintTextEvent = std::function<void(TObject* sender, TColor color, int x, int y, std::string& hint)>;

class TOrvikColorButton : public TCustomControl {
public:
    explicit TOrvikColorButton(TComponent* owner);
    ~TOrvikColorButton() override;

    static constexpr const char* kVersion = "TOrvikColorButton v2.53";
    std::string Version() const { return kVersion; }

    TColor Color() const { return color_; }
    // Stores the colour; the palette index becomes that of the first cell equal to it, or 0.
    void SetColor(TColor c);
    TColor OtherColor() const { return otherColor_; }
    void SetOtherColor(TColor c) { otherColor_ = c; }
    bool CycleColors() const { return cycleColors_; }
    void SetCycleColors(bool v) { cycleColors_ = v; }
    bool ShowColorHints() const { return showColorHints_; }
    void SetShowColorHints(bool v) { showColorHints_ = v; }
    const std::string& OtherBtnCaption() const { return otherCaption_; }
    void SetOtherBtnCaption(const std::string& s) { otherCaption_ = s; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    TButtonStyle Style() const { return style_; }
    void SetStyle(TButtonStyle s);
    TColorArrayClass& PaletteColors() { return palette_; }
    TColorArrayClass& CustomColors() { return custom_; }
    const std::string& CustomColorsKey() const { return customKey_; }
    void SetCustomColorsKey(const std::string& key) { customKey_ = key; }

    // 0: the colour is no palette colour (the other colour); 1..20 the cell's linear index.
    int PaletteIndex() const { return paletteIndex_; }
    // Makes Color the palette colour i (OtherColor for 0) unless i is the current index.
    void SelectPaletteIndex(int i);

    // A click at x of the button (Click uses the cursor): cycles or opens the palette.
    void ClickAt(int x);
    void Click() override;
    // The open palette, or nullptr.
    TOrvikColorButtonPalette* Palette() const { return paletteWnd_; }

    // The registry value of the custom colours: parent's Name + "." + Name (Name alone without a
    // parent); read once when the window is made, written when the button goes.
    std::string GetCustomColorsValueName() const;
    void LoadCustomColors();
    void SaveCustomColors();

    TNotifyEvent OnColorChange;
    TOrvikColorHintTextEvent OnGetColorHintText;

    // The windows of this program that were topmost and were made non-topmost for a click: until
    // a cycling click ends, or while the palette shows (restored when it closes).
    const std::vector<HWND>& LoweredTopmosts() const { return lowered_; }

protected:
    void Paint() override;
    void WndProc(TMessage& m) override;
    void InitializeWnd() override;
    void EnabledChanged() override { Invalidate(); }
    void FontChanged() override;

private:
    friend class TOrvikColorButtonPalette;
    void ColorChanged_();
    void OpenPalette();
    void PaletteSelected(bool isOther, TColor c);
    void PaletteClosed(bool byKey, const TColorArrayClass& custom);
    void NormalizeTopmosts();
    void RestoreTopmosts();
    bool CursorOver() const;

    TColor color_ = 0;
    TColor otherColor_ = clBtnFace;
    bool cycleColors_ = false;
    bool showColorHints_ = true;
    bool flat_ = false;
    bool mouseInside_ = false;
    bool held_ = false;
    TButtonStyle style_ = TButtonStyle::bsAutoDetect;
    std::string otherCaption_ = "&Other";
    std::string customKey_;
    TColorArrayClass palette_;
    TColorArrayClass custom_;
    int paletteIndex_ = 0;
    TOrvikColorButtonPalette* paletteWnd_ = nullptr;
    bool paletteShown_ = false;
    bool suppressClick_ = false;
    bool customLoaded_ = false;
    std::vector<HWND> lowered_;
    // The arrow, plain and disabled, from the program's resources (none when they are missing).
    Gdi::Owned<HBITMAP> arrow_, arrowDisabled_;
};

// The drop-down palette: 4 x 5 cells, an etched line, the other swatch and the "&Other" button.
// It frees itself when it closes: on a click, Enter or Escape, or when it or the application is
// deactivated (not while the colour dialog is open). While it exists it takes over the
// application's deactivation and hint handlers (the hint over its pane names the cell's colour).
class TOrvikColorButtonPalette : public TForm {
public:
    TOrvikColorButtonPalette(TComponent* owner, TOrvikColorButton* button);
    ~TOrvikColorButtonPalette() override;

    ColorPalette::TCellPos Highlighted() const { return highlighted_; }
    void SetHighlighted(ColorPalette::TCellPos cell);
    TColor OtherColor() const { return otherColor_; }
    const TColorArrayClass& CustomColors() const { return custom_; }
    TButton* OtherButton() const { return btnOther_; }
    TCustomControl* Pane() const { return pane_; }
    bool ColorDialogOpen() const { return dialogOpen_; }
    // The hint over a point of the pane ("" outside the cells or with hints off).
    std::string HintAt(int x, int y);

    // Reports the cell as chosen (nothing for an invalid one) and closes.
    void Choose(ColorPalette::TCellPos cell);
    void KeyPressed(WORD key);
    // "&Other": the colour dialog; OK reports its colour as the other colour and closes.
    void OtherClicked();

protected:
    void DoClose(TCloseAction& action) override;

private:
    friend class TOrvikColorButton;
    class TPane;
    void PaintPane(TCanvas& canvas);
    void DrawCell(TCanvas& canvas, ColorPalette::TCellPos cell, bool highlighted);
    TColor CellColor(ColorPalette::TCellPos cell) const;
    void AppDeactivated();
    void AppShowHint(std::string& text, bool& canShow, TControl* control);

    TOrvikColorButton* button_;
    TCustomControl* pane_ = nullptr;
    TButton* btnOther_ = nullptr;
    TColorArrayClass colors_;
    TColorArrayClass custom_;
    TColor selected_ = 0;
    TColor otherColor_ = clBtnFace;
    ColorPalette::TCellPos highlighted_ = ColorPalette::kNoCell;
    bool closedByKey_ = false;
    bool dialogOpen_ = false;
    bool closing_ = false;
    TNotifyEvent savedAppDeactivate_;
    std::function<void(std::string& text, bool& canShow, TControl* control)> savedAppShowHint_;
};
