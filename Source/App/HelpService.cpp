#include "App/HelpService.h"

#include <windows.h>
#include <shellapi.h>

#include "Engine/Utils.h"
#include "Platform/ServiceSlot.h"
#include "Platform/SysUtils.h"

namespace {

bool ShellOpen(const std::string& path) {
    const auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(GetDesktopWindow(), L"open", Utf8ToWide(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    return result > 32;
}

TServiceSlot<THelpPageOpener>& Opener() {
    static TServiceSlot<THelpPageOpener> opener(ShellOpen);
    return opener;
}

// The topic's page in the user's browser; a page that is not there, or that the shell could not
// hand on, is said so.
void OpenHelpPage(int topic) {
    const std::string path = HelpFolder() + HelpPageName(topic);
    if (!FileExists(path)) {
        ShowErrorMessage("The help page \"" + path + "\" is missing. Installing the program again brings it back.");
        return;
    }
    if (!Opener().Get()(path)) ShowErrorMessage("An Error occurred while bringing up the help page \"" + path + "\".");
}

TServiceSlot<THelpService>& Service() {
    static TServiceSlot<THelpService> service(OpenHelpPage);
    return service;
}

}  // namespace

THelpService SetHelpService(THelpService service) {
    return Service().Replace(std::move(service));
}

THelpPageOpener SetHelpPageOpener(THelpPageOpener opener) { return Opener().Replace(std::move(opener)); }

void ShowHelpTopic(int topic) { Service().Get()(topic); }

void HelpGettingStarted() { ShowHelpTopic(5); }
void HelpKeyboardShortcuts() { ShowHelpTopic(kKeyboardShortcutsTopic); }
void HelpContentsAndIndex() { ShowHelpTopic(kHelpIndex); }
void HelpWhatIs() { ShowHelpTopic(2); }
void HelpSupport() { ShowHelpTopic(134); }

const std::vector<THelpTopic>& HelpTopics() {
    static const std::vector<THelpTopic> topics = {
        {2, "What Is Glimmora"},
        {5, "Getting Started"},
        {kKeyboardShortcutsTopic, "Keyboard Shortcuts"},
        {46, "Properties of Pictures and Stealth Drives"},
        {1002, "Group Rename"},
        {1001, "Group Keyword Assign"},
        {73, "Favorite Buttons"},
        {118, "Choosing a Favorite Folder"},
        {45, "Printing"},
        {44, "Sending Pictures by Mail"},
        {103, "Preferences: General"},
        {110, "Preferences: Browser"},
        {113, "Preferences: Slide Show"},
        {121, "Preferences: Favorite Directories"},
        {122, "Preferences: Keywords"},
        {123, "Preferences: Security"},
        {133, "Error Reports"},
        {134, "Support"},
    };
    return topics;
}

std::string HelpPageName(int topic) { return topic == kHelpIndex ? "index.html" : std::to_string(topic) + ".html"; }

std::string HelpFolder() { return ApplicationFolder() + "Help\\"; }
