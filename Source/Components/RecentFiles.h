// A most-recently-used list of file names, shown as numbered items of a menu ("&1 name" on top)
// and kept in the registry under <RegistryKey>\FileHistory as File1 (newest) to File<n>.
#pragma once

#include <functional>
#include <string>

#include "Platform/Menus.h"

using TRecentFileEvent = std::function<void(TObject* sender, const std::string& latestFile)>;

class TRecentFiles : public TComponent {
public:
    // The registry key may be given now (it can also be set later with SetRegistryKey).
    explicit TRecentFiles(TComponent* owner, const std::string& registryKey = std::string());
    ~TRecentFiles() override;

    // The menu item that receives the entries (null: none; the list then does nothing).
    TMenuItem* Menu() const { return menu_; }
    void SetMenu(TMenuItem* menu);
    // At most 9; larger values are stored as 9. Lowering it drops the oldest entries.
    int MaxFiles() const { return maxFiles_; }
    void SetMaxFiles(int value);
    // Absolute ("\Software\...") or relative to HKEY_CURRENT_USER. Empty: "\Software\" + the
    // application's title (and nothing is read or written while that title is empty too).
    const std::string& RegistryKey() const { return registryKey_; }
    void SetRegistryKey(const std::string& key) { registryKey_ = key; }
    // True: the menu holds only the entries. False: the entries follow a separator appended to
    // the menu's own items. Setting it disables the menu until entries arrive.
    bool StandAloneMenu() const { return standAlone_; }
    void SetStandAloneMenu(bool value);
    // Whether a clicked entry leaves the list.
    bool DeleteEntry() const { return deleteEntry_; }
    void SetDeleteEntry(bool value) { deleteEntry_ = value; }
    TRecentFileEvent OnClick;

    // Puts the name on top (moving it there when it is listed already).
    void AddFile(const std::string& fileName);
    void SaveToRegistry();
    void LoadFromRegistry();

    // The name last added or clicked.
    const std::string& LatestFile() const { return latestFile_; }
    // The listed names, newest first.
    std::vector<std::string> Files() const;
    int EntryCount() const;
    // The entry item at a position (0 = newest).
    TMenuItem* Entry(int index) const;

    // The full name an entry item stands for (kept beside its caption, never cut).
    static std::string EntryFileName(const TMenuItem* item);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    class TEntryItem;
    friend class TEntryItem;

    int SeparatorIndex() const;
    int FirstEntryIndex() const;
    void Renumber();
    void EntryClicked(TMenuItem* item);
    // The key FileHistory lives under, or "" when there is none to use.
    std::string EffectiveKey() const;

    TMenuItem* menu_ = nullptr;
    TMenuItem* separator_ = nullptr;
    int maxFiles_ = 0;
    std::string registryKey_;
    bool standAlone_ = false;
    bool deleteEntry_ = false;
    std::string latestFile_;
};
