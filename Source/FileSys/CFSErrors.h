// Turns the container core's failures into the file system's exceptions.
#pragma once

#include <string>

#include "FileSys/CompoundErrors.h"
#include "FileSys/FSysErrors.h"

// The silent abort: the user gave up (a load dialog's Cancel, or a failed scan).
GLIMMORA_EXCEPTION(EAbort, Exception);

// What the caller was doing, which picks the class for a taken or refused name.
enum class TCfsAction { General, MakeFolder, MakeFile, Rename, Delete, Stream };

// Raises the EFSysError family (EFSysCorruptFile for damage, EStreamError for a read-only
// stream) with the core's message.
[[noreturn]] void RaiseCfsError(const ECompoundError& e, TCfsAction action);

// Runs `f`, translating core failures.
template <class F>
auto CfsCall(TCfsAction action, F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const ECompoundError& e) {
        RaiseCfsError(e, action);
    }
}
