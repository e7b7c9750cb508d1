/*
 * Turns the command-line switches into registry work. Each "/Reg" parameter's letters become a
 * file-type mask and a folder-verb mask, which are handed to RegisterFileTypes. "/Unreg" removes
 * every registration and the settings. Parameters run in the order given, and a later "/Reg"
 * replaces an earlier one, since RegisterFileTypes first unregisters everything.
 */
#include "App/RegistrationSwitches.h"

#include "App/SettingRoutines.h"
#include "App/ShellRegistration.h"
#include "Engine/Preferences.h"
#include "Platform/SysUtils.h"

namespace {

struct TLetterBits {
    char letter;
    uint32_t fileBits;
};
const TLetterBits kLetterBits[] = {
    {'A', 0x1E},   {'B', 0x60},    {'C', 0x180},    {'D', 0x200},    {'E', 0x400},     {'F', 0x800},
    {'G', 0x1000}, {'H', 0x3E000}, {'I', 0x40000}, {'J', 0x80000}, {'K', 0x100000},
};

}  // namespace

TRegisterMasks RegisterMasksFromLetters(const std::string& letters) {
    TRegisterMasks masks;
    // This bit is in the file mask whatever letters are given; a character absent from the table,
    // such as ':' in "/Reg:AB", adds nothing.
    masks.fileMask = 0x2;
    for (const TLetterBits& lb : kLetterBits)
        if (letters.find(lb.letter) != std::string::npos) masks.fileMask |= lb.fileBits;
    if (letters.find('1') != std::string::npos) masks.shellMask |= kShellBrowse;
    if (letters.find('2') != std::string::npos) masks.shellMask |= kShellSlideShow;
    return masks;
}

bool ParseRegisterLetters(const std::string& letters) {
    TRegisterMasks masks = RegisterMasksFromLetters(letters);
    return RegisterFileTypes(masks.fileMask, masks.shellMask);
}

bool UnregisterAll() {
    const bool ok = RegisterFileTypes(0, 0);
    DeleteAllSettings();
    return ok;
}

bool ProcessRegistrationSwitches(const std::vector<std::string>& params, bool* succeeded) {
    bool handled = false;
    bool ok = true;
    for (const std::string& param : params) {
        if (param.size() >= 4 && SameText(std::string_view(param).substr(0, 4), "/Reg")) {
            // The call comes before && so every switch runs even after one has failed.
            ok = ParseRegisterLetters(UpperCase(param).substr(4)) && ok;
            handled = true;
        } else if (SameText(param, "/Unreg")) {
            ok = UnregisterAll() && ok;
            RemoveSettingsOnExit = true;
            handled = true;
        }
    }
    if (succeeded) *succeeded = ok;
    return handled;
}
