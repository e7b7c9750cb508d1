// Small conversions the windows share.
#pragma once

#include <cstdint>
#include <string>

// The drive path of a path as the folder tree displays it: "My Computer\C?" gives "C:\",
// "My Computer\Pictures.vkd?\Trips" gives "Pictures:\Trips". A text without "?" is returned as it is.
std::string DrivePathFromDisplayPath(const std::string& text);

// The number of colours for a screen depth: 2 to the power of bits x planes, as a 32-bit shift
// whose count wraps at 32 (so 32 bits give 1).
uint32_t ColorCountFromDepth(int bitsPerPixel, int planes);

// ColorCountFromDepth of the screen.
uint32_t GetScreenColorDepth();
