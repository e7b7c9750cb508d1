#include "Components/RecentFiles.h"

#include <algorithm>

#include "Platform/Application.h"
#include "Platform/Registry.h"

namespace {

constexpr int kMostFiles = 9;

// A caption shows "&" as "&&", or the menu would take it for an accelerator mark.
std::string EscapeAmpersands(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

std::string EntryCaption(int position, const std::string& fileName) {
    return "&" + std::to_string(position) + " " + EscapeAmpersands(fileName);
}

}  // namespace

// An entry: remembers its whole file name, so the caption is only for showing it.
class TRecentFiles::TEntryItem : public TMenuItem {
public:
    TEntryItem(TRecentFiles* list, const std::string& fileName) : TMenuItem(list), list_(list), fileName_(fileName) {}
    const std::string& FileName() const { return fileName_; }
    void Click() override {
        // The list may free this item; nothing of it is touched afterwards.
        if (Enabled() && list_) list_->EntryClicked(this);
    }

private:
    TRecentFiles* list_;
    std::string fileName_;
};

TRecentFiles::TRecentFiles(TComponent* owner, const std::string& registryKey)
    : TComponent(owner), registryKey_(registryKey) {
    separator_ = new TMenuItem(this);
    separator_->SetCaption("-");
}

TRecentFiles::~TRecentFiles() {
    // The entries and the separator leave the menu with this list (they are its own).
    DestroyComponents();
}

void TRecentFiles::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != TOperation::opRemove) return;
    if (component == menu_) menu_ = nullptr;
    if (component == separator_) separator_ = nullptr;
}

std::string TRecentFiles::EntryFileName(const TMenuItem* item) {
    if (!item) return std::string();
    if (auto* entry = dynamic_cast<const TEntryItem*>(item)) return entry->FileName();
    // An item someone else put there: its caption from the fourth character on.
    const std::string& caption = item->Caption();
    std::string name;
    for (size_t i = 3; i < caption.size(); ++i) {
        name += caption[i];
        if (caption[i] == '&' && i + 1 < caption.size() && caption[i + 1] == '&') ++i;
    }
    return name;
}

void TRecentFiles::SetMenu(TMenuItem* menu) {
    if (menu == menu_) return;
    if (menu_) {
        menu_->RemoveFreeNotification(this);
        RemoveFreeNotification(menu_);
    }
    menu_ = menu;
    if (menu_) menu_->FreeNotification(this);
}

int TRecentFiles::SeparatorIndex() const {
    if (!menu_ || !separator_ || separator_->Parent() != menu_) return -1;
    return separator_->MenuIndex();
}

int TRecentFiles::FirstEntryIndex() const {
    if (standAlone_) return 0;
    int sep = SeparatorIndex();
    return sep < 0 ? -1 : sep + 1;
}

int TRecentFiles::EntryCount() const {
    int first = FirstEntryIndex();
    return menu_ && first >= 0 ? menu_->Count() - first : 0;
}

TMenuItem* TRecentFiles::Entry(int index) const {
    if (index < 0 || index >= EntryCount()) return nullptr;
    return menu_->Items(FirstEntryIndex() + index);
}

std::vector<std::string> TRecentFiles::Files() const {
    std::vector<std::string> files;
    for (int i = 0; i < EntryCount(); ++i) files.push_back(EntryFileName(Entry(i)));
    return files;
}

void TRecentFiles::Renumber() {
    for (int i = 0; i < EntryCount(); ++i) {
        TMenuItem* item = Entry(i);
        item->SetCaption(EntryCaption(i + 1, EntryFileName(item)));
    }
}

void TRecentFiles::SetMaxFiles(int value) {
    maxFiles_ = std::min(value, kMostFiles);
    if (!menu_) return;
    // Drops the oldest entries beyond the new limit (a stand-alone menu has no separator, but
    // its entries are trimmed all the same).
    int first = FirstEntryIndex();
    if (first < 0) return;
    int keep = std::max(maxFiles_, 0);
    while (menu_->Count() > first + keep) menu_->Delete(menu_->Count() - 1);
    if (keep == 0 && !standAlone_ && SeparatorIndex() >= 0) menu_->Remove(separator_);
}

void TRecentFiles::SetStandAloneMenu(bool value) {
    standAlone_ = value;
    if (menu_) menu_->SetEnabled(false);
}

void TRecentFiles::AddFile(const std::string& fileName) {
    latestFile_ = fileName;
    if (!menu_ || maxFiles_ < 1 || fileName.empty()) return;
    menu_->SetEnabled(true);
    if (!standAlone_ && SeparatorIndex() < 0) {
        if (!separator_) {
            separator_ = new TMenuItem(this);
            separator_->SetCaption("-");
        }
        menu_->Add(separator_);
    }
    const int first = FirstEntryIndex();
    TMenuItem* found = nullptr;
    for (int i = 0; i < EntryCount() && !found; ++i)
        if (EntryFileName(Entry(i)) == fileName) found = Entry(i);
    if (found) {
        menu_->Insert(first, found);  // moves it
    } else {
        auto* item = new TEntryItem(this, fileName);
        item->SetCaption(EntryCaption(1, fileName));
        menu_->Insert(first, item);
    }
    Renumber();
    if (EntryCount() > maxFiles_) menu_->Delete(menu_->Count() - 1);
}

void TRecentFiles::EntryClicked(TMenuItem* item) {
    std::string fileName = EntryFileName(item);
    latestFile_ = fileName;
    if (deleteEntry_ && menu_ && item->Parent() == menu_) {
        menu_->Delete(item->MenuIndex());
        item = nullptr;
        if (standAlone_)
            menu_->SetEnabled(menu_->Count() > 0);
        else if (SeparatorIndex() >= 0 && SeparatorIndex() == menu_->Count() - 1)
            menu_->Remove(separator_);
        // The entries left close up: numbered from 1 again, in a menu of their own too.
        Renumber();
    }
    if (OnClick) OnClick(this, fileName);
}

std::string TRecentFiles::EffectiveKey() const {
    if (!registryKey_.empty()) return registryKey_;
    // With no title either, "\Software\FileHistory" would be written: better nothing at all.
    if (Application->Title().empty()) return std::string();
    return "\\Software\\" + Application->Title();
}

void TRecentFiles::SaveToRegistry() {
    if (!menu_) return;
    std::string key = EffectiveKey();
    if (key.empty()) return;
    key += "\\FileHistory";
    try {
        TRegistry reg;
        if (reg.KeyExists(key)) reg.DeleteKey(key);
        if (!reg.OpenKey(key, true)) return;
        for (int i = 0; i < EntryCount(); ++i) reg.WriteString("File" + std::to_string(i + 1), EntryFileName(Entry(i)));
    } catch (const ERegistryException&) {
        // The list is only a convenience: a registry that refuses it is not worth a message.
    }
}

void TRecentFiles::LoadFromRegistry() {
    if (!menu_) return;
    std::string key = EffectiveKey();
    if (!key.empty() && maxFiles_ >= 1) {
        TRegistry reg(KEY_READ);
        if (reg.OpenKeyReadOnly(key + "\\FileHistory")) {
            for (int n = maxFiles_; n >= 1; --n) {
                std::string name = "File" + std::to_string(n);
                std::string fileName;
                try {
                    if (reg.ValueExists(name)) fileName = reg.ReadString(name);
                } catch (const ERegistryException&) {
                    // A value of another type counts as missing.
                }
                if (!fileName.empty()) AddFile(fileName);
            }
        }
    }
    if (standAlone_) menu_->SetEnabled(EntryCount() > 0);
}
