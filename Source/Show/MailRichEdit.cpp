/*
 * The mail's message box as a memo whose window class is the newest rich edit the system loads, or
 * a plain edit box when none loads. WindowClass picks the class once; CreateParams creates the
 * window with it, and InitializeWnd raises the text limit. The two selection-font methods
 * translate between TFont and CHARFORMAT2W. They do nothing before the window exists or when the
 * class is the plain edit box.
 */
#include "Show/MailRichEdit.h"

#include <windows.h>
#include <richedit.h>

#include "Platform/SysUtils.h"

namespace {

// The newest rich edit the system has; loaded once and kept for the program's life.
const wchar_t* LoadRichEdit() {
    // Each library is tried only if the one before failed to load, and a loaded library is never
    // freed, so its class stays registered.
    if (LoadLibraryW(L"msftedit.dll")) return MSFTEDIT_CLASS;
    if (LoadLibraryW(L"riched20.dll")) return RICHEDIT_CLASSW;
    return L"EDIT";
}

// The plain edit box is the only fallback, so any other class name means a rich edit.
bool IsRich(const wchar_t* cls) { return lstrcmpW(cls, L"EDIT") != 0; }

}  // namespace

const wchar_t* TRichEdit::WindowClass() {
    // A function-local static is initialised once, so the libraries are loaded at most once
    // however many boxes are made.
    static const wchar_t* const cls = LoadRichEdit();
    return cls;
}

TRichEdit::TRichEdit(TComponent* owner) : TMemo(owner) {}

void TRichEdit::CreateParams(TCreateParams& p) {
    TMemo::CreateParams(p);
    // Set after the base fills the parameters, so it replaces the memo's own class.
    p.className = WindowClass();
}

void TRichEdit::InitializeWnd() {
    TMemo::InitializeWnd();
    if (!IsRich(WindowClass())) return;
    // A rich edit holds 32K characters unless told otherwise; a mail may be longer.
    SendMessageW(Handle(), EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
}

void TRichEdit::GetSelectionFont(TFont& font) {
    if (!HandleAllocated() || !IsRich(WindowClass())) return;
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    SendMessageW(Handle(), EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    if (cf.dwMask & CFM_FACE) font.SetName(WideToUtf8(cf.szFaceName));
    // The height is in twips, 20 to a point: 240 gives size 12, and 250 also gives 12 because the
    // division drops the remainder.
    if ((cf.dwMask & CFM_SIZE) && cf.yHeight > 0) font.SetSize(static_cast<int>(cf.yHeight / 20));
    // An automatic colour follows the system's text colour, so the font keeps the colour it had.
    if ((cf.dwMask & CFM_COLOR) && !(cf.dwEffects & CFE_AUTOCOLOR)) font.SetColor(static_cast<TColor>(cf.crTextColor));
    if (cf.dwMask & CFM_CHARSET) font.SetCharset(cf.bCharSet);
    // The style is rebuilt from the effects alone, so any style the font had before is replaced.
    TFontStyles style = 0;
    if (cf.dwEffects & CFE_BOLD) style |= fsBold;
    if (cf.dwEffects & CFE_ITALIC) style |= fsItalic;
    if (cf.dwEffects & CFE_UNDERLINE) style |= fsUnderline;
    if (cf.dwEffects & CFE_STRIKEOUT) style |= fsStrikeOut;
    font.SetStyle(style);
}

void TRichEdit::SetSelectionFont(const TFont& font) {
    if (!HandleAllocated() || !IsRich(WindowClass())) return;
    CHARFORMAT2W cf{};
    cf.cbSize = sizeof cf;
    // The mask names every attribute, so effects left unset below are switched off, not left as
    // they were.
    cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_CHARSET | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    const std::wstring face = Utf8ToWide(font.Name());
    // Names longer than the face buffer are cut to fit, with the terminator kept.
    lstrcpynW(cf.szFaceName, face.c_str(), LF_FACESIZE);
    // Points to twips: size 10 becomes 200.
    cf.yHeight = font.Size() * 20;
    cf.crTextColor = ColorToRGB(font.Color());
    cf.bCharSet = font.Charset();
    cf.bPitchAndFamily = DEFAULT_PITCH;
    const TFontStyles style = font.Style();
    if (style & fsBold) cf.dwEffects |= CFE_BOLD;
    if (style & fsItalic) cf.dwEffects |= CFE_ITALIC;
    if (style & fsUnderline) cf.dwEffects |= CFE_UNDERLINE;
    if (style & fsStrikeOut) cf.dwEffects |= CFE_STRIKEOUT;
    SendMessageW(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
}
