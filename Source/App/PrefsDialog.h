// The preferences dialog: edits a private copy of the settings and hands it back on OK. A few
// settings outside the model (the start-up windows, "Confirm Save") are written at once; the
// keyword names, the favourite folders and the application password are edited here too.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "App/FavoritesStore.h"
#include "Engine/Preferences.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/ImgList.h"
#include "Platform/ListView.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"
#include "Platform/TextLinesFile.h"

class TOrvikColorButton;
struct TBoolSetting;

namespace PrefsRules {
// The delay bar: positions 1 to 59 are seconds, 60 to 119 are 1 to 60 minutes.
int DelayToPosition(int ms);
int PositionToDelay(int position);
// The thumbnail height bar runs upwards: height = 160 - position.
constexpr int kThumbHeightBase = 160;
// "Show Intro", "Show Tips", "Show Splash", "Confirm Save": the settings the dialog writes at once.
struct TDirectSetting {
    const char* control;
    const char* caption;
    const TBoolSetting* setting;
};
extern const TDirectSetting kDirectSettings[4];
// The page stored as "Preferences Page" when the dialog closes on page `page`, or -1 for none.
int StoredPage(int page);
// A favourite's line: name, a tab, the path; a tab or line break inside either becomes a space
// and an empty one becomes "{NONE}".
std::string FavoriteLine(const std::string& name, const std::string& path);
}  // namespace PrefsRules

// Where an option box keeps its bit.
enum class TOptionTarget { General, Browser, SlideShow };

class TfrmPreferences : public TForm {
public:
    explicit TfrmPreferences(TComponent* owner);
    ~TfrmPreferences() override;

    enum TPage { pgGeneral, pgBrowser, pgSlideShow, pgFavorites, pgKeywords, pgSecurity, pgKeyMapping, pgShowFiles };

    TPreferences& Copy() { return *copy_; }
    int EditedSet() const { return editedSet_; }
    void SelectSet(int index);
    bool KeywordsChanged() const { return keywordsChanged_; }
    bool ScalingEntered() const { return scalingEntered_; }
    std::string TrayHint() const { return txtTrayIconHint->GetText(); }

    // The option box of a name, or nullptr.
    TCheckBox* Box(const std::string& name) const;
    // The folder of "Favorite Directories.Dir" and Keywords.kv, with its trailing backslash;
    // empty (the default) for the executable's folder.
    void SetFilesFolder(const std::string& folder) { filesFolder_ = folder; }
    std::string FavoritesFile() const;
    std::string KeywordsFile() const;

    TPageControl* pcOptions;
    std::vector<TTabSheet*> pages;
    TCustomImageList* tabImages;  // the eight tab pictures
    TButton* btnOk;
    TButton* btnCancel;
    TButton* btnHelp;
    TButton* btnResetDefaults;
    // General
    TCheckBox* chkUseRecycleBin_General;
    TRadioButton* rbEmptyAllFiles;
    TRadioButton* rbOnlyEmptyImages;
    TEdit* txtEditWith_General;
    TLabel* lblEditWith;
    TButton* btnEditWith;            // the file picker of "Edit With"
    TEdit* txtTrayIconHint;
    TEdit* txtSetDefaultStartUpFolder_General;
    TLabel* lblDefaultStartFolder;
    TButton* btnDefaultStartFolder;  // the folder picker of the default start folder
    TCheckBox* chkStartInLastFolder_General;
    TCheckBox* chkUseTollwindEditor;
    TComboBox* cmbFonts;   // the screen's fonts
    TButton* btnFont;      // "Select Font" (hidden): the font dialog for name, size and colour
    // Browser
    TRadioGroup* rgView;
    TRadioGroup* rgPreviewQuality;
    TTrackBar* tbWidth;
    TTrackBar* tbHeight;
    TTrackBar* tbBorder;
    TPaintBox* pbThumbnail;
    TOrvikColorButton* colBtnFont;
    TOrvikColorButton* cbThumbnail;
    TOrvikColorButton* cbBrowserPreview;
    TComboBox* cmbImageScaling_Preview;
    // Slide show
    TListView* lvSlideShowSettings;
    TRadioGroup* rgSequence;
    TTrackBar* tbDelay;
    TLabel* lblDelay;
    std::vector<TButton*> layoutButtons;  // btn1 ... btn3x3, tags 0 to 4
    TComboBox* cmbImageScaling_SlideShow;
    TPanel* pnlScalingSample;        // the scaling choice shown on a sample picture
    TImage* imgScalingSample;
    TTrackBar* trkBorderSize_SlideShow;  // hidden
    TOrvikColorButton* cbSlideShow;
    TRadioGroup* rgImageQuality_SlideShow;
    TEdit* txtSlideShowDirectory;
    TButton* btnSlideShowDirectory;
    TButton* btnSlideShowLauncher;
    // Favourites
    TListView* sgTags;
    TButton* btnAddTag;
    TButton* btnEditTag;
    TButton* btnDeleteTag;
    std::vector<std::string> lstTag;  // name, tab, path
    TPopupMenu* popTags;
    TMenuItem* popTags_Add;
    TMenuItem* popTags_Edit;
    TMenuItem* popTags_Delete;
    // Keywords
    TListView* lstKeywords;
    TPopupMenu* popKeywords;
    TMenuItem* popKeywords_Rename;  // "&Rename Keyword"
    TPopupMenu* popSlideShowSettings;
    TMenuItem* popSlideShowSettings_Rename;  // "&Rename Setting"
    // Security
    TCheckBox* chkUsePassword;
    TEdit* txtPassword_General;
    // Key mapping
    TRadioButton* rbSpaceBar_BossKey;
    TRadioButton* rbSpaceBar_NextImage;
    std::vector<TListView*> keyLists;

    // The keyword names from Keywords.kv (256 default names without it) and back.
    void LoadKeywords();
    // False (and shown) when Keywords.kv could not be written; the old file then stays.
    bool SaveKeywords();
    void RenameKeyword(int index, const std::string& name);
    // Opens the selected keyword's name for editing in the list (F2, double-click, the pop-up).
    void EditSelectedKeyword();
    // Opens the selected settings set's title for editing (not the default set's).
    void EditSelectedSetTitle();
    // Runs when the password field is left with a text other than the stored password; true when
    // the new password was confirmed and taken.
    bool ChangeApplicationPassword();
    void ResetDefaults();
    void CreateShortcut();
    void LoadFavorites();
    // False (and shown) when the file could not be written; the old file then stays.
    bool SaveFavorites();
    void AddFavorite(const std::string& name, const std::string& path);
    void DeleteFavorite(int row);
    // The names of the favourites in the list, in order.
    std::vector<std::string> FavoriteNames() const;

protected:
    void DoShow() override;
    void DoClose(TCloseAction& action) override;
    bool IsShortCut(const MSG& msg) override;
    void WndProc(TMessage& m) override;

private:
    struct TOptionBox {
        TCheckBox* box;
        TOptionTarget target;
        int bit;
    };
    void BuildGeneralPage();
    void BuildBrowserPage();
    void BuildSlideShowPage();
    void BuildListPages();
    TCheckBox* AddOption(TWinControl* parent, const char* name, const char* caption, int x, int y, TOptionTarget target,
                         int bit, bool visible = true);
    TPreferencesSection& Section(TOptionTarget target) const;
    void OptionClicked(const TOptionBox& o);
    void FillControls();
    void FillSetControls();
    void FillFavoritesGrid();
    void EnableDependents();
    void PaintThumbnail();
    void FillFonts();
    void PickEditWithFile();
    // Places the sample picture as a scaling choice (0 "None" .. 4 "Fill") shows it.
    void PlaceScalingSample(int choice, bool loading);
    // The delay bar's read-out.
    void ShowDelay();
    void SelectFontName(const std::string& name);
    void SelectFont();
    // Gives back the toolbar buttons bound to the favourite of this row of the list.
    void ReleaseFavoriteButtons(int row);
    // The buttons released by deletions are bound again unless OK saved the list.
    void RestoreReleasedButtons();
    bool ContextMenu(HWND target, LPARAM at);
    void OkClicked();
    void CancelClicked();

    std::unique_ptr<TPreferences> copy_;
    std::vector<TOptionBox> options_;
    std::vector<TCheckBox*> directBoxes_;
    int editedSet_ = 0;
    bool loading_ = false;
    bool filled_ = false;  // the controls were filled at the first show
    bool keywordsChanged_ = false;
    bool scalingEntered_ = false;
    std::string previousPassword_;
    // What the favourite buttons released by deletions were bound to, until OK saves the list.
    std::vector<FavoritesStore::TButtonBinding> releasedButtons_;
    std::string filesFolder_;
    TTextEncoding favoritesEncoding_ = TTextEncoding::teUtf8;
    TTextEncoding keywordsEncoding_ = TTextEncoding::teUtf8;
};

// The font families of the screen, sorted, each once.
std::vector<std::string> ScreenFontNames();

// The dialog while it exists, else nullptr.
extern TfrmPreferences* frmPreferences;

// Runs the dialog on a start page (0 the stored page, 1 Browser, 3 Slide Show, else General);
// on OK applies the settings to the open windows. Returns whether OK was chosen.
bool ShowPreferencesDialog(int startPage);
// Brings the main window in line with the settings after the dialog's OK.
void ApplyPreferencesToMainWindow(const TfrmPreferences& dialog);
