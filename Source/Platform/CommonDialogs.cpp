/*
 * Runs the file, colour and font dialogs either through an installed service or through comdlg32.
 * Execute asks the service first and falls back to the system dialog only when there is none or it
 * gives no answer. Each RunSystemDialog fills a system structure from the dialog's fields, owned
 * by the active window or else the application window, and copies the user's choice back only on
 * success, apart from the colour dialog's custom colours. File names cross to the system as wide
 * strings, with filters and multi-file answers in the null-separated form it uses.
 */
#include "Platform/CommonDialogs.h"

#include "Platform/Application.h"
#include "Platform/CommonDialogLibrary.h"
#include "Platform/SysUtils.h"

namespace {

TCommonDialogService gService;

HWND DialogOwner() {
    if (HWND active = GetActiveWindow()) return active;
    return Application->Handle();
}

}  // namespace

TCommonDialogService SetCommonDialogService(TCommonDialogService service) {
    // Swapping hands the previous service back to the caller, so a test can put it back
    // afterwards.
    std::swap(gService, service);
    return service;
}

bool TCommonDialog::Execute() {
    if (gService) {
        // The copy keeps the callable alive even if it installs another service while it runs.
        TCommonDialogService service = gService;
        if (std::optional<bool> answer = service(*this)) return *answer;
    }
    return RunSystemDialog();
}

// ---- file dialogs ----------------------------------------------------------------

namespace FileDialogText {

std::wstring FilterToSystem(const std::string& filter) {
    std::wstring out = Utf8ToWide(filter);
    for (wchar_t& c : out)
        if (c == L'|') c = L'\0';
    // The system's filter list ends with two nulls: "Text|*.txt|All|*.*" becomes
    // "Text\0*.txt\0All\0*.*\0\0", and the string's own terminator adds one more.
    out.push_back(L'\0');
    out.push_back(L'\0');
    return out;
}

std::vector<std::string> SplitSelection(const std::wstring& buffer, bool multiSelect, size_t fileOffset) {
    auto partAt = [&buffer](size_t start) {
        size_t end = buffer.find(L'\0', start);
        if (end == std::wstring::npos) end = buffer.size();
        return buffer.substr(start, end - start);
    };
    std::vector<std::string> files;
    const std::wstring first = partAt(0);
    if (first.empty()) return files;
    // Several files come back as folder, null, then null-terminated names, with fileOffset just
    // past the folder's null: "C:\dir\0a.txt\0b.txt\0\0" with offset 7 yields C:\dir\a.txt and
    // C:\dir\b.txt. For one file the offset points inside the path, after a backslash, so the
    // check fails.
    const bool several = multiSelect && fileOffset > 0 && fileOffset <= buffer.size() && buffer[fileOffset - 1] == L'\0';
    if (!several) {
        files.push_back(WideToUtf8(first));
        return files;
    }
    const std::string folder = IncludeTrailingBackslash(WideToUtf8(first));
    // Stops at the empty part that ends the list or at the end of the buffer.
    for (size_t start = first.size() + 1; start < buffer.size() && buffer[start] != L'\0';) {
        const std::wstring name = partAt(start);
        files.push_back(folder + WideToUtf8(name));
        start += name.size() + 1;
    }
    return files;
}

}  // namespace FileDialogText

bool TOpenDialog::RunSystemDialog() {
    // The pre-filled name, the rest of the buffer zeroed: the system writes its answer over it.
    std::vector<wchar_t> buffer(32768, L'\0');
    std::wstring initial = Utf8ToWide(FileName);
    // A name that does not fit with its terminator is left out, and the dialog starts with an
    // empty name.
    if (initial.size() < buffer.size()) std::copy(initial.begin(), initial.end(), buffer.begin());
    std::wstring filter = FileDialogText::FilterToSystem(Filter);
    std::wstring dir = Utf8ToWide(InitialDir), ext = Utf8ToWide(DefaultExt), title = Utf8ToWide(Title);

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = DialogOwner();
    ofn.lpstrFilter = Filter.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(FilterIndex);
    ofn.lpstrFile = buffer.data();
    ofn.nMaxFile = static_cast<DWORD>(buffer.size());
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
    ofn.Flags = OFN_EXPLORER;
    if (Options & ofOverwritePrompt) ofn.Flags |= OFN_OVERWRITEPROMPT;
    if (Options & ofHideReadOnly) ofn.Flags |= OFN_HIDEREADONLY;
    if (Options & ofNoChangeDir) ofn.Flags |= OFN_NOCHANGEDIR;
    if (Options & ofAllowMultiSelect) ofn.Flags |= OFN_ALLOWMULTISELECT;
    if (Options & ofPathMustExist) ofn.Flags |= OFN_PATHMUSTEXIST;
    if (Options & ofFileMustExist) ofn.Flags |= OFN_FILEMUSTEXIST;
    if (Options & ofCreatePrompt) ofn.Flags |= OFN_CREATEPROMPT;
    if (Options & ofNoReadOnlyReturn) ofn.Flags |= OFN_NOREADONLYRETURN;
    if (Options & ofEnableSizing) ofn.Flags |= OFN_ENABLESIZING;

    BOOL ok = SaveMode() ? CommonDialogCalls().GetSaveFileNameW(&ofn) : CommonDialogCalls().GetOpenFileNameW(&ofn);
    if (!ok) return false;
    // The whole buffer is handed over, not just up to the first null, so the names after the
    // folder are kept.
    Files = FileDialogText::SplitSelection(std::wstring(buffer.data(), buffer.size()),
                                           (ofn.Flags & OFN_ALLOWMULTISELECT) != 0, ofn.nFileOffset);
    FileName = Files.empty() ? std::string() : Files.front();
    FilterIndex = static_cast<int>(ofn.nFilterIndex);
    return true;
}

// ---- colour and font --------------------------------------------------------------

bool TColorDialog::RunSystemDialog() {
    COLORREF custom[16];
    for (size_t i = 0; i < 16; ++i) custom[i] = ColorToRGB(CustomColors[i]);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof(cc);
    cc.hwndOwner = DialogOwner();
    cc.rgbResult = ColorToRGB(Color);
    cc.lpCustColors = custom;
    // CC_RGBINIT opens the dialog at the current Color.
    cc.Flags = CC_RGBINIT | ((Options & cdFullOpen) ? CC_FULLOPEN : 0) |
               ((Options & cdPreventFullOpen) ? CC_PREVENTFULLOPEN : 0);
    // The custom colours the user edited are kept even when the dialog is cancelled.
    bool ok = CommonDialogCalls().ChooseColorW(&cc) != FALSE;
    for (size_t i = 0; i < 16; ++i) CustomColors[i] = static_cast<TColor>(custom[i]);
    if (ok) Color = static_cast<TColor>(cc.rgbResult);
    return ok;
}

bool TFontDialog::RunSystemDialog() {
    LOGFONTW lf{};
    GetObjectW(font_.Handle(), sizeof(lf), &lf);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof(cf);
    cf.hwndOwner = DialogOwner();
    cf.lpLogFont = &lf;
    cf.rgbColors = ColorToRGB(font_.Color());
    // CF_INITTOLOGFONTSTRUCT starts the dialog at the current font, and CF_EFFECTS adds the
    // underline, strikeout and colour choices.
    cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT;
    if (!CommonDialogCalls().ChooseFontW(&cf)) return false;
    font_.SetName(WideToUtf8(lf.lfFaceName));
    font_.SetHeight(lf.lfHeight);
    TFontStyles style = 0;
    // The style is rebuilt from scratch, so effects the user turned off are cleared; only weights
    // from FW_BOLD up count as bold.
    if (lf.lfWeight >= FW_BOLD) style |= fsBold;
    if (lf.lfItalic) style |= fsItalic;
    if (lf.lfUnderline) style |= fsUnderline;
    if (lf.lfStrikeOut) style |= fsStrikeOut;
    font_.SetStyle(style);
    font_.SetColor(static_cast<TColor>(cf.rgbColors));
    return true;
}
