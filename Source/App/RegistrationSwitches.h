// The command-line switches "/Reg:<letters>" and "/Unreg", which register or remove the shell
// file types and then end the program without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TRegisterMasks {
    uint32_t fileMask = 0;
    uint32_t shellMask = 0;
};

// The masks that the (upper-cased) rest of a "/Reg" parameter selects: letters "A" to "K" pick
// file types, "1" the Browse verb and "2" the SlideShow verb, anywhere and in any order.
TRegisterMasks RegisterMasksFromLetters(const std::string& letters);

// Builds the masks and registers them (RegisterFileTypes). False when a key could not be written.
bool ParseRegisterLetters(const std::string& letters);

// Removes every registration and deletes the program's settings. False when a registration could
// not be removed.
bool UnregisterAll();

// Carries out every "/Reg..." and "/Unreg" parameter in order; the parameters do not include the
// program name. True when any was handled (the program then ends); `succeeded`, when given, tells
// whether every one of them did all its work.
bool ProcessRegistrationSwitches(const std::vector<std::string>& params, bool* succeeded = nullptr);
