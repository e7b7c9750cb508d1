// The animation control over the shell's common clips.
#include "Platform/ComCtrls.h"

#include <windows.h>
#include <commctrl.h>

TAnimate::TAnimate(TComponent* owner, int shellClip) : TWinControl(owner), clip_(shellClip) {}

void TAnimate::CreateParams(TCreateParams& p) {
    // The animation window class is registered once per process; the static initializer runs on
    // the first call only, before the first such window is created.
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_ANIMATE_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    TWinControl::CreateParams(p);
    p.className = ANIMATE_CLASSW;
    p.style |= ACS_CENTER | ACS_TRANSPARENT;
}

void TAnimate::InitializeWnd() {
    TWinControl::InitializeWnd();
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    // The clip is a resource id inside shell32: ACM_OPENW takes the module in WPARAM and the
    // resource id in LPARAM.
    if (!shell) shell = LoadLibraryW(L"shell32.dll");  // stays loaded with the program
    opened_ = shell && SendMessageW(Handle(), ACM_OPENW, reinterpret_cast<WPARAM>(shell),
                                    reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(clip_))) != 0;
    // Plays endlessly (-1) from frame 0 to the last (0xFFFF); playing_ can be true only when the
    // open succeeded.
    playing_ = opened_ && SendMessageW(Handle(), ACM_PLAY, WPARAM(-1), MAKELPARAM(0, 0xFFFF)) != 0;
}

void TAnimate::Stop() {
    // Harmless before the window exists: it only clears playing_.
    if (HandleAllocated() && playing_) SendMessageW(Handle(), ACM_STOP, 0, 0);
    playing_ = false;
}
