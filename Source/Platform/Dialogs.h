// Message boxes go through one replaceable service, so tests can answer them.
#pragma once

#include <functional>
#include <optional>
#include <string>

struct TMessageBoxRequest {
    std::string text;
    std::string caption;
    unsigned flags = 0;  // MB_* flags
    void* owner = nullptr;  // the owner window (HWND); none: the active window of this thread
};

// Returns the button pressed (IDOK, IDYES, ...).
using TMessageBoxService = std::function<int(const TMessageBoxRequest&)>;

// Installs a service; returns the previous one. An empty service restores the system's box.
TMessageBoxService SetMessageBoxService(TMessageBoxService service);

// Shows a message box through the current service. The owner is the active window of this thread.
// An empty caption means the application's title.
int AppMessageBox(const std::string& text, const std::string& caption, unsigned flags);
// The same, owned by that window (an HWND): a window that stays on top keeps its boxes above it.
int AppMessageBox(const std::string& text, const std::string& caption, unsigned flags, void* owner);

// The application's title: the executable's name until the application object sets another.
std::string AppTitle();
void SetAppTitle(const std::string& title);

// Plays a MessageBeep sound through the service layer too (tests may silence or record it).
using TBeepService = std::function<void(unsigned type)>;
TBeepService SetBeepService(TBeepService service);
void AppBeep(unsigned type);

// Modal forms go through a replaceable service too: TForm::ShowModal asks it first; a value is
// the modal result and no window is shown (a test may fill fields of the form before answering);
// no value runs the real modal loop. Installs a service; returns the previous one.
class TForm;
using TModalService = std::function<std::optional<int>(TForm& form)>;
TModalService SetModalService(TModalService service);
std::optional<int> AskModalService(TForm& form);
