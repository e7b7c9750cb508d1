// The release notes: a read-only rich text box from the top, OK and Print.
#pragma once

#include <string>
#include <vector>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

namespace WhatsNew {
// The notes, one line each.
const std::vector<std::string>& Lines();
}  // namespace WhatsNew

class TfrmWhatsNew : public TForm {
public:
    explicit TfrmWhatsNew(TComponent* owner);

    TMemo* reNotes;  // a rich edit box
    TButton* btnOK;
    TButton* btnPrint;

protected:
    void DoShow() override;
};

// The window, modally.
void ShowWhatsNewWindow();
