// The failures of file-system operations. Each carries only its message, which names the path.
#pragma once

#include "Platform/SysUtils.h"

GLIMMORA_EXCEPTION(EFSysError, Exception);
GLIMMORA_EXCEPTION(EFSysInvalidPassword, EFSysError);
GLIMMORA_EXCEPTION(EFSysInvalidPath, EFSysError);
GLIMMORA_EXCEPTION(EFSysMkDirError, EFSysError);
GLIMMORA_EXCEPTION(EFSysCopyError, EFSysError);
GLIMMORA_EXCEPTION(EFSysRenameError, EFSysError);
GLIMMORA_EXCEPTION(EFSysDeleteError, EFSysError);
GLIMMORA_EXCEPTION(EFSysOperationAborted, EFSysError);
GLIMMORA_EXCEPTION(EFSysCorruptFile, EFSysError);

// Fills the first "%s" of a fixed message with a path or name.
std::string FormatFSysMessage(std::string_view format, std::string_view arg);
// The refusal of a transfer whose target is an item of the other kind: a folder can not replace
// a file, nor a file a folder. `existingPath` names the item at the destination.
std::string KindClashRefusal(std::string_view existingPath, bool existingIsFolder);
