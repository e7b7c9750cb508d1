// Stealth.Dir: the containers open at exit, mounted again at the next start; and the hidden
// test menu's container items.
#include <windows.h>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/SettingRoutines.h"
#include "App/StealthLoad.h"
#include "FileSys/CFileSystem.h"
#include "Engine/CompoundEdit.h"
#include "Components/TBButton.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Engine/Utils.h"
#include "Platform/CommonDialogs.h"
#include "Platform/StringList.h"
#include "Platform/SysUtils.h"

namespace StealthDirRules {

// A line of Stealth.Dir as the container's path: every "?" a blank, trimmed.
std::string CleanLine(std::string line) {
    for (char& c : line)
        if (c == '?') c = ' ';
    return Trim(line);
}

}  // namespace StealthDirRules

void TfrmBrowser::LoadStealthDriveList() {
    const std::string listFile = StealthDirFile();
    if (!FileExists(listFile)) {
        stealthListRead_ = true;
        return;
    }
    TStringList lines;
    lines.LoadFromFile(listFile);
    stealthListRead_ = true;
    keptStealthLines_.clear();
    std::string problems;
    remountingStealthDrives_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{remountingStealthDrives_};
    const std::string appPassword = UnscrambleText(Preferences->General().Password());
    for (int i = 0; i < lines.Count(); ++i) {
        const std::string path = StealthDirRules::CleanLine(lines[i]);
        lines.Put(i, path);
        if (path.empty() || IsStealthDriveOpen(path)) continue;
        auto keep = [&](const std::string& why) {
            keptStealthLines_.push_back(path + "?");
            if (!why.empty()) problems += path + ": " + why + "\r";
        };
        if (!FileExists(path)) {
            keep("the file is missing.");
            continue;
        }
        // Only a wrong password moves on to the next candidate. A cancelled load dialog or any
        // other failure skips this drive (its line is kept) and the others still mount.
        try {
            try {
                MountStealthDrive(path, "");
                continue;
            } catch (const EFSysInvalidPassword&) {
            }
            try {
                MountStealthDrive(path, appPassword);
                continue;
            } catch (const EFSysInvalidPassword&) {
            }
            try {
                if (!OpenStealthDrive(path)) keep("");
            } catch (const EFSysInvalidPassword&) {
                keep("");
                ShowInfoMessage("Invalid stealth drive password.\r\rRedivov oride '" + path + "' will not be loaded.");
            }
        } catch (const EAbort&) {
            keep("");
        } catch (const std::exception& e) {
            keep(e.what());
        }
    }
    if (!problems.empty()) ShowInfoMessage("These stealth drives could not be loaded:\r\r" + problems);
}

void TfrmBrowser::SaveStealthDriveList() {
    if (!stealthListRead_ && FileExists(StealthDirFile())) {
        // The run ended before the list was read (the start stopped short): its lines stay. A
        // list that can not be read now is not written over.
        TStringList old;
        old.LoadFromFile(StealthDirFile());
        keptStealthLines_.clear();
        for (int i = 0; i < old.Count(); ++i)
            if (std::string path = StealthDirRules::CleanLine(old[i]); !path.empty()) keptStealthLines_.push_back(path + "?");
        stealthListRead_ = true;
    }
    TStringList lines;
    std::vector<std::string> open;
    if (TFileSystem* chain = FileSystem()) {
        TRef<IFileSystem> fs = chain->GetFirst();
        for (fs = fs ? fs->GetNext() : fs; fs; fs = fs->GetNext()) open.push_back(fs->GetName());
    }
    for (const std::string& name : open) lines.Add(name);
    // Lines that could not be mounted at start stay for the next one, unless mounted since.
    for (const std::string& kept : keptStealthLines_) {
        bool mounted = false;
        for (const std::string& name : open) mounted |= SameText(name, kept);
        if (!mounted) lines.Add(kept);
    }
    // Written at every exit, empty when nothing is open, whether or not a list was there before.
    lines.SaveToFile(StealthDirFile());
}

// ---- the hidden test menu's items ---------------------------------------------------------------

void TfrmBrowser::Cut1Click() { AddSelectedItemsToCutCopy(1); }
void TfrmBrowser::Copy1Click() { AddSelectedItemsToCutCopy(2); }

void TfrmBrowser::LoadStealth1Click() { TfrmStealthLoad::AskNotShutDown(); }
void TfrmBrowser::LoadStealthOldVersion1Click() { TfrmStealthLoad::AskUpdateVersion(); }
// No exception is being handled here: the caption names no drive.
void TfrmBrowser::LoadStealthCorrupt1Click() { TfrmStealthLoad::ShowStealthError("?"); }

void TfrmBrowser::EditStealth1Click() {
    std::optional<std::string> file = ChooseStealthFile();
    if (!file) return;
    WriteSetting(Setting::StealthDirLocation, ExtractFilePath(*file));
    TCompoundEdit::Execute(*file);
}
