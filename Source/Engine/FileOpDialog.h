// The questions of the batch file operations: confirmations, per-item errors and the overwrite
// question (TFileOpDialog), and the new name for an item being transferred (TfrmFORename).
// Each is shown modally through the form service, so tests answer it. Its answers are the foa
// values of FileSys/FileOps.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "FileSys/FSIntf.h"
#include "FileSys/FileOps.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

// Kinds of buttons, put from the right edge leftwards in the order they are added.
enum class TFileOpButton : uint8_t { fbCancel, fbRename, fbSkipAll, fbSkip, fbYes, fbYesToAll };

class TFileOpDialog : public TForm {
public:
    explicit TFileOpDialog(TComponent* owner);

    TImage* imgIcon;
    TLabel* lblMessage;
    TButton* Button[6];  // Button1 at the left .. Button6 at the right
    TCheckBox* chkDontShow;
    TPanel* pnlImages;
    TPanel* pnlSource;       // "Image being transferred"
    TPanel* pnlDestination;  // "Image at destination"
    TLabel* lblSourceValues;
    TLabel* lblDestValues;
    TPanel* pnlSourcePreview;
    TPanel* pnlDestPreview;

    // Adds a button of that kind at the next place leftwards; a seventh raises "Too many buttons".
    TButton* AddButton(TFileOpButton kind);
    TButton* ButtonOf(TFileOpButton kind) const;
    void SetMessage(const std::string& caption, const std::string& text, LPCWSTR icon);
    // Fills the lower panel for an overwrite of `existing` by `source` and shows it.
    void ShowImages(IFSItem* source, IFSItem* existing);
    // The Rename button: asks for a name in the destination folder; OK there ends this dialog
    // with foaYes and the name in NewName().
    bool AskRename();
    void SetDestination(TRef<IFSItem> folder, const std::string& name) {
        destFolder_ = std::move(folder);
        newName_ = name;
    }
    const std::string& NewName() const { return newName_; }
    // Lays the controls out (message width, check box, buttons, the lower panel).
    void Arrange();

protected:
    void DoShow() override;

private:
    int used_ = 0;
    TButton* byKind_[6] = {};
    TRef<IFSItem> destFolder_;
    std::string newName_;
};

// A new name for an item being transferred into a folder that holds the old one.
class TfrmFORename : public TForm {
public:
    TfrmFORename(TComponent* owner, TRef<IFSItem> destFolder, const std::string& name);

    TLabel* lblOriginal;
    TLabel* lblName;
    TLabel* lblPrompt;
    TEdit* txtName;
    TButton* btnOK;
    TButton* btnCancel;

    // The typed name can be used: not empty, no forbidden character, no child of that name.
    bool NameAcceptable();
    void UpdateOk();

private:
    TRef<IFSItem> destFolder_;
};

// Confirmations: the answer (foaYes or foaCancel); the check box's state comes back in `dontShow`.
int ConfirmCopy(const std::string& source, const std::string& destFolder, int count, bool& dontShow);
int ConfirmMove(const std::string& source, const std::string& destFolder, int count, bool& dontShow);
int ConfirmRename(const std::string& oldPath, const std::string& newPath, bool& dontShow);
// `permanent` of the `count` items do not go to a recycle bin (they are in a stealth drive, or
// the recycle bin is not used): the question then says that they cannot be restored.
int ConfirmDelete(const std::string& path, int count, int permanent, bool& dontShow);
// The text of that question.
std::string DeleteQuestion(const std::string& path, int count, int permanent);
// Errors: foaSkip or foaCancel.
int CopyErrorDialog(const std::string& source, const std::string& destFolder);
int MoveErrorDialog(const std::string& source, const std::string& destFolder);
int RenameErrorDialog(const std::string& oldPath, const std::string& newName);
int DeleteErrorDialog(const std::string& path);
// The overwrite question; `name` takes a new name when the user chose Rename. `notLast` shows
// Skip All and Yes To All.
// The overwrite question made and filled, not shown.
std::unique_ptr<TFileOpDialog> CreateOverwriteDialog(IFSItem* source, IFSItem* existing, TRef<IFSItem> destFolder,
                                                     const std::string& name, bool notLast);
int ConfirmOverwrite(IFSItem* source, IFSItem* existing, TRef<IFSItem> destFolder, std::string& name, bool notLast);

// False, after telling the user in a message box, when the name holds a forbidden character.
bool IsValidFileName(const std::string& name);

// The questions above and the progress window (FileOpProgress.h) as the batches of the mount
// chain ask for them; the main window installs them (SetFileOpWindows) beside its host.
TFileOpWindows ProgramFileOpWindows();
