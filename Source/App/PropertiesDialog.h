// The file properties dialog: general facts of an item, and for an image its size, description
// and keywords, which OK writes back to its metadata.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

#include "FileSys/FSIntf.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TKVImage;

class TfrmProperties : public TForm {
public:
    explicit TfrmProperties(TComponent* owner);
    ~TfrmProperties() override;

    // The icon the two pages show: entry `index` of the file list's image list.
    void SetIcon(HIMAGELIST images, int index);
    // Fills every page for the item; `image` is the picture shown for it (or none), and
    // `keywordNames` names the keyword list's items (item i is keyword i; a short list leaves
    // the other keywords as they are). Facts the item or its metadata do not have stay empty;
    // the image pages show only for an image item with its picture, the description and
    // keyword pages only when it has metadata to keep them in.
    void Fill(IFSItem* item, const TKVImage* image, const std::vector<std::string>& keywordNames);
    IFSItem* Item() const { return item_.Get(); }

    TPageControl* pcProperties;
    TTabSheet* tsGeneral;
    TTabSheet* tsImage;
    TTabSheet* tsDescription;
    TTabSheet* tsKeywords;
    TPaintBox* PaintBox1;
    TPanel* pnlMainPix;
    TPaintBox* PaintBox2;
    TLabel* lblName;
    TLabel* lblFileType;
    TLabel* lblLocation;
    TLabel* lblFileSize;
    TLabel* lblShortFilename;
    TLabel* lblCreated;
    TLabel* lblModified;
    TLabel* lblAccessed;
    TCheckBox* chkReadOnly;
    TCheckBox* chkDirectory;
    TPaintBox* PaintBox3;
    TLabel* lblName2;
    TPanel* pnlMainImage;
    TPaintBox* PaintBox4;
    TLabel* lblDimensions;
    TLabel* lblBitDepth;
    TMemo* memDescription;
    TCheckListBox* cklstKeywords;
    TButton* btnOk;
    TButton* btnCancel;
    TButton* btnHelp;

    // OK: a changed description or keyword set goes to the item's metadata.
    void btnOkClick();
    void btnHelpClick();
    void memDescriptionChange();
    void cklstKeywordsClick();
    void cklstKeywordsMouseDown(TMouseButton button, int x, int y);
    void pcPropertiesChange();

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;

private:
    void DrawIcon(TPaintBox& box);
    void DrawThumbnail(TPaintBox& box);
    // A value label's text, shortened to the label's width in the dialog's font.
    void SetValue(TLabel* label, const std::string& text);
    void FitValues();
    bool InUse(TTabSheet* page) const { return page->PageControl() != nullptr; }

    void ReleaseThumbnail();

    TRef<IFSItem> item_;
    TRef<IKVMeta> thumbnailHeld_;  // the record whose thumbnail the image page keeps locked
    HIMAGELIST icons_ = nullptr;
    int iconIndex_ = -1;
    std::vector<std::pair<TLabel*, std::string>> values_;
};

// The file's last access time as the system keeps it (0 when unknown).
uint64_t FileAccessTime(const std::string& path);
