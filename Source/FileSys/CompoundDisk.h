// What the items and streams of an open container ask of it: its run-time id, sectors and
// chains, new entries, the host file, its lock, the password and its size and name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundHostFile.h"

class ICompoundDisk {
public:
    virtual int32_t GetId() = 0;
    virtual uint32_t AllocSector() = 0;
    virtual void FreeChain(uint32_t first) = 0;
    virtual void AppendSector(uint32_t& current, uint32_t& sequence, TCompoundSectorHeader& header) = 0;
    virtual void NewFolderEntry(std::string_view name, TCompoundEntry& entry) = 0;
    virtual void NewFileEntry(std::string_view name, TCompoundEntry& entry) = 0;
    virtual ICompoundHostFile& GetStream() = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual void SetPassword(const std::string& password) = 0;
    virtual bool CheckPassword(const std::string& password) = 0;
    virtual uint32_t GetTotalSectors() = 0;
    virtual std::string GetName() = 0;

protected:
    ~ICompoundDisk() = default;
};
