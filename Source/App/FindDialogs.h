// The two dialogs of finding an image: the one-line prompt for a name or a description
// (TfrmFind) and the keyword chooser (TfrmFindKeyword).
#pragma once

#include "FileSys/KVMetaIntf.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TfrmFind : public TForm {
public:
    explicit TfrmFind(TComponent* owner);

    TLabel* lblFind;
    TEdit* txtFind;
    TButton* btnOK;
    TButton* btnCancel;

protected:
    void CreateParams(TCreateParams& params) override;
};

class TfrmFindKeyword : public TForm {
public:
    explicit TfrmFindKeyword(TComponent* owner);

    TCheckListBox* cklstKeywords;
    TPanel* pnlButtons;
    TButton* btnOK;
    TButton* btnCancel;
    // The ticked keywords after OK.
    TKeywordSet Keywords{};

    void FormShow();
    void btnOkClick();

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;
    void WndProc(TMessage& m) override;
};
