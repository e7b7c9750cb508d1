// The mail's message box: the system's rich edit control, whose font settings act on the selected
// text. The mail is sent as plain text; the fonts are for the writer's eyes.
#pragma once

#include "Platform/Graphics.h"
#include "Platform/StdCtrls.h"

class TRichEdit : public TMemo {
public:
    explicit TRichEdit(TComponent* owner);

    // The window class in use: a rich edit, or a plain edit box when no rich edit library loads.
    static const wchar_t* WindowClass();
    // The font of the selected text (of the text at the caret when nothing is selected).
    void GetSelectionFont(TFont& font);
    // The font's name, size, colour, style and character set for the selected text only.
    void SetSelectionFont(const TFont& font);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
};
