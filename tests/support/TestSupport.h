// Shared test helpers: scripted message boxes, a recorded exception barrier.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Dialogs.h"

// Installed for every test program: message boxes are answered from a script (IDOK when the
// script is empty) and recorded; barrier exceptions are recorded instead of shown.
void InstallTestServices();

struct ScriptedBoxes {
    std::vector<TMessageBoxRequest> shown;
    std::deque<int> answers;
};
ScriptedBoxes& Boxes();

std::vector<std::string>& BarrierExceptions();

// The error report windows answered by the default modal service: InstallTestServices answers
// the report window (OK) without showing it, so a test that meets an error never waits on it.
int& ErrorReportsAnswered();

// The system's folder for temporary files, with its trailing backslash.
std::string TempFolder();
// Removes a folder (its path with or without the trailing "\\") and everything in it, read-only
// files included; an empty path removes nothing.
void RemoveTree(const std::string& folder);

// Writes the bytes as the whole file (created or replaced); false when that failed.
bool PutBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A 24-bit bottom-up BMP file around pixel rows already padded to four bytes.
std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rows);
// A BMP file of one colour (a COLORREF).
std::vector<uint8_t> SolidBmp(int width, int height, uint32_t color);
// Lets the message loop run until the condition holds (at most `ms` of real time).
bool PumpMessagesUntil(const std::function<bool()>& done, int ms);

// With GLIMMORA_SHOTS naming a folder, saves what the screen shows of a window there as
// "<name>.bmp" (for looking at a dialog); otherwise does nothing.
void SaveWindowShot(void* wnd, const std::string& name);

// The controls of a window (its children at every depth that show now) whose text the user
// cannot read whole: a push button whose caption leaves its focus rectangle, a check box, radio
// button or group box narrower than its caption, a label whose text wraps to more lines than it
// is high or runs past its edge, a control that reaches past its parent's client area, and a
// text control overlapping a sibling. Each as "class 'text': why".
std::vector<std::string> CutOffControls(void* wnd);

// Lets the message queue of this thread run dry.
void PumpMessages();
// A mouse button (VK_LBUTTON ...) held in this thread's key state for the span of a scope, as a
// press the system delivered would leave it; synthetic mouse messages do not change that state.
class THeldButton {
public:
    explicit THeldButton(int virtualKey);
    ~THeldButton();
    THeldButton(const THeldButton&) = delete;
    THeldButton& operator=(const THeldButton&) = delete;

private:
    int key_;
};
// A text's lines split at CR LF (a last line without its end included).
std::vector<std::string> SplitLines(const std::string& text);
