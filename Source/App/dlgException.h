// The error report window: what went wrong, where and when, with buttons to print, mail or save
// the report. The handler shows one at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/CommonDialogs.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

struct TErrorReportFacts {
    std::string title, version, className, message, module;
    void* address = nullptr;
    std::string fileDate;    // the executable's date, long date and short time
    std::string now;         // the same for now
    std::string systemInfo;  // empty: the section is left out
};

// The report's text, lines joined by CR LF.
std::string BuildErrorReportText(const TErrorReportFacts& facts);
// "Error Message 12-3-26 9;05 pm.txt": the name the save dialog proposes.
std::string ErrorReportFileName(int year, int month, int day, int hour, int minute);
// The long date then the short time of the user's locale, for a local time.
std::string LongDateShortTime(const SYSTEMTIME& t);

class TfrmException : public TForm {
public:
    explicit TfrmException(TComponent* owner);

    TLabel* lblErrorLocation;
    TButton* btnOK;
    TButton* btnDetails;
    TButton* btnPrint;
    TButton* btnEMail;
    TButton* btnSaveToFile;
    TButton* btnHelp;
    TMemo* memError;
    TSaveDialog* dlgSave;

    static constexpr int kCollapsedHeight = 89;
    static constexpr int kExpandedHeight = 432;
    static constexpr const char* kSupportAddress = "support@glimmora.invalid";

    // Fills the window and shows it modally.
    void BuildReport(const std::string& title, const std::string& version, const std::string& className,
                     const std::string& message, const std::string& module, void* address = nullptr);
    // Fills the window without showing it.
    void FillReport(const TErrorReportFacts& facts);
    bool Expanded() const { return expanded_; }
    void ToggleDetails();
    void SaveToFile();
    void SendEMail();
    void PrintText();

    // The system information that ends the report (replaceable for tests); empty leaves it out.
    static std::function<std::string()>& SystemInformation();

protected:
    void DoShow() override;

private:
    void CentreVertically();
    std::string title_;
    bool expanded_ = false;
};
