// The file properties dialog: general facts of an item, and for an image its size, description
// and keywords, which OK writes back to its metadata.
#pragma once

#include "Engine/FileSys/FSIntf.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

class TKVImage;

class TfrmProperties : public TForm {
public:
    explicit TfrmProperties(TComponent* owner);
    ~TfrmProperties() override;

    // Fills every page for the item; `image` is the picture shown for it (or none). Facts the
    // item or its metadata do not have stay empty; the image pages show only for an image item.
    void Fill(IFSItem* item, const TKVImage* image);
    IFSItem* Item() const { return item_.Get(); }

    TPageControl* pcProperties;
    TTabSheet* tsGeneral;
    TTabSheet* tsImage;
    TTabSheet* tsDescription;
    TTabSheet* tsKeywords;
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
    TLabel* lblName2;
    TLabel* lblDimensions;
    TLabel* lblBitDepth;
    TMemo* memDescription;
    TCheckListBox* cklstKeywords;
    TButton* btnOk;
    TButton* btnCancel;

    // OK: a changed description or keyword set goes to the item's metadata.
    void btnOkClick();

protected:
    void CreateParams(TCreateParams& params) override;

private:
    TRef<IFSItem> item_;
    bool imageInUse_ = false;
    bool changed_ = false;
};

// The file's last access time as the system keeps it (0 when unknown).
uint64_t FileAccessTime(const std::string& path);
