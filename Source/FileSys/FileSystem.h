// The mount chain: every mounted file system, the listeners that follow mounts, and the
// resolution of a textual path to the item of the file system that owns it.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "FileSys/FSIntf.h"
#include "FileSys/RecordList.h"

class TStringList;

class TFileSystem : public TObject {
public:
    TFileSystem();
    // Closes and releases what is still mounted, without events.
    ~TFileSystem() override;

    // Replays (fseMounted, root) for every mounted file system, then registers the listener.
    void AddListener(TFSNotifyEvent handler);
    void RemoveListener(TFSNotifyEvent handler);

    TRef<IFileSystem> GetFirst() const { return head_; }
    // Appends to the chain and sends fseMounted. A file system already in the chain (or none)
    // is refused: the result is false and nothing changes.
    bool Mount(IFileSystem* fs);
    // Takes the file system out of the chain (when it is there), sends fseUnmounted and closes it.
    void Unmount(IFileSystem* fs);
    bool IsMounted(IFileSystem* fs) const;

    // The item of a path; EFSysInvalidPath "%s not Mounted" when no file system owns it.
    TRef<IFSItem> GetItem(std::string path);
    // A stream on the file of a path; null when no file system owns the path.
    std::unique_ptr<TStream> OpenFile(std::string path, TFSOpenMode mode);
    void EmptyRecycleBins();
    // The owner of a path (which it may have rewritten to its inner form), or null.
    TRef<IFileSystem> FindOwner(std::string& path);

    // Batch operations over full paths (FileOps.cpp), each with its confirmation, progress window
    // and questions (the windows installed through FileOps.h). Destinations are full target paths. On return, and when they raise, the
    // lists hold exactly the pairs done; `replaced` receives the destinations that existed and
    // were overwritten by the user's choice. A pair whose source and destination are the same
    // item is dropped; a batch of only such pairs, or one that puts a source folder into
    // itself, is refused (EFSysCopyError) before anything happens.
    void CopyFiles(TStringList& sources, TStringList& dests, TStringList* replaced = nullptr);
    void MoveFiles(TStringList& sources, TStringList& dests, TStringList* replaced = nullptr);
    // Empties the list as it goes (an abort leaves the paths not deleted); the number deleted,
    // in `recycled` how many of them went to a recycle bin, and in `deletedPaths` the paths
    // deleted, in list order (also when it raises).
    int DeleteFiles(TStringList& paths, bool toRecycleBin, int* recycled = nullptr, TStringList* deletedPaths = nullptr);
    // When it raises, `stoppedAt` (when given) receives the old and new path of the pair it
    // stopped at (both empty when it stopped before the first, as a refused confirmation does).
    void RenameFiles(TStringList& oldPaths, TStringList& newPaths,
                     std::pair<std::string, std::string>* stoppedAt = nullptr);

private:
    void Notify(TFSEvent event, IFSItem* item);

    std::mutex listenersLock_;
    TRecordList listeners_;
    TRef<IFileSystem> head_;
};

// The process-wide chain, created by the first acquire and freed by the last release.
TFileSystem* AcquireFileSystem();
void ReleaseFileSystem();
// The instance while it exists, else null.
TFileSystem* FileSystem();
