// Helpers the files of the disk file system share.
#pragma once

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileSys/IdList.h"
#include "FileSys/FSIntf.h"
#include "FileSys/ShellUtils.h"

class TNSFileSystem;

namespace nsfs {

// One shell file operation, silent and without any dialog (but for the question of DeleteFlags);
// true when all of it was done.
bool ShellOperation(UINT func, const std::string& from, const std::string* to, FILEOP_FLAGS extra);
// The extra flags of a delete: to the recycle bin, the shell still asks before it deletes for
// good what the bin can not take (a drive without one, a file too large for it, under Wine a
// home folder without a trash), where it would otherwise do so silently; No keeps the item and
// fails the delete.
FILEOP_FLAGS DeleteFlags(bool toRecycleBin);
// The ID list of an item: its own record, read with its parent's folder object.
std::unique_ptr<TIdList> ListFor(TNSFileSystem* fs, IFSItem* parent, const uint8_t* record);
TFSFileTime FromFileTime(const FILETIME& t);
bool ReadAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);

// One record of a folder's enumeration with what the listing learns of it.
struct Found {
    shell::TPidl pidl;
    SFGAOF attrs = 0;      // the asked attributes the record has
    bool refused = false;  // the shell gave no attributes: the record is not listed
    bool hasFind = false;  // the record carries a file name and file attributes
    DWORD fileAttributes = 0;
    std::wstring name;
};

// Every record of the folder's enumeration with `flags`, fetched many at a time. A failing
// enumeration raises the OLE error.
std::vector<Found> Enumerate(IShellFolder* folder, SHCONTF flags);
// The attributes of `mask` for each record. The shell ANDs the attributes of the records of
// one call, so one call for all of them tells the bits they all have; only the bits some record
// lacks are asked record by record.
void AskAttributes(IShellFolder* folder, Found* const* records, size_t count, SFGAOF mask);
void AskAttributesInBatches(IShellFolder* folder, std::vector<Found*>& records, SFGAOF mask);
// The file name and file attributes the record carries (hasFind stays false without them).
void ReadFindData(IShellFolder* folder, Found& record);

// The sizes and times of the files of a disk folder, read in one pass over the folder: cheaper
// than a question per file once a folder holds more than a few files.
class TFolderData {
public:
    explicit TFolderData(const std::string& folderPath);
    // Null when the folder held no file of that name. Fastest when asked in the folder's order.
    const WIN32_FILE_ATTRIBUTE_DATA* Find(std::wstring_view name);

private:
    struct Entry {
        size_t nameAt = 0;
        size_t nameLength = 0;
        WIN32_FILE_ATTRIBUTE_DATA data{};
    };
    std::wstring_view NameOf(size_t k) const;
    std::wstring names_;  // every name, one after the other
    std::vector<Entry> entries_;
    std::unordered_map<std::wstring_view, size_t> index_;  // made on the first name out of order
    size_t next_ = 0;
};

// A TFolderData read on a thread of its own while the caller goes on. Reads only the disk.
class TFolderDataReader {
public:
    TFolderDataReader() = default;
    TFolderDataReader(const TFolderDataReader&) = delete;
    TFolderDataReader& operator=(const TFolderDataReader&) = delete;
    ~TFolderDataReader();
    void Start(const std::string& folderPath);
    bool Started() const { return started_; }
    // Waits for the reading; null when it was not started or could not be done.
    TFolderData* Wait();

private:
    std::future<std::unique_ptr<TFolderData>> pending_;
    std::unique_ptr<TFolderData> data_;
    bool started_ = false;
};

// Drops the file records a folder listing fetched for the next LoadFiles of that folder: the
// records of `folder`, or of any folder when null (after a change made through this program).
void ForgetFilesAhead(const void* folder = nullptr);

}  // namespace nsfs
