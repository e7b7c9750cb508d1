// The column order of the file list, stored and restored by the hidden test menu.
#include <windows.h>
#include <commctrl.h>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/KVPreview.h"
#include "Engine/KVStatusBar.h"
#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/SysUtils.h"

// ---- column order of the hidden test menu ------------------------------------------------

namespace {

// The value "Order" of HKEY_CURRENT_USER\test\Columns (the key is made when missing).
std::string ReadOrderText() {
    // The key is opened or created with read access only. Any failure returns empty text, which
    // ParseColumnOrder turns into the plain order 0, 1, 2 and so on.
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, nullptr, 0, KEY_READ, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return {};
    wchar_t buffer[1024] = {};
    // The size passed is one wchar_t short of the buffer. The buffer starts zeroed, so even a
    // value that fills the space leaves a terminating zero at its end.
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    std::string text;
    // Only a string value is read. A value of any other type leaves the text empty.
    if (RegQueryValueExW(key, L"Order", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
        text = WideToUtf8(buffer);
    RegCloseKey(key);
    return text;
}

void WriteOrderText(const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"test\\Columns", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring w = Utf8ToWide(text);
    // The byte count includes the terminating zero. For "1,0" that is (3 + 1) * 2 = 8 bytes.
    RegSetValueExW(key, L"Order", 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace

// Takes comma-separated numbers, one per column. Empty text gives 0..count-1. A piece that is not
// a number becomes 0, columns left without a piece keep 0, and pieces past count are ignored. For
// example, "2,0,1" with count 3 gives {2,0,1}, while "2,0" gives {2,0,0}.
std::vector<int> ParseColumnOrder(const std::string& stored, int count) {
    std::vector<int> order(static_cast<size_t>(count));
    if (stored.empty()) {
        for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
        return order;
    }
    std::string rest = stored;
    for (int i = 0; i < count && !rest.empty(); ++i) {
        const size_t comma = rest.find(',');
        const std::string piece = rest.substr(0, comma);
        order[static_cast<size_t>(i)] = StrToIntDef(piece, 0);
        // With no comma left, the piece just read was the whole rest, so the rest is emptied and
        // the loop ends.
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return order;
}

// The plain order is filled in first, then the list is asked to overwrite it with its displayed
// order.
void TfrmBrowser::WriteColumnOrder() {
    const int n = panes_.ListView1->Columns().Count();
    if (n < 1) return;
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    // When the list does not tell its order, nothing is stored.
    if (!SendMessageW(panes_.ListView1->Handle(), LVM_GETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(order.data())))
        return;
    std::string text;
    // With n at least 1 the text always has a trailing comma, so pop_back always has a character
    // to remove. For example, {1,0,2} becomes "1,0,2".
    for (int v : order) text += std::to_string(v) + ",";
    text.pop_back();
    WriteOrderText(text);
}

void TfrmBrowser::ReadColumnOrder() {
    const int n = panes_.ListView1->Columns().Count();
    if (n < 1) return;
    // A short or garbled stored value still gives n entries here. The check below decides whether
    // they are applied.
    std::vector<int> order = ParseColumnOrder(ReadOrderText(), n);
    // Only an order that names every column once is applied; anything else leaves the list as it is.
    std::vector<bool> seen(static_cast<size_t>(n), false);
    for (int v : order) {
        // A value out of range or seen twice rejects the whole order. The {2,0,0} from a two-piece
        // value fails on the second 0.
        if (v < 0 || v >= n || seen[static_cast<size_t>(v)]) return;
        seen[static_cast<size_t>(v)] = true;
    }
    // Repaint after the order is set, so the list is drawn in the new order.
    SendMessageW(panes_.ListView1->Handle(), LVM_SETCOLUMNORDERARRAY, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(order.data()));
    panes_.ListView1->Repaint();
}
