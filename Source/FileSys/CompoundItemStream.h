// The stream of a file inside a container, as the rest of the program sees streams: a
// TCompoundStream over the item's chain, with the file system's errors and, for a rewrite, the
// item's metadata renewed when it goes.
#pragma once

#include "FileSys/CFileSystem.h"
#include "FileSys/CompoundStream.h"
#include "Platform/Streams.h"

class TCompoundItemStream : public TStream {
public:
    // `item` is given for a rewrite: its metadata is renewed for the new content when the
    // stream goes.
    TCompoundItemStream(TRef<TCFileSystem> fs, std::unique_ptr<TCompoundStream> stream, TRef<IFSItem> item);
    // Never raises.
    ~TCompoundItemStream() override;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

private:
    TRef<TCFileSystem> fs_;
    std::unique_ptr<TCompoundStream> stream_;
    TRef<IFSItem> item_;
};
