// Shared test helpers: scripted message boxes, a recorded exception barrier.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Dialogs.h"

// Installed for every test program: message boxes are answered from a script (IDOK when the
// script is empty) and recorded; barrier exceptions are recorded instead of shown.
void InstallTestServices();

struct ScriptedBoxes {
    std::vector<TMessageBoxRequest> shown;
    std::deque<int> answers;
};
ScriptedBoxes& Boxes();

std::vector<std::string>& BarrierExceptions();

// The system's folder for temporary files, with its trailing backslash.
std::string TempFolder();
// Removes a folder (its path ending in "\\") and everything in it.
void RemoveTree(const std::string& folder);

// Writes the bytes as the whole file (created or replaced).
void PutBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A 24-bit bottom-up BMP file around pixel rows already padded to four bytes.
std::vector<uint8_t> Bmp24File(int width, int height, const std::vector<uint8_t>& rows);
// A BMP file of one colour (a COLORREF).
std::vector<uint8_t> SolidBmp(int width, int height, uint32_t color);
// Lets the message loop run until the condition holds (at most `ms` of real time).
bool PumpMessagesUntil(const std::function<bool()>& done, int ms);
