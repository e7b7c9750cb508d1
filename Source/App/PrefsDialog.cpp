// The preferences dialog: its pages, the option boxes that write into the edited copy, and OK,
// Cancel and Reset Defaults.
#include "App/PrefsDialog.h"

#include "App/AppRoutines.h"
#include "App/BossKey.h"
#include "App/Browser.h"
#include "App/FavoriteRules.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "Components/ColorButton.h"
#include "Engine/Utils.h"
#include <algorithm>

#include "Platform/Application.h"
#include "Platform/CommonDialogs.h"
#include "Platform/SysUtils.h"
#include "Platform/Dialogs.h"
#include "Platform/FitText.h"

TfrmPreferences* frmPreferences = nullptr;

namespace {

int CALLBACK CollectFontFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
    try {
        auto& names = *reinterpret_cast<std::vector<std::string>*>(data);
        // Vertical ("@") faces are the same family turned on its side.
        if (font->lfFaceName[0] != L'@' && font->lfFaceName[0] != 0) names.push_back(WideToUtf8(font->lfFaceName));
    } catch (...) {
        Application->HandleException(nullptr);
        return 0;
    }
    return 1;
}

}  // namespace

std::vector<std::string> ScreenFontNames() {
    std::vector<std::string> names;
    HDC dc = GetDC(nullptr);
    if (!dc) return names;
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &wanted, CollectFontFamily, reinterpret_cast<LPARAM>(&names), 0);
    ReleaseDC(nullptr, dc);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return AnsiUpperCase(a) < AnsiUpperCase(b);
    });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

namespace PrefsRules {

int DelayToPosition(int ms) { return ms < 60000 ? ms / 1000 : 59 + ms / 60000; }
int PositionToDelay(int position) { return position < 60 ? position * 1000 : (position - 59) * 60000; }

const TDirectSetting kDirectSettings[4] = {
    {"chkShowWelcome", "Show Welcome Screen", &Setting::ShowIntro},
    {"chkShowTips", "Show Tip Of The Day", &Setting::ShowTips},
    {"chkShowSplash", "Show Splash Screen", &Setting::ShowSplash},
    {"chkConfirmSave", "Confirm save", &Setting::ConfirmSave},
};

int StoredPage(int page) { return page >= 0 && page <= 2 ? page : -1; }

std::string FavoriteLine(const std::string& name, const std::string& path) {
    auto clean = [](const std::string& s) {
        std::string c = FavoriteRules::CleanName(s);
        return c.empty() ? std::string(FavoriteRules::NoName) : c;
    };
    return clean(name) + "\t" + clean(path);
}

}  // namespace PrefsRules


TfrmPreferences::TfrmPreferences(TComponent* owner) : TForm(owner), copy_(std::make_unique<TPreferences>()) {
    copy_->Assign(*Preferences);
    SetName("frmPreferences");
    SetText("Preferences");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(560, 396);
    pcOptions = new TPageControl(this);
    pcOptions->SetName("pcOptions");
    pcOptions->SetBounds(8, 8, 544, 350);
    pcOptions->SetMultiLine(true);
    pcOptions->SetParent(this);
    for (const char* caption : {"General", "Browser", "Slide Show", "Favorite Directories", "Keywords", "Security",
                                "Key Mapping", "Show Files"}) {
        auto* page = new TTabSheet(this);
        page->SetText(caption);
        page->SetPageControl(pcOptions);
        pages.push_back(page);
    }
    // The tab pictures, their magenta background transparent.
    tabImages = new TCustomImageList(this, 16, 16);
    static const char* const glyphs[] = {"GLYPH_PREFERENCES", "GLYPH_DETAILS", "GLYPH_SLIDESHOW", "GLYPH_FAVORITE",
                                         "GLYPH_RENAME",      "GLYPH_LOCK",    "GLYPH_KEYS",      "GLYPH_FIND"};
    for (size_t i = 0; i < pages.size(); ++i) {
        TBitmap glyph;
        try {
            glyph.LoadFromResourceName(BrowserResourceModule(), glyphs[i]);
        } catch (const std::exception&) {
            continue;  // the tab goes without its picture
        }
        pages[i]->SetImageIndex(tabImages->AddMasked(glyph, static_cast<TColor>(0xFF00FF)));
    }
    pcOptions->SetImages(tabImages);
    auto button = [this](const char* name, const char* caption, int left) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(caption);
        b->SetBounds(left + 100, 366, 86, 24);
        b->SetParent(this);
        return b;
    };
    btnOk = button("btnOk", "OK", 92);
    btnOk->SetDefault(true);
    btnOk->SetModalResult(mrOk);
    btnOk->OnClick = [this](TObject*) { OkClicked(); };
    btnCancel = button("btnCancel", "&Cancel", 182);
    btnCancel->SetCancel(true);
    btnCancel->SetModalResult(mrCancel);
    btnCancel->OnClick = [this](TObject*) { CancelClicked(); };
    btnHelp = button("btnHelp", "&Help", 272);
    btnHelp->OnClick = [this](TObject*) {
        static const int topics[] = {103, 110, 113, 121, 122, 123, 0, 0};
        int page = pcOptions->ActivePageIndex();
        if (page >= 0 && page < 8 && topics[page]) ShowHelpTopic(topics[page]);
    };
    btnResetDefaults = button("btnResetDefaults", "&Reset Defaults", 362);
    btnResetDefaults->OnClick = [this](TObject*) { ResetDefaults(); };
    // Each button is as wide as its caption needs (inside the focus rectangle, 8 pixels a side),
    // the row ending at the right edge of the pages.
    int right = pcOptions->Left() + pcOptions->Width();
    for (TButton* b : {btnResetDefaults, btnHelp, btnCancel, btnOk}) {
        std::string text = b->Caption();
        text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
        const int width = std::max(b->Width(), TextWidth(text, b->Font()) + 16);
        b->SetBounds(right - width, b->Top(), width, b->Height());
        right -= width + 4;
    }
    BuildGeneralPage();
    BuildBrowserPage();
    BuildSlideShowPage();
    BuildListPages();
    pcOptions->SetActivePageIndex(0);
}

TfrmPreferences::~TfrmPreferences() {
    if (frmPreferences == this) frmPreferences = nullptr;
}

TPreferencesSection& TfrmPreferences::Section(TOptionTarget target) const {
    switch (target) {
        case TOptionTarget::General: return copy_->General();
        case TOptionTarget::Browser: return copy_->Browser();
        default: return copy_->SlideShowSet(editedSet_);
    }
}

TCheckBox* TfrmPreferences::AddOption(TWinControl* parent, const char* name, const char* caption, int x, int y,
                                      TOptionTarget target, int bit, bool visible) {
    auto* box = new TCheckBox(this);
    box->SetName(name);
    box->SetText(caption);
    box->SetBounds(x, y, 200, 18);
    box->SetVisible(visible);
    box->SetParent(parent);
    options_.push_back({box, target, bit});
    TOptionBox o = options_.back();
    box->OnClick = [this, o](TObject*) { OptionClicked(o); };
    return box;
}

TCheckBox* TfrmPreferences::Box(const std::string& name) const {
    for (const TOptionBox& o : options_)
        if (o.box->Name() == name) return o.box;
    for (TCheckBox* b : directBoxes_)
        if (b->Name() == name) return b;
    return nullptr;
}

void TfrmPreferences::OptionClicked(const TOptionBox& o) {
    if (loading_) return;
    Section(o.target).SetOption(o.bit, o.box->Checked());
    EnableDependents();
}

void TfrmPreferences::BuildGeneralPage() {
    TTabSheet* p = pages[pgGeneral];
    using T = TOptionTarget;
    chkUseRecycleBin_General = AddOption(p, "chkUseRecycleBin_General", "Use &Recycle Bin", 8, 8, T::General, gpUseRecycleBin);
    AddOption(p, "chkConfirmEmptyRecycleBin_General", "Confirm Empty Recycle Bin", 24, 28, T::General, gpConfirmEmptyRecycleBin);
    AddOption(p, "chkEmptyRecycleBinOnExit_General", "Empty Recycle Bin on Exit", 24, 48, T::General, gpEmptyRecycleBinOnExit);
    rbEmptyAllFiles = new TRadioButton(this);
    rbOnlyEmptyImages = new TRadioButton(this);
    for (TRadioButton* rb : {rbEmptyAllFiles, rbOnlyEmptyImages}) {
        rb->SetVisible(false);
        rb->SetParent(p);
        rb->OnClick = [this](TObject*) {
            if (!loading_) copy_->General().SetOption(gpEmptyAllFiles, rbEmptyAllFiles->Checked());
        };
    }
    AddOption(p, "chkConfirmFileMove", "Confirm File Move", 8, 72, T::General, gpConfirmFileMove);
    AddOption(p, "chkConfirmFileCopy", "Confirm File Copy", 8, 92, T::General, gpConfirmFileCopy);
    AddOption(p, "chkConfirmFileRename", "Confirm File Rename", 8, 92, T::General, gpConfirmFileRename, false);
    AddOption(p, "chkConfirmFileDeletion_General", "Confirm File Deletion", 8, 112, T::General, gpConfirmFileDeletions);
    AddOption(p, "chkConfirmExit_General", "Confirm Exit", 8, 132, T::General, gpConfirmExit);
    AddOption(p, "chkShowToolTips_General", "Show Tool Tips", 8, 152, T::General, gpShowToolTips);
    AddOption(p, "chkShowFileNamesWithThumbnails_General", "Show File Names", 8, 152, T::General, gpShowNameWithThumbnail, false);
    AddOption(p, "chkSaveWindowSetting_General", "Save Window Settings", 8, 152, T::General, gpSaveWindowSettings, false);
    int y = 8;
    for (const PrefsRules::TDirectSetting& d : PrefsRules::kDirectSettings) {
        auto* box = new TCheckBox(this);
        box->SetName(d.control);
        box->SetText(d.caption);
        box->SetBounds(250, y, 200, 18);
        box->SetParent(p);
        box->OnClick = [this, d, box](TObject*) {
            if (!loading_) WriteSetting(*d.setting, box->Checked());
        };
        directBoxes_.push_back(box);
        y += 20;
    }
    auto label = [this, p](const char* text, int x, int y) {
        auto* l = new TLabel(this);
        l->SetText(text);
        l->SetBounds(x, y, 200, 14);
        l->SetParent(p);
        return l;
    };
    auto edit = [this, p](const char* name, int x, int y, int w) {
        auto* e = new TEdit(this);
        e->SetName(name);
        e->SetBounds(x, y, w, 21);
        e->SetParent(p);
        return e;
    };
    auto picker = [this, p](const char* name, int y) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText("...");
        b->SetBounds(312, y, 24, 21);
        b->SetParent(p);
        return b;
    };
    lblEditWith = label("Edit images with:", 8, 178);
    txtEditWith_General = edit("txtEditWith_General", 8, 194, 300);
    txtEditWith_General->OnChange = [this](TObject*) {
        if (!loading_) copy_->General().SetEditWith(txtEditWith_General->GetText());
    };
    btnEditWith = picker("btnEditWith", 194);
    btnEditWith->OnClick = [this](TObject*) { PickEditWithFile(); };
    chkUseTollwindEditor = AddOption(p, "chkUseTollwindEditor", "&Use Glimmora Editor", 344, 196, T::General, gpUseTollwindEditor);
    chkUseTollwindEditor->SetWidth(180);
    lblDefaultStartFolder = label("Default start folder:", 8, 220);
    txtSetDefaultStartUpFolder_General = edit("txtSetDefaultStartUpFolder_General", 8, 236, 300);
    txtSetDefaultStartUpFolder_General->OnChange = [this](TObject*) {
        if (!loading_) copy_->General().SetDefaultStartFolder(txtSetDefaultStartUpFolder_General->GetText());
    };
    btnDefaultStartFolder = picker("btnDefaultStartFolder", 236);
    btnDefaultStartFolder->OnClick = [this](TObject*) { SelectFolderIntoEdit(*txtSetDefaultStartUpFolder_General); };
    chkStartInLastFolder_General = AddOption(p, "chkStartInLastFolder_General", "Start in last folder", 344, 238, T::General, gpStartInLastFolder);
    chkStartInLastFolder_General->SetWidth(180);
    label("Tray icon hint:", 250, 92);
    txtTrayIconHint = edit("txtTrayIconHint", 250, 108, 220);
    label("Font:", 250, 136);
    cmbFonts = new TComboBox(this);
    cmbFonts->SetName("cmbFonts");
    cmbFonts->SetBounds(250, 152, 170, 200);
    cmbFonts->SetStyle(TComboBoxStyle::csDropDownList);
    cmbFonts->SetDropDownCount(16);
    cmbFonts->SetParent(p);
    cmbFonts->OnChange = [this](TObject*) {
        if (!loading_ && cmbFonts->ItemIndex() >= 0) copy_->General().SetFontName(cmbFonts->Item(cmbFonts->ItemIndex()));
    };
    btnFont = new TButton(this);
    btnFont->SetName("btnFont");
    btnFont->SetText("Select Font");
    btnFont->SetBounds(250, 176, 90, 24);
    btnFont->SetVisible(false);
    btnFont->SetParent(p);
    btnFont->OnClick = [this](TObject*) { SelectFont(); };
    colBtnFont = new TOrvikColorButton(this);
    colBtnFont->SetName("colBtnFont");
    colBtnFont->SetBounds(426, 151, 45, 22);
    colBtnFont->SetCycleColors(true);
    colBtnFont->SetCustomColorsKey("Software\\Vandrel\\Fen Oak\\Settings\\General\\Custom Colors");
    colBtnFont->SetParent(p);
    colBtnFont->OnColorChange = [this](TObject*) {
        if (!loading_) copy_->General().SetFontColor(static_cast<uint32_t>(colBtnFont->Color()));
    };
}

void TfrmPreferences::PickEditWithFile() {
    const std::string current = txtEditWith_General->GetText();
    TOpenDialog dialog(nullptr);
    dialog.Title = "Edit With";
    dialog.Filter = "Programs (*.exe)|*.exe|All Files (*.*)|*.*";
    dialog.Options = ofHideReadOnly | ofFileMustExist | ofPathMustExist | ofEnableSizing;
    // Start in the folder of the current text when that folder exists; propose the file when
    // it exists.
    const std::string folder = ExtractFilePath(current);
    if (!folder.empty() && DirectoryExists(folder)) dialog.InitialDir = folder;
    if (!current.empty() && FileExists(current)) dialog.FileName = current;
    if (dialog.Execute()) txtEditWith_General->SetText(dialog.FileName);
}

void TfrmPreferences::FillFonts() {
    const std::string chosen = cmbFonts->ItemIndex() >= 0 ? cmbFonts->Item(cmbFonts->ItemIndex()) : std::string();
    cmbFonts->SetItems(ScreenFontNames());
    if (!chosen.empty()) SelectFontName(chosen);
}

void TfrmPreferences::SelectFontName(const std::string& name) {
    int index = cmbFonts->IndexOfItem(name);
    // A stored font the screen does not have stays the choice.
    if (index < 0 && !name.empty()) index = cmbFonts->AddItem(name);
    cmbFonts->SetItemIndex(index);
}

void TfrmPreferences::SelectFont() {
    TGeneralPreferences& g = copy_->General();
    TFontDialog dialog(nullptr);
    dialog.Font().SetName(g.FontName());
    if (g.FontSize() > 0) dialog.Font().SetSize(g.FontSize());
    dialog.Font().SetColor(static_cast<TColor>(g.FontColor()));
    if (!dialog.Execute()) return;
    g.SetFontName(dialog.Font().Name());
    g.SetFontSize(dialog.Font().Size());
    g.SetFontColor(static_cast<uint32_t>(dialog.Font().Color()));
    Font().SetName(dialog.Font().Name());
    Font().SetSize(dialog.Font().Size());
    Font().SetColor(dialog.Font().Color());
    const bool was = loading_;
    loading_ = true;
    SelectFontName(dialog.Font().Name());
    colBtnFont->SetColor(dialog.Font().Color());
    loading_ = was;
}

void TfrmPreferences::EnableDependents() {
    const TGeneralPreferences& g = copy_->General();
    bool recycle = g.GetOption(gpUseRecycleBin);
    Box("chkConfirmEmptyRecycleBin_General")->SetEnabled(recycle);
    Box("chkEmptyRecycleBinOnExit_General")->SetEnabled(recycle);
    // A field that does not apply is disabled and greyed, with its label and its picker.
    const bool editWith = !g.GetOption(gpUseTollwindEditor);
    for (TControl* c : std::initializer_list<TControl*>{txtEditWith_General, lblEditWith, btnEditWith}) c->SetEnabled(editWith);
    txtEditWith_General->SetColor(editWith ? clWindow : clBtnFace);
    const bool startFolder = !g.GetOption(gpStartInLastFolder);
    for (TControl* c : std::initializer_list<TControl*>{txtSetDefaultStartUpFolder_General, lblDefaultStartFolder,
                                                        btnDefaultStartFolder})
        c->SetEnabled(startFolder);
    txtSetDefaultStartUpFolder_General->SetColor(startFolder ? clWindow : clBtnFace);
    bool password = g.GetOption(gpUsePassword);
    txtPassword_General->SetEnabled(password);
    txtPassword_General->SetColor(password ? clWindow : clBtnFace);
    bool set = editedSet_ != 0;
    txtSlideShowDirectory->SetEnabled(set);
    btnSlideShowDirectory->SetEnabled(set);
    btnSlideShowLauncher->SetEnabled(set);
}

void TfrmPreferences::FillControls() {
    loading_ = true;
    const TGeneralPreferences& g = copy_->General();
    const TBrowserPreferences& b = copy_->Browser();
    for (const TOptionBox& o : options_)
        if (o.target != TOptionTarget::SlideShow) o.box->SetChecked(Section(o.target).GetOption(o.bit));
    rbEmptyAllFiles->SetChecked(g.GetOption(gpEmptyAllFiles));
    rbOnlyEmptyImages->SetChecked(!g.GetOption(gpEmptyAllFiles));
    for (size_t i = 0; i < directBoxes_.size(); ++i) {
        const auto& d = PrefsRules::kDirectSettings[i];
        directBoxes_[i]->SetChecked(ReadSetting(*d.setting));
    }
    txtTrayIconHint->SetText(ReadSetting(Setting::TrayIconHint));
    txtEditWith_General->SetText(g.EditWith());
    txtSetDefaultStartUpFolder_General->SetText(g.DefaultStartFolder().empty() ? std::string("Start Folder") : std::string(g.DefaultStartFolder()));
    txtPassword_General->SetText(UnscrambleText(g.Password()));
    colBtnFont->SetColor(static_cast<TColor>(g.FontColor()));
    SelectFontName(g.FontName());
    tbWidth->SetPosition(b.ThumbnailWidth());
    tbHeight->SetPosition(PrefsRules::kThumbHeightBase - b.ThumbnailHeight());
    tbBorder->SetPosition(b.BorderSize());
    cbThumbnail->SetColor(static_cast<TColor>(b.BorderColor()));
    cbBrowserPreview->SetColor(static_cast<TColor>(b.PreviewColor()));
    rgView->SetItemIndex(b.ListviewView());
    rgPreviewQuality->SetItemIndex(b.PreviewQuality());
    rbSpaceBar_BossKey->SetChecked(g.GetOption(gpBossKeySpaceBar));
    rbSpaceBar_NextImage->SetChecked(!g.GetOption(gpBossKeySpaceBar));
    for (int i = 1; i < TPreferences::kSlideShowSets; ++i)
        lvSlideShowSettings->Items()[i]->SetCaption(copy_->SlideShowSet(i).Title());
    loading_ = false;
    SelectSet(0);
    EnableDependents();
    pbThumbnail->Invalidate();
}

void TfrmPreferences::DoShow() {
    // Filled at the first show only: shown again after the boss key hid it, the dialog keeps
    // what the user has changed in it so far.
    if (!filled_) {
        filled_ = true;
        LoadFavorites();
        LoadKeywords();
        FillFavoritesGrid();
        FillFonts();
        FillControls();
    }
    TForm::DoShow();
}

void TfrmPreferences::OkClicked() {
    // A password typed but not yet confirmed is confirmed first; not confirmed, the dialog stays
    // open on it, so that no start asks for a password that was never taken.
    if (txtPassword_General->GetText() != UnscrambleText(copy_->General().Password()) && !ChangeApplicationPassword()) {
        SetModalResult(mrNone);
        pcOptions->SetActivePageIndex(pgSecurity);
        if (txtPassword_General->CanFocus()) txtPassword_General->SetFocus();
        return;
    }
    Preferences->Assign(*copy_);
    WriteSetting(Setting::TrayIconHint, txtTrayIconHint->GetText());
    SaveFavorites();
    if (keywordsChanged_) SaveKeywords();
}

void TfrmPreferences::CancelClicked() {
    const auto& confirmSave = PrefsRules::kDirectSettings[3];
    WriteSetting(*confirmSave.setting, Box(confirmSave.control)->Checked());
    LoadFavorites();
    FillFavoritesGrid();
    RestoreReleasedButtons();
}

void TfrmPreferences::DoClose(TCloseAction& action) {
    // Closed without the favourites saved (the title bar, a failed save): the buttons that
    // deleted favourites released are bound again, as the file still holds them.
    RestoreReleasedButtons();
    int page = PrefsRules::StoredPage(pcOptions->ActivePageIndex());
    if (page >= 0) WriteSetting(Setting::PreferencesPage, page);
    TForm::DoClose(action);
}

void TfrmPreferences::ResetDefaults() {
    AppBeep(MB_ICONQUESTION);
    if (AppMessageBox("This will reset all Settings back to their defaults and\rwill clear out special Settings such as "
                      "folder locations.\r\rDo you wish to do this?",
                      "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    copy_->ResetDefaults();
    FillControls();
}

bool TfrmPreferences::ContextMenu(HWND target, LPARAM at) {
    POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    if (at == -1) GetCursorPos(&p);
    struct Pair {
        TWinControl* control;
        TPopupMenu* menu;
    };
    for (Pair pair : {Pair{lstKeywords, popKeywords}, Pair{lvSlideShowSettings, popSlideShowSettings}, Pair{sgTags, popTags}}) {
        if (!pair.control->HandleAllocated() || !pair.control->Showing()) continue;
        const HWND wnd = pair.control->Handle();
        RECT r{};
        GetWindowRect(wnd, &r);
        if (target != wnd && !(IsChild(target, wnd) && PtInRect(&r, p))) continue;
        pair.menu->SetPopupComponent(pair.control);
        pair.menu->Popup(p.x, p.y);
        return true;
    }
    return false;
}

void TfrmPreferences::WndProc(TMessage& m) {
    if (m.Msg == WM_CONTEXTMENU) {
        try {
            if (ContextMenu(reinterpret_cast<HWND>(m.WParam), m.LParam)) {
                m.Result = 0;
                return;
            }
        } catch (...) {
            Application->HandleException(this);
            return;
        }
    }
    TForm::WndProc(m);
}

bool TfrmPreferences::IsShortCut(const MSG& msg) {
    if (msg.message == WM_KEYDOWN) {
        bool ctrl = GetKeyState(VK_CONTROL) < 0;
        if (msg.wParam == VK_F1) {
            btnHelp->Click();
            return true;
        }
        if (msg.wParam == VK_F12 || (ctrl && msg.wParam == VK_SPACE)) {
            HideAllWindows();
            return true;
        }
    }
    return TForm::IsShortCut(msg);
}
