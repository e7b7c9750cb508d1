// The properties of a stealth drive as the folder tree shows it: where its container file lies,
// and the button that changes its password.
#pragma once

#include <string>

#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmProperties_Drives : public TForm {
public:
    explicit TfrmProperties_Drives(TComponent* owner);

    // The name shown at the top of the page and the container file's path, shortened with an
    // ellipsis in its middle when it is wider than its label.
    void SetDrive(const std::string& name, const std::string& path);

    TPageControl* pcProperties;
    TTabSheet* tsGeneral;
    TLabel* lblName;
    TLabel* lblPath;
    TButton* Button1;  // "Change Password": its handler is the caller's, which knows the drive
    TButton* btnOk;
    TButton* btnHelp;

    void btnHelpClick();

protected:
    void CreateParams(TCreateParams& params) override;
};
