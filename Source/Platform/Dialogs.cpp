#include "Platform/Dialogs.h"

#include <windows.h>

#include "Platform/SysUtils.h"

namespace {
TMessageBoxService gBox;
TBeepService gBeep;
}  // namespace

TMessageBoxService SetMessageBoxService(TMessageBoxService service) {
    std::swap(gBox, service);
    return service;
}

int AppMessageBox(const std::string& text, const std::string& caption, unsigned flags) {
    TMessageBoxRequest request{text, caption, flags};
    if (gBox) return gBox(request);
    HWND owner = GetActiveWindow();
    return MessageBoxW(owner, Utf8ToWide(text).c_str(), Utf8ToWide(caption).c_str(), flags);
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
