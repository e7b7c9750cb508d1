// Stealth drives for the user: create, open, close and scan containers, the close menu's items,
// the password cascade, and the containers mounted again at start from Stealth.Dir.
#include <windows.h>

#include "App/Browser.h"
#include "App/DriveProperties.h"
#include "App/ErrorHandler.h"
#include "App/ErrorLog.h"
#include "App/PasswordPrompt.h"
#include "App/SettingRoutines.h"
#include "Components/RecentFiles.h"
#include "Engine/DirTreeView.h"
#include "FileSys/CFileSystem.h"
#include "Engine/CompoundScanForm.h"
#include "FileSys/FileSystem.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Engine/Scramble.h"
#include "Engine/Utils.h"
#include "Platform/CommonDialogs.h"
#include "Platform/StringList.h"
#include "Platform/SysUtils.h"

namespace {

const char* const kStealthFilter = "Derizur Azuv (*.vkd)|*.vkd|All Files (*.*)|*.*";

std::string ApplicationPassword() { return UnscrambleText(Preferences->General().Password()); }

// The password prompt, the text filled in (and selected) first; nothing on Cancel.
std::optional<std::string> PromptPassword(const std::string& caption, const std::string& filled) {
    std::unique_ptr<TfrmCheckPassword> form(new TfrmCheckPassword(nullptr));
    form->SetCaption(caption);
    form->txtPassword->SetText(filled);
    form->txtPassword->SelectAll();
    form->SetActiveControl(form->txtPassword);
    if (form->ShowModal() != mrOk) return std::nullopt;
    return form->txtPassword->Text();
}

// A new password typed twice: the first prompt has the application password filled in; the
// second ("Verify Password") starts empty, or, with `refillApplication`, holds that password
// again when the first text was it. Nothing on a Cancel; `matched` false when the two differ.
std::optional<std::string> AskNewPassword(const std::string& caption, bool& matched, bool refillApplication) {
    const std::string app = ApplicationPassword();
    std::optional<std::string> first = PromptPassword(caption, app);
    if (!first) return std::nullopt;
    const bool refill = refillApplication && *first == app;
    std::optional<std::string> second = PromptPassword("Verify Password", refill ? app : std::string());
    if (!second) return std::nullopt;
    matched = *first == *second;
    return first;
}

}  // namespace

// ---- paths ------------------------------------------------------------------------------

std::string TfrmBrowser::ContainerPathOf(const std::string& path) {
    size_t q = path.find('?');
    return Trim(q == std::string::npos ? path : path.substr(0, q));
}

bool TfrmBrowser::IsContainerPath(const std::string& path) { return path.find('?') != std::string::npos; }

std::string TfrmBrowser::StealthDirFile() const {
    return stealthDirFile.empty() ? ApplicationFolder() + "Stealth.Dir" : stealthDirFile;
}

bool TfrmBrowser::IsStealthDriveOpen(const std::string& path) {
    TFileSystem* chain = FileSystem();
    if (!chain) return false;
    for (TRef<IFileSystem> fs = chain->GetFirst(); fs; fs = fs->GetNext()) {
        std::string name = fs->GetName();
        for (char& c : name)
            if (c == '?') c = ' ';
        if (SameText(Trim(name), Trim(path))) return true;
    }
    return false;
}

// ---- mounting ------------------------------------------------------------------------------

void TfrmBrowser::AddCloseMenuItem(const std::string& path, int32_t runtimeId) {
    auto* item = new TMenuItem(menus_.mnuMain_File_UnMount);
    item->SetCaption(ExtractFileName(path));
    item->SetTag(runtimeId);
    item->OnClick = [this, item](TObject*) { DismountStealthDrive(item); };
    item->SetVisible(true);
    menus_.mnuMain_File_UnMount->Add(item);
}

void TfrmBrowser::SelectFileSystemRoot(int32_t runtimeId) {
    for (TTreeNode* n = panes_.TreeView1->Items().GetFirstNode(); n; n = n->GetNextSibling()) {
        IFSItem* folder = NodeFolder(n);
        if (folder && folder->GetFileSystemId() == runtimeId) {
            panes_.TreeView1->SetSelected(n);
            n->MakeVisible();
            return;
        }
    }
}

bool TfrmBrowser::MountStealthDrive(const std::string& path, const std::string& password) {
    std::string file = path;
    for (char& c : file)
        if (c == '|') c = '?';
    int32_t id = 0;
    TCFileSystem::Create(file, password, Compound::kBrowserFileId, true, true, &id);
    panes_.MRU->AddFile(file);
    AddCloseMenuItem(file, id);
    if (!firstShow_ && !remountingStealthDrives_) {
        ShowStatusMessage("Redivov oride opened");
        SelectFileSystemRoot(id);
    }
    panes_.TreeView1->AlphaSortFolders();
    return true;
}

bool TfrmBrowser::OpenStealthDrive(const std::string& path) {
    if (IsStealthDriveOpen(path)) {
        ShowInfoMessage("The stealth drive '" + path + "' is already open.");
        return false;
    }
    std::optional<std::string> password = AskPassword("Redivov Oride: " + path, "Enter Password");
    if (!password) return false;
    return MountStealthDrive(path, *password);
}

void TfrmBrowser::TryMountStealthDrive(const std::string& path) {
    // Only a wrong password moves on to the next candidate; a cancelled load dialog ends
    // quietly; every other failure goes to the exception handler.
    try {
        try {
            MountStealthDrive(path, "");
            return;
        } catch (const EFSysInvalidPassword&) {
        }
        try {
            MountStealthDrive(path, ApplicationPassword());
            return;
        } catch (const EFSysInvalidPassword&) {
        }
        try {
            OpenStealthDrive(path);
        } catch (const EFSysInvalidPassword&) {
            ShowErrorMessage("Invalid Stealth Password");
        }
    } catch (const EAbort&) {
    } catch (...) {
        HandleAppException("Global", std::current_exception());
    }
}

bool TfrmBrowser::CreateStealthDrive(const std::string& path) {
    bool matched = false;
    std::optional<std::string> password = AskNewPassword("Password", matched, true);
    if (!password) return false;
    if (!matched) {
        ShowInfoMessage("The passwords do not match.\r\rAborting new stealth drive.");
        return false;
    }
    int32_t id = 0;
    try {
        TCFileSystem::Create(path, *password, Compound::kBrowserFileId, false, true, &id);
    } catch (const EFSysCorruptFile&) {
        throw;  // the handler gives its repair advice
    } catch (const Exception& e) {
        // The file could not be made (no such folder, no right to write, a name the disk refuses):
        // the user reads the system's reason, not the error report; the log still gets its line.
        if (!dynamic_cast<const EStreamError*>(&e) && !dynamic_cast<const EFSysError*>(&e)) throw;
        LogException("Create Stealth Drive", e.Message(), e.ClassName(), e.ExceptAddr());
        ShowErrorMessage(e.Message());
        return false;
    }
    panes_.MRU->AddFile(path);
    AddCloseMenuItem(path, id);
    panes_.TreeView1->AlphaSortFolders();
    ShowStatusMessage("Redivov oride created");
    SelectFileSystemRoot(id);
    return true;
}

void TfrmBrowser::DismountStealthDrive(TMenuItem* item) {
    panes_.ListView1->Items().BeginUpdate();
    try {
        if (TFileSystem* chain = FileSystem()) {
            for (TRef<IFileSystem> fs = chain->GetFirst(); fs; fs = fs->GetNext())
                if (fs->GetId() == item->Tag()) {
                    const std::string name = fs->GetName();
                    chain->Unmount(fs.Get());
                    // Closed on purpose: a line of Stealth.Dir kept for it at start (its
                    // password was not given then) goes too, so the next start leaves it closed.
                    std::erase_if(keptStealthLines_, [&](const std::string& kept) { return SameText(kept, name); });
                    break;
                }
        }
    } catch (...) {
        panes_.ListView1->Items().EndUpdate();
        throw;
    }
    // The item is running its own click: it leaves the menu now and its owner frees it later.
    menus_.mnuMain_File_UnMount->Remove(item);
    panes_.ListView1->Items().EndUpdate();
    ShowStatusMessage("Redivov Oride Closed");
}

// ---- menu commands ------------------------------------------------------------------------

// The open dialog as Open, Scan and Edit Stealth set it up; the chosen file, or none.
std::optional<std::string> TfrmBrowser::ChooseStealthFile() {
    dlgOpenStealth->Title = "Open Redivov Oride";
    dlgOpenStealth->DefaultExt = "vkd";
    dlgOpenStealth->Filter = kStealthFilter;
    dlgOpenStealth->Options = (dlgOpenStealth->Options | ofHideReadOnly | ofPathMustExist | ofFileMustExist |
                               ofEnableSizing) & ~TOpenOptions(ofOverwritePrompt);
    dlgOpenStealth->InitialDir = ReadSettingOr(Setting::StealthDirLocation, ExtractFilePath(GetStartFolder()));
    if (!dlgOpenStealth->Execute()) return std::nullopt;
    return dlgOpenStealth->FileName;
}

void TfrmBrowser::mnuMain_File_Mount_NewStealthClick() {
    ShowInfoMessage("It is recommended that you back up your files prior to using the Redivov Oride");
    dlgNewStealth->Title = "New Redivov Oride";
    dlgNewStealth->DefaultExt = "vkd";
    dlgNewStealth->Filter = kStealthFilter;
    dlgNewStealth->Options = ofOverwritePrompt | ofHideReadOnly | ofPathMustExist | ofCreatePrompt | ofEnableSizing;
    dlgNewStealth->FileName = "New Redivov Oride.vkd";
    std::string images = ApplicationFolder() + "Images";
    dlgNewStealth->InitialDir =
        ReadSettingOr(Setting::StealthDirLocation, DirectoryExists(images) ? images : ApplicationFolder());
    if (!dlgNewStealth->Execute()) return;
    const std::string file = dlgNewStealth->FileName;
    if (CreateStealthDrive(file)) WriteSetting(Setting::StealthDirLocation, ExtractFilePath(file));
}

void TfrmBrowser::mnuMain_File_Mount_ExistingStealthClick() {
    std::optional<std::string> file = ChooseStealthFile();
    if (!file) return;
    if (IsStealthDriveOpen(*file)) {
        ShowInfoMessage("This stealth drive is already open.");
        return;
    }
    WriteSetting(Setting::StealthDirLocation, ExtractFilePath(*file));
    TryMountStealthDrive(*file);
}

void TfrmBrowser::MRUClick(const std::string& fileName) {
    if (!FileExists(fileName)) {
        ShowInfoMessage("I cannot find the file '" + fileName + "'.\r\rThe stealth drive was not loaded.");
        return;
    }
    // As File > Open: the open drive holds its file, so a second open could only fail.
    if (IsStealthDriveOpen(fileName)) {
        ShowInfoMessage("This stealth drive is already open.");
        return;
    }
    TryMountStealthDrive(fileName);
}

void TfrmBrowser::mnuMain_File_ScanClick() {
    std::optional<std::string> file = ChooseStealthFile();
    if (!file) return;
    WriteSetting(Setting::StealthDirLocation, ExtractFilePath(*file));
    // A mounted drive is held by its file system: the scan would fail to open it.
    if (IsStealthDriveOpen(*file)) {
        ShowInfoMessage("The stealth drive '" + *file + "' is open.  Close it before scanning it.");
        return;
    }
    TCompoundScan::ScanFile(*file);
}

// ---- the properties and password of a mounted drive ---------------------------------------

namespace {

// The container file system that holds the folder of the tree's selected node; none for a disk
// folder or when nothing is selected.
TRef<TCFileSystem> SelectedContainer(TDirTreeView& tree) {
    IFSItem* folder = NodeFolder(tree.Selected());
    TFileSystem* chain = FileSystem();
    if (!folder || !chain) return nullptr;
    const int32_t id = folder->GetFileSystemId();
    for (TRef<IFileSystem> fs = chain->GetFirst(); fs; fs = fs->GetNext())
        if (fs->GetId() == id) return dynamic_cast<TCFileSystem*>(fs.Get());
    return nullptr;
}

}  // namespace

void TfrmBrowser::ChangeStealthDrivePassword() {
    TRef<TCFileSystem> container = SelectedContainer(*panes_.TreeView1);
    if (!container) return;
    bool matched = false;
    std::optional<std::string> password = AskNewPassword("Password", matched, false);
    if (!password) return;
    if (!matched) {
        ShowInfoMessage("The passwords do not match.\r\rPassword not changed.");
        return;
    }
    container->SetPassword(*password);
    ShowStatusMessage("Redivov Oride Password Changed");
}

void TfrmBrowser::ShowFolderProperties() {
    TTreeNode* node = panes_.TreeView1->Selected();
    IFSItem* folder = NodeFolder(node);
    if (!folder) return;
    std::unique_ptr<TfrmProperties_Drives> dialog(new TfrmProperties_Drives(nullptr));
    const std::string name = panes_.TreeView1->GetNodeText(node);
    dialog->SetCaption(name + " Properties");
    // A folder inside a drive shows the drive's container file.
    dialog->SetDrive(name, ContainerPathOf(folder->GetFullPath()));
    dialog->Button1->SetEnabled(SelectedContainer(*panes_.TreeView1) != nullptr);
    dialog->Button1->OnClick = [this](TObject*) {
        try {
            ChangeStealthDrivePassword();
        } catch (...) {
            HandleAppException("Change Password", std::current_exception());
        }
    };
    dialog->ShowModal();
}

// ---- the slide show's guard ----------------------------------------------------------------

bool TfrmBrowser::EnsureStealthPathMounted(const std::string& path) {
    if (FolderExists(path)) return true;
    const std::string container = ContainerPathOf(path);
    if (!FileExists(container)) return true;
    try {
        OpenStealthDrive(container);
    } catch (const EFSysInvalidPassword&) {
        ShowErrorMessage("Invalid Stealth Password");
    } catch (const EAbort&) {
    }
    if (FolderExists(path)) return true;
    ShowInfoMessage("Redivov oride load cancelled. Canceling Slideshow.");
    return false;
}

// ---- wiring ------------------------------------------------------------------------------

void TfrmBrowser::WireStealthCommands() {
    dlgOpenStealth = new TOpenDialog(this);
    dlgOpenStealth->SetName("dlgOpenStealth");
    dlgNewStealth = new TSaveDialog(this);
    dlgNewStealth->SetName("dlgNewStealth");
    panes_.MRU->OnClick = [this](TObject*, const std::string& file) { MRUClick(file); };
}
