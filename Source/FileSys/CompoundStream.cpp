#include "FileSys/CompoundStream.h"

TCompoundStream::TCompoundStream(TRef<TCFileSystem> fs, std::unique_ptr<TCompoundChain> chain, TRef<IFSItem> item)
    : fs_(std::move(fs)), chain_(std::move(chain)), item_(std::move(item)) {}

TCompoundStream::~TCompoundStream() {
    if (!item_) return;
    // The metadata follows the new content; a failure here only leaves the old record.
    try {
        if (TRef<IKVMeta> meta = item_->GetMeta()) {
            chain_->Seek(0, TCompoundOrigin::Beginning);
            TRef<IKVMeta> renewed = meta->Rekey(*this);
            item_->SetMeta(renewed.Get());
        }
    } catch (...) {
    }
}

int32_t TCompoundStream::Read(void* buffer, int32_t count) {
    return CfsCall(TCfsAction::Stream, [&] { return chain_->Read(buffer, count); });
}

int32_t TCompoundStream::Write(const void* buffer, int32_t count) {
    return CfsCall(TCfsAction::Stream, [&] { return chain_->Write(buffer, count); });
}

int64_t TCompoundStream::Seek(int64_t offset, TSeekOrigin origin) {
    TCompoundOrigin o = origin == TSeekOrigin::soBeginning ? TCompoundOrigin::Beginning
                        : origin == TSeekOrigin::soEnd     ? TCompoundOrigin::End
                                                           : TCompoundOrigin::Current;
    return chain_->Seek(offset, o);
}

int64_t TCompoundStream::Size() { return chain_->Size(); }

void TCompoundStream::SetSize(int64_t size) {
    CfsCall(TCfsAction::Stream, [&] { chain_->SetSize(size); });
}
