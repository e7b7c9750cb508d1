/*
 * Builds a four-page properties dialog for one file-system item and fills it from that item
 * through Fill. Each value label's full text is kept in values_ so FitValues can shorten it again
 * to the label's width once DoShow has applied the dialog font. Pages that do not apply to the
 * item are taken out of the page control. While the image page shows, the item's metadata
 * thumbnail stays locked, and ReleaseThumbnail unlocks it on refill and on destruction. Edits on
 * the description and keyword pages mark their page's Tag, and the OK button writes them back
 * through the item's metadata.
 */
#include "App/PropertiesDialog.h"

#include <exception>

#include "App/AppRoutines.h"
#include "App/ErrorHandler.h"
#include "App/HelpService.h"
#include "App/KeywordChecks.h"
#include "FileSys/KVMetaIntf.h"
#include "Engine/Utils.h"
#include "Imaging/FitGeometry.h"
#include "Imaging/KVImage.h"
#include "Platform/FitText.h"
#include "Platform/MakeControl.h"
#include "Platform/SysUtils.h"

namespace {
constexpr int kHelpTopic = 46;
constexpr int kValueLeft = 110;  // room for "MS-DOS Name:" and a gap before its value
// A value ends at 110 + 238 = 348, the right edge of the general page's thumbnail, which runs from
// 248 to 348.
constexpr int kValueWidth = 238;

// A value label: it keeps its width (its text is shortened to it) and shows "&" as it is.
TLabel* Value(TComponent* owner, TWinControl* page, int left, int top, int width) {
    TLabel* value = MakeControl<TLabel>(owner, page, "", left, top, width, 16);
    // Without auto size the label keeps the width that FitPathToWidth shortens its text to.
    value->SetAutoSize(false);
    value->SetShowAccelChar(false);
    return value;
}

// A caption and its value label.
TLabel* Row(TComponent* owner, TWinControl* page, const char* caption, int top) {
    MakeControl<TLabel>(owner, page, caption, 12, top, 88, 16);
    return Value(owner, page, kValueLeft, top, kValueWidth);
}

// A path's folder without its last "\" (a drive root keeps "C:").
std::string FolderOf(const std::string& path) {
    // For example, "C:\Pics\a.jpg" gives "C:\Pics" and "C:\a.jpg" gives "C:". A path with no "\"
    // gives an empty string.
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A time of zero means none is known, so the date shows empty.
std::string LongDate(uint64_t time) { return time ? FileTimeToLongDate(time) : std::string(); }
}  // namespace

uint64_t FileAccessTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // Returns 0 for an empty path or when the attributes can't be read.
    if (path.empty() || !GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    // Joins the two 32-bit halves of the file time into one 64-bit count.
    return (uint64_t(data.ftLastAccessTime.dwHighDateTime) << 32) | data.ftLastAccessTime.dwLowDateTime;
}

TfrmProperties::TfrmProperties(TComponent* owner) : TForm(owner) {
    SetName("frmProperties");
    SetCaption("{Filename} Properties");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(380, 400);
    pcProperties = MakeControl<TPageControl>(this, this, "", 6, 6, 368, 352);
    pcProperties->OnChange = [this](TObject*) { pcPropertiesChange(); };
    // Tabs appear in the order they are created.
    auto page = [this](const char* caption) {
        TTabSheet* p = new TTabSheet(this);
        p->SetPageControl(pcProperties);
        p->SetCaption(caption);
        return p;
    };
    tsGeneral = page("General");
    tsImage = page("Image");
    tsDescription = page("Description");
    tsKeywords = page("Keywords");

    // Each of the first two pages: the icon, the name beside it and the thumbnail in its frame.
    auto header = [this](TTabSheet* p, TPaintBox*& icon, TLabel*& name, int nameWidth) {
        icon = MakeControl<TPaintBox>(this, p, "", 12, 10, 32, 32);
        // Each box captures its own pointer, so it paints itself.
        icon->OnPaint = [this, icon](TObject*) { DrawIcon(*icon); };
        // The name starts right of the 32-pixel icon. With width 176 it ends at 232, short of the
        // thumbnail at 248.
        name = Value(this, p, 56, 18, nameWidth);
    };
    auto thumbnail = [this](TTabSheet* p, TPanel*& panel, int left, int top, int width, int height) {
        panel = MakeControl<TPanel>(this, p, "", left, top, width, height);
        panel->SetBevelOuter(bvLowered);
        // Inset 1 pixel inside the lowered bevel, so a 100 x 100 panel holds a 98 x 98 box.
        TPaintBox* box = MakeControl<TPaintBox>(this, panel, "", 1, 1, width - 2, height - 2);
        box->OnPaint = [this, box](TObject*) { DrawThumbnail(*box); };
        return box;
    };
    header(tsGeneral, PaintBox1, lblName, 176);
    PaintBox2 = thumbnail(tsGeneral, pnlMainPix, 248, 8, 100, 100);
    lblFileType = Row(this, tsGeneral, "Type:", 118);
    lblLocation = Row(this, tsGeneral, "Location", 140);
    lblFileSize = Row(this, tsGeneral, "Size", 162);
    lblShortFilename = Row(this, tsGeneral, "MS-DOS Name:", 192);
    lblCreated = Row(this, tsGeneral, "Created:", 222);
    lblModified = Row(this, tsGeneral, "Modified:", 244);
    lblAccessed = Row(this, tsGeneral, "Accessed:", 266);
    MakeControl<TLabel>(this, tsGeneral, "Attributes:", 12, 294, 88, 16);
    chkReadOnly = MakeControl<TCheckBox>(this, tsGeneral, "&Read-Only", kValueLeft, 292, 100, 20);
    chkDirectory = MakeControl<TCheckBox>(this, tsGeneral, "Directory", kValueLeft + 110, 292, 100, 20);
    // Display only: Fill checks them from the item's capabilities.
    chkReadOnly->SetEnabled(false);
    chkDirectory->SetEnabled(false);

    header(tsImage, PaintBox3, lblName2, 292);
    PaintBox4 = thumbnail(tsImage, pnlMainImage, 12, 52, 336, 210);
    lblDimensions = Row(this, tsImage, "Dimensions:", 274);
    lblBitDepth = Row(this, tsImage, "BitDepth:", 296);

    memDescription = MakeControl<TMemo>(this, tsDescription, "", 6, 6, 348, 312);
    // Limits the description to 255 characters.
    memDescription->SetMaxLength(255);
    memDescription->OnChange = [this](TObject*) { memDescriptionChange(); };
    cklstKeywords = MakeControl<TCheckListBox>(this, tsKeywords, "", 6, 6, 348, 312);
    cklstKeywords->OnClickCheck = [this](TObject*) { cklstKeywordsClick(); };
    cklstKeywords->OnMouseDown = [this](TObject*, TMouseButton button, TShiftState, int x, int y) {
        cklstKeywordsMouseDown(button, x, y);
    };

    btnOk = MakeControl<TButton>(this, this, "OK", 137, 366, 75, 25);
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](TObject*) { btnOkClick(); };
    btnCancel = MakeCancelButton(this, 218, 366);
    btnHelp = MakeControl<TButton>(this, this, "&Help", 299, 366, 75, 25);
    btnHelp->OnClick = [this](TObject*) { btnHelpClick(); };
}

TfrmProperties::~TfrmProperties() { ReleaseThumbnail(); }

void TfrmProperties::ReleaseThumbnail() {
    // Moving the reference out and clearing the field leaves thumbnailHeld_ empty before the
    // unlock. A second call then unlocks nothing.
    TRef<IKVMeta> meta = std::move(thumbnailHeld_);
    thumbnailHeld_.Reset();
    if (meta) meta->UnlockThumbnail();
}

void TfrmProperties::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmProperties";
}

void TfrmProperties::DoShow() {
    // Widths in pixels depend on the font, so the labels are fitted again only after it is
    // applied.
    ApplyGeneralFont(*this);
    FitValues();
    TForm::DoShow();
}

void TfrmProperties::SetIcon(HIMAGELIST images, int index) {
    icons_ = images;
    iconIndex_ = index;
    PaintBox1->Invalidate();
    PaintBox3->Invalidate();
}

void TfrmProperties::SetValue(TLabel* label, const std::string& text) {
    // The full text is kept so FitValues can fit it again later. Fill clears the list before
    // refilling it.
    values_.emplace_back(label, text);
    label->SetCaption(FitPathToWidth(text, label->Font(), label->Width()));
}

void TfrmProperties::FitValues() {
    for (const auto& [label, text] : values_) label->SetCaption(FitPathToWidth(text, label->Font(), label->Width()));
}

void TfrmProperties::Fill(IFSItem* item, const TKVImage* image, const std::vector<std::string>& keywordNames) {
    item_ = item;
    values_.clear();
    // Any previous lock is given up before another item is loaded. A null item stops here, after
    // the old values are cleared.
    ReleaseThumbnail();
    if (!item) return;
    const std::string path = item->GetFullPath();
    // A "?" in the path marks an item inside a container. The short name then shows the full path,
    // and no access time is read.
    const bool inContainer = path.find('?') != std::string::npos;
    const std::string caption = item->GetName();
    SetCaption(caption + " Properties");
    SetValue(lblName, caption);
    SetValue(lblFileType, item->GetTypeName());
    SetValue(lblLocation, FolderOf(path));
    SetValue(lblShortFilename, inContainer ? path : GetShortPath(path));
    SetValue(lblCreated, LongDate(item->GetCreatedTime().Value()));
    SetValue(lblModified, LongDate(item->GetModifiedTime().Value()));
    // A stealth drive keeps no access times: the label stays empty there.
    SetValue(lblAccessed, LongDate(inContainer ? 0 : FileAccessTime(path)));
    // Asks for every capability bit at once.
    const uint16_t caps = item->GetCapabilities(0xFFFF);
    chkReadOnly->SetChecked((caps & fscReadOnly) != 0);
    chkDirectory->SetChecked((caps & fscFolder) != 0);
    // Folders show no size.
    if (!(caps & fscFolder)) SetValue(lblFileSize, FormatFileSize(int64_t(item->GetFullSize())));

    TRef<IKVMeta> meta = item->GetMeta();
    // The image page stays only for an image item whose picture is loaded.
    if ((caps & fscImage) && image && image->Handle()) {
        SetValue(lblName2, caption);
        // A picture held reduced (too large to hold whole) has its file's own size.
        int width = image->Width(), height = image->Height();
        image->Reduced(&width, &height);
        // For example, "640x480 pixels".
        lblDimensions->SetCaption(std::to_string(width) + "x" + std::to_string(height) + " pixels");
        lblBitDepth->SetCaption(std::to_string(image->BitCount()) + "-bit");
        if (meta) {
            // The list keeps in memory only the thumbnails of rows on screen: the image page
            // keeps its own while it shows.
            meta->LockThumbnail();
            // Keeps the locked metadata so ReleaseThumbnail can unlock exactly that one.
            thumbnailHeld_ = meta;
            memDescription->SetText(meta->GetDescription());
            cklstKeywords->SetItems(keywordNames);
            CheckKeywords(*cklstKeywords, meta->GetKeywords());
        } else {
            // Without metadata there is nothing to keep a description or keywords in.
            tsDescription->SetPageControl(nullptr);
            tsKeywords->SetPageControl(nullptr);
        }
    } else {
        // Items that are not images lose the image, description and keyword pages.
        for (TTabSheet* p : {tsImage, tsDescription, tsKeywords}) p->SetPageControl(nullptr);
    }
    // A Tag of 1 marks a page the user changed. Clearing both here means only changes made after
    // filling count at OK.
    tsDescription->SetTag(0);
    tsKeywords->SetTag(0);
    pcProperties->SetActivePage(tsGeneral);
}

void TfrmProperties::DrawIcon(TPaintBox& box) {
    // Draws nothing until SetIcon has supplied a list and an index of 0 or more.
    if (icons_ && iconIndex_ >= 0) ImageList_Draw(icons_, iconIndex_, box.Canvas().Handle(), 0, 0, ILD_TRANSPARENT);
}

void TfrmProperties::DrawThumbnail(TPaintBox& box) {
    // The metadata is fetched anew on each paint.
    TRef<IKVMeta> meta = item_ && InUse(tsImage) ? item_->GetMeta() : nullptr;
    if (!meta || meta->GetThumbnailWidth() <= 0 || meta->GetThumbnailHeight() <= 0) return;
    long double scale = 1.0L;
    int w = 0, h = 0;
    CalcFitSize(isFit, meta->GetThumbnailWidth(), meta->GetThumbnailHeight(), box.Width(), box.Height(), scale, w, h);
    // The fitted size is centred. For example, a 98-pixel box and an 80-pixel fit give a left of
    // 9.
    const int left = (box.Width() - w) / 2;
    const int top = (box.Height() - h) / 2;
    // The right and bottom edges are the last pixel drawn, hence the -1.
    meta->DrawThumbnail(box.Canvas().Handle(), RECT{left, top, left + w - 1, top + h - 1});
}

void TfrmProperties::memDescriptionChange() { tsDescription->SetTag(1); }

void TfrmProperties::cklstKeywordsClick() { tsKeywords->SetTag(1); }

void TfrmProperties::cklstKeywordsMouseDown(TMouseButton button, int x, int y) {
    ToggleKeywordOnNamePress(*cklstKeywords, button, x, y);
}

void TfrmProperties::pcPropertiesChange() {
    if (pcProperties->ActivePage() == tsDescription)
        FocusControl(memDescription);
    else if (pcProperties->ActivePage() == tsKeywords)
        FocusControl(cklstKeywords);
}

void TfrmProperties::btnOkClick() {
    // Either page Tag set to 1 by its change handler counts as an edit.
    const bool changed = tsDescription->Tag() == 1 || tsKeywords->Tag() == 1;
    TRef<IKVMeta> meta = item_ && InUse(tsImage) ? item_->GetMeta() : nullptr;
    if (changed && InUse(tsKeywords) && meta) {
        try {
            // The collection texts are cleared; keywords the list does not name keep their bits.
            meta->SetInfo(CheckedKeywords(*cklstKeywords, meta->GetKeywords()), memDescription->Text(), std::string(),
                          std::string());
        } catch (...) {
            // Nothing was written: the dialog stays open with what the user typed.
            HandleAppException("Save Item Information", std::current_exception());
            // Returns before SetModalResult, so the dialog stays open.
            return;
        }
    } else if (changed && InUse(tsKeywords)) {
        // The record went while the dialog was open (the file was rewritten): nothing could be
        // kept, and the user is told so rather than left to think it was.
        ShowErrorMessage(
            "The description and keywords were not saved: the picture changed while its properties were open.");
    }
    // Reached on every path except a failed save, including the one where there was nothing to
    // save.
    SetModalResult(mrOk);
}

void TfrmProperties::btnHelpClick() { ShowHelpTopic(kHelpTopic); }
