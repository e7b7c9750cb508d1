// The about window with its system information (which the error report appends too), and the
// splash window shown while the program starts.
#pragma once

#include <cstdint>
#include <string>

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
// What this machine says. Owner, organisation and install date come from the NT key first.
TSystemFacts Gather();
}  // namespace SystemInfo

class TfrmAbout : public TForm {
public:
    explicit TfrmAbout(TComponent* owner);
    TLabel* lblVersion;
    TLabel* lblAbout;
    TMemo* Memo1;
    TButton* btnOk;

protected:
    void DoShow() override;
};

// The about window, modally.
void ShowAboutBox();

class TfrmSplash : public TForm {
public:
    explicit TfrmSplash(TComponent* owner);
    ~TfrmSplash() override;
    TLabel* lblVersion;
    TTimer* Timer1;
    // The timer's end: enables the main window when it is still there, and closes.
    void TimerFired();

protected:
    void DoClose(TCloseAction& action) override;
};
