// The one-line rename prompt of the sorter (TfrmRenameFile) and the group rename dialog
// (TfrmGroupRename), which gives the selected items a common prefix and a rising number.
#pragma once

#include <string>
#include <vector>

#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/ListView.h"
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

class TfrmGroupRename : public TForm {
public:
    TfrmGroupRename(TComponent* owner, TfrmBrowser& browser);
    ~TfrmGroupRename() override;

    TLabel* lblFilename;
    TEdit* txtFilename;
    TLabel* lblInc;
    TEdit* seInc;  // 1 .. 1,000,000
    TRadioGroup* rgIncrement;
    TListView* lvFiles;
    TButton* OK;
    TButton* Cancel;
    TButton* btnHelp;

    // The old and the new full paths, in selection order.
    TStringList& OldPaths() { return oldPaths_; }
    TStringList& NewPaths() { return newPaths_; }
    void UpdatePreview();
    // Carries the renames out; false (the dialog stays) when a name clashes or a rename failed.
    bool OKClick();
    // The first clash among the new names (with each other or with an item not being renamed),
    // or empty.
    std::string FindClash();

protected:
    void DoShow() override;

private:
    int StartValue() const;
    TfrmBrowser& browser_;
    TStringList oldPaths_, newPaths_;
};
