// The stream of a file inside a container, as the rest of the program sees streams.
#pragma once

#include "FileSys/CFileSystem.h"
#include "Platform/Streams.h"

class TCompoundStream : public TStream {
public:
    // `item` is given for a rewrite: its metadata is renewed for the new content when the
    // stream goes.
    TCompoundStream(TRef<TCFileSystem> fs, std::unique_ptr<TCompoundChain> chain, TRef<IFSItem> item);
    // Never raises.
    ~TCompoundStream() override;

    int32_t Read(void* buffer, int32_t count) override;
    int32_t Write(const void* buffer, int32_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t Size() override;
    void SetSize(int64_t size) override;

private:
    TRef<TCFileSystem> fs_;
    std::unique_ptr<TCompoundChain> chain_;
    TRef<IFSItem> item_;
};
