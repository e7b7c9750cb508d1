// The main window's commands with their keys, read from its command table without a window: the
// keyboard-shortcuts help page is written from them when the program is built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TBrowserCommandKey {
    uint16_t shortCut;  // the key with its modifiers (Platform/MenuShortCuts.h)
    bool anyModifiers;  // read with any modifiers held
};

struct TBrowserCommandKeys {
    std::string name;
    std::vector<TBrowserCommandKey> keys;  // the menu key first, then the keys read before the controls
};

// Every command that has a key, in the table's order.
std::vector<TBrowserCommandKeys> BrowserCommandKeys();
