/*
 * Keeps a whole file tree in memory as reference-counted TMemNode objects. TMemFSItem objects wrap
 * those nodes for the shared TFSItem machinery, and TMemNodeStream reads and writes a node's byte
 * vector. Id lists are runs of records: a 16-bit length, a kind byte 'D' or 'F', then the name,
 * ended by a zero length. MakeRecord builds them, and ReadRecord and RecordLength walk them,
 * ordering folders before files. The node helpers change the tree without telling any item; an
 * item catches up in Merge, which compares size and the counter stamp that Touch writes.
 */
#include "support/MemFileSystem.h"

#include <algorithm>
#include <cstring>

#include "FileSys/FSPaths.h"
#include "FileSys/FSysErrors.h"
#include "FileSys/ListingMerge.h"
#include "Platform/Streams.h"

namespace memfs {

// Splits on either slash and drops empty parts, so "\a\\b/" gives {"a","b"}. An empty path or a
// bare "\" gives no parts, and callers then stay at the root.
std::vector<std::string> SplitInner(std::string_view path) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : path) {
        if (c == '\\' || c == '/') {
            if (!cur.empty()) parts.push_back(std::move(cur));
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty()) parts.push_back(std::move(cur));
    return parts;
}

struct Record {
    bool folder = false;
    std::string name;
};

// A length below 3 yields a default Record: a file with an empty name. Otherwise the name is the
// length minus 3 bytes after the kind byte; for example, length 8 with kind 'D' carries a
// five-byte folder name. memcpy reads the length without needing alignment.
Record ReadRecord(const uint8_t* p) {
    Record r;
    uint16_t n;
    std::memcpy(&n, p, 2);
    if (n < 3) return r;
    r.folder = p[2] == 'D';
    r.name.assign(reinterpret_cast<const char*>(p + 3), n - 3u);
    return r;
}

uint16_t RecordLength(const uint8_t* p) {
    uint16_t n;
    std::memcpy(&n, p, 2);
    return n;
}

// Any folder sorts before any file; within the same kind, names are ordered by CompareText.
int CompareRecords(const uint8_t* a, const uint8_t* b) {
    Record x = ReadRecord(a), y = ReadRecord(b);
    if (x.folder != y.folder) return x.folder ? -1 : 1;
    return CompareText(x.name, y.name);
}

// A stream over the bytes of one file node.
class TMemNodeStream : public TStream {
public:
    TMemNodeStream(TMemFileSystem* fs, TMemNode* node, bool writable) : fs_(fs), node_(node), writable_(writable) {}
    // Stamps the node only if this stream wrote, so a reader leaves the modified stamp alone and
    // Merge sees no change.
    ~TMemNodeStream() override {
        if (written_) fs_->Touch(node_.Get());
    }
    // Clamps the count to the bytes left after pos_. When readableBytes is set, a read whose end
    // would pass it throws before copying anything: with readableBytes 100, pos 90 and count 20, n
    // is 20 and 110 > 100 throws.
    int32_t Read(void* buffer, int32_t count) override {
        int64_t size = static_cast<int64_t>(node_->data.size());
        if (count <= 0 || pos_ >= size) return 0;
        int32_t n = static_cast<int32_t>(std::min<int64_t>(count, size - pos_));
        if (node_->readableBytes >= 0 && pos_ + n > node_->readableBytes) throw EReadError("Stream read error");
        std::memcpy(buffer, node_->data.data() + pos_, static_cast<size_t>(n));
        pos_ += n;
        return n;
    }
    // writeBudget is shared by every stream of the file system. A short budget cuts the write:
    // with budget 5 and count 8, 5 bytes are written and the budget drops to 0; the next write
    // returns 0. Writing past the end grows the vector, so a gap left by a seek beyond the end is
    // zero-filled.
    int32_t Write(const void* buffer, int32_t count) override {
        if (!writable_ || count <= 0) return 0;
        if (fs_->writeBudget >= 0) {
            if (fs_->writeBudget < count) count = static_cast<int32_t>(fs_->writeBudget);
            fs_->writeBudget -= count;
            if (count == 0) return 0;
        }
        if (pos_ + count > static_cast<int64_t>(node_->data.size())) node_->data.resize(static_cast<size_t>(pos_ + count));
        std::memcpy(node_->data.data() + pos_, buffer, static_cast<size_t>(count));
        pos_ += count;
        written_ = true;
        return count;
    }
    // A negative result is clamped to 0; positions past the end are allowed.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override {
        int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : static_cast<int64_t>(node_->data.size());
        pos_ = std::max<int64_t>(0, base + offset);
        return pos_;
    }
    int64_t Size() override { return static_cast<int64_t>(node_->data.size()); }
    void SetSize(int64_t size) override {
        if (!writable_) throw EWriteError("Stream write error");
        node_->data.resize(static_cast<size_t>(size));
        written_ = true;
    }

private:
    // The references keep the file system and the node alive for the stream's lifetime, even after
    // the node is unlinked from the tree.
    TRef<TMemFileSystem> fs_;
    TRef<TMemNode> node_;
    bool writable_;
    bool written_ = false;
    int64_t pos_ = 0;
};

}  // namespace memfs

// ---- nodes ----------------------------------------------------------------------

TMemNode* TMemNode::Child(std::string_view childName) const {
    // Linear search that returns the first child whose name matches, ignoring ASCII case.
    for (const TRef<TMemNode>& c : children)
        if (SameText(c->name, childName)) return c.Get();
    return nullptr;
}

void TMemNode::Unlink() {
    if (!parent) return;
    // The parent's entry may hold the last reference to this node. keep holds it, so erasing that
    // entry cannot destroy the node while this method still uses it.
    TRef<TMemNode> keep(this);
    auto& sib = parent->children;
    sib.erase(std::remove(sib.begin(), sib.end(), TRef<TMemNode>(this)), sib.end());
    parent = nullptr;
}

// ---- the file system ------------------------------------------------------------

TMemFileSystem::TMemFileSystem(std::string prefix, int32_t id)
    : prefix_(std::move(prefix)), container_(!prefix_.empty() && prefix_.back() == '?'), id_(id), rootNode_(new TMemNode) {
    rootNode_->folder = true;
    // A container root is named after the file name of the prefix without its trailing '?'. A
    // disk-like root takes the prefix itself as its name.
    rootNode_->name = container_ ? ExtractFileName(prefix_.substr(0, prefix_.size() - 1)) : prefix_;
    root_ = new TMemFSItem(this, nullptr, rootNode_.Get());
}

void TMemFileSystem::Close() {
    if (root_) root_->Close();
    root_.Reset();
    next_.Reset();
}

// Collects names from the node up to, but not including, the root, then joins them after prefix +
// "\". With prefix "M:", node b under a gives "M:\a\b"; the root itself gives "M:\".
std::string TMemFileSystem::PathOfNode(const TMemNode* node) const {
    std::vector<const std::string*> names;
    for (const TMemNode* n = node; n && n->parent; n = n->parent) names.push_back(&n->name);
    std::string path = prefix_ + "\\";
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (path.back() != '\\') path += '\\';
        path += **it;
    }
    return path;
}

// A disk-like file system claims any path without '?' and leaves it unchanged. A container claims
// only a path that begins with its prefix and then ends or continues with a backslash, and
// rewrites it in place to the inner path: "\" for the prefix alone, "\a" for prefix + "\a".
bool TMemFileSystem::OwnsPath(std::string& path) {
    if (!container_) return path.find('?') == std::string::npos;
    if (!StartsText(prefix_, path)) return false;
    std::string inner = path.substr(prefix_.size());
    if (!inner.empty() && inner[0] != '\\') return false;
    path = inner.empty() ? std::string("\\") : inner;
    return true;
}

// Disk-like paths must carry the prefix, which is stripped here; container paths arrive already
// inner, as OwnsPath leaves them. The walk goes through items, so each FindChild loads listings on
// demand.
TRef<IFSItem> TMemFileSystem::FindItem(const std::string& path) {
    std::string inner = path;
    if (!container_) {
        if (!StartsText(prefix_, inner)) throw EFSysInvalidPath(FormatFSysMessage("Unable to find %s", path));
        inner.erase(0, prefix_.size());
    }
    TRef<IFSItem> item = root_;
    for (const std::string& part : memfs::SplitInner(inner)) {
        // A file met in the middle of the path has no folder handle, so the lookup fails here as
        // an invalid path.
        TRef<IFSItem> child = item && item->GetFolderHandle() ? item->FindChild(part) : nullptr;
        if (!child) throw EFSysInvalidPath(FormatFSysMessage("Unable to find %s", path));
        item = child;
    }
    return item;
}

std::unique_ptr<TStream> TMemFileSystem::OpenFile(const std::string& path, TFSOpenMode mode) {
    return FindItem(path)->OpenStream(mode);
}

// i advances only on failure. Each deleted path is erased from the vector, so on return the vector
// holds exactly the paths that failed. OwnsPath rewrites a copy, so failed entries keep their
// original form.
void TMemFileSystem::DeleteItems(std::vector<std::string>& paths, bool toRecycleBin) {
    for (size_t i = 0; i < paths.size();) {
        try {
            std::string inner = paths[i];
            if (container_ && !OwnsPath(inner)) throw EFSysDeleteError(FormatFSysMessage("Unable to delete %s", paths[i]));
            FindItem(inner)->Delete(toRecycleBin);
            paths.erase(paths.begin() + static_cast<long>(i));
        } catch (const EFSysError&) {
            ++i;  // the failed path stays in the list
        }
    }
}

// The two extra zero bytes form the zero length that ends the list. The name "ab" gives 7 bytes:
// length 5, the kind byte, 'a', 'b', then 0, 0.
std::vector<uint8_t> TMemFileSystem::MakeRecord(bool folder, std::string_view name) {
    std::vector<uint8_t> r(3 + name.size() + 2, 0);
    auto n = static_cast<uint16_t>(3 + name.size());
    std::memcpy(r.data(), &n, 2);
    r[2] = folder ? 'D' : 'F';
    std::memcpy(r.data() + 3, name.data(), name.size());
    return r;
}

// With inFolder and an empty list, the answer is the context node's name, or the root's for the
// root. Otherwise it is the last record's name, with a file extension removed when hideExtensions
// is set; dot > 0 keeps names such as ".cfg" whole. Without inFolder, the answer is the full path
// of the context node followed by each record's name.
std::string TMemFileSystem::GetIdListName(IRefCounted* context, const uint8_t* list, bool inFolder) {
    auto* base = dynamic_cast<TMemNode*>(context);
    if (!base) return std::string();
    if (inFolder) {
        if (!list || memfs::RecordLength(list) == 0) {
            if (!base->parent) return rootNode_->name;
            return base->name;
        }
        memfs::Record last;
        for (const uint8_t* p = list; memfs::RecordLength(p); p += memfs::RecordLength(p)) last = memfs::ReadRecord(p);
        if (hideExtensions && !last.folder) {
            size_t dot = last.name.rfind('.');
            if (dot != std::string::npos && dot > 0) last.name.erase(dot);
        }
        return last.name;
    }
    std::string path = PathOfNode(base);
    for (const uint8_t* p = list; p && memfs::RecordLength(p); p += memfs::RecordLength(p)) {
        if (path.back() != '\\') path += '\\';
        path += memfs::ReadRecord(p).name;
    }
    return path;
}

// Compares record by record. A null pointer counts as an empty list, and a list that runs out
// first sorts first; two lists that both run out are equal.
int TMemFileSystem::CompareIds(IRefCounted*, const uint8_t* a, const uint8_t* b) {
    for (;;) {
        uint16_t la = a ? memfs::RecordLength(a) : 0, lb = b ? memfs::RecordLength(b) : 0;
        if (!la || !lb) return la ? 1 : (lb ? -1 : 0);
        if (int c = memfs::CompareRecords(a, b)) return c;
        a += la;
        b += lb;
    }
}

// True as soon as a runs out; every record of a must compare equal, with names compared ignoring
// ASCII case, to the one at the same place in b.
bool TMemFileSystem::IsPrefix(IRefCounted*, const uint8_t* a, const uint8_t* b) {
    for (;;) {
        uint16_t la = a ? memfs::RecordLength(a) : 0, lb = b ? memfs::RecordLength(b) : 0;
        if (!la) return true;
        if (!lb || memfs::CompareRecords(a, b) != 0) return false;
        a += la;
        b += lb;
    }
}

// Any missing part gives null. An empty or "\" path gives the root.
TMemNode* TMemFileSystem::NodeAt(std::string_view innerPath) const {
    TMemNode* node = rootNode_.Get();
    for (const std::string& part : memfs::SplitInner(innerPath)) {
        node = node ? node->Child(part) : nullptr;
        if (!node) return nullptr;
    }
    return node;
}

// Existing folders on the way are reused and missing ones made. If the last part exists with the
// other kind, a new node of the same name is added beside it rather than replacing it. Only file
// nodes take content and a stamp.
TMemNode* TMemFileSystem::AddNode(std::string_view innerPath, bool folder, std::string_view content) {
    std::vector<std::string> parts = memfs::SplitInner(innerPath);
    TMemNode* node = rootNode_.Get();
    for (size_t i = 0; i < parts.size(); ++i) {
        bool last = i + 1 == parts.size();
        TMemNode* child = node->Child(parts[i]);
        if (!child || (last && child->folder != folder)) {
            TRef<TMemNode> made(new TMemNode);
            made->name = parts[i];
            made->folder = last ? folder : true;
            made->parent = node;
            node->children.push_back(made);
            child = made.Get();
        }
        node = child;
    }
    if (!folder) {
        node->data.assign(content.begin(), content.end());
        Touch(node);
    }
    return node;
}

// Creates a file node, and any folders on the way, when the path names nothing yet.
void TMemFileSystem::WriteNode(std::string_view innerPath, std::string_view content) {
    TMemNode* node = NodeAt(innerPath);
    if (!node) node = AddNode(innerPath, false);
    node->data.assign(content.begin(), content.end());
    Touch(node);
}

// Only the tree changes. Items already wrapping the node keep it until their parent's listing
// merges again.
void TMemFileSystem::RemoveNode(std::string_view innerPath) {
    if (TMemNode* node = NodeAt(innerPath)) node->Unlink();
}

std::string TMemFileSystem::ReadNode(std::string_view innerPath) const {
    TMemNode* node = NodeAt(innerPath);
    return node ? std::string(node->data.begin(), node->data.end()) : std::string();
}

// Only the low 32 bits change, and they come from a counter, not a clock, so every stamp differs
// from the one before it for Merge to compare.
void TMemFileSystem::Touch(TMemNode* node) { node->modified.dwLowDateTime = ++clock_; }

// ---- items ----------------------------------------------------------------------

namespace memfs {

// The root's list is empty. Every other node gets one record, whose context is its parent's node.
std::unique_ptr<TIdList> ListFor(TMemFileSystem* fs, TMemNode* contextNode, TMemNode* node) {
    auto list = std::make_unique<TIdList>(TRef<IRefCounted>(contextNode), true, TRef<IIdListSource>(fs));
    if (node->parent) list->CopyFrom(TMemFileSystem::MakeRecord(node->folder, node->name).data());
    return list;
}

}  // namespace memfs

// Folder items take their node as folder handle and file items take none; LoadFolders, LoadFiles,
// CreateFolder and CreateFile branch on that handle.
TMemFSItem::TMemFSItem(TMemFileSystem* fs, IFSItem* parent, TMemNode* node)
    : TFSItem(parent, node->folder ? TRef<IRefCounted>(node) : nullptr,
              memfs::ListFor(fs, node->parent ? node->parent : node, node)),
      fs_(fs), node_(node) {
    TakeFileData();
    UpdateTypeInfo();
}

// The node keeps a single stamp, so creation time equals modification time. The size is cut to 32
// bits.
void TMemFSItem::TakeFileData() {
    size_ = static_cast<uint32_t>(node_->data.size());
    modified_ = node_->modified;
    created_ = node_->modified;
}

std::unique_ptr<TStream> TMemFSItem::OpenStream(TFSOpenMode mode) {
    if (node_->folder) throw EFOpenError(FormatFSysMessage("Cannot open file \"%s\"", GetFullPath()));
    // omCreate truncates first. Every mode other than omRead gives a writable stream.
    if (mode == omCreate) node_->data.clear();
    return std::make_unique<memfs::TMemNodeStream>(fs_.Get(), node_.Get(), mode != omRead);
}

// Takes the children of one kind, sorts them by name and hands them to MergeChildren. The factory
// makes items for new names; the second callback updates items that are kept. A kept item switches
// to a different node of the same name, as after RemoveNode and AddNode. A file whose size or
// stamp differs re-reads its data and drops its meta.
void TMemFSItem::Merge(bool folders) {
    auto nameOf = [](TMemNode* n) -> const std::string& { return n->name; };
    std::vector<TMemNode*> nodes;
    for (const TRef<TMemNode>& c : node_->children)
        if (c->folder == folders) nodes.push_back(c.Get());
    listing::SortByKey(nodes, nameOf);
    listing::MergeChildren(
        this, folders, nodes, nameOf, [&](TMemNode* n) { return TRef<IFSItem>(new TMemFSItem(fs_.Get(), this, n)); },
        [&](TMemNode* n, IFSItem* kept) {
            auto* item = static_cast<TMemFSItem*>(kept);
            if (item->node_.Get() != n) item->node_ = n;
            if (!folders && (item->size_ != n->data.size() || !(item->modified_ == n->modified))) {
                item->TakeFileData();
                item->SetMeta(nullptr);  // the content changed: its thumbnail is made again
            }
        });
}

void TMemFSItem::LoadFolders() {
    // Runs at most once per flag, and never for a file item.
    if (foldersLoaded_ || !folderHandle_) return;
    Merge(true);
    foldersLoaded_ = true;
}

void TMemFSItem::LoadFiles() {
    if (filesLoaded_ || !folderHandle_) return;
    Merge(false);
    filesLoaded_ = true;
}

// Folders are searched first; files are loaded only when no folder matches the name.
TRef<IFSItem> TMemFSItem::FindChild(const std::string& name) {
    LoadFolders();
    if (IFSItem* f = folders_.Find(name)) return f;
    LoadFiles();
    return files_.Find(name);
}

// Rejects an empty name, a name with a backslash, or one used by another sibling. Because Child
// ignores case, renaming a node to a case variant of its own name passes. Assign then gives the
// item its new record under the same parent.
void TMemFSItem::Rename(const std::string& newName) {
    TRef<IFSItem> parent = parent_;
    if (!parent) throw EFSysRenameError("Can not rename file system root");
    if (newName.empty() || newName.find('\\') != std::string::npos ||
        (node_->parent && node_->parent->Child(newName) && node_->parent->Child(newName) != node_.Get()))
        throw EFSysRenameError(FormatFSysMessage("Unable to rename %s.", newName));
    node_->name = newName;
    Assign(parent.Get(), TMemFileSystem::MakeRecord(node_->folder, newName).data());
}

// The recycle-bin flag is ignored; the node leaves the tree and the item is closed.
void TMemFSItem::Delete(bool) {
    node_->Unlink();
    Close();
}

// Fails on a file item, an empty name, or a name already used by a child of either kind.
// RefreshFolders makes the new item, which is then looked up by name.
TRef<IFSItem> TMemFSItem::CreateFolder(const std::string& name) {
    std::string path = GetFullPath() + "\\" + name;
    NormalizePath(path);
    if (!folderHandle_ || name.empty() || node_->Child(name))
        throw EFSysMkDirError(FormatFSysMessage("Unable to create folder %s.", path));
    TRef<TMemNode> made(new TMemNode);
    made->name = name;
    made->folder = true;
    made->parent = node_.Get();
    node_->children.push_back(made);
    RefreshFolders();
    return folders_.Find(name);
}

// An existing file of that name is reused and emptied; an existing folder of that name makes the
// call fail.
std::unique_ptr<TStream> TMemFSItem::CreateFile(const std::string& name) {
    TMemNode* node = node_->Child(name);
    if (!folderHandle_ || name.empty() || (node && node->folder))
        throw EFCreateError(FormatFSysMessage("Cannot create file \"%s\"", GetFullPath() + "\\" + name));
    if (!node) {
        TRef<TMemNode> made(new TMemNode);
        made->name = name;
        made->parent = node_.Get();
        node_->children.push_back(made);
        node = made.Get();
    }
    node->data.clear();
    fs_->Touch(node);
    RefreshFiles();
    return std::make_unique<memfs::TMemNodeStream>(fs_.Get(), node, true);
}

// Id 0 reports a disk, any other id a container. fscHasSubFolders is set when any child is a
// folder, and the result is cut to the caller's mask.
uint16_t TMemFSItem::GetCapabilities(uint16_t mask) {
    uint16_t caps = fscCopy | fscDelete | fscMove | fscRename | (fs_->GetId() == 0 ? fscDisk : fscContainer);
    caps |= folderHandle_ ? fscFolder : fscFile;
    if (!folderHandle_ && IsImageExtension(ExtractFileExt(fileName_))) caps |= fscImage;
    for (const TRef<TMemNode>& c : node_->children)
        if (c->folder) caps |= fscHasSubFolders;
    return caps & mask;
}
