// The password prompt shared by start-up, the stealth-drive commands and the preferences dialog.
#pragma once

#include <optional>
#include <string>

#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

// The longest password the prompt takes.
inline constexpr int kMaxPasswordLength = 60;

class TfrmCheckPassword : public TForm {
public:
    explicit TfrmCheckPassword(TComponent* owner);

    TLabel* lblPassword;
    TEdit* txtPassword;
    TButton* btnOK;
    TButton* btnCancel;

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;

private:
    // Wide enough for its title (a container's whole path) and its prompt, within the screen.
    void FitToTexts();
};

// Shows the prompt modally with the caption and label; the typed text on OK, nothing on Cancel or
// close. (The application password's prompt reads a typed "-" as Cancel: PromptStartupPassword.)
std::optional<std::string> AskPassword(const std::string& caption, const std::string& label);
