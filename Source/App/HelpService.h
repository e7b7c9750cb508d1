// Help topics. Each request goes to a replaceable service, which by default opens the topic's
// page of the help shipped beside the program in the user's browser: Help\<topic>.html, and
// Help\index.html for the contents and index. The browser is reached through the shell's "open",
// itself replaceable, so that tests can see which page would be opened. Tests record the topics
// or the pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

// A topic number, or kHelpIndex for the contents and index.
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

// A topic the program asks for, with the title its page carries on the contents page.
struct THelpTopic {
    int number;
    const char* title;
};
// Every topic the program asks for, in the order of the contents page. A topic asked for that is
// not here has no page.
const std::vector<THelpTopic>& HelpTopics();
// The keyboard-shortcuts topic, whose page the build writes from the main window's commands.
constexpr int kKeyboardShortcutsTopic = 124;
// The name of a topic's page in the help folder: "<topic>.html", "index.html" for kHelpIndex.
std::string HelpPageName(int topic);
// The help folder beside the program, with its closing backslash.
std::string HelpFolder();

// Hands a page to the user's browser; false when that failed. The default asks the shell to
// "open" the page. Installs an opener and returns the one before; an empty one restores the default.
using THelpPageOpener = std::function<bool(const std::string& path)>;
THelpPageOpener SetHelpPageOpener(THelpPageOpener opener);

// The maker's home page (opened with OpenWebPage).
constexpr const char* kHomePage = "https://glimmora.example.com/";
