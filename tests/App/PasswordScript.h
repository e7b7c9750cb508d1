// Answers the password prompt from a script: each entry a text typed and OK, or nothing for
// Cancel; other modal forms are cancelled. Installed for as long as the object lives.
#pragma once

#include <deque>
#include <optional>
#include <string>

#include "App/PasswordPrompt.h"
#include "Platform/Dialogs.h"

class TPasswordScript {
public:
    TPasswordScript() {
        SetModalService([this](TForm& form) -> std::optional<int> {
            auto* prompt = dynamic_cast<TfrmCheckPassword*>(&form);
            if (!prompt || answers.empty()) return mrCancel;
            ++prompts;
            labels.push_back(prompt->lblPassword->GetText());
            std::optional<std::string> a = answers.front();
            answers.pop_front();
            if (!a) return mrCancel;
            prompt->txtPassword->SetText(*a);
            return mrOk;
        });
    }
    ~TPasswordScript() { SetModalService({}); }
    TPasswordScript(const TPasswordScript&) = delete;
    TPasswordScript& operator=(const TPasswordScript&) = delete;

    std::deque<std::optional<std::string>> answers;
    std::deque<std::string> labels;  // the prompt's label at each answer
    int prompts = 0;
};
