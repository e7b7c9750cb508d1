/*
 * Runs one background thread that asks the shell for the icons of the desktop, the My Computer
 * folder and at most 32 of its children. StartTreeIconWarmUp starts the thread only while none is
 * joinable, and EndTreeIconWarmUp joins it. The thread sets up COM for itself and swallows any
 * exception, so a failed warm-up only means the icons come up later.
 */
#include "App/TreeIconWarmUp.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <thread>

namespace {

// A std::thread still joinable when destroyed calls std::terminate, so EndTreeIconWarmUp has to
// run after a start and before static destruction.
std::thread warmUp;

// Not to hang the start on a machine with a very long list of drives and mapped folders.
constexpr int kMaxDrives = 32;

void AskIcons(LPCITEMIDLIST absolute) {
    SHFILEINFOW info{};
    // Two separate queries, one for the closed icon with the type name and one for the open icon.
    // The answers are thrown away.
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_TYPENAME);
    info = SHFILEINFOW{};
    SHGetFileInfoW(reinterpret_cast<LPCWSTR>(absolute), 0, &info, sizeof info,
                   SHGFI_PIDL | SHGFI_SYSICONINDEX | SHGFI_OPENICON);
}

void WarmUp() {
    // A zero ITEMIDLIST is the empty ID list, which names the desktop.
    const ITEMIDLIST empty{};
    AskIcons(&empty);  // the desktop
    LPITEMIDLIST drives = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives)) || !drives) return;
    AskIcons(drives);
    IShellFolder* desktop = nullptr;
    IShellFolder* folder = nullptr;
    if (SUCCEEDED(SHGetDesktopFolder(&desktop)) && desktop &&
        SUCCEEDED(desktop->BindToObject(drives, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&folder))) &&
        folder) {
        IEnumIDList* list = nullptr;
        if (folder->EnumObjects(nullptr, SHCONTF_FOLDERS, &list) == S_OK && list) {
            LPITEMIDLIST child = nullptr;
            for (int n = 0; n < kMaxDrives && list->Next(1, &child, nullptr) == S_OK && child; ++n) {
                // EnumObjects gives IDs relative to My Computer, and ILCombine makes the absolute
                // list that SHGFI_PIDL needs.
                if (LPITEMIDLIST absolute = ILCombine(drives, child)) {
                    AskIcons(absolute);
                    ILFree(absolute);
                }
                // The child ID is freed on every turn, even when ILCombine fails.
                CoTaskMemFree(child);
                child = nullptr;
            }
            list->Release();
        }
        folder->Release();
    }
    if (desktop) desktop->Release();
    CoTaskMemFree(drives);
}

}  // namespace

void StartTreeIconWarmUp() {
    // A second call while a thread is unjoined does nothing; after EndTreeIconWarmUp, a new call
    // starts another run.
    if (warmUp.joinable()) return;
    warmUp = std::thread([] {
        // Each thread needs its own COM initialisation. S_FALSE also counts as success and still
        // needs the balancing CoUninitialize.
        const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        try {
            WarmUp();
        } catch (...) {
            // Nothing is lost: the shell file system asks again for what it needs.
        }
        if (SUCCEEDED(com)) CoUninitialize();
    });
}

void EndTreeIconWarmUp() {
    if (warmUp.joinable()) warmUp.join();
}
