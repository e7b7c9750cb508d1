#include "App/PropertiesDialog.h"

#include <windows.h>

#include "Engine/FileSys/KVMetaIntf.h"
#include "Engine/Keywords.h"
#include "Engine/Utils.h"
#include "Imaging/FitGeometry.h"
#include "Imaging/KVImage.h"
#include "Platform/MakeControl.h"
#include "Platform/SysUtils.h"

namespace {
TLabel* Row(TComponent* owner, TWinControl* page, const char* caption, int top) {
    MakeControl<TLabel>(owner, page, caption, 8, top, 90, 16);
    return MakeControl<TLabel>(owner, page, "", 100, top, 250, 16);
}

// A path's folder without its last "\" (a drive root keeps "C:").
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string NowLongDate() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return FileTimeToLongDate(now);
}
}  // namespace

uint64_t FileAccessTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (path.empty() || !GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (uint64_t(data.ftLastAccessTime.dwHighDateTime) << 32) | data.ftLastAccessTime.dwLowDateTime;
}

TfrmProperties::TfrmProperties(TComponent* owner) : TForm(owner) {
    SetName("frmProperties");
    SetCaption("{Filename} Properties");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(380, 400);
    pcProperties = MakeControl<TPageControl>(this, this, "", 6, 6, 368, 352);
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

    lblName = MakeControl<TLabel>(this, tsGeneral, "", 48, 12, 300, 16);
    PaintBox2 = MakeControl<TPaintBox>(this, tsGeneral, "", 250, 40, 96, 96);
    lblFileType = Row(this, tsGeneral, "Type:", 50);
    lblLocation = Row(this, tsGeneral, "Location", 72);
    lblFileSize = Row(this, tsGeneral, "Size", 94);
    lblShortFilename = Row(this, tsGeneral, "MS-DOS Name:", 126);
    lblCreated = Row(this, tsGeneral, "Created:", 158);
    lblModified = Row(this, tsGeneral, "Modified:", 180);
    lblAccessed = Row(this, tsGeneral, "Accessed:", 202);
    MakeControl<TLabel>(this, tsGeneral, "Attributes:", 8, 234, 90, 16);
    chkReadOnly = MakeControl<TCheckBox>(this, tsGeneral, "&Read-Only", 100, 232, 100, 20);
    chkDirectory = MakeControl<TCheckBox>(this, tsGeneral, "Directory", 210, 232, 100, 20);
    chkReadOnly->SetEnabled(false);
    chkDirectory->SetEnabled(false);
    PaintBox2->OnPaint = [this](TObject*) {
        TRef<IKVMeta> meta = item_ ? item_->GetMeta() : nullptr;
        if (!imageInUse_ || !meta || meta->GetThumbnailWidth() <= 0) return;
        long double scale = 1.0L;
        int w = 0, h = 0;
        CalcFitSize(isFit, meta->GetThumbnailWidth(), meta->GetThumbnailHeight(), PaintBox2->Width(),
                    PaintBox2->Height(), scale, w, h);
        const int left = PaintBox2->Left() + (PaintBox2->Width() - w) / 2;
        const int top = PaintBox2->Top() + (PaintBox2->Height() - h) / 2;
        meta->DrawThumbnail(PaintBox2->Canvas().Handle(), RECT{left, top, left + w - 1, top + h - 1});
    };

    lblName2 = MakeControl<TLabel>(this, tsImage, "", 48, 12, 300, 16);
    lblDimensions = Row(this, tsImage, "Dimensions:", 50);
    lblBitDepth = Row(this, tsImage, "BitDepth:", 72);
    memDescription = MakeControl<TMemo>(this, tsDescription, "", 6, 6, 348, 300);
    memDescription->SetMaxLength(255);
    memDescription->OnChange = [this](TObject*) { changed_ = true; };
    cklstKeywords = MakeControl<TCheckListBox>(this, tsKeywords, "", 6, 6, 348, 300);
    cklstKeywords->OnClickCheck = [this](TObject*) { changed_ = true; };

    btnOk = MakeControl<TButton>(this, this, "OK", 218, 366, 75, 25);
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](TObject*) { btnOkClick(); };
    btnCancel = MakeCancelButton(this, 299, 366);
}

TfrmProperties::~TfrmProperties() = default;

void TfrmProperties::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmProperties";
}

void TfrmProperties::Fill(IFSItem* item, const TKVImage* image) {
    item_ = item;
    if (!item) return;
    const std::string path = item->GetFullPath();
    const std::string caption = item->GetName();
    SetCaption(caption + " Properties");
    lblName->SetCaption(caption);
    lblFileType->SetCaption(item->GetTypeName());
    lblLocation->SetCaption(FolderOf(path));
    lblShortFilename->SetCaption(path.find('?') == std::string::npos ? GetShortPath(path) : path);
    lblCreated->SetCaption(FileTimeToLongDate(item->GetCreatedTime().Value()));
    lblModified->SetCaption(FileTimeToLongDate(item->GetModifiedTime().Value()));
    // The file's own access time where the system keeps one; else the moment of looking.
    const uint64_t accessed = path.find('?') == std::string::npos ? FileAccessTime(path) : 0;
    lblAccessed->SetCaption(accessed ? FileTimeToLongDate(accessed) : NowLongDate());
    const uint16_t caps = item->GetCapabilities(0xFFFF);
    chkReadOnly->SetChecked((caps & fscReadOnly) != 0);
    chkDirectory->SetChecked((caps & fscFolder) != 0);
    if (!(caps & fscFolder)) lblFileSize->SetCaption(FormatFileSize(item->GetSize()));

    TRef<IKVMeta> meta = item->GetMeta();
    imageInUse_ = (caps & fscImage) && image && image->Handle();
    if (imageInUse_) {
        if (meta) {
            memDescription->SetText(meta->GetDescription());
            const TKeywordSet set = meta->GetKeywords();
            LoadKeywordNames();
            const TStringList& names = KeywordNames();
            for (int i = 0; i < 256; ++i) {
                cklstKeywords->AddItem(i < names.Count() ? names[i] : std::string());
                cklstKeywords->SetChecked(i, (set[size_t(i / 8)] >> (i % 8)) & 1);
            }
        } else {
            // Without metadata there is nothing to keep a description or keywords in.
            tsDescription->SetPageControl(nullptr);
            tsKeywords->SetPageControl(nullptr);
        }
        lblName2->SetCaption(caption);
        lblDimensions->SetCaption(std::to_string(image->Width()) + "x" + std::to_string(image->Height()) + " pixels");
        lblBitDepth->SetCaption(std::to_string(image->BitCount()) + "-bit");
    } else {
        for (TTabSheet* p : {tsImage, tsDescription, tsKeywords}) p->SetPageControl(nullptr);
    }
    changed_ = false;
    pcProperties->SetActivePage(tsGeneral);
}

void TfrmProperties::btnOkClick() {
    TRef<IKVMeta> meta = item_ ? item_->GetMeta() : nullptr;
    if (imageInUse_ && changed_ && meta && tsKeywords->PageControl()) {
        TKeywordSet set{};
        for (int i = 0; i < cklstKeywords->ItemCount() && i < 256; ++i)
            if (cklstKeywords->Checked(i)) set[size_t(i / 8)] |= uint8_t(1u << (i % 8));
        meta->SetInfo(set, memDescription->Text(), meta->GetCollection(), meta->GetCollectionName());
    }
    SetModalResult(mrOk);
}
