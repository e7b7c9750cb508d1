#include "App/HelpService.h"

#include "Engine/Utils.h"
#include "Platform/ServiceSlot.h"

namespace {

void NoHelpFile(int) { ShowInfoMessage("No help file is installed with this program."); }

TServiceSlot<THelpService>& Service() {
    static TServiceSlot<THelpService> service(NoHelpFile);
    return service;
}

}  // namespace

THelpService SetHelpService(THelpService service) {
    return Service().Replace(std::move(service));
}

void ShowHelpTopic(int topic) { Service().Get()(topic); }

void HelpGettingStarted() { ShowHelpTopic(5); }
void HelpKeyboardShortcuts() { ShowHelpTopic(124); }
void HelpContentsAndIndex() { ShowHelpTopic(kHelpIndex); }
void HelpWhatIs() { ShowHelpTopic(2); }
void HelpSupport() { ShowHelpTopic(134); }
