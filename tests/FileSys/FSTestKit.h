// Shared pieces of the file-system tests: a metadata record that counts its listeners, an
// event recorder, and a scratch folder on the disk per test process.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FileSys/FSIntf.h"
#include "FileSys/FileSystem.h"
#include "FileSys/KVMetaIntf.h"
#include "FileSys/NSFileSystem.h"
#include "support/TestSupport.h"

// A metadata record that only counts its listeners and can raise its change reasons. Rekey
// answers `rekeyed` when set, else itself.
class FakeMeta : public TRefCountedImpl<IKVMeta> {
public:
    std::vector<TKVMetaListener> listeners;
    TRef<IKVMeta> rekeyed;
    int rekeys = 0;
    void AddChangeListener(TKVMetaListener l) override { listeners.push_back(l); }
    void RemoveChangeListener(TKVMetaListener l) override {
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (*it == l) {
                listeners.erase(it);
                return;
            }
    }
    TRef<IKVMeta> Rekey(TStream&) override {
        ++rekeys;
        return rekeyed ? rekeyed : TRef<IKVMeta>(this);
    }
    void Fire(uint8_t reason) {
        for (auto& l : std::vector<TKVMetaListener>(listeners)) l(reason);
    }
};

// Records the events an item or the mount chain sends, with the item argument's file name.
struct EventLog {
    std::vector<std::string> lines;
    void On(IFSItem* item, TFSEvent e) { lines.push_back(std::to_string(int(e)) + (item ? " " + item->GetFileName() : "")); }
    TFSNotifyEvent Handler() { return TFSNotifyEvent::Bind<&EventLog::On>(this); }
};

// A folder under the temporary folder, unique to this process, removed with all it holds.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& rel) const { return path_ + "\\" + rel; }
    void Write(const std::string& rel, const std::string& content) const;
    std::string Read(const std::string& rel) const;
    void MakeFolder(const std::string& rel) const;
    bool Exists(const std::string& rel) const;

private:
    std::string path_;
};

// PumpMessages (support/TestSupport.h) dispatches the messages already queued (shell notices).
// Pumps messages until `done` holds; false when it still does not after `timeoutMs`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 20000);


// The disk file system acquired over a scratch folder holding a.jpg, notes.txt, sub\inner.bmp
// and sub\deep.
struct DiskFixture : ::testing::Test {
    HRESULT ole = OleInitialize(nullptr);
    // Declared before the file system so they outlive the items that may still call them.
    std::vector<std::unique_ptr<EventLog>> logs;
    ScratchFolder dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    TNSFileSystem* fs = AcquireNSFileSystem();
    TFileSystem* chain = FileSystem();

    DiskFixture() {
        dir.Write("a.jpg", "jpeg!");
        dir.Write("notes.txt", "some notes");
        dir.MakeFolder("sub");
        dir.Write("sub\\inner.bmp", "BM");
        dir.MakeFolder("sub\\deep");
    }
    ~DiskFixture() override {
        ReleaseNSFileSystem();
        if (SUCCEEDED(ole)) OleUninitialize();
    }
    TRef<IFSItem> Get(const std::string& rel = "") { return chain->GetItem(rel.empty() ? dir.Path() : dir / rel); }
    EventLog& Listen(IFSItem* item) {
        logs.push_back(std::make_unique<EventLog>());
        item->AddListener(logs.back()->Handler());
        return *logs.back();
    }
    static std::vector<IFSItem*> Items(TFSItemList& list) {
        std::vector<IFSItem*> out;
        for (int i = 0; i < list.Count(); ++i) out.push_back(list.Item(i));
        return out;
    }
};

