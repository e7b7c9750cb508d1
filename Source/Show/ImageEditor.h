// The image editor: brightness and contrast, gamma, rotation and flips, one effect and one crop,
// previewed live beside the untouched picture, saved over the file or under a new name.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Imaging/KVImage.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"
#include "Show/ImageEditorPipeline.h"

class TKVPreview;

// What the editor needs of the window that opens it.
struct TEditorHost {
    std::string folder;    // the folder of the edited file
    std::string fileName;  // its name in that folder
    // The saved picture goes back to the opener's preview; the opener's list is refreshed.
    std::function<void(std::unique_ptr<TKVImage>)> showSaved;
    std::function<void()> refreshList;
    // The folder a Save As wrote into, kept for the next time.
    std::function<void(const std::string& folder)> storeSaveAsFolder;
};

class TfrmPreview : public TForm {
public:
    TfrmPreview(TComponent* owner, TEditorHost host);
    ~TfrmPreview() override;

    // Takes a full copy of the picture to edit and prepares the working copies for the quality
    // (0 low: a copy reduced to the view; 1 medium, 2 high: full size).
    void SetSource(const TKVImage& source, int quality);
    int Quality() const { return quality_; }
    void SetQuality(int quality);
    // The edits as the controls hold them.
    ImageEdit::TEdits Edits() const;

    // The full-size result of every edit, in the one fixed order.
    std::unique_ptr<TKVImage> ApplyAllEdits() const;
    // Crops the shown picture to a rectangle of it (inclusive); false when a crop is not possible.
    bool CropTo(const RECT& rect);
    // "&Save" and "Save &As...": true when a file was written.
    bool Save();
    bool SaveAs();

    // The views and the cached base of the current page.
    TKVPreview* ReferenceImage;
    TKVPreview* ModifiedImage;
    const TKVImage* HoldImage() const { return hold_.get(); }

    TPageControl* pcEdit;
    std::vector<TTabSheet*> pages;  // Brightness, Gamma, Orientation, Effects, Crop, Preferences
    TTrackBar* tbBrightness;
    TTrackBar* tbContrast;
    TTrackBar* tbGamma;
    TTrackBar* tbRotate;
    TLabel* lblBrightness;
    TLabel* lblGamma;
    TLabel* lblRotate;
    std::vector<TLabel*> rangeLabels;  // the ends of the brightness, gamma and rotation bars
    TCheckBox* chkFlipHoriz;
    TCheckBox* chkFlipVert;
    std::vector<TCheckBox*> effectButtons;  // Sharpen, Emboss, Blur, Despeckle (hidden), LaPlacan Sharp
    TButton* btnCrop;
    TButton* btnReset;
    TRadioGroup* rgQuality;
    TCheckBox* chkConfirmSave;
    TCheckBox* sbtnShowReference;
    TButton* btnOK;
    TButton* btnSaveAs;
    TButton* btnCancel;

    // Keypad + and -: the modified view's zoom by a tenth, never down to 0 or below.
    void ZoomStep(int direction);

    // The page number of the active page (0..3, 6, 7).
    int PageNumber() const;
    void SetPageNumber(int number);

protected:
    void CreateParams(TCreateParams& params) override;
    void Resize() override;

private:
    void BuildControls();
    void PageChange();
    void ControlChange();
    void EffectClick(TCheckBox* button);
    void UpdateLabels();
    void ArrangePanels();
    void CropMouseDown(int x, int y);
    void CropMouseMove(int x, int y);
    void CropMouseUp();
    bool WriteTo(const std::string& path, const TKVImage& image);
    // The file's pages with the edited one in its place, encoded for the path; empty when they
    // can not all be kept (the type holds no pages, the sizes differ, a page can not be read whole).
    std::vector<uint8_t> EncodeEveryPage(const std::string& path, const TKVImage& edited) const;

    TEditorHost host_;
    std::unique_ptr<TKVImage> source_;  // full size, 24-bit
    // The file's pages (only for a file of several): the edited page is page_ of pageCount_.
    std::unique_ptr<TKVImage> filePages_;
    int page_ = 0, pageCount_ = 1;
    std::unique_ptr<TKVImage> base_;    // the working source: reduced in low quality
    std::unique_ptr<TKVImage> hold_;
    ImageEdit::TEdits holdEdits_;  // the edits the cache was built with
    int quality_ = 2;
    bool cropped_ = false;
    RECT cropRect_{};
    bool cropMode_ = false;
    bool selecting_ = false;
    bool updating_ = false;
};

class TSaveAsFolderTree;

// "Save Image As": a folder chosen in the tree of the drives, a file name and a file type.
class TfrmSaveFile : public TForm {
public:
    explicit TfrmSaveFile(TComponent* owner);
    TSaveAsFolderTree* dtDir;
    TEdit* txtFilename;
    TComboBox* cmbFileType;
    TButton* btnOK;
    TButton* btnCancel;

protected:
    void CreateParams(TCreateParams& params) override;
};
