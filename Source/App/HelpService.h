// Help topics. The program ships no help file: each request goes to a replaceable service, which
// by default tells the user that no help is installed. Tests record the requests.
#pragma once

#include <functional>

// A topic number, or kHelpIndex for the index search.
constexpr int kHelpIndex = -1;
using THelpService = std::function<void(int topic)>;
// Installs a service and returns the one before; an empty one restores the default.
THelpService SetHelpService(THelpService service);
void ShowHelpTopic(int topic);

void HelpGettingStarted();     // topic 5
void HelpKeyboardShortcuts();  // topic 124
void HelpContentsAndIndex();   // the index
void HelpWhatIs();             // topic 2
void HelpSupport();            // topic 134

// The maker's home page (opened with OpenWebPage).
constexpr const char* kHomePage = "https://glimmora.example.com/";
