// The one-line rename prompt of the sorter (TfrmRenameFile) and the group rename dialog
// (TfrmGroupRename), which gives the selected items a common prefix and a rising number.
#pragma once

#include <string>
#include <vector>

#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/ListView.h"
#include "Platform/Spin.h"
#include "Platform/StdCtrls.h"
#include "Platform/StringList.h"

class TfrmBrowser;

class TfrmRenameFile : public TForm {
public:
    explicit TfrmRenameFile(TComponent* owner);
    TLabel* lblRename;
    TEdit* txtRename;
    TButton* btnOk;
    TButton* btnCancel;

protected:
    void DoShow() override;
};

// Shows the prompt with `name`; the edited text on OK.
bool AskRenameFile(const std::string& name, std::string& typed);

// prefix + n zero-padded to at least (format + 1) digits + ext.
std::string GroupRenameName(const std::string& prefix, int n, int format, const std::string& ext);

// What a group rename that stopped says: that it failed, then which file it stopped at (by
// name; none when it stopped before the first) and why.
std::string GroupRenameFailureText(const std::string& oldPath, const std::string& newPath, const std::string& why);

class TfrmGroupRename : public TForm {
public:
    TfrmGroupRename(TComponent* owner, TfrmBrowser& browser);
    ~TfrmGroupRename() override;

    TLabel* lblFilename;
    TEdit* txtFilename;
    TLabel* lblInc;
    TSpinEdit* seInc;  // 1 .. 1,000,000
    TRadioGroup* rgIncrement;
    TListView* lvFiles;
    TButton* OK;
    TButton* Cancel;
    TButton* btnHelp;

    // The old and the new full paths, in selection order.
    TStringList& OldPaths() { return oldPaths_; }
    TStringList& NewPaths() { return newPaths_; }
    void UpdatePreview();
    // Carries the renames out through the main window; false (the dialog stays, saying which
    // file stopped it and why) when the batch failed or was cancelled. A name that is taken is
    // the batch's rename error, which the user skips or cancels; nothing is ever replaced.
    bool OKClick();

protected:
    void DoShow() override;

private:
    TfrmBrowser& browser_;
    TStringList oldPaths_, newPaths_;
};
