// The about window with its system information (which the error report appends too), and the
// splash window shown while the program starts.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

struct TSystemFacts {
    std::string owner, organisation, windowsType, windowsVersion, windowsBuild, installDate, windowsPath, tempPath,
        computerName, userName, cpuType;
    // Drive C: in bytes; -1 when unknown.
    int64_t driveSize = -1, driveFree = -1;
};

namespace SystemInfo {
// "1,234 KB" below 10 MB, "1,234 MB" from there; "unknown" for -1.
std::string DriveSizeText(int64_t bytes);
// The memo's lines, each label padded to 25 characters; an empty value reads "unknown".
std::string Format(const TSystemFacts& facts);
// "YYYY-MM-DD" of a DOS date and time packed as date << 16 | time; "" when it is no date.
std::string DosDateText(uint32_t packed);
// What this machine says. Owner, organisation and install date come from the NT key first.
TSystemFacts Gather();
}  // namespace SystemInfo

// The splash picture from the program's resources on `parent`, stretched to the bounds; without
// the resource the control stays empty.
TImage* MakeSplashPicture(TComponent* owner, TWinControl* parent, int left, int top, int width, int height);
inline constexpr int kSplashWidth = 400, kSplashHeight = 220;

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* owner);
    TImage* imgSplash;
    TLabel* lblVersion;
    // Two pages: the about text on its panel, and the system information on its own.
    TPageControl* pcAbout;
    TTabSheet* tsAbout;
    TTabSheet* tsSystem;
    TPanel* pnlAbout;
    TPanel* pnlSystem;
    TLabel* lblAbout;
    TMemo* Memo1;
    TButton* btnOk;
    // Another page chosen: both text panels go to 200 pixels wide, then fill their page again.
    void LayOutPanels();
    // A left press on the picture (or a double click): with Ctrl and Shift held, the release notes.
    void PictureClicked(TShiftState shift);

protected:
    void DoShow() override;
};

// The about window, modally.
void ShowAboutBox();

class TfrmSplash : public TForm {
public:
    explicit TfrmSplash(TComponent* owner);
    ~TfrmSplash() override;
    TImage* imgSplash;
    TLabel* lblVersion;
    TTimer* Timer1;
    // The timer's end: enables the main window when it is still there, and closes.
    void TimerFired();

protected:
    void DoClose(TCloseAction& action) override;
};
