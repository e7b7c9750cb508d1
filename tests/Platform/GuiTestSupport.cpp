#include "GuiTestSupport.h"

#include "Platform/SysUtils.h"

std::string WindowText(HWND wnd) {
    wchar_t buffer[512] = {};
    GetWindowTextW(wnd, buffer, 512);
    return WideToUtf8(buffer);
}

void Pump() { Application->ProcessMessages(); }

std::unique_ptr<TForm> MakeForm(int clientWidth, int clientHeight) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetClientSize(clientWidth, clientHeight);
    return form;
}
