// What the windows of this folder (mail, CD player) use of the program above them: single
// settings, status messages and help. The program installs its host at start; without one,
// settings read as their defaults and the rest does nothing.
#pragma once

#include <string>

#include "Engine/SettingsTable.h"

class IShowHost {
public:
    virtual ~IShowHost() = default;
    // A row of the settings table: its stored value, or its default.
    virtual std::string ReadSetting(const TTextSetting& setting) = 0;
    virtual void WriteSetting(const TTextSetting& setting, const std::string& value) = 0;
    // The main window's transient status message; `sound` is a MessageBeep type, -1 for none.
    virtual void StatusMessage(const std::string& text, int sound) = 0;
    virtual void HelpTopic(int topic) = 0;
};

IShowHost& ShowHost();
// Installs a host (nullptr: the silent one); returns the one before.
IShowHost* SetShowHost(IShowHost* host);
