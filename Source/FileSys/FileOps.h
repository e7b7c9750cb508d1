// What the batch file operations of TFileSystem (CopyFiles, MoveFiles, DeleteFiles, RenameFiles)
// need from the program around them: the confirmation preferences, the main window and its
// sorter mode, and how sizes and images are shown. The program installs it at start-up; without
// it nothing is confirmed and no window is disabled.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "FileSys/FSIntf.h"
#include "Platform/SysUtils.h"

class TWinControl;

// Bits of the general options that switch the confirmations on.
enum : int {
    kConfirmMoveBit = 12,
    kConfirmCopyBit = 13,
    kConfirmRenameBit = 14,
    kConfirmDeleteBit = 15,
};

struct TFileOpHost {
    std::function<bool(int bit)> getOption;
    std::function<void(int bit, bool on)> setOption;
    // The window a batch disables while it runs (null: none).
    std::function<HWND()> mainWindow;
    // While the main window is in sorter mode the progress shows in its status bar instead:
    // `statusProgress(true)` there shows the bar and answers true when it did.
    std::function<bool()> sorterMode;
    std::function<bool(bool show)> statusProgress;
    // Called once per pair and once per file inside a folder copy, after the pending messages
    // ran and before Cancel is looked at (position: the progress bar's, counting from 0).
    std::function<void(int position, int max)> onProgress;
    std::function<std::string(int64_t size)> formatSize;
    std::function<std::string(const TFSFileTime& time)> formatTime;
    // Shows the image of an item inside a frame of the overwrite question.
    std::function<void(TWinControl* frame, IFSItem* item)> showPreview;
};

// Installs the host; returns the previous one.
TFileOpHost SetFileOpHost(TFileOpHost host);
const TFileOpHost& FileOpHost();

// A broken promise of a caller (lists of unequal length, a rename across folders), with the
// source file and line.
GLIMMORA_EXCEPTION(EFileOpAssertion, Exception);

// The child of that name, also when the disk has it and the folder's listing does not know it
// yet (the listing is read again then): a copy must never overwrite without asking.
TRef<IFSItem> FindExistingChild(IFSItem* folder, const std::string& name);

// True while a batch runs; a second batch is refused meanwhile.
bool FileOperationRunning();
