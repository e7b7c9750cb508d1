#include "App/HelpService.h"

#include "Engine/Utils.h"

namespace {

void NoHelpFile(int) { ShowInfoMessage("No help file is installed with this program."); }

THelpService& Service() {
    static THelpService service = NoHelpFile;
    return service;
}

}  // namespace

THelpService SetHelpService(THelpService service) {
    THelpService old = Service();
    Service() = service ? std::move(service) : THelpService(NoHelpFile);
    return old;
}

void ShowHelpTopic(int topic) { Service()(topic); }

void HelpGettingStarted() { ShowHelpTopic(5); }
void HelpKeyboardShortcuts() { ShowHelpTopic(124); }
void HelpContentsAndIndex() { ShowHelpTopic(kHelpIndex); }
void HelpWhatIs() { ShowHelpTopic(2); }
void HelpSupport() { ShowHelpTopic(134); }
