// The stream of a disk file, which tells its item about what was written when it closes.
#include "FileSys/FileSystem.h"
#include "FileSys/NSFileSystem.h"
#include "FileSys/NSInternal.h"

void RekeyDiskItem(IFSItem& item, const std::string& path) {
    if (TRef<IKVMeta> meta = item.GetMeta()) {
        TFileStream content(path, fmOpenRead | fmShareDenyWrite);
        TRef<IKVMeta> renewed = meta->Rekey(content);
        item.SetMeta(renewed.Get());
    }
}

TNSFileStream::TNSFileStream(const std::string& path, uint32_t modeWord, IFSItem* item)
    : file_(std::make_unique<TFileStream>(path, modeWord)), path_(path), mode_(modeWord), item_(item) {}

TNSFileStream::~TNSFileStream() {
    bool wrote = (mode_ & fmCreate) == fmCreate || (mode_ & 3) != 0;
    file_.reset();  // the file is closed before anyone reads it again
    if (!wrote) return;
    try {
        TRef<IFSItem> item = item_;
        if (!item && FileSystem()) item = FileSystem()->GetItem(path_);
        if (!item) return;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (auto* ns = dynamic_cast<INSFSItem*>(item.Get()); ns && nsfs::ReadAttributes(path_, data)) ns->SetFileData(data);
        RekeyDiskItem(*item, path_);
    } catch (...) {
        // A destructor must not throw; the item keeps its old data until the next refresh.
    }
}
