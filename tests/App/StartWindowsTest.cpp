// The windows around start-up: the splash with its picture, the intro's panels, keys and setting,
// the release notes with their printout, the about picture's hidden door to them, and the
// favourite picker's help.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/FavoriteDialogs.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "App/Startup.h"
#include "App/TextPrinting.h"
#include "App/dlgAbout.h"
#include "App/dlgIntro.h"
#include "App/dlgWhatsNew.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/SysUtils.h"
#include "Platform/TimerService.h"
#include "PrivateRegistry.h"
#include "Platform/FitText.h"
#include "support/TestSupport.h"

namespace {

const char* const kBrowser = "Browser\\";

// Private settings, manual timers, recorded help requests and modal windows, and the program's
// resources from the real glimmora.exe beside the tests.
class StartWindows : public testing::Test {
protected:
    void SetUp() override {
        previousModal_ = SetModalService(nullptr);
        previousTimers_ = SetTimerService(&timers);
        previousHelp_ = SetHelpService([this](int topic) { helpTopics.push_back(topic); });
        exe_ = LoadLibraryExW(Utf8ToWide(ApplicationFolder() + "glimmora.exe").c_str(), nullptr,
                              LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(exe_, nullptr) << "glimmora.exe must lie beside the test program";
        SetBrowserResourceModule(exe_);
        Boxes().shown.clear();
        Boxes().answers.clear();
    }
    void TearDown() override {
        SetModalService(previousModal_);
        SetHelpService(previousHelp_);
        SetTimerService(previousTimers_);
        SetBrowserResourceModule(nullptr);
        if (exe_) FreeLibrary(exe_);
        PumpMessages();
    }
    // Modal windows are seen (by name) and answered by `answer`; no value runs the real loop.
    void SeeModals(std::function<std::optional<int>(TForm&)> answer) {
        SetModalService([this, answer](TForm& form) -> std::optional<int> {
            modals.push_back(form.Name());
            return answer(form);
        });
    }

    TPrivateSettings settings_{"startwindows"};
    TManualTimerService timers;
    std::vector<int> helpTopics;
    std::vector<std::string> modals;

private:
    ITimerService* previousTimers_ = nullptr;
    THelpService previousHelp_;
    TModalService previousModal_;
    HMODULE exe_ = nullptr;
};

// The colour at a point of the window's client area, as the screen shows it.
COLORREF PixelAt(HWND wnd, int x, int y) {
    HDC dc = GetDC(wnd);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(wnd, dc);
    return c;
}

TEST_F(StartWindows, SplashShowsItsPictureOnTopAndItsTimerClosesIt) {
    WriteSettingBool(kBrowser, "Show Splash", false);
    ShowSplashScreen();
    EXPECT_EQ(frmSplash, nullptr) << "turned off: no splash";

    WriteSettingBool(kBrowser, "Show Splash", true);
    ShowSplashScreen();
    ASSERT_NE(frmSplash, nullptr);
    auto* splash = dynamic_cast<TfrmSplash*>(frmSplash);
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->Visible());
    EXPECT_TRUE(GetWindowLongW(splash->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_FALSE(GetWindowLongW(splash->Handle(), GWL_STYLE) & WS_CAPTION);
    EXPECT_EQ(splash->lblVersion->GetText(), "Version 3.3a");
    EXPECT_EQ(splash->imgSplash->Picture().Width(), kSplashWidth);
    EXPECT_EQ(splash->imgSplash->Picture().Height(), kSplashHeight);
    PumpMessages();
    // The sky of the picture is dark blue at its top left.
    COLORREF sky = PixelAt(splash->Handle(), 6, 6);
    EXPECT_LT(GetRValue(sky), 0x40);
    EXPECT_GT(GetBValue(sky), GetRValue(sky));
    SaveWindowShot(splash->Handle(), "splash_start");
    EXPECT_EQ(CutOffControls(splash->Handle()), std::vector<std::string>{});

    ASSERT_EQ(splash->Timer1->Interval(), 3000u);
    ASSERT_EQ(timers.Interval(splash->Timer1->TimerId()), 3000u);
    // No main window: the tick enables nothing and still closes the splash.
    ASSERT_TRUE(timers.Fire(splash->Timer1->TimerId()));
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(timers.Running().empty());
    PumpMessages();  // frees it
}

TEST_F(StartWindows, IntroPanelsLightUnderTheMouseAndFlattenWhenItLeaves) {
    TfrmIntro intro(nullptr);
    intro.Show();
    PumpMessages();
    SaveWindowShot(intro.Handle(), "intro");
    EXPECT_EQ(CutOffControls(intro.Handle()), std::vector<std::string>{});
    TPanel* panels[] = {intro.pnlProgram, intro.pnlIntro, intro.pnlHelp, intro.pnlUnlockStealth};
    const intptr_t tags[] = {1, 2, 4, 5};
    // (Which panel starts raised depends on where the screen's mouse happens to be.)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(panels[i]->Tag(), tags[i]);
    EXPECT_TRUE(intro.chkShow->Checked());
    EXPECT_EQ(intro.chkShow->GetText(), "&Show at Startup");

    // The real mouse over the help panel's heading: that panel rises, the others stay flat.
    HWND heading = GetWindow(intro.pnlHelp->Handle(), GW_CHILD);
    ASSERT_NE(heading, nullptr);
    SendMessageW(heading, WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_EQ(intro.pnlHelp->BevelOuter(), bvRaised);
    EXPECT_EQ(intro.pnlProgram->BevelOuter(), bvNone);
    SendMessageW(intro.pnlIntro->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(intro.pnlIntro->BevelOuter(), bvRaised);
    EXPECT_EQ(intro.pnlHelp->BevelOuter(), bvNone);
    // Pressed it is lowered; released, raised again, and the click asks for the introduction.
    SendMessageW(intro.pnlIntro->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, 5));
    EXPECT_EQ(intro.pnlIntro->BevelOuter(), bvLowered);
    SendMessageW(intro.pnlIntro->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(200, 5));
    EXPECT_EQ(intro.pnlIntro->BevelOuter(), bvRaised);
    EXPECT_EQ(helpTopics, std::vector<int>{2});

    // The timer keeps the panel while the mouse is over the window, and flattens it once not.
    HWND under = intro.pnlIntro->Handle();
    intro.WindowUnderCursor = [&under] { return under; };
    ASSERT_EQ(timers.Interval(intro.Timer1->TimerId()), 100u);
    timers.Fire(intro.Timer1->TimerId());
    EXPECT_EQ(intro.pnlIntro->BevelOuter(), bvRaised);
    under = GetDesktopWindow();
    timers.Fire(intro.Timer1->TimerId());
    for (TPanel* p : panels) EXPECT_EQ(p->BevelOuter(), bvNone) << p->Name();
}

TEST_F(StartWindows, IntroPanelsActByTheirTagAndKeysStartOrClose) {
    TfrmIntro intro(nullptr);
    intro.Show();
    intro.PanelClick(intro.pnlHelp);
    EXPECT_EQ(helpTopics, std::vector<int>{kHelpIndex});
    intro.pnlUnlockStealth->Click();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "Stub: Convert");
    EXPECT_EQ(intro.ModalResult(), mrNone);
    intro.pnlProgram->Click();
    EXPECT_EQ(intro.ModalResult(), mrOk);

    // The keys reach the window from the focused check box.
    struct Case {
        WORD key;
        int result;
    };
    for (Case c : {Case{VK_RETURN, mrOk}, Case{VK_ESCAPE, mrCancel}}) {
        intro.SetModalResult(mrNone);
        intro.chkShow->SetFocus();
        SendMessageW(intro.chkShow->Handle(), WM_KEYDOWN, c.key, 1);
        EXPECT_EQ(intro.ModalResult(), c.result) << c.key;
    }
}

TEST_F(StartWindows, IntroShowsAtStartUntilItsBoxIsUnchecked) {
    // The real modal window, ended by Enter; the box left checked keeps the intro.
    SeeModals([](TForm& form) -> std::optional<int> {
        PostMessageW(form.Handle(), WM_KEYDOWN, VK_RETURN, 1);
        return std::nullopt;
    });
    EXPECT_FALSE(ShowIntroScreen());
    EXPECT_EQ(modals, std::vector<std::string>{"frmIntro"});
    EXPECT_TRUE(ReadSettingBool(kBrowser, "Show Intro", true));

    SeeModals([](TForm& form) -> std::optional<int> {
        static_cast<TfrmIntro&>(form).chkShow->SetChecked(false);
        return mrCancel;
    });
    EXPECT_FALSE(ShowIntroScreen());
    EXPECT_FALSE(ReadSettingBool(kBrowser, "Show Intro", true));

    modals.clear();
    EXPECT_FALSE(ShowIntroScreen());
    EXPECT_TRUE(modals.empty()) << "turned off: no intro";
}

TEST_F(StartWindows, WhatsNewShowsItsNotesFromTheTopAndPrintsThem) {
    std::vector<std::pair<std::string, std::vector<std::string>>> printed;
    TTextPrinter previous = SetTextPrinter(
        [&](const std::string& name, const std::vector<std::string>& lines) { printed.emplace_back(name, lines); });
    {
        TfrmWhatsNew notes(nullptr);
        notes.SetClientSize(520, 200);  // shorter than the notes: there is something to scroll
        notes.Show();
        PumpMessages();
        SaveWindowShot(notes.Handle(), "whats_new");
        EXPECT_EQ(notes.GetText(), "What's New");
        EXPECT_TRUE(GetWindowLongW(notes.reNotes->Handle(), GWL_STYLE) & ES_READONLY);
        char className[64] = {};
        GetClassNameA(notes.reNotes->Handle(), className, sizeof className);
        EXPECT_STRCASEEQ(className, "RichEdit20W");
        EXPECT_NE(notes.reNotes->GetText().find("What's New in Glimmora 3.3a"), std::string::npos);
        EXPECT_EQ(SendMessageW(notes.reNotes->Handle(), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        notes.btnPrint->Click();
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].first, "What's New");
        EXPECT_EQ(printed[0].second, WhatsNew::Lines());
        EXPECT_EQ(notes.btnOK->ModalResult(), mrOk);
        EXPECT_TRUE(notes.btnOK->Cancel());
    }
    SetTextPrinter(previous);
}

TEST_F(StartWindows, AboutPictureOpensTheNotesOnlyWithCtrlAndShift) {
    SeeModals([](TForm&) -> std::optional<int> { return mrOk; });
    TfrmAbout about(nullptr);
    about.Show();
    PumpMessages();
    EXPECT_EQ(about.imgSplash->Picture().Width(), kSplashWidth);
    EXPECT_EQ(about.Memo1->GetText().rfind("Registered owner:", 0), 0u);
    SaveWindowShot(about.Handle(), "about");
    EXPECT_EQ(CutOffControls(about.Handle()), std::vector<std::string>{});
    // Real presses on the picture, with the keys as the message carries them.
    struct Press {
        UINT message;
        WPARAM keys;
        bool opens;
    };
    const LPARAM onPicture = MAKELPARAM(about.imgSplash->Left() + 20, about.imgSplash->Top() + 20);
    for (Press c : {Press{WM_LBUTTONDOWN, MK_LBUTTON, false}, Press{WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, false},
                    Press{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, false},
                    Press{WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, true},
                    Press{WM_LBUTTONDBLCLK, MK_LBUTTON | MK_CONTROL | MK_SHIFT, true},
                    Press{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL | MK_SHIFT, false}}) {
        modals.clear();
        SendMessageW(about.Handle(), c.message, c.keys, onPicture);
        SendMessageW(about.Handle(), c.message == WM_RBUTTONDOWN ? WM_RBUTTONUP : WM_LBUTTONUP, 0, onPicture);
        EXPECT_EQ(modals.size(), c.opens ? 1u : 0u) << c.message << " " << c.keys;
        if (c.opens && !modals.empty()) {
            EXPECT_EQ(modals[0], "frmWhatsNew");
        }
    }
    // Elsewhere in the window nothing opens.
    modals.clear();
    SendMessageW(about.Handle(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL | MK_SHIFT, MAKELPARAM(440, 320));
    SendMessageW(about.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(440, 320));
    EXPECT_TRUE(modals.empty());
}

// The labels are padded to one length, so the values begin in one column: every label is as
// wide as every other in the memo's font.
TEST_F(StartWindows, AboutSystemInformationValuesLineUp) {
    TfrmAbout about(nullptr);
    about.Show();
    about.pcAbout->SetActivePage(about.tsSystem);
    PumpMessages();
    SaveWindowShot(about.Handle(), "about-page-system");
    EXPECT_EQ(CutOffControls(about.Handle()), std::vector<std::string>{});
    const std::vector<std::string> lines = SplitLines(about.Memo1->GetText());
    ASSERT_EQ(lines.size(), 14u);
    const int first = TextWidth(lines[0].substr(0, 25), about.Memo1->Font());
    for (const std::string& line : lines) EXPECT_EQ(TextWidth(line.substr(0, 25), about.Memo1->Font()), first) << line;
    EXPECT_EQ(about.Memo1->Font().Size(), about.Font().Size()) << "the General font's size";
}

TEST_F(StartWindows, AboutPagesHoldTheTextAndTheSystemInformationAndChoosingOneLaysThePanelsOut) {
    TfrmAbout about(nullptr);
    about.Show();
    PumpMessages();
    EXPECT_EQ(about.Caption(), "About Glimmora");
    EXPECT_EQ(about.lblVersion->GetText(), "Version 3.3a");
    ASSERT_EQ(about.pcAbout->PageCount(), 2);
    EXPECT_EQ(about.pcAbout->Pages(0), about.tsAbout);
    EXPECT_EQ(about.tsAbout->Caption(), "About");
    EXPECT_EQ(about.tsSystem->Caption(), "System Information");
    EXPECT_EQ(about.pcAbout->ActivePage(), about.tsAbout);
    EXPECT_EQ(about.lblAbout->Parent(), about.pnlAbout);
    EXPECT_EQ(about.pnlAbout->Parent(), about.tsAbout);
    EXPECT_EQ(about.Memo1->Parent(), about.pnlSystem);
    EXPECT_EQ(about.pnlSystem->Parent(), about.tsSystem);
    EXPECT_EQ(about.lblAbout->GetText(), "Glimmora browses, organises and shows your pictures.");
    const std::vector<std::string> lines = SplitLines(about.Memo1->GetText());
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].rfind("Registered owner:        ", 0), 0u);
    EXPECT_EQ(lines[13].rfind("Drive C % Free:          ", 0), 0u);
    SaveWindowShot(about.Handle(), "about-page-about");
    EXPECT_EQ(CutOffControls(about.Handle()), std::vector<std::string>{});

    // Every width each panel takes, in order.
    std::vector<int> aboutWidths, systemWidths;
    about.pnlAbout->OnResize = [&](TObject*) { aboutWidths.push_back(about.pnlAbout->Width()); };
    about.pnlSystem->OnResize = [&](TObject*) { systemWidths.push_back(about.pnlSystem->Width()); };
    // A real press on a tab, as the user chooses a page.
    auto choose = [&](TTabSheet* page) {
        aboutWidths.clear();
        systemWidths.clear();
        RECT tab{};
        SendMessageW(about.pcAbout->Handle(), TCM_GETITEMRECT, WPARAM(page->PageIndex()), LPARAM(&tab));
        const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        SendMessageW(about.pcAbout->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(about.pcAbout->Handle(), WM_LBUTTONUP, 0, at);
        PumpMessages();
        EXPECT_EQ(about.pcAbout->ActivePage(), page);
    };
    for (TTabSheet* page : {about.tsSystem, about.tsAbout}) {
        choose(page);
        for (auto [panel, widths] : {std::pair{about.pnlAbout, &aboutWidths}, std::pair{about.pnlSystem, &systemWidths}}) {
            TTabSheet* sheet = static_cast<TTabSheet*>(panel->Parent());
            // A page shown for the first time may fit its panel before the change is announced.
            ASSERT_GE(widths->size(), 2u) << panel->Name() << " on " << page->Caption();
            EXPECT_EQ(std::vector<int>(widths->end() - 2, widths->end()), (std::vector<int>{200, sheet->ClientWidth()}))
                << panel->Name() << " on " << page->Caption();
            EXPECT_EQ(panel->Align(), alClient);
            EXPECT_EQ(panel->Width(), sheet->ClientWidth());
            EXPECT_EQ(panel->Height(), sheet->ClientHeight());
        }
        EXPECT_EQ(about.Memo1->Width(), about.pnlSystem->Width() - 2 * about.pnlSystem->BorderWidth());
        SaveWindowShot(about.Handle(), "about-page-" + std::string(page == about.tsSystem ? "system" : "about-again"));
        EXPECT_EQ(CutOffControls(about.Handle()), std::vector<std::string>{});
    }
    EXPECT_EQ(about.Memo1->GetText().rfind("Registered owner:", 0), 0u);
}

TEST_F(StartWindows, FavoritePickerHelpOpensItsTopic) {
    TfrmSelectFavoriteDirectory picker(nullptr);
    EXPECT_TRUE(picker.btnHelp->Enabled());
    picker.btnHelp->Click();
    EXPECT_EQ(helpTopics, std::vector<int>{118});
}

}  // namespace
