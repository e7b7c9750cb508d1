// Failures of the container core (sector store, chain streams, folder records).
// The core builds without Windows; the file-system glue turns these into the EFSysError family.
#pragma once

#include <string>

#include "Platform/SysUtils.h"

enum class TCompoundFault {
    General,      // any other failure of a container operation
    Corrupt,      // the file's structure is damaged; the message is the container's name
    Full,         // no sector left: the container has reached its largest size
    InvalidName,  // a name that breaks the naming rule or is too long
    NameTaken,    // an item of that name exists in the folder
    ReadOnly,     // a write through a read-only stream
    Gone,         // the item was deleted or its container closed
    Host,         // the host file failed (in-memory host files and injected faults)
};

class ECompoundError : public Exception {
public:
    __attribute__((noinline)) ECompoundError(TCompoundFault fault, std::string message)
        : Exception(std::move(message), __builtin_return_address(0)), fault_(fault) {}
    TCompoundFault Fault() const noexcept { return fault_; }
    const char* ClassName() const noexcept override { return "ECompoundError"; }

private:
    TCompoundFault fault_;
};
