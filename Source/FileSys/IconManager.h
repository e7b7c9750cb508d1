// The process-wide cache of type names, file-type rows and system icon indexes, one entry per
// extension met, asked by every item for its type information (never touching the disk).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

class IFSItem;

struct TFileTypeData {
    uint8_t row = 0;
    int iconIndex = 0;
    int openIconIndex = 0;
    std::string typeName;
};

class TIconManager {
public:
    TIconManager();
    TFileTypeData GetTypeInfo(IFSItem* item);
    // The entry of a key (".JPG", "", "<Folder>", "<Drive>"), made on first use.
    TFileTypeData GetKeyInfo(const std::string& key);

private:
    struct KeyLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::mutex lock_;
    std::map<std::string, TFileTypeData, KeyLess> cache_;
};

TIconManager& IconManager();

// Start-up: the system image lists and the cache's first entries (folder, drive, the ".JPG"
// type) are made on a worker thread while the rest of the program comes up; whoever asks for
// them meanwhile waits for that thread's answer. EndShellIconWarmUp waits for the thread; both
// may be called more than once.
void StartShellIconWarmUp();
void EndShellIconWarmUp();
