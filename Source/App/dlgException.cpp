/*
 * Builds and runs the error report window. BuildReport gathers the time, the executable's date and
 * the system information into a TErrorReportFacts. FillReport turns those facts into the caption,
 * the location label and the memo through BuildErrorReportText, and the window is then shown
 * modally. The window opens collapsed to its buttons, and Details grows it to show the memo and
 * recentres it vertically. Print, mail and save all use the memo's current text, and the title
 * kept by FillReport names both the printout and the mail subject.
 */
#include "App/dlgException.h"

#include <commdlg.h>
#include <shellapi.h>

#include <cstdio>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/HelpService.h"
#include "App/dlgAbout.h"
#include "App/SettingRoutines.h"
#include "App/TextPrinting.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

namespace {

const std::string kRule(78, '_');

std::string WideOut(const std::wstring& w) { return WideToUtf8(w.c_str()); }

}  // namespace

std::string BuildErrorReportText(const TErrorReportFacts& f) {
    char address[16];
    // The address is printed as eight upper-case hex digits of its value cast to unsigned, so a
    // null address gives "00000000".
    std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(f.address)));
    std::vector<std::string> lines = {
        "What", kRule, "    An error has occured.", "", "",
        "Error Message", kRule, f.message, "", "",
        "Where", kRule,
        "    Application: \t" + f.title,
        "    Exception: \t" + f.className,
        "    Module: \t" + f.module,
        "    Address: \t" + std::string(address),
        "    Version: \t" + f.version,
        "    FileDate: \t" + f.fileDate, "", "",
        "When", kRule, "    " + f.now, "", "",
        "What you should do:", kRule, "",
        "    Save this report to a file (Save To File) or send it by mail (Send EMail), and tell us",
        "    what you were doing when the error occurred. Then carry on: the program stays usable.",
    };
    // The system section and the rule above it are appended only when there is text for them.
    if (!f.systemInfo.empty()) {
        lines.insert(lines.end(), {"", kRule, "System Information", "", f.systemInfo});
    }
    std::string text;
    // CR LF goes between lines and not after the last one, so the text ends with the final line's
    // own characters.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::string ErrorReportFileName(int year, int month, int day, int hour, int minute) {
    const char* ampm = hour < 12 ? "am" : "pm";
    // Hours 0 and 12 both show as 12. For example, 0:05 on 12 March 2026 gives "Error Message
    // 12-3-26 12;5 am.txt": the minute is not padded, and a semicolon takes the place of the colon
    // that a Windows file name can not hold.
    int h12 = hour % 12 == 0 ? 12 : hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "Error Message %d-%d-%02d %d;%d %s.txt", day, month, year % 100, h12, minute, ampm);
    return text;
}

std::string LongDateShortTime(const SYSTEMTIME& t) {
    // The buffers start zeroed, so if a formatting call fails, that half of the text comes out
    // empty rather than as garbage.
    wchar_t date[128] = {}, time[64] = {};
    GetDateFormatW(LOCALE_USER_DEFAULT, DATE_LONGDATE, &t, nullptr, date, 128);
    GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &t, nullptr, time, 64);
    return WideOut(date) + " " + WideOut(time);
}

std::function<std::string()>& TfrmException::SystemInformation() {
    // A function-local static, so one replaceable value is shared by every window; by default it
    // gathers and formats this machine's facts again on each call.
    static std::function<std::string()> info = [] { return SystemInfo::Format(SystemInfo::Gather()); };
    return info;
}

TfrmException::TfrmException(TComponent* owner) : TForm(owner) {
    SetName("frmException");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetBounds(0, 0, 480, kCollapsedHeight);
    auto button = [this](const char* name, const char* caption, int left, int top) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(caption);
        b->SetBounds(left, top, 90, 24);
        b->SetParent(this);
        return b;
    };
    lblErrorLocation = new TLabel(this);
    lblErrorLocation->SetName("lblErrorLocation");
    lblErrorLocation->SetBounds(56, 14, 280, 30);
    lblErrorLocation->SetAutoSize(false);
    lblErrorLocation->SetWordWrap(true);
    lblErrorLocation->SetParent(this);
    btnOK = button("btnOK", "OK", 370, 8);
    btnOK->SetDefault(true);
    btnOK->SetCancel(true);
    btnOK->SetModalResult(mrOk);
    btnDetails = button("btnDetails", "Details >>", 370, 36);
    btnDetails->SetHint("Show error details");
    btnDetails->OnClick = [this](TObject*) { ToggleDetails(); };
    btnPrint = button("btnPrint", "&Print Text", 370, 80);
    btnPrint->OnClick = [this](TObject*) { PrintText(); };
    btnEMail = button("btnEMail", "Send &EMail", 370, 108);
    btnEMail->OnClick = [this](TObject*) { SendEMail(); };
    btnSaveToFile = button("btnSaveToFile", "Save To &File", 370, 136);
    btnSaveToFile->OnClick = [this](TObject*) { SaveToFile(); };
    btnHelp = button("btnHelp", "&Help", 370, 164);
    btnHelp->OnClick = [](TObject*) { ShowHelpTopic(133); };
    memError = new TMemo(this);
    memError->SetName("memError");
    memError->SetBounds(8, 80, 352, 310);
    memError->SetWordWrap(false);
    memError->SetScrollBars(TScrollStyle::ssBoth);
    memError->SetReadOnly(true);
    memError->SetParent(this);
    dlgSave = new TSaveDialog(this);
    dlgSave->DefaultExt = "txt";
    dlgSave->Filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    dlgSave->Options |= ofOverwritePrompt | ofPathMustExist;
    // The exclamation icon left of the text.
    auto* icon = new TCustomControl(this);
    icon->SetBounds(12, 12, 32, 32);
    icon->SetParent(this);
    icon->SetColor(clBtnFace);
    // Fills the control with the button face, then draws the system's exclamation icon at 32 by
    // 32; if the sized load fails, it falls back to the default-size icon.
    icon->OnPaint = [icon](TObject*) {
        RECT all{0, 0, 32, 32};
        icon->Canvas().Brush().SetColor(clBtnFace);
        icon->Canvas().FillRect(all);
        HICON exclamation = static_cast<HICON>(LoadImageW(nullptr, IDI_EXCLAMATION, IMAGE_ICON, 32, 32, LR_SHARED));
        if (!exclamation) exclamation = LoadIconW(nullptr, IDI_EXCLAMATION);
        if (exclamation) DrawIconEx(icon->Canvas().Handle(), 0, 0, exclamation, 32, 32, 0, nullptr, DI_NORMAL);
    };
}

void TfrmException::FillReport(const TErrorReportFacts& facts) {
    title_ = facts.title;
    SetText(facts.title);
    lblErrorLocation->SetText("An error has occurred in module " + facts.module + ".");
    memError->SetText(BuildErrorReportText(facts));
}

void TfrmException::BuildReport(const std::string& title, const std::string& version, const std::string& className,
                                const std::string& message, const std::string& module, void* address) {
    AppBeep(MB_ICONEXCLAMATION);
    TErrorReportFacts f{title, version, className, message, module, address, "", "", ""};
    SYSTEMTIME now;
    GetLocalTime(&now);
    f.now = LongDateShortTime(now);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (GetFileAttributesExW(Utf8ToWide(Application->ExeName()).c_str(), GetFileExInfoStandard, &data)) {
        FILETIME local;
        SYSTEMTIME st;
        // fileDate stays empty when the executable's attributes can not be read or either time
        // conversion fails. The last write time is turned into local time before formatting, as
        // now is.
        if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToSystemTime(&local, &st))
            f.fileDate = LongDateShortTime(st);
    }
    try {
        // The function is called only when one is set; an empty function leaves the section out,
        // and so does any exception it throws.
        if (SystemInformation()) f.systemInfo = SystemInformation()();
    } catch (...) {
        f.systemInfo.clear();  // the report goes without that section
    }
    FillReport(f);
    ShowModal();
}

void TfrmException::DoShow() {
    ApplyGeneralFont(*this);
    // Setting expanded_ first makes ToggleDetails flip it back to false, so every showing starts
    // collapsed with the button reading "Details >>".
    expanded_ = true;
    ToggleDetails();
    btnPrint->SetHint("Print out the error message\rso you can fax it in");
    btnEMail->SetHint("The report is copied to the clipboard\rso you can paste it into the mail");
    // An operation that failed half-way may have left the file list inside an update.
    if (frmBrowser) frmBrowser->EndPendingListUpdate();
    TForm::DoShow();
}

void TfrmException::CentreVertically() {
    // Keeps the left edge and puts the window midway down the screen. On a 768-pixel screen, the
    // expanded 432-pixel window gets top 168 and the collapsed 89-pixel one gets 339.
    SetBounds(Left(), (Screen->Height() - Height()) / 2, Width(), Height());
}

void TfrmException::ToggleDetails() {
    expanded_ = !expanded_;
    SetBounds(Left(), Top(), Width(), expanded_ ? kExpandedHeight : kCollapsedHeight);
    btnDetails->SetText(expanded_ ? "Details <<" : "Details >>");
    CentreVertically();
}

void TfrmException::SaveToFile() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // The dialog opens in the folder of the last successful save; that folder is stored only after
    // a name has been chosen.
    dlgSave->InitialDir = ReadSetting(Setting::ErrorReportDirectory);
    dlgSave->FileName = ErrorReportFileName(now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute);
    if (!dlgSave->Execute()) return;
    WriteSetting(Setting::ErrorReportDirectory, ExtractFilePath(dlgSave->FileName));
    const std::string text = memError->GetText();
    // CREATE_ALWAYS replaces an existing file of that name. The memo text is written as its bytes,
    // CR LF line ends included.
    HANDLE f = CreateFileW(Utf8ToWide(dlgSave->FileName).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD done = 0;
    // A short write counts as a failure, and so does a handle that could not be opened; the handle
    // is closed either way before any message is shown.
    bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) &&
              done == text.size();
    if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    if (!ok) ShowErrorMessage("The report could not be saved to " + dlgSave->FileName + ".");
}

void TfrmException::SendEMail() {
    ShowInfoMessage(
        "I will now bring up your email program.\r\rI have copied the error report into the clipboard; please\r"
        "paste this into the body of the email message.");
    std::string address = std::string("mailto:") + kSupportAddress + "?subject=" + title_ + " Error";
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetDesktopWindow(), L"open", Utf8ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecute reports success with a value above 32, so anything up to 32 is an error. The
    // report is copied to the clipboard either way.
    if (result < 33) ShowErrorMessage("An Error occurred while sending mail!");
    memError->SelectAll();
    // WM_COPY copies only the memo's selection, so everything is selected first and the selection
    // is cleared afterwards.
    SendMessageW(memError->Handle(), WM_COPY, 0, 0);
    memError->SetSelLength(0);
}

void TfrmException::PrintText() {
    // The default printer, without asking.
    PrintTextLines(title_ + " Error", memError->Lines());
}
