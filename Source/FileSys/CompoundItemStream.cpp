#include "FileSys/CompoundItemStream.h"

TCompoundItemStream::TCompoundItemStream(TRef<TCFileSystem> fs, std::unique_ptr<TCompoundStream> stream, TRef<IFSItem> item)
    : fs_(std::move(fs)), stream_(std::move(stream)), item_(std::move(item)) {}

TCompoundItemStream::~TCompoundItemStream() {
    if (!item_) return;
    // The metadata follows the new content; a failure here only leaves the old record.
    bool told = false;
    try {
        if (TRef<IKVMeta> meta = item_->GetMeta()) {
            stream_->Seek(0, TCompoundOrigin::Beginning);
            TRef<IKVMeta> renewed = meta->Rekey(*this);
            item_->SetMeta(renewed.Get());
            told = true;
        }
    } catch (...) {
    }
    // No disk notice follows a write inside a drive: the views showing the item (listed when it
    // was made, empty) hear of its new size and time from here.
    if (!told) {
        try {
            item_->Notify(fseMetaChanged, nullptr);
        } catch (...) {
        }
    }
}

int32_t TCompoundItemStream::Read(void* buffer, int32_t count) {
    return CfsCall(TCfsAction::Stream, [&] { return stream_->Read(buffer, count); });
}

int32_t TCompoundItemStream::Write(const void* buffer, int32_t count) {
    return CfsCall(TCfsAction::Stream, [&] { return stream_->Write(buffer, count); });
}

int64_t TCompoundItemStream::Seek(int64_t offset, TSeekOrigin origin) {
    TCompoundOrigin o = origin == TSeekOrigin::soBeginning ? TCompoundOrigin::Beginning
                        : origin == TSeekOrigin::soEnd     ? TCompoundOrigin::End
                                                           : TCompoundOrigin::Current;
    return stream_->Seek(offset, o);
}

int64_t TCompoundItemStream::Size() { return stream_->Size(); }

void TCompoundItemStream::SetSize(int64_t size) {
    CfsCall(TCfsAction::Stream, [&] { stream_->SetSize(size); });
}
