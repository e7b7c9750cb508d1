// Menu shortcuts: a key with modifiers bound to a menu item, shown after its caption and run
// by the form's key handling (TMenuShortCuts::IsShortCut) even while the item's menu is shut.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class TMenu;
class TMenuItem;

// Virtual-key code in the low byte, modifiers in the high bits.
using TShortCut = uint16_t;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

constexpr TShortCut ShortCut(WORD key, TShortCut modifiers = 0) {
    return static_cast<TShortCut>((key & 0xFF) | modifiers);
}

// "Ctrl+X", "F5", "Shift+Alt+Del" ...; empty for 0.
std::string ShortCutToText(TShortCut shortCut);

// The item's shortcut (0: none). Setting one shows it in the item's entry.
TShortCut MenuItemShortCut(const TMenuItem* item);
void SetMenuItemShortCut(TMenuItem* item, TShortCut shortCut);
// Forgets an item (its destructor calls this).
void ForgetMenuItemShortCut(const TMenuItem* item);

// The shortcut of a key message with the modifier keys held now (0 when it is no key down).
TShortCut ShortCutOfKeyMessage(const MSG& msg);

// The first item below `menu` (hidden ones too, as a hidden item's key still works) bound to
// `shortCut`; null when none.
TMenuItem* FindShortCutItem(TMenu* menu, TShortCut shortCut);
// When a menu item is bound to the key: the menus above it are told they open (their OnClick
// runs, which sets enabled states up) and the item is clicked when it and the menus above it
// are then enabled (a hidden item's key still works). True when an item was bound to the key,
// enabled or not.
bool MenuIsShortCut(TMenu* menu, const MSG& msg);
