// The program's entry: brings the long-lived objects up in order, handles the registration
// switches, keeps one copy running, asks the application password, shows the main window, runs
// the message loop and takes everything down again.
#pragma once

#include <optional>
#include <string>
#include <vector>

// How the program ended. Each early end that did not do its job has its own code; a "/Reg:" or
// "/Unreg" run that did ends with seNormal, as installers and scripts expect.
enum TStartupExit : int {
    seNormal = 0,          // the message loop ran and ended
    seAlreadyRunning = 10, // another copy runs
    sePassword = 12,       // the password prompt was cancelled or failed three times
    seImaging = 13,        // the imaging library did not start
    seIntro = 14,          // the intro window ended start-up
    seRegistration = 15,   // "/Reg:" or "/Unreg" could not write or remove every registry entry
};

// The whole run, from the loaded settings to the end; the result is the exit code.
int ProgramEntry(const std::vector<std::string>& params);

// True when another copy runs and this one must end (after saying so and bringing it forward).
bool CheckSingleInstance();

// True when the program must end: the prompt was cancelled or three passwords were wrong.
bool CheckStartupPassword();
// Up to three tries of the application password, each wrong one counted down in a box, the third
// announcing that the program closes; "-" (Cancel) ends the tries at once, without a box.
enum class TPasswordOutcome { Matched, Cancelled, Failed };
TPasswordOutcome AskApplicationPassword();
// The typed text on OK; "-" on Cancel or close, so a typed "-" is read as Cancel too.
inline constexpr const char* kPasswordCancelled = "-";
std::string PromptStartupPassword();
// The typed text equals the stored password, both upper-cased.
bool StartupPasswordMatches(const std::string& typed);

// The intro window when "Show Intro" is on; never ends start-up.
bool ShowIntroScreen();
// The splash window when "Show Splash" is on: on top while start-up goes on, its timer enables the
// main window and closes it.
void ShowSplashScreen();

// The start-up steps after the application object exists; false ends the program with `exitCode`.
bool InitializeApplication(const std::vector<std::string>& params, int& exitCode);
// After the main window is made: waits for the imaging library started by InitializeApplication;
// false (after saying so, with `exitCode` seImaging) when it does not run.
bool ImagingReady(int& exitCode);
// After the main window exists: enable it, mount the stealth drives again, apply the start switches.
void FinishStartup(const std::vector<std::string>& params);
// "-0" .. "-9", "-B", "-S", "-V" with their parameter.
void ProcessStartSwitches(const std::vector<std::string>& params);
// After the message loop, in reverse order of the start-up.
void ShutdownApplication();
