// The system clipboard receives a bitmap of a picture, nothing else of this program.
#pragma once

#include <windows.h>

class TKVImage;

namespace launch {

// Draws the picture into a new bitmap of its size and depth (its own colour table kept; depths
// a bitmap can not have take the screen's) and puts that on the clipboard as a device-independent
// bitmap, which the system also offers as CF_BITMAP. False when there is no picture, the bitmap
// or its memory can not be had, or another program holds the clipboard.
bool PutImageOnClipboard(HWND owner, const TKVImage& image);

}  // namespace launch
