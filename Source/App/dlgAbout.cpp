/*
 * Gathers system facts for the About box and builds the About and splash windows, which share one
 * splash picture. SystemInfo::Gather reads registry values and Win32 queries into a TSystemFacts,
 * and Format turns it into padded label and value lines. DoShow puts those lines in a memo each
 * time the box is shown. The splash window stays on top; its three-second timer enables the main
 * window and closes the splash. On close the splash frees itself and clears the frmSplash global.
 */
#include "App/dlgAbout.h"

#include <windows.h>

#include <cstdio>
#include <ctime>

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/dlgWhatsNew.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/MakeControl.h"
#include "Platform/Registry.h"
#include "Platform/SysUtils.h"

namespace SystemInfo {

std::string DriveSizeText(int64_t bytes) {
    if (bytes < 0) return "unknown";
    const int64_t kb = bytes / 1024;
    // A negative value means unknown. Below 10240 KB the size is shown in KB, otherwise in whole
    // MB: 5,000,000 bytes is 4882 KB, and 50,000,000 bytes is 48828 KB, so 47 MB.
    return kb < 10240 ? FormatInteger(kb) + " KB" : FormatInteger(kb / 1024) + " MB";
}

std::string Format(const TSystemFacts& f) {
    auto v = [](const std::string& s) { return s.empty() ? std::string("unknown") : s; };
    std::string percent = "unknown";
    // An integer percentage, truncated. A positive size is required, which avoids a division by
    // zero; e.g. 30 GB free of 100 GB gives 30%.
    if (f.driveSize > 0 && f.driveFree >= 0) percent = std::to_string(f.driveFree * 100 / f.driveSize) + "%";
    const std::pair<const char*, std::string> lines[] = {
        {"Registered owner:", v(f.owner)},
        {"Registered organisation:", v(f.organisation)},
        {"Windows type:", v(f.windowsType)},
        {"Windows version:", v(f.windowsVersion)},
        {"Windows build:", v(f.windowsBuild)},
        {"Windows install date:", v(f.installDate)},
        {"Windows path:", v(f.windowsPath)},
        {"Windows temporary path:", v(f.tempPath)},
        {"Network computer name:", v(f.computerName)},
        {"Network user name:", v(f.userName)},
        {"CPU type:", v(f.cpuType)},
        {"Drive C:", DriveSizeText(f.driveSize)},
        {"Drive C Free:", DriveSizeText(f.driveFree)},
        {"Drive C % Free:", percent},
    };
    std::string text;
    for (const auto& [label, value] : lines) {
        if (!text.empty()) text += "\r\n";
        std::string l = label;
        // Every label is padded to 25 characters, so the values start in one column; the longest
        // label, "Registered organisation:", has 24.
        l.resize(25, ' ');
        text += l + value;
    }
    return text;
}

std::string DosDateText(uint32_t packed) {
    const unsigned date = packed >> 16;
    // The date sits in the high 16 bits: the day in bits 0–4, the month in bits 5–8 and the years
    // since 1980 in bits 9–15. E.g. a high word of 0x2A61 gives day 1, month 3, year 1980+21,
    // which prints as "2001-03-01".
    const unsigned day = date & 31, month = (date >> 5) & 15, year = 1980 + (date >> 9);
    // Rejects a zero day or month and months 13–15; a day such as 31 in February still passes.
    if (day < 1 || month < 1 || month > 12) return "";
    char text[16];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", year, month, day);
    return text;
}

namespace {

// The first key of the two that holds the value.
std::string ReadMachineString(const char* name) {
    // The NT key is tried first, then the other one. A missing value, or a read that throws, moves
    // on to the next key.
    for (const char* key : {"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", "SOFTWARE\\Microsoft\\Windows\\CurrentVersion"}) {
        TRegistry reg;
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        try {
            if (reg.OpenKeyReadOnly(key) && reg.ValueExists(name)) return reg.ReadString(name);
        } catch (const std::exception&) {
        }
    }
    return "";
}

std::string InstallDate() {
    TRegistry reg;
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    try {
        if (reg.OpenKeyReadOnly("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion") && reg.ValueExists("InstallDate")) {
            // InstallDate counts seconds since 1970 in UTC, and the value is read as unsigned
            // before it widens to time_t.
            std::time_t t = static_cast<uint32_t>(reg.ReadInteger("InstallDate"));
            char text[32];
            if (std::strftime(text, sizeof text, "%Y-%m-%d", std::gmtime(&t))) return text;
        }
    } catch (const std::exception&) {
    }
    // Older systems keep a DOS date and time in four bytes under the other key.
    uint32_t packed = 0;
    DWORD size = sizeof packed;
    // Only a value of exactly four bytes is used; any other size leaves the date empty.
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", L"FirstInstallDateTime",
                     RRF_RT_REG_BINARY | RRF_RT_REG_DWORD, nullptr, &packed, &size) == ERROR_SUCCESS &&
        size == sizeof packed)
        return DosDateText(packed);
    return "";
}

std::string Env(const wchar_t* text) {
    wchar_t buffer[MAX_PATH] = {};
    DWORD n = ExpandEnvironmentStringsW(text, buffer, MAX_PATH);
    // ExpandEnvironmentStringsW returns the size it needs, including the terminator. A result of
    // 0, or more than MAX_PATH, gives an empty string.
    return n && n <= MAX_PATH ? WideToUtf8(buffer) : "";
}

}  // namespace

TSystemFacts Gather() {
    TSystemFacts f;
    f.owner = ReadMachineString("RegisteredOwner");
    f.organisation = ReadMachineString("RegisteredOrganization");
    f.installDate = InstallDate();
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (GetVersionExW(&os)) {
#pragma GCC diagnostic pop
        if (os.dwPlatformId == VER_PLATFORM_WIN32_NT)
            f.windowsType = "Windows NT";
        else if (os.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS)
            f.windowsType = os.dwMinorVersion >= 10 ? "Windows 98" : "Windows 95";
        else
            f.windowsType = "Windows 3.1x/32s";
        f.windowsVersion = std::to_string(os.dwMajorVersion) + "." + std::to_string(os.dwMinorVersion);
        // Only the low 16 bits of the build number are shown.
        f.windowsBuild = std::to_string(os.dwBuildNumber & 0xFFFF);
    }
    wchar_t buffer[MAX_PATH] = {};
    if (GetWindowsDirectoryW(buffer, MAX_PATH)) f.windowsPath = WideToUtf8(buffer);
    f.tempPath = Env(L"%TEMP%");
    // GetComputerNameW and GetUserNameW take the size in characters and overwrite it, so the size
    // is reset before each call on the reused buffer.
    DWORD size = MAX_PATH;
    if (GetComputerNameW(buffer, &size)) f.computerName = WideToUtf8(buffer);
    size = MAX_PATH;
    if (GetUserNameW(buffer, &size)) f.userName = WideToUtf8(buffer);
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    // Only processor types 386 and 486 get their own names; every other value reads as Pentium.
    f.cpuType = si.dwProcessorType == 386 ? "Intel 386" : si.dwProcessorType == 486 ? "Intel 486" : "Intel Pentium";
    ULARGE_INTEGER freeToCaller{}, total{}, totalFree{};
    // These are the volume's total free bytes, not the caller's quota. On failure, both fields are
    // left unset.
    if (GetDiskFreeSpaceExW(L"C:\\", &freeToCaller, &total, &totalFree)) {
        f.driveSize = static_cast<int64_t>(total.QuadPart);
        f.driveFree = static_cast<int64_t>(totalFree.QuadPart);
    }
    return f;
}

}  // namespace SystemInfo

TImage* MakeSplashPicture(TComponent* owner, TWinControl* parent, int left, int top, int width, int height) {
    auto* image = new TImage(owner);
    image->SetName("imgSplash");
    image->SetBounds(left, top, width, height);
    image->SetStretch(true);
    try {
        // Loaded before SetParent. Any std::exception from the load is caught, so the window is
        // still made.
        image->Picture().LoadFromResourceName(BrowserResourceModule(), "SPLASH");
    } catch (const std::exception&) {
        // The window goes without its picture.
    }
    image->SetParent(parent);
    return image;
}

TfrmAbout::TfrmAbout(TComponent* owner) : TForm(owner) {
    SetName("frmAbout");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(460, 360);
    // The splash picture at half its size.
    imgSplash = MakeSplashPicture(this, this, 12, 10, 200, 110);
    // Only a left press reaches PictureClicked, together with that press's shift state.
    imgSplash->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState shift, int, int) {
        if (button == TMouseButton::mbLeft) PictureClicked(shift);
    };
    lblVersion = new TLabel(this);
    lblVersion->SetName("lblVersion");
    lblVersion->SetBounds(226, 14, 220, 16);
    lblVersion->SetParent(this);
    pcAbout = MakeControl<TPageControl>(this, this, "", 12, 128, 436, 190);
    pcAbout->SetName("pcAbout");
    // Each change of tab lays both panels out again.
    pcAbout->OnChange = [this](TObject*) { LayOutPanels(); };
    auto page = [this](const char* name, const char* caption, const char* panelName, TPanel*& panel) {
        auto* sheet = new TTabSheet(this);
        sheet->SetName(name);
        sheet->SetPageControl(pcAbout);
        sheet->SetCaption(caption);
        panel = new TPanel(this);
        panel->SetName(panelName);
        panel->SetBevelOuter(bvNone);
        panel->SetBorderWidth(6);
        panel->SetAlign(alClient);
        panel->SetParent(sheet);
        return sheet;
    };
    tsAbout = page("tsAbout", "About", "pnlAbout", pnlAbout);
    tsSystem = page("tsSystem", "System Information", "pnlSystem", pnlSystem);
    lblAbout = new TLabel(this);
    lblAbout->SetName("lblAbout");
    lblAbout->SetAutoSize(false);
    lblAbout->SetWordWrap(true);
    lblAbout->SetAlign(alClient);
    lblAbout->SetText("[App Name] browses, organises and shows your pictures.");
    lblAbout->SetParent(pnlAbout);
    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(false);
    Memo1->SetScrollBars(TScrollStyle::ssBoth);
    Memo1->SetAlign(alClient);
    Memo1->SetParent(pnlSystem);
    // Its labels are padded to one length: the values line up in a fixed-pitch font only.
    Memo1->SetParentFont(false);
    btnOk = new TButton(this);
    btnOk->SetText("OK");
    btnOk->SetDefault(true);
    btnOk->SetCancel(true);
    btnOk->SetModalResult(mrOk);
    btnOk->SetBounds(186, 326, 88, 26);
    btnOk->SetParent(this);
}

void TfrmAbout::LayOutPanels() {
    for (TPanel* panel : {pnlAbout, pnlSystem}) {
        // Each panel leaves client alignment, gets a width and is aligned again, so its size is
        // worked out anew for the shown sheet.
        panel->SetAlign(alNone);
        panel->SetWidth(200);
        panel->SetAlign(alClient);
    }
}

void TfrmAbout::DoShow() {
    SetText(std::string("About ") + kApplicationTitle);
    lblVersion->SetText(kVersionText);
    ApplyGeneralFont(*this);
    // The memo takes the form's font after ApplyGeneralFont and then changes only the face and
    // pitch, so its size follows the general font.
    Memo1->Font().Assign(Font());
    Memo1->Font().SetName("Courier New");
    Memo1->Font().SetPitch(TFontPitch::fpFixed);
    std::string about = lblAbout->GetText();
    // Replaces only the first "[App Name]", whose length is 10. After the first showing the text
    // holds the title and stays the same.
    if (size_t at = about.find("[App Name]"); at != std::string::npos) about.replace(at, 10, kApplicationTitle);
    lblAbout->SetText(about);
    // Gathered again on each showing.
    Memo1->SetText(SystemInfo::Format(SystemInfo::Gather()));
    TForm::DoShow();
}

void TfrmAbout::PictureClicked(TShiftState shift) {
    // The release notes, for those who know where to click.
    if ((shift & ssCtrl) && (shift & ssShift)) ShowWhatsNewWindow();
}

void ShowAboutBox() {
    // The box lives on the stack for the modal run and is destroyed on return.
    TfrmAbout about(nullptr);
    about.ShowModal();
}

TfrmSplash::TfrmSplash(TComponent* owner) : TForm(owner) {
    SetName("frmSplash");
    SetBorderStyle(TFormBorderStyle::bsNone);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poScreenCenter);
    // The extra 4 in width leaves a 2-pixel border on each side of the picture. The extra 28 in
    // height leaves room below the picture for the version label at kSplashHeight+7.
    SetClientSize(kSplashWidth + 4, kSplashHeight + 28);
    auto* panel = new TPanel(this);
    panel->SetAlign(alClient);
    panel->SetParent(this);
    imgSplash = MakeSplashPicture(this, panel, 2, 2, kSplashWidth, kSplashHeight);
    lblVersion = new TLabel(this);
    lblVersion->SetName("lblVersion");
    lblVersion->SetText(kVersionText);
    lblVersion->SetBounds(10, kSplashHeight + 7, 200, 16);
    lblVersion->SetParent(panel);
    Timer1 = new TTimer(this);
    // Three seconds per tick; TimerFired runs once, because it disables the timer.
    Timer1->SetInterval(3000);
    Timer1->OnTimer = [this](TObject*) { TimerFired(); };
}

TfrmSplash::~TfrmSplash() {
    // The global is cleared only while it still points at this window, here and in DoClose, so it
    // never keeps a freed splash whichever way the splash ends.
    if (frmSplash == this) frmSplash = nullptr;
}

void TfrmSplash::TimerFired() {
    // Stopped first, so that no second tick arrives before Close takes effect.
    Timer1->SetEnabled(false);
    // The main window may be gone already (the program ending during the splash).
    if (frmBrowser) frmBrowser->SetEnabled(true);
    Close();
}

void TfrmSplash::DoClose(TCloseAction& action) {
    TForm::DoClose(action);
    // caFree makes the close free the window, which then runs the destructor.
    action = TCloseAction::caFree;
    if (frmSplash == this) frmSplash = nullptr;
}
