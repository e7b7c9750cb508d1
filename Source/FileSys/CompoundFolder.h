// The records of one folder of a container: read once from the folder's stream, then kept in
// memory and written through at once on every change. One object per folder at a time (the
// record remembers it), each holding its parent, so the write-back of an entry climbs to the
// root and its header.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileSys/CompoundStream.h"

// What a stream and a new item need of the folder an entry lives in: finding an entry by name
// and writing one back into its slot (the root's entry, in the file header, included).
class ICompoundFolder {
public:
    // The first record in slot order of that name, ASCII case ignored; null when none.
    virtual std::shared_ptr<TCompoundRecord> FindEntry(std::string_view name) const = 0;
    virtual void UpdateEntry(TCompoundRecord& record) = 0;

protected:
    ~ICompoundFolder() = default;
};

class TCompoundFolder : public std::enable_shared_from_this<TCompoundFolder>, public ICompoundFolder {
public:
    using RecordPtr = std::shared_ptr<TCompoundRecord>;

    // The root folder, over the entry in the file header.
    static std::shared_ptr<TCompoundFolder> OpenRoot(TCompoundStore& store);
    // A sub-folder of this one; the same object while one is alive.
    std::shared_ptr<TCompoundFolder> OpenChild(const RecordPtr& record);

    TCompoundFolder(TCompoundStore& store, RecordPtr self, std::shared_ptr<TCompoundFolder> parent);
    TCompoundFolder(const TCompoundFolder&) = delete;
    TCompoundFolder& operator=(const TCompoundFolder&) = delete;

    TCompoundStore& Store() const { return store_; }
    const RecordPtr& Self() const { return self_; }
    const std::shared_ptr<TCompoundFolder>& Parent() const { return parent_; }
    bool IsRoot() const { return !parent_; }
    // False once the folder (or one above it) was deleted.
    bool Alive() const;

    // Every slot in slot order, free and hidden ones included.
    std::vector<RecordPtr> Slots() const;
    // The records shown: used, with a sound and unique name; in slot order.
    std::vector<RecordPtr> Children() const;
    RecordPtr Find(std::string_view name) const;  // ASCII case-insensitive
    bool HasSubFolders() const;
    bool Holds(const RecordPtr& record) const;

    // New items. The name is checked first ("Directory name is too long" / "File name is too
    // long", the naming rule, a name taken in the folder), before anything is allocated.
    RecordPtr MakeFolder(std::string_view name);
    RecordPtr MakeFile(std::string_view name);
    void Rename(const RecordPtr& record, std::string_view newName);
    // Frees the item and, for a folder, everything below it; all chains are collected and
    // checked before the first is freed. The record is marked deleted; its slot gets a fresh one.
    void Delete(const RecordPtr& record);

    // ICompoundFolder
    RecordPtr FindEntry(std::string_view name) const override { return Find(name); }
    // Writes one record into its slot.
    void UpdateEntry(TCompoundRecord& record) override;
    // A stream on a file of this folder; its entry is written back here.
    std::unique_ptr<TCompoundStream> OpenStream(const RecordPtr& record, TCompoundMode mode);

    // Reads a folder's records from its chain: the count is checked against the stream's size
    // and against what the file's sectors can hold, and a name field without a NUL is corruption.
    static std::vector<TCompoundEntry> ReadRecords(TCompoundStore& store, const RecordPtr& folder);
    // The used records whose first sector an earlier used record of the folder already names:
    // what an interrupted rename leaves (see Rename). They are never shown nor freed.
    static std::vector<bool> LeftoverSlots(const std::vector<TCompoundEntry>& records);
    // The used records, leftovers left out.
    static std::vector<TCompoundEntry> ReadUsedRecords(TCompoundStore& store, const RecordPtr& folder);

private:
    // Delete's work under the lock: the item's slot freed, then its chain and, for a folder,
    // every chain below it.
    void FreeTree(const RecordPtr& record);
    void CheckAlive() const;
    void CheckNewName(std::string_view name, bool folder) const;
    RecordPtr NewItem(std::string_view name, bool folder);
    size_t AllocSlot() const;
    void Place(const TCompoundEntry& entry, bool appended);
    void Tidy();
    RecordPtr Leftover(const TCompoundEntry& entry);
    void WriteCount();
    void StoreRecord(const TCompoundRecord& record);
    void StoreRaw(uint32_t slot, const uint8_t* raw);
    void WriteSlot(uint32_t slot, const uint8_t* raw);
    static void EncodeFreed(const TCompoundEntry& entry, uint8_t* raw);
    TCompoundStream& Stream();
    void Index(size_t slot);

    TCompoundStore& store_;
    RecordPtr self_;
    std::shared_ptr<TCompoundFolder> parent_;
    std::vector<RecordPtr> slots_;
    std::unordered_map<std::string, size_t> byName_;  // ASCII-lower-case name -> slot shown
    size_t freeHint_ = 0;                               // no free slot lies before this one
    std::unique_ptr<TCompoundStream> stream_;            // read-write stream on the folder's chain
    bool dead_ = false;
    std::vector<uint32_t> dirtySlots_;  // slots a failed write may have left half written
    size_t leftovers_ = 0;              // slots holding a leftover record, cleared by Tidy
};
