/*
 * Runs the image editor dialog, showing an untouched reference image next to a modified preview,
 * with tabs for brightness and contrast, gamma, orientation, effects, crop and preferences.
 * SetSource keeps a 24-bit copy of the picture. SetQuality turns it into base_: a copy shrunk to
 * the view at Low, a full copy otherwise. PageChange applies to base_ every step before the
 * current tab's own and caches the result in hold_. A later control change then reapplies only the
 * tab's step and the ones after it. Save and Save As apply all edits to the full-size source and
 * write the result, keeping the other pages of a multi-page file when they can be re-encoded. The
 * Save Image As dialog is at the end.
 */
#include "Show/ImageEditor.h"

#include <algorithm>

#include "Engine/KVPreview.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileOps.h"
#include "FileSys/FileSystem.h"
#include "Imaging/FitGeometry.h"
#include "Platform/Barrier.h"
#include "Platform/Dialogs.h"
#include "Platform/FitText.h"
#include "Platform/MakeControl.h"
#include "Platform/SysUtils.h"
#include "Show/ImageEditorSave.h"
#include "Show/SaveFolderTree.h"

using namespace ImageEdit;

namespace {
// Page numbers of the tabs, as stored: 4 and 5 are unused.
constexpr int kPageNumbers[6] = {0, 1, 2, 3, 6, 7};
constexpr int kCropPage = 4, kPreferencesPage = 5;
// The effect buttons in the order they are applied, with their filter kinds.
constexpr int kEffectKinds[5] = {efSharpen, efEmboss, efBlur, efDespeckle, efLaplace};
// Captions in the same order as kEffectKinds. The effect check boxes are made in this order, so
// index i means kEffectKinds[i].
const char* const kEffectCaptions[5] = {"Sharpen", "Emboss", "Blur", "Despeckle", "LaPlacan Sharp"};
// Height kept below the tab pages for the row of buttons (see ArrangePanels).
constexpr int kBottom = 36;

// Whether something is at the path already: on a disk as the disk says, inside a stealth drive as
// its folder lists it. When that can not be told it is taken to be there, so that nothing is
// written over unasked.
bool SomethingAt(const std::string& path) {
    // Outside a container, any readable attributes count as something being there, a folder
    // included.
    if (!fileops::IsContainerPath(path)) return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
    try {
        TFileSystem* chain = FileSystem();
        TRef<IFSItem> folder = chain ? chain->GetItem(fileops::FolderOf(path)) : nullptr;
        // Without a file-system chain, or with the folder not found, the path is taken as
        // occupied.
        return !folder || FindExistingChild(folder.Get(), fileops::NameOf(path));
    } catch (const Exception&) {
        return true;
    }
}

TTrackBar* MakeTrack(TComponent* owner, TWinControl* parent, int min, int max, int pos, int top) {
    // Every bar is 300 by 30 at left 8. Only its range, start position and top differ.
    TTrackBar* t = MakeControl<TTrackBar>(owner, parent, "", 8, top, 300, 30);
    t->SetRange(min, max);
    t->SetPosition(pos);
    return t;
}
}  // namespace

TfrmPreview::TfrmPreview(TComponent* owner, TEditorHost host) : TForm(owner), host_(std::move(host)) {
    SetName("frmPreview");
    SetCaption("Edit Image");
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(760, 560);
    BuildControls();
    ArrangePanels();
    // Key preview lets the form see numeric-keypad plus and minus before the focused control.
    // Zeroing the key stops the control from getting it too.
    SetKeyPreview(true);
    OnKeyDown = [this](TObject*, WORD& key, TShiftState) {
        if (key != VK_ADD && key != VK_SUBTRACT) return;
        ZoomStep(key == VK_ADD ? 1 : -1);
        key = 0;
    };
}

void TfrmPreview::ZoomStep(int direction) {
    const long double zoom = ModifiedImage->Zoom() + direction * 0.1L;
    // Zoom moves in steps of 0.1. A step that would take it to zero or below is ignored, so it
    // stays positive.
    if (zoom > 0.0001L) ModifiedImage->SetZoom(zoom);
}

TfrmPreview::~TfrmPreview() = default;

void TfrmPreview::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmPreview";
}

void TfrmPreview::BuildControls() {
    ReferenceImage = MakeControl<TKVPreview>(this, this, "", 0, 0, 380, 380);
    // These places are provisional; ArrangePanels sets the real bounds.
    ModifiedImage = MakeControl<TKVPreview>(this, this, "", 380, 0, 380, 380);
    ModifiedImage->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        if (b == TMouseButton::mbLeft) CropMouseDown(x, y);
    };
    // Moves are always forwarded; CropMouseMove ignores them unless a selection is under way.
    ModifiedImage->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { CropMouseMove(x, y); };
    ModifiedImage->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
        if (b == TMouseButton::mbLeft) CropMouseUp();
    };

    pcEdit = MakeControl<TPageControl>(this, this, "", 0, 384, 760, 140);
    // The six tabs are made in this order. pages[i] and the tab index i match the index into
    // kPageNumbers.
    for (const char* caption : {"Brightness", "Gamma", "Orientation", "Effects", "Crop", "Preferences"}) {
        TTabSheet* page = new TTabSheet(this);
        page->SetPageControl(pcEdit);
        page->SetCaption(caption);
        pages.push_back(page);
    }
    auto change = [this](TObject*) { ControlChange(); };
    tbBrightness = MakeTrack(this, pages[0], kBrightnessMin, kBrightnessMax, 0, 4);
    tbContrast = MakeTrack(this, pages[0], kContrastMin, kContrastMax, 0, 50);
    lblBrightness = MakeControl<TLabel>(this, pages[0], "", 8, 84, 300, 16);
    tbGamma = MakeTrack(this, pages[1], kGammaMin, kGammaMax, 0, 4);
    lblGamma = MakeControl<TLabel>(this, pages[1], "", 8, 52, 300, 16);
    tbRotate = MakeTrack(this, pages[2], kRotateMin, kRotateMax, kRotateMin, 4);
    // The ends of the ranges, under the ends of their bars.
    const struct {
        TTrackBar* track;
        const char *low, *high;
    } ends[] = {{tbBrightness, "-255", "+255"}, {tbGamma, "-30", "30"}, {tbRotate, "0", "360"}};
    for (const auto& e : ends) {
        TWinControl* page = e.track->Parent();
        const int top = e.track->Top() + e.track->Height();
        // Each bar gets a 40-pixel label under its left end and one under its right end.
        rangeLabels.push_back(MakeControl<TLabel>(this, page, e.low, e.track->Left(), top, 40, 14));
        rangeLabels.push_back(MakeControl<TLabel>(this, page, e.high, e.track->Left() + e.track->Width() - 40, top, 40, 14));
    }
    tbRotate->SetFrequency(1000);
    tbRotate->SetPageSize(100);
    lblRotate = MakeControl<TLabel>(this, pages[2], "", 8, 52, 100, 16);
    chkFlipHoriz = MakeControl<TCheckBox>(this, pages[2], "Flip Horizontial", 120, 52, 130, 20);
    chkFlipVert = MakeControl<TCheckBox>(this, pages[2], "Flip Vertical", 260, 52, 130, 20);
    // Every bar and flip box goes through ControlChange.
    for (TTrackBar* t : {tbBrightness, tbContrast, tbGamma, tbRotate}) t->OnChange = change;
    for (TCheckBox* c : {chkFlipHoriz, chkFlipVert}) c->OnClick = change;
    // One reset button per track bar.
    const std::pair<TTrackBar*, int> resets[] = {
        {tbBrightness, 0}, {tbContrast, 0}, {tbGamma, 0}, {tbRotate, kRotateMin}};
    for (auto [track, value] : resets) {
        TButton* b = MakeControl<TButton>(this, track->Parent(), "Reset", 320, track->Top(), 60, 25);
        // The structured bindings are copied into the lambda by name, since a lambda can't capture
        // them directly.
        b->OnClick = [track = track, value = value](TObject*) { track->SetPosition(value); };
    }
    for (int i = 0; i < 5; ++i) {
        TCheckBox* b = MakeControl<TCheckBox>(this, pages[3], kEffectCaptions[i], 8 + i * 110, 8, 105, 22);
        b->OnClick = [this, b](TObject*) { EffectClick(b); };
        effectButtons.push_back(b);
    }
    // The fourth effect box (Despeckle) is hidden, but Edits still reads its check.
    effectButtons[3]->SetVisible(false);
    btnCrop = MakeControl<TButton>(this, pages[4], "Crop", 8, 8, 75, 25);
    btnReset = MakeControl<TButton>(this, pages[4], "Reset", 90, 8, 75, 25);
    MakeControl<TLabel>(this, pages[4], "After pressing the 'crop' button select the crop area in the Modified Image above.", 8,
                 40, 600, 16);
    MakeControl<TLabel>(this, pages[4], "You may only crop the image once. To reset the image to the size it was before the", 8,
                 58, 600, 16);
    MakeControl<TLabel>(this, pages[4], "crop occured, use the 'reset' button.", 8, 76, 600, 16);
    btnCrop->OnClick = [this](TObject*) {
        // Pressing Crop again turns crop mode off. It turns on only when the preview holds an
        // image.
        cropMode_ = !cropMode_ && ModifiedImage->Image() != nullptr;
        ModifiedImage->SetCursor(cropMode_ ? crCross : crDefault);
    };
    btnReset->OnClick = [this](TObject*) {
        cropped_ = false;
        cropMode_ = false;
        // Reset clears the crop and rebuilds the preview. Crop is enabled again except at Low
        // quality.
        btnCrop->SetEnabled(quality_ != 0);
        PageChange();
    };
    rgQuality = MakeControl<TRadioGroup>(this, pages[5], "Editing Image Quality (Does not affect actual image)", 8, 4, 300, 80);
    // The frame holds its whole caption (drawn 8 pixels in from either corner).
    rgQuality->SetWidth(std::max(rgQuality->Width(), TextWidth(rgQuality->Caption(), rgQuality->Font()) + 16));
    rgQuality->SetItems({"Low", "Medium", "High"});
    rgQuality->SetItemIndex(quality_);
    rgQuality->OnClick = [this](TObject*) {
        // Ignores changes made from code (updating_), a click on the current level, and no
        // selection.
        if (updating_ || rgQuality->ItemIndex() == quality_ || rgQuality->ItemIndex() < 0) return;
        if (cropped_) {
            if (AppMessageBox("Changing the quality of a cropped image will clear the crop.\r\rProceed?", "",
                              MB_YESNO | MB_ICONQUESTION) != IDYES) {
                // Declining puts back the old level, with updating_ set so the handler does not
                // run again.
                updating_ = true;
                rgQuality->SetItemIndex(quality_);
                updating_ = false;
                return;
            }
            cropped_ = false;
        }
        SetQuality(rgQuality->ItemIndex());
    };
    // Placed 12 pixels right of the quality frame, whose width was set just above.
    chkConfirmSave = MakeControl<TCheckBox>(this, pages[5], "Confirm save", rgQuality->Left() + rgQuality->Width() + 12,
                                            10, 120, 20);
    chkConfirmSave->SetChecked(true);
    pcEdit->OnChange = [this](TObject*) { PageChange(); };

    sbtnShowReference = MakeControl<TCheckBox>(this, this, "<<", 8, 530, 50, 22);
    sbtnShowReference->SetChecked(true);
    sbtnShowReference->OnClick = [this](TObject*) { ArrangePanels(); };
    // These buttons start at 0,0; ArrangePanels places them on the bottom row.
    btnCancel = MakeCancelButton(this, 0, 0);
    btnOK = MakeControl<TButton>(this, this, "&Save", 0, 0, 75, 25);
    btnOK->SetDefault(true);
    btnOK->OnClick = [this](TObject*) {
        // The dialog closes only when saving succeeded.
        if (Save()) SetModalResult(mrOk);
    };
    btnSaveAs = MakeControl<TButton>(this, this, "Save &As...", 0, 0, 85, 25);
    btnSaveAs->OnClick = [this](TObject*) {
        if (SaveAs()) SetModalResult(mrOk);
    };
    UpdateLabels();
}

void TfrmPreview::Resize() {
    TForm::Resize();
    ArrangePanels();
}

void TfrmPreview::ArrangePanels() {
    // Does nothing before BuildControls has made btnOK.
    if (!btnOK) return;
    const int w = ClientWidth(), h = ClientHeight();
    // The views take what the pages (150) and bottom row (36) leave, at least 40. For example, a
    // client height of 560 gives 374.
    const int viewsHeight = std::max(40, h - kBottom - 150);
    const bool reference = sbtnShowReference->Checked();
    sbtnShowReference->SetHint(reference ? "Hide Reference Image" : "Show Reference Image");
    ReferenceImage->SetVisible(reference);
    ReferenceImage->SetBounds(0, 0, w / 2, viewsHeight);
    // With the reference shown, the modified view takes the rest of the width. For example, w =
    // 761 gives the reference 380 and the modified view 381 at x = 380. With it hidden, the
    // modified view fills the width.
    ModifiedImage->SetBounds(reference ? w / 2 : 0, 0, reference ? w - w / 2 : w, viewsHeight);
    pcEdit->SetBounds(0, viewsHeight + 4, w, 140);
    int right = w - 5;
    // Placed right to left, 5 pixels apart: Cancel at the right edge, then Save, then Save As.
    for (TButton* b : {btnCancel, btnOK, btnSaveAs}) {
        b->SetBounds(right - b->Width(), h - 30, b->Width(), 25);
        right -= b->Width() + 5;
    }
    sbtnShowReference->SetBounds(8, h - 28, 50, 22);
}

void TfrmPreview::SetSource(const TKVImage& source, int quality) {
    source_ = source.Duplicate();
    page_ = source.Page();
    pageCount_ = source.PageCount();
    // The page-holding copy is kept only for files of more than one page; EncodeEveryPage needs
    // it.
    filePages_ = pageCount_ > 1 ? source.CopyWithPages() : nullptr;
    Ensure24Bit(*source_);
    // The reference gets its own copy of the source as given, not the 24-bit one edited.
    ReferenceImage->SetImage(source.Duplicate());
    ReferenceImage->SetStretch(isFit);
    ModifiedImage->SetStretch(isFit);
    quality_ = -1;
    SetQuality(quality);
}

void TfrmPreview::SetQuality(int quality) {
    // An out-of-range level falls back to High (2). For example, 5 becomes 2.
    if (quality < 0 || quality > 2) quality = 2;
    quality_ = quality;
    // updating_ keeps the radio group's OnClick from treating this as a user choice.
    updating_ = true;
    rgQuality->SetItemIndex(quality);
    updating_ = false;
    // Without a source, only the selection is updated.
    if (!source_) return;
    if (quality == 0) {
        // Low quality edits a copy reduced to the view and keeps it for every later page.
        const int w = std::max(1, ModifiedImage->ClientWidth()), h = std::max(1, ModifiedImage->ClientHeight());
        base_ = source_->CopyFitted(w, h, isFit, 100.0L);
        Ensure24Bit(*base_);
        cropped_ = false;
    } else {
        base_ = source_->Duplicate();
    }
    // Only Low uses the low preview quality; Medium and High both use high.
    const TPreviewQuality shown = quality == 0 ? pqLow : pqHigh;
    ModifiedImage->SetQuality(shown);
    ReferenceImage->SetQuality(shown);
    btnCrop->SetEnabled(quality != 0 && !cropped_);
    btnReset->SetEnabled(quality != 0);
    PageChange();
}

ImageEdit::TEdits TfrmPreview::Edits() const {
    TEdits e;
    e.brightness = tbBrightness->Position();
    e.contrast = tbContrast->Position();
    e.gamma = tbGamma->Position();
    e.rotation = tbRotate->Position();
    e.flipHorizontal = chkFlipHoriz->Checked();
    e.flipVertical = chkFlipVert->Checked();
    // The last checked effect wins. EffectClick normally keeps at most one checked.
    for (size_t i = 0; i < effectButtons.size(); ++i)
        if (effectButtons[i]->Checked()) e.effect = kEffectKinds[i];
    e.cropped = cropped_;
    e.cropRect = cropRect_;
    return e;
}

int TfrmPreview::PageNumber() const {
    const int index = pcEdit->ActivePageIndex();
    // Maps a tab index to its stored number (Crop's index 4 to 6, Preferences' 5 to 7). Anything
    // outside 0 to 5 gives 0.
    return index >= 0 && index < 6 ? kPageNumbers[index] : 0;
}

void TfrmPreview::SetPageNumber(int number) {
    // A number with no tab (4, 5 or unknown) changes nothing.
    for (int i = 0; i < 6; ++i)
        if (kPageNumbers[i] == number) {
            pcEdit->SetActivePageIndex(i);
            PageChange();
            return;
        }
}

void TfrmPreview::UpdateLabels() {
    lblBrightness->SetCaption("Brightness: " + std::to_string(tbBrightness->Position()) +
                              "   Contrast: " + std::to_string(tbContrast->Position()));
    lblGamma->SetCaption(std::to_string(GammaValue(tbGamma->Position())));
    lblRotate->SetCaption(RotationLabel(tbRotate->Position()));
}

// The cache holds every step before the page's own; the view adds the page's step and the rest.
void TfrmPreview::PageChange() {
    ArrangePanels();
    UpdateLabels();
    // Before SetQuality has made base_, only the labels and layout are refreshed.
    if (!base_) return;
    const int number = PageNumber();
    // At Low quality the message appears on each visit to the Crop tab.
    if (number == 6 && quality_ == 0) {
        btnCrop->SetEnabled(false);
        btnReset->SetEnabled(false);
        AppMessageBox("You cannot crop images while in low quality.\r\rChange the quality level on the preferences page "
                      "to enable cropping.", "", MB_OK | MB_ICONINFORMATION);
    }
    const TEdits e = Edits();
    const TStep first = PageStep(number);
    hold_ = base_->Duplicate();
    ApplySteps(*hold_, e, stBrightness, first);
    // The edits used for hold_ are recorded so that ControlChange can tell when the cache no
    // longer matches.
    holdEdits_ = e;
    auto shown = hold_->Duplicate();
    ApplySteps(*shown, e, first, stEnd);
    ModifiedImage->SetImage(std::move(shown));
}

void TfrmPreview::ControlChange() {
    UpdateLabels();
    // Does nothing until PageChange has built hold_, or while controls are being set from code.
    if (!hold_ || updating_) return;
    const TEdits e = Edits();
    const TStep first = PageStep(PageNumber());
    // A control of an earlier step (set from code) makes the cache stale: build it again.
    if (!SameSteps(e, holdEdits_, stBrightness, first)) {
        PageChange();
        return;
    }
    // Only the current tab's step and the later ones are redone on the cached picture.
    auto shown = hold_->Duplicate();
    ApplySteps(*shown, e, first, stEnd);
    ModifiedImage->SetImage(std::move(shown));
}

void TfrmPreview::EffectClick(TCheckBox* button) {
    if (updating_) return;
    updating_ = true;
    // Checking a box clears the others, under updating_ so their handlers return at once.
    // Unchecking leaves no effect. One ControlChange follows.
    if (button->Checked())
        for (TCheckBox* other : effectButtons)
            if (other != button) other->SetChecked(false);
    updating_ = false;
    ControlChange();
}

bool TfrmPreview::CropTo(const RECT& r) {
    const TKVImage* shown = ModifiedImage->Image();
    // Rejects Low quality, a second crop, no image, and a rectangle that is inverted or not inside
    // the image. Right and bottom are inclusive: on a 100 by 80 image, right 99 passes and right
    // 100 fails.
    if (quality_ == 0 || cropped_ || !shown || r.left < 0 || r.top < 0 || r.right >= shown->Width() ||
        r.bottom >= shown->Height() || r.left > r.right || r.top > r.bottom)
        return false;
    // The rectangle is in the picture with every other edit: the crop's own place in the order.
    cropRect_ = r;
    cropped_ = true;
    btnCrop->SetEnabled(false);
    PageChange();
    return true;
}

void TfrmPreview::CropMouseDown(int x, int y) {
    if (!cropMode_) return;
    selecting_ = ModifiedImage->BeginSelection(POINT{x, y});
    // Mouse capture keeps moves and the release coming to the preview even outside it.
    if (selecting_) SetCapture(ModifiedImage->Handle());
}

void TfrmPreview::CropMouseMove(int x, int y) {
    if (selecting_) ModifiedImage->ExtendSelection(POINT{x, y});
}

void TfrmPreview::CropMouseUp() {
    if (!selecting_) return;
    selecting_ = false;
    cropMode_ = false;
    ReleaseCapture();
    ModifiedImage->SetCursor(crDefault);
    const RECT selection = ModifiedImage->GetSelection();
    // Yes passes the selection to CropTo. No rebuilds the preview without it.
    if (AppMessageBox("Crop Image?", "", MB_YESNO | MB_ICONQUESTION) == IDYES) CropTo(selection);
    else PageChange();
}

std::unique_ptr<TKVImage> TfrmPreview::ApplyAllEdits() const {
    if (!source_) return nullptr;
    auto result = source_->Duplicate();
    // Always starts from the full-size source, whatever the quality, with every step applied.
    ApplySteps(*result, Edits(), stBrightness, stEnd);
    return result;
}

bool TfrmPreview::WriteTo(const std::string& path, const TKVImage& image) {
    EditorSave::SaveImage(image, path);
    // The host is given its own copy of what was written.
    if (host_.showSaved) host_.showSaved(image.Duplicate());
    return true;
}

std::vector<uint8_t> TfrmPreview::EncodeEveryPage(const std::string& path, const TKVImage& edited) const {
    if (!filePages_) return {};
    try {
        std::vector<std::unique_ptr<TKVImage>> kept;
        std::vector<const TKVImage*> pages;
        for (int i = 0; i < pageCount_; ++i) {
            // The edited picture stands in at the open page. Every other page is read back from
            // the file's copy.
            if (i == page_) {
                pages.push_back(&edited);
                continue;
            }
            filePages_->SetPage(i);
            // A page that can't be selected exactly, or comes back reduced, makes the whole set
            // fail (empty result), so the caller knows not every page can be kept.
            if (filePages_->Page() != i || filePages_->Reduced()) return {};
            // kept owns the copies, so the pointers in pages stay valid until EncodePages.
            kept.push_back(filePages_->Duplicate());
            pages.push_back(kept.back().get());
        }
        return TKVImage::EncodePages(path, pages);
    } catch (const Exception&) {
        return {};
    }
}

bool TfrmPreview::Save() {
    auto result = ApplyAllEdits();
    if (!result) return false;
    const std::string target = EditorSave::JoinPath(host_.folder, host_.fileName);
    if (!TKVImage::CanSave(target)) {
        // The file's own type has no writer (a Targa, say): the picture is saved as another type.
        AppMessageBox(EditorSave::UnwritableTypeMessage(host_.fileName), "", MB_OK | MB_ICONINFORMATION);
        return SaveAs();
    }
    // A file of several pages keeps every page, the edited one replaced. Where that can not be,
    // saving would leave only the edited page: that is always asked, "Confirm save" or not, and
    // No leaves the editor open (Save As can write the page to a file of its own).
    std::vector<uint8_t> everyPage;
    if (pageCount_ > 1) {
        everyPage = EncodeEveryPage(target, *result);
        if (everyPage.empty() && AppMessageBox(EditorSave::DroppedPagesQuestion(pageCount_, page_), "",
                                               MB_YESNO | MB_ICONWARNING) != IDYES)
            return false;
    }
    // If pages would be dropped, that question has already been answered, and "Save changes?" is
    // not asked as well.
    const bool dropAsked = pageCount_ > 1 && everyPage.empty();
    if (!dropAsked && chkConfirmSave->Checked() &&
        AppMessageBox("Save changes?", "", MB_YESNO | MB_ICONQUESTION) != IDYES) {
        // No here cancels the whole dialog, unlike No to the dropped-pages question, which leaves
        // the editor open.
        SetModalResult(mrCancel);
        return false;
    }
    if (quality_ < 0 || quality_ > 2) {
        AppMessageBox("Assert: Bad quality in Preview Save", "", MB_OK | MB_ICONERROR);
        return false;
    }
    // Single-page files, and files whose pages are being dropped, write only the edited picture.
    if (everyPage.empty()) return WriteTo(target, *result);
    EditorSave::SaveBytes(everyPage, target);
    // For a multi-page file the host is shown the edited page, not the whole file.
    if (host_.showSaved) host_.showSaved(result->Duplicate());
    return true;
}

bool TfrmPreview::SaveAs() {
    auto result = ApplyAllEdits();
    if (!result) return false;
    // The dialog is made once, so folder, name and type stay as the user left them when it is
    // shown again.
    std::unique_ptr<TfrmSaveFile> dialog(new TfrmSaveFile(nullptr));
    dialog->dtDir->SetPath(host_.folder);
    // For example, "photo.jpg" is offered as "Copy of photo.jpg".
    dialog->txtFilename->SetText("Copy of " + host_.fileName);
    dialog->cmbFileType->SetItemIndex(EditorSave::DefaultFileType(host_.fileName));
    for (;;) {
        if (dialog->ShowModal() != mrOk) return false;
        std::string error;
        const std::string folder = dialog->dtDir->Path();
        const std::string path = EditorSave::SaveAsPath(folder, dialog->txtFilename->Text(),
                                                         dialog->cmbFileType->ItemIndex(), error);
        // An empty path means SaveAsPath refused the entry. Its message is shown and the dialog
        // opens again.
        if (path.empty()) {
            AppMessageBox(error, "", MB_OK | MB_ICONERROR);
            continue;
        }
        // Declining the overwrite also reopens the dialog. Only Cancel in the dialog leaves
        // without saving.
        if (SomethingAt(path) &&
            AppMessageBox("File exists, overwrite?", "", MB_YESNO | MB_ICONQUESTION) != IDYES)
            continue;
        WriteTo(path, *result);
        // Both host callbacks are optional and run only after the write.
        if (host_.refreshList) host_.refreshList();
        if (host_.storeSaveAsFolder) host_.storeSaveAsFolder(folder);
        return true;
    }
}

// ---- Save Image As ----

TfrmSaveFile::TfrmSaveFile(TComponent* owner) : TForm(owner) {
    SetName("frmSaveFile");
    SetCaption("Save Image As");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(380, 360);
    dtDir = MakeControl<TSaveAsFolderTree>(this, this, "", 8, 8, 364, 250);
    dtDir->LoadDrives();
    MakeControl<TLabel>(this, this, "Filename:", 8, 272, 70, 16);
    txtFilename = MakeControl<TEdit>(this, this, "", 80, 270, 292, 21);
    cmbFileType = MakeControl<TComboBox>(this, this, "", 80, 298, 292, 21);
    cmbFileType->SetStyle(TComboBoxStyle::csDropDownList);
    // Types are listed in EditorSave's order, so the combo's index is the file-type index
    // SaveAsPath takes.
    for (int i = 0; i < EditorSave::kFileTypeCount; ++i) cmbFileType->AddItem(EditorSave::FileType(i).caption);
    btnOK = MakeControl<TButton>(this, this, "OK", 216, 328, 75, 25);
    btnOK->SetDefault(true);
    // OK only closes the dialog. The folder, name and type are checked afterwards by SaveAs's
    // loop.
    btnOK->SetModalResult(mrOk);
    btnCancel = MakeCancelButton(this, 297, 328);
    SetActiveControl(txtFilename);
}

void TfrmSaveFile::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmSaveFile";
}
