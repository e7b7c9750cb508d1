/*
 * Shows the tip-of-the-day window: fixed tips in three categories, each with its own current
 * position, stepped with Next and Previous and kept across runs. The Tips functions are pure
 * lookups over static lists that map any bad category or index to 0, so values read back from the
 * settings cannot index outside a list. DoShow loads the check box, the three positions and the
 * category from the settings, then steps forward once, so each opening shows the tip after the one
 * seen last. DoClose writes them all back and frees the window. The main window is disabled while
 * the tip exists and is enabled again on close and in the destructor.
 */
#include "App/dlgTipOfTheDay.h"

#include "App/AppGlobals.h"
#include "App/AppRoutines.h"
#include "App/Browser.h"
#include "App/SettingRoutines.h"
#include "Engine/Preferences.h"
#include "Platform/Application.h"

namespace {

// Posted by the tip to itself when it shows: it comes to the front once the main window, which
// may be showing (or maximising) only now, is up.
constexpr UINT WM_TIP_TO_FRONT = WM_APP + 31;

// The tip each category showed last.
const TIntSetting* const kIndexSettings[Tips::kCategories] = {&Setting::CurrentBrowserTip, &Setting::CurrentViewerTip,
                                                              &Setting::CurrentSlideShowTip};

}  // namespace

namespace Tips {

// The lists are built on the first call and live for the rest of the run. An out-of-range category
// falls back to the Browser list through ValidCategory, so the reference returned is always one of
// the three vectors.
const std::vector<std::string>& List(int category) {
    static const std::vector<std::string> lists[kCategories] = {
        {"A Redivov Oride will automatically be loaded when the program is started if its password is blank or if it "
         "matches the system password.",
         "You can determine the default browse directory when the program is started in the Browser Preferences "
         "dialog.",
         "You have quick access to menu commands by using the toolbars or the right-click popup menus.",
         "Double-clicking on an image in the Browser automatically loads the image in the Viewer.",
         "You can use Glimmora Pellucine's drag-n-drop technology to quickly copy and move files.",
         "Press F2 to rename the selected file or directory.",
         "You can assign keywords and descriptions to an image.  This allows you to categorize your files for "
         "intelligent searching.",
         "When selecting an application or stealth drive password, make sure it is something that is difficult for "
         "someone else to guess, but easy for you to remember.",
         "Press the Spacebar to quickly hide the Glimmora Pellucine program.  Right-click the icon located on the "
         "system tray to restore the program.",
         "Click the Preview toolbar item to turn on or off a preview of the selected image.",
         "Glimmora Pellucine provides you with three (3) Favorites toolbars, so that you can assign up to fifteen "
         "(15) different favorite folders at once!",
         "To successfully send email, your system must contain a modem or network connection with Internet access, "
         "an email account, and email client software correctly configured to access the email account to send "
         "email.",
         "You can drag files outside of the application by holding down the ALT key before dragging a file"},
        {"You can specify a custom image editor to use with Glimmora Pellucine by specifying its path and filename "
         "in the General Preferences dialog.",
         "The image quality level that you may want to select depends largely on whether your emphasis is on the "
         "sharpness of the image display or on system constraints.  High quality images look great, but do require "
         "more system memory and may not load as quickly.",
         "The color depth or number of colors that you select for an image depends largely on whether your emphasis "
         "is on image resolution or system constraints.  The higher number of colors an image has, the sharper and "
         "clearer it will display.  However, the image will take up more disk space, require more memory to "
         "display, and may not load as quickly.",
         "Click the << button on the right side of the Editor window to view or hide the Reference Image.",
         "The Image Effects are toggle buttons.  This means that you can press in the button to apply the image "
         "effect or press out the button to unapply the image effect.",
         "You can press the reset button to undo image cropping.",
         "You can save the image to a different filename or directory location by pressing the save as button."},
        {"To access the Windows Start Menu from a Slide-show or Multi-show presentation, press the Windows keyboard "
         "button (not available on all keyboards) or CTRL+ESC.",
         "You have quick access to menu commands by using the toolbars or the right-click popup menus.",
         "You can use the Glimmora Pellucine CD Player to listen to your favorite music while you view your favorite "
         "images.",
         "If the mouse pointer is hidden, you can hover the mouse over the toolbar or menu, and the pointer will "
         "become visible.",
         "When the Slide-show menus and toolbars are hidden, you can display them by right-clicking on the "
         "Presentation Area and selecting the Show popup menu option."},
    };
    return lists[ValidCategory(category)];
}

// Keeps 0, 1 and 2 and maps anything else to 0; for example 7 or -1 both give 0.
int ValidCategory(int category) { return category >= 0 && category < kCategories ? category : 0; }

// Checks the index against the size of the chosen list: the Viewer list has 7 tips, so index 7
// gives 0 and 6 stays 6.
int ValidIndex(int category, int index) {
    const int count = static_cast<int>(List(category).size());
    return index >= 0 && index < count ? index : 0;
}

// Wraps past the end: with the 5 Slide Show tips, index 4 gives (4 + 1) % 5 = 0. An invalid index
// is first taken as 0, so it gives 1. None of the lists is empty, so count is never zero here.
int Next(int category, int index) {
    const int count = static_cast<int>(List(category).size());
    return (ValidIndex(category, index) + 1) % count;
}

// Adds count before subtracting so the modulo stays non-negative: index 0 of 5 gives (0 + 5 - 1) %
// 5 = 4.
int Previous(int category, int index) {
    const int count = static_cast<int>(List(category).size());
    return (ValidIndex(category, index) + count - 1) % count;
}

}  // namespace Tips

// Builds every control in code: a tinted panel holding the heading and the word-wrapped tip label,
// the category radio group, the three buttons and the check box. The settings are read only later,
// in DoShow.
TfrmTipOfTheDay::TfrmTipOfTheDay(TComponent* owner) : TForm(owner) {
    SetName("frmTipOfTheDay");
    SetText("Tip of the Day");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(420, 200);
    if (frmBrowser) {
        // Owned by the main window, the tip stays in front of it, also when the main window is
        // shown or maximised after the tip came up.
        SetParentWindow(frmBrowser->Handle());
        // The main window stays disabled while the tip is open; DoClose and the destructor both
        // enable it again.
        frmBrowser->SetEnabled(false);
    }
    auto* bevel = new TPanel(this);
    bevel->SetBounds(8, 8, 300, 150);
    bevel->SetColor(clInfoBk);
    bevel->SetParent(this);
    auto* heading = new TLabel(this);
    heading->SetText("Did you know...");
    heading->SetBounds(12, 10, 200, 16);
    heading->SetParent(bevel);
    lblTip = new TLabel(this);
    lblTip->SetName("lblTip");
    lblTip->SetAutoSize(false);
    lblTip->SetWordWrap(true);
    lblTip->SetBounds(12, 36, 276, 108);
    lblTip->SetParent(bevel);
    rgCategory = new TRadioGroup(this);
    rgCategory->SetName("rgCategory");
    rgCategory->SetText("Category");
    rgCategory->SetItems({"Browser", "Viewer", "Slide Show"});
    rgCategory->SetBounds(316, 4, 96, 80);
    rgCategory->SetParent(this);
    // loading_ makes the handler ignore clicks raised while DoShow sets the selection, before the
    // positions are loaded. An item index of -1 (nothing selected) is ignored too.
    rgCategory->OnClick = [this](TObject*) {
        if (loading_ || rgCategory->ItemIndex() < 0) return;
        // Switching category shows that category's current tip without stepping it.
        category_ = rgCategory->ItemIndex();
        ShowTip();
    };
    // Each button is 96 x 24 at x 316, in the right-hand column under the radio group, at the
    // given top.
    auto button = [this](const char* name, const char* caption, int top) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetText(caption);
        b->SetBounds(316, top, 96, 24);
        b->SetParent(this);
        return b;
    };
    btnNext = button("btnNext", "&Next Tip", 92);
    btnNext->OnClick = [this](TObject*) { Step(true); };
    btnPrevious = button("btnPrevious", "&Previous Tip", 120);
    btnPrevious->OnClick = [this](TObject*) { Step(false); };
    btnClose = button("btnClose", "&Close", 166);
    // As the cancel button, Close also answers Escape.
    btnClose->SetCancel(true);
    btnClose->OnClick = [this](TObject*) { Close(); };
    chkShowTips = new TCheckBox(this);
    chkShowTips->SetName("chkShowTips");
    chkShowTips->SetText("&Show tips at startup");
    chkShowTips->SetBounds(8, 170, 200, 18);
    chkShowTips->SetParent(this);
}

// Enables the main window again when the tip is destroyed without going through DoClose.
TfrmTipOfTheDay::~TfrmTipOfTheDay() {
    if (frmBrowser) frmBrowser->SetEnabled(true);
}

// The order matters: the positions are loaded before the category is selected, and both before
// Step, which advances the current category's index.
void TfrmTipOfTheDay::DoShow() {
    ApplyGeneralFont(*this);
    loading_ = true;
    // The stored setting replaces the check that ShowTipOfTheDay set before Show.
    chkShowTips->SetChecked(ReadSetting(Setting::ShowTips));
    for (int c = 0; c < Tips::kCategories; ++c)
        index_[static_cast<size_t>(c)] = Tips::ValidIndex(c, ReadSetting(*kIndexSettings[c]));
    category_ = Tips::ValidCategory(ReadSetting(Setting::TipCategory));
    rgCategory->SetItemIndex(category_);
    loading_ = false;
    // Steps forward once: a stored index of 3 shows index 4 now, and 4 is what DoClose writes
    // back.
    Step(true);
    TForm::DoShow();
    // Posted rather than sent, so the message is handled by the message loop after the current
    // showing work is done.
    PostMessageW(Handle(), WM_TIP_TO_FRONT, 0, 0);
}

// Handles only WM_TIP_TO_FRONT itself and passes every other message to the form. The Visible
// check skips a tip that was hidden before the message arrived.
void TfrmTipOfTheDay::WndProc(TMessage& m) {
    if (m.Msg != WM_TIP_TO_FRONT) {
        TForm::WndProc(m);
        return;
    }
    // Owned windows lie above their owner; an owner shown after its owned window is not always
    // restacked so (seen under Wine with a maximised owner), so the tip takes its place itself.
    if (Visible()) BringToFront();
}

// Works on a reference into index_, so the new position is stored for the current category before
// ShowTip reads it back.
void TfrmTipOfTheDay::Step(bool forward) {
    int& i = index_[static_cast<size_t>(category_)];
    i = forward ? Tips::Next(category_, i) : Tips::Previous(category_, i);
    ShowTip();
}

// Checks the index again before using it, so the label is always set from an element of the list.
void TfrmTipOfTheDay::ShowTip() {
    lblTip->SetText(Tips::List(category_)[static_cast<size_t>(Tips::ValidIndex(category_, Index(category_)))]);
}

// Saves the check box, the category and all three positions, so each category resumes where it
// stood. Setting caFree after the base call makes the form free itself, because ShowTipOfTheDay
// keeps no pointer to it.
void TfrmTipOfTheDay::DoClose(TCloseAction& action) {
    WriteSetting(Setting::ShowTips, chkShowTips->Checked());
    WriteSetting(Setting::TipCategory, category_);
    for (int c = 0; c < Tips::kCategories; ++c) WriteSetting(*kIndexSettings[c], Index(c));
    // Enables the main window before the tip goes away.
    if (frmBrowser) frmBrowser->SetEnabled(true);
    TForm::DoClose(action);
    action = TCloseAction::caFree;
}

// Creates the window non-modally, owned by the application; caFree in DoClose frees it.
void ShowTipOfTheDay() {
    if (frmSplash && frmSplash->Visible()) frmSplash->Hide();
    // The splash is hidden even when the tip is then skipped.
    if (slideShowRequester) return;
    auto* tip = new TfrmTipOfTheDay(Application);
    // Checked before Show; DoShow then replaces it with the stored setting.
    tip->chkShowTips->SetChecked(true);
    tip->Show();
    // Update paints the window at once instead of waiting for the message loop.
    tip->Update();
}
