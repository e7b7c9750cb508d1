#include "Platform/Dialogs.h"

#include <windows.h>

#include "Platform/SysUtils.h"

namespace {
TMessageBoxService gBox;
TBeepService gBeep;
TModalService gModal;
std::string gTitle;
bool gTitleSet = false;
}  // namespace

std::string AppTitle() {
    if (gTitleSet) return gTitle;
    std::string name = ExtractFileName(ApplicationExeName());
    std::string ext = ExtractFileExt(name);
    return name.substr(0, name.size() - ext.size());
}

void SetAppTitle(const std::string& title) {
    gTitle = title;
    gTitleSet = true;
}

TMessageBoxService SetMessageBoxService(TMessageBoxService service) {
    std::swap(gBox, service);
    return service;
}

int AppMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    return AppMessageBox(text, caption, flags, nullptr);
}

int AppMessageBox(const std::string& text, const std::string& caption, unsigned flags, void* owner) {
    TMessageBoxRequest request{text, caption.empty() ? AppTitle() : caption, flags, owner};
    if (gBox) return gBox(request);
    HWND wnd = owner ? static_cast<HWND>(owner) : GetActiveWindow();
    return MessageBoxW(wnd, Utf8ToWide(request.text).c_str(), Utf8ToWide(request.caption).c_str(), flags);
}

TBeepService SetBeepService(TBeepService service) {
    std::swap(gBeep, service);
    return service;
}

void AppBeep(unsigned type) {
    if (gBeep)
        gBeep(type);
    else
        MessageBeep(type);
}

TModalService SetModalService(TModalService service) {
    std::swap(gModal, service);
    return service;
}

std::optional<int> AskModalService(TForm& form) {
    if (!gModal) return std::nullopt;
    TModalService service = gModal;  // the service may replace itself while it runs
    return service(form);
}
