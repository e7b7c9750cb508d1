// Helpers the files of the disk file system share.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "Engine/FileSys/IdList.h"
#include "Engine/FileSys/FSIntf.h"

class TNSFileSystem;

namespace nsfs {

// One shell file operation, silent and without any dialog; true when all of it was done.
bool ShellOperation(UINT func, const std::string& from, const std::string* to, FILEOP_FLAGS extra);
// The ID list of an item: its own record, read with its parent's folder object.
std::unique_ptr<TIdList> ListFor(TNSFileSystem* fs, IFSItem* parent, const uint8_t* record);
TFSFileTime FromFileTime(const FILETIME& t);
bool ReadAttributes(const std::string& path, WIN32_FILE_ATTRIBUTE_DATA& data);

}  // namespace nsfs
