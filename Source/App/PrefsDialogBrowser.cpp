// The Browser and Show Files pages of the preferences dialog, with the thumbnail sample.
#include "App/PrefsDialog.h"

#include "Components/ColorButton.h"

namespace {

// Creates a track bar with a fixed 200 by 26 size and the range min to max; callers attach
// OnChange themselves.
TTrackBar* MakeBar(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int min, int max) {
    auto* bar = new TTrackBar(owner);
    bar->SetName(name);
    bar->SetRange(min, max);
    bar->SetBounds(x, y, 200, 26);
    bar->SetParent(parent);
    return bar;
}

// Creates a colour button with a fixed 45 by 22 size that cycles colours. With keepCustom set, it
// gets a custom-colour key; the key string is the same for every button made here, so all such
// buttons share one set of custom colours.
TOrvikColorButton* MakeColorButton(TComponent* owner, TWinControl* parent, const char* name, int x, int y,
                                   bool keepCustom) {
    auto* b = new TOrvikColorButton(owner);
    b->SetName(name);
    b->SetBounds(x, y, 45, 22);
    b->SetCycleColors(true);
    if (keepCustom) b->SetCustomColorsKey("Software\\Vandrel\\Fen Oak\\Settings\\General\\Custom Colors");
    b->SetParent(parent);
    return b;
}

// Creates a caption label with a fixed 120 by 14 size at x, y.
TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* text, int x, int y) {
    auto* l = new TLabel(owner);
    l->SetText(text);
    l->SetBounds(x, y, 120, 14);
    l->SetParent(parent);
    return l;
}

}  // namespace

// Every handler built here writes into copy_, the dialog's private settings, never into the live
// ones. Each one does nothing while loading_ is set, so filling the controls from copy_ does not
// write the same values straight back.
void TfrmPreferences::BuildBrowserPage() {
    TTabSheet* p = pages[pgBrowser];
    using T = TOptionTarget;
    struct Entry {
        const char* name;
        const char* caption;
        int bit;
    };
    // Each entry becomes an option box bound to one bit of the Browser section; the order of the
    // table sets the order of the boxes down the page.
    static const Entry boxes[] = {
        {"chkShowMainToolbar_BrowserView", "Main Toolbar", bpShowMainToolbar},
        {"chkShowStatusBar_BrowserView", "Status Bar", bpShowStatusbar},
        {"chkShowImageToolbar_BrowserView", "Image Toolbar", bpShowImageToolbar},
        {"chkShowSorterToolbar_BrowserView", "Sorter Toolbar", bpShowSorterToolbar},
        {"chkShowFav1Toolbar_BrowserView", "Favorites Toolbar 1", bpShowFavorites1Toolbar},
        {"chkShowFav2Toolbar_BrowserView", "Favorites Toolbar 2", bpShowFavorites2Toolbar},
        {"chkShowFav3Toolbar_BrowserView", "Favorites Toolbar 3", bpShowFavorites3Toolbar},
        {"chkShowPreview_BrowserView", "Preview", bpShowPreview},
        {"chkShowCDPlayer_Browser", "CD Player", bpShowCDToolbar},
        {"chkAutoSelect", "Auto Select", bpAutoSelect},
        {"chkGridlines", "Gridlines", bpGridLines},
    };
    // The boxes stack 19 pixels apart from y = 8, so the eleventh box sits at 8 + 10 * 19 = 198.
    int y = 8;
    for (const Entry& e : boxes) {
        AddOption(p, e.name, e.caption, 8, y, T::Browser, e.bit)->SetWidth(130);
        y += 19;
    }
    rgView = new TRadioGroup(this);
    rgView->SetName("rgView");
    rgView->SetText("View Style");
    rgView->SetItems({"Large Icons", "Small Icons", "List", "Details", "Thumbnail"});
    rgView->SetBounds(150, 4, 150, 112);
    rgView->SetParent(p);
    // ItemIndex is -1 when nothing is chosen, and that case is skipped; otherwise 0 "Large Icons"
    // to 4 "Thumbnail" is stored as a byte.
    rgView->OnClick = [this](TObject*) {
        if (!loading_ && rgView->ItemIndex() >= 0) copy_->Browser().SetListviewView(static_cast<uint8_t>(rgView->ItemIndex()));
    };
    rgPreviewQuality = new TRadioGroup(this);
    rgPreviewQuality->SetName("rgPreviewQuality");
    rgPreviewQuality->SetText("Preview Image Quality");
    rgPreviewQuality->SetItems({"Low", "Medium", "High"});
    rgPreviewQuality->SetBounds(150, 120, 150, 76);
    rgPreviewQuality->SetParent(p);
    rgPreviewQuality->OnClick = [this](TObject*) {
        if (!loading_ && rgPreviewQuality->ItemIndex() >= 0)
            copy_->Browser().SetPreviewQuality(static_cast<uint8_t>(rgPreviewQuality->ItemIndex()));
    };
    MakeLabel(this, p, "Preview:", 150, 204);
    cbBrowserPreview = MakeColorButton(this, p, "cbBrowserPreview", 150, 220, true);
    // The sample's background is painted in the preview colour, so a new colour repaints it.
    cbBrowserPreview->OnColorChange = [this](TObject*) {
        if (loading_) return;
        copy_->Browser().SetPreviewColor(static_cast<uint32_t>(cbBrowserPreview->Color()));
        pbThumbnail->Invalidate();
    };
    cmbImageScaling_Preview = new TComboBox(this);
    cmbImageScaling_Preview->SetName("cmbImageScaling_Preview");
    cmbImageScaling_Preview->SetStyle(TComboBoxStyle::csDropDownList);
    cmbImageScaling_Preview->SetItems({"None", "Enlarge to Fit", "Shrink to Fit", "Best Fit", "Fill"});
    cmbImageScaling_Preview->SetBounds(150, 248, 150, 200);
    cmbImageScaling_Preview->SetParent(p);
    // The stored value is the list position plus one: "None" is stored as 1 and "Fill" as 5.
    cmbImageScaling_Preview->OnChange = [this](TObject*) {
        if (!loading_ && cmbImageScaling_Preview->ItemIndex() >= 0)
            copy_->Browser().SetPreviewScaling(static_cast<uint8_t>(cmbImageScaling_Preview->ItemIndex() + 1));
    };

    MakeLabel(this, p, "Thumbnail width:", 320, 4);
    tbWidth = MakeBar(this, p, "tbWidth", 320, 18, 32, 128);
    MakeLabel(this, p, "Thumbnail height:", 320, 46);
    tbHeight = MakeBar(this, p, "tbHeight", 320, 60, 32, 128);
    MakeLabel(this, p, "Border:", 320, 88);
    tbBorder = MakeBar(this, p, "tbBorder", 320, 102, 0, 20);
    tbWidth->OnChange = [this](TObject*) {
        if (loading_) return;
        copy_->Browser().SetThumbnailWidth(tbWidth->Position());
        pbThumbnail->Invalidate();
    };
    tbHeight->OnChange = [this](TObject*) {
        if (loading_) return;
        // The height bar runs upwards: position 32 gives height 128, position 128 gives 32, and
        // position 40 gives 160 - 40 = 120.
        copy_->Browser().SetThumbnailHeight(PrefsRules::kThumbHeightBase - tbHeight->Position());
        pbThumbnail->Invalidate();
    };
    tbBorder->OnChange = [this](TObject*) {
        if (loading_) return;
        copy_->Browser().SetBorderSize(tbBorder->Position());
        pbThumbnail->Invalidate();
    };
    MakeLabel(this, p, "Border colour:", 320, 134);
    cbThumbnail = MakeColorButton(this, p, "cbThumbnail", 420, 130, true);
    // Both the colour and its palette index are stored.
    cbThumbnail->OnColorChange = [this](TObject*) {
        if (loading_) return;
        copy_->Browser().SetBorderColor(static_cast<uint32_t>(cbThumbnail->Color()));
        copy_->Browser().SetBorderColorIndex(cbThumbnail->PaletteIndex());
        pbThumbnail->Invalidate();
    };
    // The handlers above reach pbThumbnail through this only when they run, so the paint box can
    // be created after them.
    pbThumbnail = new TPaintBox(this);
    pbThumbnail->SetName("pbThumbnail");
    pbThumbnail->SetBounds(320, 158, 200, 132);
    pbThumbnail->SetParent(p);
    pbThumbnail->OnPaint = [this](TObject*) { PaintThumbnail(); };

    // Show Files.
    TTabSheet* files = pages[pgShowFiles];
    // These are the file types of the Show Files page, each bound to a bit of the Browser section,
    // as on the Browser page.
    static const Entry types[] = {
        {"chkBMP", "BMP", bpShowBMP}, {"chkDib", "DIB", bpShowDib}, {"chkRLE", "RLE", bpShowRLE},
        {"chkPCX", "PCX", bpShowPCX}, {"chkDCX", "DCX", bpShowDCX}, {"chkTIF", "TIF", bpShowTIF},
        {"chkGIF", "GIF", bpShowGIF}, {"chkFPX", "FPX", bpShowFPX}, {"chkTGA", "TGA", bpShowTGA},
        {"chkIMG", "IMG", bpShowIMG}, {"chkJpg", "JPG", bpShowJpg}, {"chkWPG", "WPG", bpShowWPG},
        {"chkPCD", "PCD", bpShowPCD}, {"chkPNG", "PNG", bpShowPNG}, {"chkShowOther", "Non-Image Files", bpShowOther},
    };
    int i = 0;
    for (const Entry& e : types) {
        // The boxes fill columns of eight, 150 pixels apart. Entry 10 (i = 10) goes to column 1,
        // row 2, at x = 166, y = 56; the 15 entries fill one full column and seven boxes of a
        // second.
        AddOption(files, e.name, e.caption, 16 + (i / 8) * 150, 12 + (i % 8) * 22, T::Browser, e.bit)->SetWidth(140);
        ++i;
    }
}

// The preview colour, the thumbnail framed by its border, and the thumbnail area in grey.
void TfrmPreferences::PaintThumbnail() {
    TCanvas& c = pbThumbnail->Canvas();
    const TBrowserPreferences& b = copy_->Browser();
    // The sample follows copy_, so it shows unsaved edits as well.
    RECT all{0, 0, pbThumbnail->Width(), pbThumbnail->Height()};
    c.Brush().SetColor(static_cast<TColor>(b.PreviewColor()));
    c.FillRect(all);
    // grow is one more than the border, so even a border of 0 leaves a 1-pixel outline.
    int w = b.ThumbnailWidth(), h = b.ThumbnailHeight(), grow = b.BorderSize() + 1;
    // This centres the thumbnail. In the 200 by 132 box, a 128 by 96 thumbnail gets left = 36 and
    // top = 18; a border of 4 gives grow = 5, so the outer rectangle spans 31..169 by 13..119.
    int left = (all.right - w) / 2, top = (all.bottom - h) / 2;
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(static_cast<TColor>(b.BorderColor()));
    // The pen draws the outer edge black and the brush fills the border in the border colour; the
    // grey area and the frame below are painted over its middle.
    c.Rectangle(left - grow, top - grow, left + w + grow, top + h + grow);
    RECT area{left, top, left + w, top + h};
    c.Brush().SetColor(0x808080);
    c.FillRect(area);
    // The black frame lies one pixel outside the grey area, between it and the border colour.
    RECT frame{left - 1, top - 1, left + w + 1, top + h + 1};
    c.Brush().SetColor(clBlack);
    c.FrameRect(frame);
}
