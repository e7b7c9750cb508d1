// What the batch file operations of TFileSystem (CopyFiles, MoveFiles, DeleteFiles, RenameFiles)
// need from the program around them: the confirmation preferences, the main window and its
// sorter mode, and how sizes and images are shown (TFileOpHost); the questions they ask and the
// progress they show (TFileOpWindows), whose windows live above the file systems
// (Engine/FileOpDialog.h, Engine/FileOpProgress.h). The main window installs both at start-up;
// without a host nothing is confirmed and no window is disabled, without the windows every
// question is answered Cancel and no progress shows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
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

// Answers of the questions (the modal results of their buttons).
enum : int {
    foaCancel = 1,
    foaSkipAll = 3,
    foaSkip = 4,
    foaYes = 5,
    foaYesToAll = 6,
};

// What a batch does, as its progress shows it.
enum : uint8_t { fpmCopy = 1, fpmMove = 2, fpmDelete = 3 };

// The progress of a batch: a bar of one step per item, the item under way and Cancel. While one
// exists it is the running batch's, reachable through RunningFileOpProgress() (the latest made).
class IFileOpProgress {
public:
    IFileOpProgress();
    virtual ~IFileOpProgress();
    IFileOpProgress(const IFileOpProgress&) = delete;
    IFileOpProgress& operator=(const IFileOpProgress&) = delete;

    // Shows the progress of `count` items; a single item fills the bar at once.
    virtual void Begin(int count) = 0;
    // One item is done.
    virtual void Step() = 0;
    // The bar's position (counting from 0) and its end.
    virtual int BarPosition() const = 0;
    virtual int BarMax() const = 0;
    // The item under way (`to` empty for a delete); within a batch of many small items the
    // window may draw them only now and then (`force` draws now).
    virtual void ShowPaths(const std::string& from, const std::string& to, bool force) = 0;
    // Cancel was pressed.
    virtual bool Cancelled() const = 0;
};

// The progress of the running batch, or null.
IFileOpProgress* RunningFileOpProgress();

// The windows of the batches, in the program those of Engine/FileOpDialog.h. Each question
// answers with one of the foa values above; a question that is not installed answers foaCancel.
struct TFileOpWindows {
    // Confirmations: foaYes or foaCancel; the "Don't show" box's state comes back in `dontShow`.
    // `permanent` of the `count` items to delete do not go to a recycle bin.
    std::function<int(const std::string& source, const std::string& destFolder, int count, bool& dontShow)> confirmCopy;
    std::function<int(const std::string& source, const std::string& destFolder, int count, bool& dontShow)> confirmMove;
    std::function<int(const std::string& oldPath, const std::string& newPath, bool& dontShow)> confirmRename;
    std::function<int(const std::string& path, int count, int permanent, bool& dontShow)> confirmDelete;
    // Errors of one item: foaSkip or foaCancel.
    std::function<int(const std::string& source, const std::string& destFolder)> copyError;
    std::function<int(const std::string& source, const std::string& destFolder)> moveError;
    std::function<int(const std::string& oldPath, const std::string& newName)> renameError;
    std::function<int(const std::string& path)> deleteError;
    // The overwrite question; `name` takes a new name when the user chose Rename. `notLast`
    // offers Skip All and Yes To All.
    std::function<int(IFSItem* source, IFSItem* existing, TRef<IFSItem> destFolder, std::string& name, bool notLast)>
        confirmOverwrite;
    // The progress of a batch (`title` heads the source path); without it the batch counts
    // its items unseen and is never cancelled.
    std::function<std::unique_ptr<IFileOpProgress>(uint8_t mode, const std::string& caption, const std::string& title)>
        openProgress;
};

// Installs the windows; returns the previous ones.
TFileOpWindows SetFileOpWindows(TFileOpWindows windows);
const TFileOpWindows& FileOpWindows();

// A broken promise of a caller (lists of unequal length, a rename across folders), with the
// source file and line.
GLIMMORA_EXCEPTION(EFileOpAssertion, Exception);

// What a copy, move or rename to that name in the folder would meet. A folder the disk holds is
// asked on the disk: the item there that the name would hit (also under another letter case, a
// dropped trailing dot or space, a short name), nothing when the disk has nothing, whatever the
// listing still shows; one the disk has and the listing does not know yet is listed again, and
// refused (EFSysCopyError) when still missing, so that nothing is ever written over unasked.
// Any other folder (a container's, one that is no place on the disk) answers from its listing.
TRef<IFSItem> FindExistingChild(IFSItem* folder, const std::string& name);

// Puts a complete file `name` into `folder`, replacing a file of that name only once the new one
// is whole: `write` fills a file made under a name of its own beside it and returns how many
// bytes it wrote, and the file, read back, must hold them all. Then the old file steps aside, the
// new one takes the name, `replaced` (when given) hears of the two, and the old one goes. A
// failure raises (what `write` raised, else EFSysCopyError `failure`) and leaves the old file
// under its name; should it not get its name back, it stays under the one it stepped aside to.
void PutWholeFile(IFSItem* folder, const std::string& name, const std::function<int64_t(TStream&)>& write,
                  const std::string& failure,
                  const std::function<void(IFSItem* old, IFSItem* fresh)>& replaced = nullptr);

// True while a batch runs; a second batch is refused meanwhile.
bool FileOperationRunning();
