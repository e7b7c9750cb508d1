// The metadata record attached to an image item. Only the part the file-system layer calls is
// declared here; the metadata engine extends the interface.
#pragma once

#include <cstdint>

#include "Engine/FileSys/RefCount.h"
#include "Platform/Classes.h"

class TStream;

// Why a record changed: 0 a new thumbnail, 1 new information; other values are the record's own.
using TKVMetaListener = TDelegate<void(uint8_t reason)>;

class IKVMeta : public IRefCounted {
public:
    virtual void AddChangeListener(TKVMetaListener listener) = 0;
    virtual void RemoveChangeListener(TKVMetaListener listener) = 0;
    // The record for the file's new content: this record when the content is unchanged.
    virtual TRef<IKVMeta> Rekey(TStream& content) = 0;
};
