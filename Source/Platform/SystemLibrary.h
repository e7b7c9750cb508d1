// System DLLs the first screen does not need (common dialogs, sound and CD, sockets) are loaded
// by the program at their first use, not by the system's loader at the process's start. Each such
// DLL has one table of the entry points the program calls, declared with
// GLIMMORA_SYSTEM_LIBRARY; the table is filled once, on the first call of its accessor, and a DLL
// that cannot be loaded, or lacks an entry point, raises ESystemLibraryError naming both.
#pragma once

#include <windows.h>

#include "Platform/SysUtils.h"

GLIMMORA_EXCEPTION(ESystemLibraryError, Exception);

namespace SystemLibrary {

// The DLL from the system folder (never from the current folder or the program's), once per
// process; raises ESystemLibraryError with the system's reason when it cannot be loaded.
HMODULE Load(const wchar_t* file);
// An entry point of a loaded DLL; raises ESystemLibraryError when the DLL lacks it.
FARPROC Entry(HMODULE module, const wchar_t* file, const char* name);

}  // namespace SystemLibrary

#define GLIMMORA_SYSTEM_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
#define GLIMMORA_SYSTEM_LIBRARY_RESOLVE(name) \
    table.name = reinterpret_cast<decltype(table.name)>(SystemLibrary::Entry(module, file, #name));

// Declares `struct TableType` with a member per entry point of CALLS (an X-macro list) and
// `const TableType& Accessor()`, which loads FILE at its first call. A failed load is raised
// again at the next call, which tries again.
#define GLIMMORA_SYSTEM_LIBRARY(TableType, Accessor, FILE, CALLS)            \
    struct TableType {                                                         \
        CALLS(GLIMMORA_SYSTEM_LIBRARY_MEMBER)                                  \
    };                                                                         \
    inline const TableType& Accessor() {                                       \
        static const TableType loaded = [] {                                   \
            const wchar_t* file = FILE;                                        \
            const HMODULE module = SystemLibrary::Load(file);                  \
            TableType table;                                                   \
            CALLS(GLIMMORA_SYSTEM_LIBRARY_RESOLVE)                             \
            return table;                                                      \
        }();                                                                   \
        return loaded;                                                         \
    }
