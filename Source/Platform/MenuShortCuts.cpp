#include "Platform/MenuShortCuts.h"

#include <map>
#include <vector>

#include "Platform/Menus.h"

namespace {

std::map<const TMenuItem*, TShortCut>& ShortCuts() {
    static std::map<const TMenuItem*, TShortCut> shortCuts;
    return shortCuts;
}

std::string KeyName(WORD key) {
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key));
    if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
    if (key >= VK_F1 && key <= VK_F24) return "F" + std::to_string(key - VK_F1 + 1);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD9) return "Num " + std::to_string(key - VK_NUMPAD0);
    switch (key) {
        case VK_BACK: return "BkSp";
        case VK_TAB: return "Tab";
        case VK_RETURN: return "Enter";
        case VK_ESCAPE: return "Esc";
        case VK_SPACE: return "Space";
        case VK_PRIOR: return "PgUp";
        case VK_NEXT: return "PgDn";
        case VK_END: return "End";
        case VK_HOME: return "Home";
        case VK_LEFT: return "Left";
        case VK_UP: return "Up";
        case VK_RIGHT: return "Right";
        case VK_DOWN: return "Down";
        case VK_INSERT: return "Ins";
        case VK_DELETE: return "Del";
        case VK_ADD: return "Num +";
        case VK_SUBTRACT: return "Num -";
        default: return {};
    }
}

TMenuItem* FindIn(TMenuItem* item, TShortCut shortCut) {
    for (int i = 0; i < item->Count(); ++i) {
        TMenuItem* child = item->Items(i);
        if (MenuItemShortCut(child) == shortCut) return child;
        if (TMenuItem* found = FindIn(child, shortCut)) return found;
    }
    return nullptr;
}

}  // namespace

std::string ShortCutToText(TShortCut shortCut) {
    if (shortCut == 0) return {};
    std::string text;
    if (shortCut & scShift) text += "Shift+";
    if (shortCut & scCtrl) text += "Ctrl+";
    if (shortCut & scAlt) text += "Alt+";
    return text + KeyName(static_cast<WORD>(shortCut & 0xFF));
}

TShortCut MenuItemShortCut(const TMenuItem* item) {
    auto it = ShortCuts().find(item);
    return it == ShortCuts().end() ? 0 : it->second;
}

void SetMenuItemShortCut(TMenuItem* item, TShortCut shortCut) {
    if (MenuItemShortCut(item) == shortCut) return;
    if (shortCut)
        ShortCuts()[item] = shortCut;
    else
        ShortCuts().erase(item);
    // The entry shows the key after the caption: have it drawn again.
    const std::string caption = item->Caption();
    item->SetCaption(caption + " ");
    item->SetCaption(caption);
}

void ForgetMenuItemShortCut(const TMenuItem* item) { ShortCuts().erase(item); }

TShortCut ShortCutOfKeyMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) return 0;
    TShortCut modifiers = 0;
    if (GetKeyState(VK_SHIFT) < 0) modifiers |= scShift;
    if (GetKeyState(VK_CONTROL) < 0) modifiers |= scCtrl;
    if (GetKeyState(VK_MENU) < 0 || (msg.lParam & (1 << 29))) modifiers |= scAlt;
    return ShortCut(static_cast<WORD>(msg.wParam), modifiers);
}

TMenuItem* FindShortCutItem(TMenu* menu, TShortCut shortCut) {
    if (!menu || shortCut == 0) return nullptr;
    return FindIn(menu->Items(), shortCut);
}

bool MenuIsShortCut(TMenu* menu, const MSG& msg) {
    TMenuItem* item = FindShortCutItem(menu, ShortCutOfKeyMessage(msg));
    if (!item) return false;
    std::vector<TMenuItem*> parents;
    for (TMenuItem* p = item->Parent(); p && p != menu->Items(); p = p->Parent()) parents.push_back(p);
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) (*it)->Click();
    // An item inside a disabled sub-menu cannot be reached either.
    bool enabled = item->Enabled();
    for (TMenuItem* p : parents) enabled = enabled && p->Enabled();
    if (enabled) item->Click();
    return true;
}
