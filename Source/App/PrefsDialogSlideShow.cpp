// The Slide Show page of the preferences dialog: the eleven settings sets and the controls of the
// set being edited, and the desktop shortcut of a set.
#include "App/PrefsDialog.h"

#include <windows.h>

#include <string_view>

#include "App/AppRoutines.h"
#include "Components/ColorButton.h"
#include "Engine/Utils.h"
#include "FileSys/FileOpRules.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"

namespace {

// The sample picture: a landscape under a sun, smaller than its box so every placing shows.
void DrawSamplePicture(TBitmap& picture) {
    // A 40 x 30 picture in 24-bit rows, whose bytes run blue, green, red. The hill curve sits
    // lowest at x = 20, where y > 18 is hill. At x = 0 it needs y > 18 + 400 / 60 = 24. The sun is
    // a disc of radius 4 around (30, 8) and is tested last, so it covers the hill.
    picture.SetPixelFormat(pf24bit);
    picture.SetSize(40, 30);
    for (int y = 0; y < 30; ++y) {
        auto* row = static_cast<BYTE*>(picture.ScanLine(y));
        for (int x = 0; x < 40; ++x, row += 3) {
            COLORREF c = RGB(112, 168, 232);                                  // sky
            if (y > 18 + (x - 20) * (x - 20) / 60) c = RGB(32, 144, 48);      // hill
            if ((x - 30) * (x - 30) + (y - 8) * (y - 8) <= 16) c = RGB(240, 200, 32);  // sun
            row[0] = GetBValue(c);
            row[1] = GetGValue(c);
            row[2] = GetRValue(c);
        }
    }
}

}  // namespace

// Creates every control of the page and binds each one to the set numbered editedSet_ in copy_.
// Each handler stays quiet while loading_ is true, so filling the controls from a set never writes
// back into it.
void TfrmPreferences::BuildSlideShowPage() {
    TTabSheet* p = pages[pgSlideShow];
    using T = TOptionTarget;
    lvSlideShowSettings = new TListView(this);
    lvSlideShowSettings->SetName("lvSlideShowSettings");
    lvSlideShowSettings->SetViewStyle(TViewStyle::vsReport);
    lvSlideShowSettings->SetShowColumnHeaders(false);
    lvSlideShowSettings->SetHideSelection(false);
    lvSlideShowSettings->Columns().Add()->SetWidth(110);
    lvSlideShowSettings->SetBounds(8, 8, 130, 190);
    lvSlideShowSettings->SetParent(p);
    // List rows are in the same order as the sets, and a row's index is its set number. Row 0 is
    // the fixed "Default" set.
    lvSlideShowSettings->Items().Add()->SetCaption("Default");
    // The other rows start without a caption.
    for (int i = 1; i < TPreferences::kSlideShowSets; ++i) lvSlideShowSettings->Items().Add();
    // FillSetControls selects the row itself with loading_ set, so that selection does not start a
    // second load.
    lvSlideShowSettings->OnSelectItem = [this](TObject*, TListItem* item, bool selected) {
        if (!loading_ && selected && item) SelectSet(item->Index());
    };
    // The "Default" row can never be renamed. Other rows keep whatever the list already allowed.
    lvSlideShowSettings->OnEditing = [](TObject*, TListItem* item, bool& allow) {
        allow = allow && item && item->Index() != 0;
    };
    lvSlideShowSettings->OnDblClick = [this](TObject*) { EditSelectedSetTitle(); };
    popSlideShowSettings = new TPopupMenu(this);
    popSlideShowSettings->SetName("popSlideShowSettings");
    popSlideShowSettings_Rename = new TMenuItem(this);
    popSlideShowSettings_Rename->SetCaption("&Rename Setting");
    popSlideShowSettings_Rename->OnClick = [this](TObject*) { EditSelectedSetTitle(); };
    popSlideShowSettings->Items()->Add(popSlideShowSettings_Rename);
    popSlideShowSettings->OnPopup = [this](TObject*) {
        TListItem* item = lvSlideShowSettings->Selected();
        popSlideShowSettings_Rename->SetEnabled(item && item->Index() != 0);
    };
    lvSlideShowSettings->OnEdited = [this](TObject*, TListItem* item, std::string& text) {
        // A rename of row 0 is undone by handing back its current caption. With no item, the text
        // is left as it came.
        if (!item || item->Index() == 0) {
            text = item ? item->Caption() : text;
            return;
        }
        // Stores the new title in the copy and then reloads the page for that set.
        copy_->SlideShowSet(item->Index()).SetTitle(text);
        SelectSet(item->Index());
    };
    int y = 8;
    struct Entry {
        const char* name;
        const char* caption;
        int bit;
        bool visible;
    };
    static const Entry boxes[] = {
        {"chkAutoWrap_SlideShowView", "Auto Rewind", spAutoRewind, true},
        {"chkShowSubs", "Include Sub-Folders", spUseSubdirectories, true},
        {"chkShowMainToolbar_SlideShowView", "Main Toolbar", spShowMainToolbar, true},
        {"chkShowStatusBar_SlideShowView", "Status Bar", spShowStatusbar, true},
        {"chkShowFileName_SlideShowView", "File Name", spShowFilename, false},
        {"chkAutoHide_SlideShow", "Auto Hide", spAutoHide, true},
        {"chkMainMenu_SlideShow", "Main Menu", spShowMainMenu, true},
        {"chkShowPointer", "Show Pointer", spShowPointer, true},
        {"chkShowCDPlayer_SlideShow", "CD Player", spShowCDToolbar, true},
    };
    // Hidden entries, such as "File Name", still get a box bound to their bit, but they take no
    // room. Visible boxes step down 19 pixels, so the eighth one sits at y = 8 + 7 * 19 = 141.
    for (const Entry& e : boxes) {
        AddOption(p, e.name, e.caption, 146, y, T::SlideShow, e.bit, e.visible)->SetWidth(130);
        if (e.visible) y += 19;
    }
    rgSequence = new TRadioGroup(this);
    rgSequence->SetName("rgSequence");
    rgSequence->SetText("Sequence");
    rgSequence->SetItems({"Browser Order", "Random Order"});
    rgSequence->SetBounds(300, 4, 150, 58);
    rgSequence->SetParent(p);
    rgSequence->OnClick = [this](TObject*) {
        // An index of -1, meaning no button chosen, is never stored.
        if (!loading_ && rgSequence->ItemIndex() >= 0)
            copy_->SlideShowSet(editedSet_).SetImageSequencing(static_cast<uint8_t>(rgSequence->ItemIndex()));
    };
    rgImageQuality_SlideShow = new TRadioGroup(this);
    rgImageQuality_SlideShow->SetName("rgImageQuality_SlideShow");
    rgImageQuality_SlideShow->SetText("Image Quality");
    rgImageQuality_SlideShow->SetItems({"Low", "Medium", "High"});
    rgImageQuality_SlideShow->SetBounds(300, 64, 150, 74);
    rgImageQuality_SlideShow->SetParent(p);
    rgImageQuality_SlideShow->OnClick = [this](TObject*) {
        if (!loading_ && rgImageQuality_SlideShow->ItemIndex() >= 0)
            copy_->SlideShowSet(editedSet_).SetImageQuality(static_cast<uint8_t>(rgImageQuality_SlideShow->ItemIndex()));
    };
    lblDelay = new TLabel(this);
    lblDelay->SetBounds(300, 176, 130, 14);
    lblDelay->SetParent(p);
    tbDelay = new TTrackBar(this);
    tbDelay->SetName("tbDelay");
    // Bar positions, not milliseconds. PrefsRules converts both ways.
    tbDelay->SetRange(1, 119);
    tbDelay->SetBounds(300, 192, 220, 26);
    tbDelay->SetParent(p);
    tbDelay->OnChange = [this](TObject*) {
        // Runs before the loading_ check, so the label also follows positions set while loading.
        ShowDelay();
        if (!loading_) copy_->SlideShowSet(editedSet_).SetDelay(PrefsRules::PositionToDelay(tbDelay->Position()));
    };
    static const char* layoutNames[] = {"btn1", "btn2x1", "btn2x2", "btn3x2", "btn3x3"};
    // Five layout buttons. The Tag of each is its layout number and indexes the captions in
    // FillSetControls.
    for (int i = 0; i < 5; ++i) {
        auto* b = new TButton(this);
        b->SetName(layoutNames[i]);
                b->SetTag(i);
        b->SetBounds(8 + i * 50, 204, 48, 22);  // room for the chosen one's "[3 x 2]"
        b->SetParent(p);
        b->OnClick = [this, i](TObject*) {
            if (loading_) return;
            copy_->SlideShowSet(editedSet_).SetPaneLayout(static_cast<uint8_t>(i));
            // Refills the page so the brackets move to the newly chosen layout.
            FillSetControls();
        };
        layoutButtons.push_back(b);
    }
    cmbImageScaling_SlideShow = new TComboBox(this);
    cmbImageScaling_SlideShow->SetName("cmbImageScaling_SlideShow");
    cmbImageScaling_SlideShow->SetStyle(TComboBoxStyle::csDropDownList);
    cmbImageScaling_SlideShow->SetItems({"None", "Enlarge to Fit", "Shrink to Fit", "Best Fit", "Fill"});
    cmbImageScaling_SlideShow->SetBounds(300, 144, 110, 200);
    cmbImageScaling_SlideShow->SetParent(p);
    // Set once the box gains focus, and passed on through ScalingEntered to the open slide show
    // window after OK.
    cmbImageScaling_SlideShow->OnEnter = [this](TObject*) { scalingEntered_ = true; };
    cmbImageScaling_SlideShow->OnChange = [this](TObject*) {
        const int choice = cmbImageScaling_SlideShow->ItemIndex();
        if (loading_ || choice < 0) return;
        // The list is 0-based and the stored value is 1-based. "Best Fit" at index 3 is stored as
        // 4, and FillSetControls subtracts the 1 again.
        copy_->SlideShowSet(editedSet_).SetImageScaling(static_cast<uint8_t>(choice + 1));
        PlaceScalingSample(choice, false);
    };
    pnlScalingSample = new TPanel(this);
    pnlScalingSample->SetName("pnlScalingSample");
    pnlScalingSample->SetBounds(458, 64, 72, 74);
    pnlScalingSample->SetBevelOuter(bvNone);
    pnlScalingSample->SetColor(clBlack);
    pnlScalingSample->SetParent(p);
    imgScalingSample = new TImage(this);
    imgScalingSample->SetName("imgScalingSample");
    imgScalingSample->SetParent(pnlScalingSample);
    DrawSamplePicture(imgScalingSample->Picture());
    trkBorderSize_SlideShow = new TTrackBar(this);
    trkBorderSize_SlideShow->SetName("trkBorderSize_SlideShow");
    trkBorderSize_SlideShow->SetRange(0, 20);
    trkBorderSize_SlideShow->SetBounds(300, 120, 150, 26);
    // Hidden, yet FillSetControls still sets its position and its handler still stores changes.
    trkBorderSize_SlideShow->SetVisible(false);
    trkBorderSize_SlideShow->SetParent(p);
    trkBorderSize_SlideShow->OnChange = [this](TObject*) {
        if (!loading_) copy_->SlideShowSet(editedSet_).SetBorderSize(trkBorderSize_SlideShow->Position());
    };
    cbSlideShow = new TOrvikColorButton(this);
    cbSlideShow->SetName("cbSlideShow");
    cbSlideShow->SetBounds(414, 143, 45, 22);
    cbSlideShow->SetCycleColors(true);
    cbSlideShow->SetParent(p);
    cbSlideShow->OnColorChange = [this](TObject*) {
        if (loading_) return;
        // Both the colour and its palette index are stored for the set.
        copy_->SlideShowSet(editedSet_).SetBorderColor(static_cast<uint32_t>(cbSlideShow->Color()));
        copy_->SlideShowSet(editedSet_).SetBorderColorIndex(cbSlideShow->PaletteIndex());
    };
    txtSlideShowDirectory = new TEdit(this);
    txtSlideShowDirectory->SetName("txtSlideShowDirectory");
    txtSlideShowDirectory->SetBounds(8, 236, 400, 21);
    txtSlideShowDirectory->SetParent(p);
    txtSlideShowDirectory->OnChange = [this](TObject*) {
        if (!loading_) copy_->SlideShowSet(editedSet_).SetDirectory(txtSlideShowDirectory->GetText());
    };
    btnSlideShowDirectory = new TButton(this);
    btnSlideShowDirectory->SetName("btnSlideShowDirectory");
    btnSlideShowDirectory->SetText("...");
    btnSlideShowDirectory->SetBounds(412, 236, 24, 21);
    btnSlideShowDirectory->SetParent(p);
    btnSlideShowDirectory->OnClick = [this](TObject*) { SelectFolderIntoEdit(*txtSlideShowDirectory); };
    btnSlideShowLauncher = new TButton(this);
    btnSlideShowLauncher->SetName("btnSlideShowLauncher");
    btnSlideShowLauncher->SetText("Create Shortcut On Desktop");
    btnSlideShowLauncher->SetBounds(8, 266, 180, 24);
    btnSlideShowLauncher->SetParent(p);
    btnSlideShowLauncher->OnClick = [this](TObject*) { CreateShortcut(); };
}

// A choice outside 0 to 4 places nothing, and the image stays where it was.
void TfrmPreferences::PlaceScalingSample(int choice, bool loading) {
    // 0 "None", 1 "Enlarge to Fit", 2 "Shrink to Fit", 3 "Best Fit", 4 "Fill". A set being loaded
    // shows "Enlarge to Fit" fitted to the width; chosen, it shows the picture at its own size.
    if (choice == 4)
        PlaceImageFill(*pnlScalingSample, *imgScalingSample);
    else if (choice == 0 || (choice == 1 && !loading))
        PlaceImageCentered(*pnlScalingSample, *imgScalingSample);
    else if (choice >= 1 && choice <= 3)
        PlaceImageFitWidth(*pnlScalingSample, *imgScalingSample);
}

void TfrmPreferences::ShowDelay() {
    const int ms = PrefsRules::PositionToDelay(tbDelay->Position());
    // Whole seconds below a minute, whole minutes from there on. For example, 45000 ms shows "45
    // sec" and 90000 ms shows "1 min", because integer division drops the rest.
    lblDelay->SetText("Delay: " + (ms < 60000 ? std::to_string(ms / 1000) + " sec" : std::to_string(ms / 60000) + " min"));
}

void TfrmPreferences::EditSelectedSetTitle() {
    TListItem* item = lvSlideShowSettings->Selected();
    // Only non-default rows open for editing, matching the OnEditing rule.
    if (item && item->Index() != 0) item->EditCaption();
}

void TfrmPreferences::SelectSet(int index) {
    // Indexes outside the sets are ignored, and nothing changes.
    if (index < 0 || index >= TPreferences::kSlideShowSets) return;
    editedSet_ = index;
    FillSetControls();
    // Runs after the fill, so the dependent controls follow the newly loaded boxes.
    EnableDependents();
}

void TfrmPreferences::FillSetControls() {
    // Saves the outer value and restores it at the end. A fill started while loading is already
    // true therefore leaves it true.
    bool was = loading_;
    loading_ = true;
    const TSlideShowPreferences& s = copy_->SlideShowSet(editedSet_);
    for (const TOptionBox& o : options_)
        if (o.target == TOptionTarget::SlideShow) o.box->SetChecked(s.GetOption(o.bit));
    rgImageQuality_SlideShow->SetItemIndex(s.ImageQuality());
    rgSequence->SetItemIndex(s.ImageSequencing());
    cbSlideShow->SetColor(static_cast<TColor>(s.BorderColor()));
    cmbImageScaling_SlideShow->SetItemIndex(s.ImageScaling() - 1);
    PlaceScalingSample(s.ImageScaling() - 1, true);
    trkBorderSize_SlideShow->SetPosition(s.BorderSize());
    // The preview scaling box comes from the browser settings, not from the set.
    cmbImageScaling_Preview->SetItemIndex(copy_->Browser().PreviewScaling() - 1);
    static const char* const captions[] = {"1", "2 x 1", "2 x 2", "3 x 2", "3 x 3"};
    // The layout in use shows in brackets.
    for (TButton* b : layoutButtons) {
        const std::string caption = captions[b->Tag()];
        b->SetText(b->Tag() == s.PaneLayout() ? "[" + caption + "]" : caption);
    }
    tbDelay->SetPosition(PrefsRules::DelayToPosition(s.Delay()));
    // SetPosition may not report a change when the position is the same.
    ShowDelay();  // also when the bar stood there already
    txtSlideShowDirectory->SetText(s.Directory());
    // Keeps the list row in step with the set being edited.
    if (TListItem* item = lvSlideShowSettings->Items()[editedSet_]; item && !item->Selected()) item->SetSelected(true);
    loading_ = was;
}

void TfrmPreferences::CreateShortcut() {
    // The "Default" set gets no shortcut.
    if (editedSet_ == 0) return;
    const std::string exe = Application->ExeName();
    // The switch is the set number modulo 10, so set 3 gives "/3".
    const std::string args = "/" + std::to_string(editedSet_ % 10);
    // The title names a file on the desktop: a character no file name may hold would make the
    // link fail, land in another folder ("\", "/") or hide in a stream of another file (":").
    std::string title = copy_->SlideShowSet(editedSet_).Title();
    // Checked one byte at a time, and each bad byte becomes '_'.
    for (char& ch : title)
        if (static_cast<unsigned char>(ch) < 32 || fileops::HasBadNameChar(std::string_view(&ch, 1)))
            ch = '_';
    // For example, a set titled "Holiday" gives "Holiday SlideShow.lnk".
    const std::string link = title + " SlideShow.lnk";
    // The shortcut starts in the program's own folder.
    if (!CreateDesktopShortcut(args, exe, ExtractFilePath(exe), link))
        ShowErrorMessage("There was an error while saving the shortcut.");
}
