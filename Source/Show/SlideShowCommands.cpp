// The slide-show window's commands: menus, toolbars, keys, the mouse over the panes, pane locks,
// zoom and pan, delete from the show, the show options and leaving.
#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Components/TBButton.h"
#include "Components/TBDock.h"
#include "Components/TBToolbar.h"
#include "Engine/KVPreview.h"
#include "Engine/Preferences.h"
#include "Imaging/KVImage.h"
#include "Platform/Application.h"
#include "Platform/ComCtrls.h"
#include "Platform/Dialogs.h"
#include "Platform/FitText.h"
#include "Platform/MenuShortCuts.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"
#include "Platform/SysUtils.h"
#include "Show/SlideShowHost.h"
#include "Show/SlideShowWindow.h"

namespace {

// The cursor the lone pane shows when its image can be panned; ApplyPointerRule sets it, and only
// in the one-pane layout.
constexpr TCursor kPanCursor = 102;

// A null click leaves the item without a handler, as the submenu headers below need, and a zero
// shortCut adds no key. The items added invisible in this file carry only a second key for a
// command that also has a visible item.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const std::string& caption, std::function<void()> click,
                   TShortCut shortCut = 0, bool visible = true) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    if (click) item->OnClick = [click](TObject*) { click(); };
    if (shortCut) SetMenuItemShortCut(item, shortCut);
    item->SetVisible(visible);
    parent->Add(item);
    return item;
}

// The program's glyph of that name; a program built without its glyphs leaves it empty.
void LoadGlyph(TBitmap& glyph, const char* name) {
    try {
        glyph.LoadFromResourceName(GetModuleHandleW(nullptr), name);
    } catch (...) {
        // A 0 by 0 size makes Empty() true, which is what SetButtonGlyph and the popup's layout
        // picture test.
        glyph.SetSize(0, 0);
    }
}

// A button without its glyph shows its caption only.
void SetButtonGlyph(TToolbarButton* b, const char* name) {
    TBitmap glyph;
    LoadGlyph(glyph, name);
    // An empty bitmap is not applied, so the button keeps whatever glyph it had before.
    if (!glyph.Empty()) b->SetGlyph(glyph);
}

// Indexed by layout number, in the same order as SlideShowLayout's table; ShowLayoutGlyph and the
// popup's Layout item both read it.
const char* const kLayoutGlyphs[SlideShowLayout::kLayoutCount] = {"GLYPH_LAYOUT1", "GLYPH_LAYOUT2X1", "GLYPH_LAYOUT2X2",
                                                                  "GLYPH_LAYOUT3X2", "GLYPH_LAYOUT3X3"};

// Keys and the wheel act through the buttons, so they do nothing whenever the matching button is
// disabled.
void ClickIfEnabled(TToolbarButton* b) {
    if (b->Enabled()) b->Click();
}

}  // namespace

// Must run before CreateToolbars, which hands popSlideShowLayout and popHelp to the Layout and
// Help buttons as their dropdowns. The OnClick of the menu headers and the popup's OnPopup refresh
// the checks and enabled states each time they open, so nothing keeps them in sync in between.
void TfrmSlideShow::CreateMenus() {
    mnuMain = new TMainMenu(this);
    TMenuItem* root = mnuMain->Items();
    mnuSlideShow = AddItem(this, root, "&Slide Show", nullptr);
    mnuPause = AddItem(this, mnuSlideShow, "Pa&use", [this] { TogglePause(); });
    AddShowMenu(mnuSlideShow);
    // Turning Auto Hide off brings the bars back as their options say. Turning it on changes
    // nothing here: CheckAutoHide hides them at the pane's next mouse move.
    AddItem(this, mnuSlideShow, "&Auto Hide", [this] {
        SetOption(spAutoHide, !Option(spAutoHide));
        if (!Option(spAutoHide)) ApplyShowOptions();
    });
    TMenuItem* layout = AddItem(this, mnuSlideShow, "Layout", nullptr);
    for (int i = 0; i < SlideShowLayout::kLayoutCount; ++i)
        AddItem(this, layout, std::string("  ") + SlideShowLayout::Layout(i).name, [this, i] { ChangeLayout(i); });
    TMenuItem* style = AddItem(this, mnuSlideShow, "&Display Style", nullptr);
    struct {
        const char* caption;
        int style;
        WORD key, hiddenKey;
    } const styles[] = {{"&Original Size", isNone, VK_F6, 'N'}, {"&Enlarge To Fit", isEnlarge, VK_F7, 'E'},
                        {"S&hrink To Fit", isShrink, VK_F8, 'H'}, {"&Fill", isFill, VK_F9, 'L'},
                        {"&Best Fit", isFit, VK_F10, 'T'}};
    for (const auto& s : styles) {
        const int st = s.style;
        auto apply = [this, st] {
            // The stretch goes on the first pane only.
            panes_[0]->SetStretch(uint8_t(st));
            SetDisplayStyle(st);
        };
        mnuStyle[st - 1] = AddItem(this, style, s.caption, apply, ShortCut(s.key));
        AddItem(this, style, s.caption, apply, ShortCut(s.hiddenKey, scCtrl), false);
    }
    TMenuItem* quality = AddItem(this, mnuSlideShow, "&Quality", nullptr);
    // Quality levels run 0 (low) to 2 (high).
    AddItem(this, quality, "&Low", [this] { SetQuality(0); });
    AddItem(this, quality, "&Medium", [this] { SetQuality(1); });
    AddItem(this, quality, "&High", [this] { SetQuality(2); });
    mnuLockAll = AddItem(this, mnuSlideShow, "&Lock All Panes", [this] { LockAllPanes(); });
    AddItem(this, mnuSlideShow, "&Preferences...", [this] { OpenPreferences(); });
    AddItem(this, mnuSlideShow, "Boss Key", [this] { host_.BossKey(); }, ShortCut(VK_F12), false);
    AddItem(this, mnuSlideShow, "Close", [this] { EscapePressed(); }, ShortCut(VK_ESCAPE), false);
    // With btnExitApp shown, this ends the whole program instead of returning to the browser.
    AddItem(this, mnuSlideShow, "&Exit To Browser", [this] {
        if (btnExitApp->Visible())
            ExitApplication();
        else
            Close();
    }, ShortCut('X', scAlt));
    mnuImages = AddItem(this, root, "&Images", nullptr);
    mnuDelete = AddItem(this, mnuImages, "&Delete", [this] { DeleteShownImage(); }, ShortCut(VK_DELETE));
    AddItem(this, mnuImages, "&First", [this] { ShowFirst(); }, ShortCut(VK_HOME));
    AddItem(this, mnuImages, "&Previous", [this] { StepBack(); });
    AddItem(this, mnuImages, "&Next", [this] { StepForward(); });
    AddItem(this, mnuImages, "&Last", [this] { ShowLast(); }, ShortCut(VK_END));
    // Delete's state is copied from btnDelete each time the Images menu opens.
    mnuImages->OnClick = [this](TObject*) { mnuDelete->SetEnabled(DeleteEnabled()); };
    mnuSlideShow->OnClick = [this](TObject*) {
        // Any run state other than prsRunning shows as paused.
        mnuPause->SetChecked(list_.RunState() != prsRunning);
        // Checked only when the mask equals kAllLocked exactly.
        mnuLockAll->SetChecked(lockMask_ == SlideShowLayout::kAllLocked);
        // For example, Stretch() 3 checks mnuStyle[2] and unchecks the other four.
        for (int s = 1; s <= 5; ++s) mnuStyle[s - 1]->SetChecked(panes_[0]->Stretch() == s);
    };
    mnuHelp = AddItem(this, root, "&Help", nullptr);
    struct {
        const char* caption;
        TSlideShowHelp help;
        TShortCut key;
    } const helps[] = {{"&Getting Started", TSlideShowHelp::GettingStarted, 0},
                       {"&Contents and Index", TSlideShowHelp::ContentsAndIndex, ShortCut(VK_F1)},
                       {"Keyboard Shortcuts", TSlideShowHelp::KeyboardShortcuts, 0},
                       {"S&upport", TSlideShowHelp::Support, 0},
                       {"What is Glimmora?", TSlideShowHelp::WhatIs, 0},
                       {"Glimmora on the Web", TSlideShowHelp::HomePage, 0},
                       {"&About Glimmora", TSlideShowHelp::About, 0}};
    for (const auto& h : helps) {
        const TSlideShowHelp help = h.help;
        AddItem(this, mnuHelp, h.caption, [this, help] { OpenHelp(help); }, h.key);
    }

    popHelp = new TPopupMenu(this);
    // The Help button's menu offers only helps[1] and helps[2] (Contents and Index, Keyboard
    // Shortcuts); reordering helps changes it.
    for (const auto& h : {helps[1], helps[2]}) {
        const TSlideShowHelp help = h.help;
        AddItem(this, popHelp->Items(), h.caption, [this, help] { OpenHelp(help); });
    }

    popSlideShowLayout = new TPopupMenu(this);
    for (int i = 0; i < SlideShowLayout::kLayoutCount; ++i)
        AddItem(this, popSlideShowLayout->Items(), std::string("  ") + SlideShowLayout::Layout(i).name,
                [this, i] { ChangeLayout(i); });

    popSlideShow = new TPopupMenu(this);
    TMenuItem* p = popSlideShow->Items();
    // Acts on the pane the popup was opened over, which PanePopup records as the popup component.
    // The XOR flips that pane's bit (pane 2 flips 4), and Resume follows both a lock and an
    // unlock.
    popPaneLocked = AddItem(this, p, "Pane &Locked", [this] {
        const int pane = PaneOf(popSlideShow->PopupComponent());
        if (pane < 0) {
            AppBeep(MB_OK);
            ShowBox("Assert error Locked popup", MB_OK);
            return;
        }
        lockMask_ ^= uint16_t(1u << pane);
        Resume();
    });
    popPaneLockedLine = AddItem(this, p, "-", nullptr);
    popPause = AddItem(this, p, "&Pause Slideshow", [this] { TogglePause(); });
    popDelete = AddItem(this, p, "&Delete Image", [this] { DeleteShownImage(); });
    popLayout = AddItem(this, p, "Layout", nullptr);
    for (int i = 0; i < SlideShowLayout::kLayoutCount; ++i)
        AddItem(this, popLayout, std::string("  ") + SlideShowLayout::Layout(i).name, [this, i] { ChangeLayout(i); });
    popShow = AddShowMenu(p);
    popAutoHide = AddItem(this, p, "&Auto Hide", [this] {
        SetOption(spAutoHide, !Option(spAutoHide));
        if (!Option(spAutoHide)) ApplyShowOptions();
    });
    popShowPointer = AddItem(this, p, "Show P&ointer", [this] {
        SetOption(spShowPointer, !Option(spShowPointer));
        ApplyPointerRule();
    });
    AddItem(this, p, "E&xit Back to Browser", [this] { Close(); });
    popSlideShow->OnPopup = [this](TObject*) {
        const int pane = PaneOf(popSlideShow->PopupComponent());
        // Over the status bar PaneOf gives -1, so the lock item and its separator are hidden.
        popPaneLocked->SetVisible(pane >= 0);
        popPaneLockedLine->SetVisible(pane >= 0);
        if (pane >= 0) popPaneLocked->SetChecked((lockMask_ & (1u << pane)) != 0);
        popShowPointer->SetChecked(Option(spShowPointer));
        popAutoHide->SetChecked(Option(spAutoHide));
        popPause->SetChecked(list_.RunState() != prsRunning);
        popDelete->SetEnabled(DeleteEnabled());
        TBitmap glyph;
        // The layout picture is loaded from the resources again on every popup.
        LoadGlyph(glyph, kLayoutGlyphs[layout_]);
        popLayout->SetBitmap(glyph);
    };
    mnuMain->SetForm(this);
}

// "&Show": which bars the show has; the checks follow the set's options when it opens.
TMenuItem* TfrmSlideShow::AddShowMenu(TMenuItem* parent) {
    TMenuItem* show = AddItem(this, parent, "&Show", nullptr);
    struct {
        const char* caption;
        int bit;
    } const shows[] = {{"&Main Menu", spShowMainMenu}, {"&CD Player", spShowCDToolbar},
                       {"&Status Bar", spShowStatusbar}, {"&Toolbar", spShowMainToolbar}};
    std::vector<std::pair<TMenuItem*, int>> items;
    for (const auto& s : shows) {
        const int bit = s.bit;
        items.emplace_back(AddItem(this, show, s.caption, [this, bit] {
                               SetOption(bit, !Option(bit));
                               // ApplyShowOptions returns at once under Auto Hide, so the extra
                               // ShowMenus makes a Main Menu change take effect there too.
                               ApplyShowOptions();
                               if (bit == spShowMainMenu) ShowMenus();
                           }),
                           bit);
    }
    TMenuItem* labels = AddItem(this, show, "Text &Labels", [this] {
        if (captionsShown_)
            HideToolbarCaptions();
        else
            ShowToolbarCaptions();
    });
    // The vector is captured by value, so it outlives this call.
    show->OnClick = [this, items, labels](TObject*) {
        for (const auto& [item, bit] : items) item->SetChecked(Option(bit));
        labels->SetChecked(captionsShown_);
    };
    return show;
}

void TfrmSlideShow::CreateToolbars() {
    auto bar = [this](const char* name, const char* caption, TDock* dock) {
        auto* t = new TToolbar(this);
        t->SetName(name);
        t->SetCaption(caption);
        t->SetCloseButton(true);
        t->SetDefaultDock(dock);
        return t;
    };
    tbMain = bar("tbMain", "Main Toolbar", dockTop);
    tbCD = bar("tbCD", "CD Player", dockTop);
    // Every button goes onto tbMain at the 55 by 40 design size, with picture and caption both
    // shown; HideToolbarCaptions and ShowToolbarCaptions resize them later.
    auto button = [this](const char* name, const char* caption, const char* hint, const char* glyph) {
        auto* b = new TToolbarButton(this);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetShowHint(true);
        SetButtonGlyph(b, glyph);
        b->SetDisplayMode(dmBoth);
        b->SetBounds(0, 0, 55, 40);
        b->SetParent(tbMain);
        return b;
    };
    auto separator = [this] {
        auto* s = new TToolbarSep(this);
        s->SetParent(tbMain);
    };
    // The first layout's picture to start with; ShowLayoutGlyph replaces it when the layout
    // changes.
    btnLayout = button("btnLayout", "Layout", "Layout", "GLYPH_LAYOUT1");
    btnLayout->SetDropdownMenu(popSlideShowLayout);
    btnPrefs = button("btnPrefs", "Prefs", "Preferences", "GLYPH_PREFERENCES");
    btnContents = button("btnContents", "Help", "Contents And Index", "GLYPH_HELP");
    btnContents->SetDropdownMenu(popHelp);
    btnContents->SetDropdownCombo(true);  // the button opens the contents, its arrow the menu
    separator();
    btnExit = button("btnExit", "Browser", "Returns to Browser", "GLYPH_EXIT");
    // btnExitApp starts hidden. Whether it is visible is what Escape and Exit To Browser test to
    // choose between closing the show and ending the program.
    btnExitApp = button("btnExitApp", "Browser", "Exit Application", "GLYPH_EXIT");
    btnExitApp->SetVisible(false);
    separator();
    btnPause = button("btnPause", "Pause", "Pause", "GLYPH_PAUSE");
    // Alone in group 1 with AllowAllUp, the Pause button toggles between down and up.
    btnPause->SetGroupIndex(1);
    btnPause->SetAllowAllUp(true);
    btnFirst = button("btnFirst", "First", "First Image", "GLYPH_FIRST");
    btnPrevious = button("btnPrevious", "Previous", "Previous Image", "GLYPH_PREVIOUS");
    btnNext = button("btnNext", "Next", "Next Image", "GLYPH_NEXT");
    btnLast = button("btnLast", "Last", "Last Image", "GLYPH_LAST");
    separator();
    btnDelete = button("btnDelete", "Delete", "Delete", "GLYPH_DELETE");
    separator();
    tbDelay = new TTrackBar(this);
    tbDelay->SetName("tbDelay");
    tbDelay->SetBounds(0, 0, 120, 30);
    tbDelay->SetRange(SlideShowDelay::kMinPosition, SlideShowDelay::kMaxPosition);
    tbDelay->SetHint("Delay");
    tbDelay->SetShowHint(true);
    tbDelay->SetParent(tbMain);
    // The system sends the wheel to the window with the focus, which the bar has once the user
    // has moved it: the wheel steps through the images there too, and leaves the delay alone.
    {
        // Every other message goes to the bar's previous window procedure, so the bar keeps its
        // own handling.
        TWndMethod barProc = tbDelay->WindowProc();
        tbDelay->SetWindowProc([this, barProc](TMessage& m) {
            if (m.Msg == WM_MOUSEWHEEL) {
                WheelTurned(GET_WHEEL_DELTA_WPARAM(m.WParam));
                m.Result = 0;
                return;
            }
            barProc(m);
        });
    }
    lblDelay = new TLabel(this);
    lblDelay->SetName("lblDelay");
    lblDelay->SetBounds(0, 0, 80, 30);
    lblDelay->SetParent(tbMain);
    tbMain->SetParent(dockTop);
    tbCD->SetParent(dockTop);

    btnPrefs->OnClick = [this](TObject*) {
        // Unlike the menu's Preferences item, the button first writes the current layout to the
        // settings.
        Settings().SetPaneLayout(uint8_t(layout_));
        OpenPreferences();
    };
    btnContents->OnClick = [this](TObject*) { OpenHelp(TSlideShowHelp::ContentsAndIndex); };
    btnExit->OnClick = [this](TObject*) { Close(); };
    btnExitApp->OnClick = [this](TObject*) { ExitApplication(); };
    btnPause->OnClick = [this](TObject*) { TogglePause(); };
    btnFirst->OnClick = [this](TObject*) { ShowFirst(); };
    btnPrevious->OnClick = [this](TObject*) { StepBack(); };
    btnNext->OnClick = [this](TObject*) { StepForward(); };
    btnLast->OnClick = [this](TObject*) { ShowLast(); };
    btnDelete->OnClick = [this](TObject*) { DeleteShownImage(); };
    tbDelay->OnChange = [this](TObject*) { SetDelayPosition(tbDelay->Position()); };
    // Closing a toolbar by its close button only clears the option; the Show menu's check follows
    // the next time it opens.
    tbMain->OnClose = [this](TObject*) { SetOption(spShowMainToolbar, false); };
    tbCD->OnClose = [this](TObject*) { SetOption(spShowCDToolbar, false); };
}

// Drag panning works only in the one-pane layout and always pans the first pane. lastMouse_ is
// kept in the window's client coordinates, so each move's delta is the same whichever pane holds
// the capture. For example, a press at (100,50) and a move to (110,45) call Pan(10,-5).
void TfrmSlideShow::WirePanes() {
    for (TKVPreview* pane : panes_) {
        pane->OnMouseDown = [this, pane](TObject*, TMouseButton button, TShiftState shift, int x, int y) {
            // Every press of the left button starts the drag from its own point: a drag whose
            // capture another window took before the button came up has ended.
            if (button != TMouseButton::mbLeft || (shift & (ssRight | ssMiddle)) || layout_ != 0) return;
            POINT p{x, y};
            MapWindowPoints(pane->Handle(), Handle(), &p, 1);
            lastMouse_ = p;
            dragging_ = true;
            SetCapture(pane->Handle());
        };
        pane->OnMouseMove = [this, pane](TObject*, TShiftState shift, int x, int y) {
            POINT screen{x, y};
            ::ClientToScreen(pane->Handle(), &screen);
            // Auto Hide is checked on every move, in screen coordinates, whether or not a drag is
            // on.
            if (Option(spAutoHide)) CheckAutoHide(screen.y);
            // Only moves with the left button as the sole button held pan.
            if (!dragging_ || (shift & (ssLeft | ssRight | ssMiddle)) != ssLeft) return;
            POINT p{x, y};
            MapWindowPoints(pane->Handle(), Handle(), &p, 1);
            panes_[0]->Pan(p.x - lastMouse_.x, p.y - lastMouse_.y);
            lastMouse_ = p;
        };
        pane->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
            // The capture is released only while this code holds a drag. The pointer rule then
            // runs again, since panning may have changed whether the image can pan.
            if (dragging_) ReleaseCapture();
            dragging_ = false;
            ApplyPointerRule();
        };
        pane->OnDblClick = [this](TObject* sender) { PaneDoubleClick(sender); };
        pane->OnMouseWheel = [this](TObject*, TShiftState, int delta, POINT, bool& handled) {
            WheelTurned(delta);
            // Marking the wheel handled stops it from being processed any further.
            handled = true;
        };
    }
}

// A turn toward the user (a negative delta, such as -120) shows the next image; a turn away shows
// the previous one.
void TfrmSlideShow::WheelTurned(int delta) { ClickIfEnabled(delta < 0 ? btnNext : btnPrevious); }

// Falls back to the status bar, which PaneOf maps to -1. Among the visible panes containing the
// point, the last one in panes_ wins.
void TfrmSlideShow::PanePopup(POINT screen) {
    TObject* over = sbSlideShow;
    for (TKVPreview* pane : panes_) {
        if (!pane->HandleAllocated() || !pane->Visible()) continue;
        RECT r{};
        GetWindowRect(pane->Handle(), &r);
        if (PtInRect(&r, screen)) over = pane;
    }
    popSlideShow->SetPopupComponent(static_cast<TComponent*>(over));
    popSlideShow->Popup(screen.x, screen.y);
}

void TfrmSlideShow::PaneDoubleClick(TObject* sender) {
    const int pane = PaneOf(sender);
    if (pane < 0) {
        AppBeep(MB_OK);
        ShowBox("Assert error DblClick", MB_OK);
        return;
    }
    TKVImage* image = panes_[size_t(pane)]->Image();
    // The status bar shows only the file name part; a pane without an image shows the label with
    // an empty name.
    ShowStatusMessage("Image Name: " + (image ? ExtractFileName(image->FileName()) : std::string()), -1);
}

// Anything that is not one of the panes, null included, gives -1.
int TfrmSlideShow::PaneOf(TObject* sender) const {
    for (int i = 0; i < SlideShowLayout::kPaneCount; ++i)
        if (panes_[size_t(i)] == sender) return i;
    return -1;
}

// ---- layouts, locks, style -----------------------------------------------------------------

void TfrmSlideShow::ChangeLayout(int layout) {
    // SetLayout may store a different value than asked for, so everything after it reads layout_.
    // Only a real change restarts the panes from the first: the start message is posted, so it
    // runs after the current click or key handling returns.
    const int old = layout_;
    SetLayout(layout);
    Settings().SetPaneLayout(uint8_t(layout_));
    ShowLayoutGlyph();
    layoutChanged_ = true;
    // With the pointer shown, the first pane loses any pan cursor until ApplyPointerRule runs
    // again.
    if (Option(spShowPointer)) panes_[0]->SetCursor(crDefault);
    if (layout_ != old) {
        SetCurrentPane(0);
        PostMessageW(Handle(), kStartPanesMessage, 1, 0);
    }
}

void TfrmSlideShow::ShowLayoutGlyph() { SetButtonGlyph(btnLayout, kLayoutGlyphs[layout_]); }

void TfrmSlideShow::ToggleLockKey(int digit) {
    const int pane = SlideShowLayout::LockKeyPane(layout_, digit);
    // A digit that names no pane in this layout (-1) does nothing.
    if (pane >= 0) TogglePaneLock(pane);
}

// Unlocking a pane while every pane was locked makes that pane current and shows the current
// image, so the show goes on from it. Unlocking one of several locked panes, or locking a pane,
// only changes the mask.
void TfrmSlideShow::TogglePaneLock(int pane) {
    const uint16_t bit = uint16_t(1u << pane);
    if (lockMask_ & bit) {
        const bool allLocked = lockMask_ == SlideShowLayout::kAllLocked;
        lockMask_ &= uint16_t(~bit);
        if (allLocked) {
            currentPane_ = pane;
            list_.ShowCurrent();
        }
    } else {
        lockMask_ |= bit;
    }
}

// The first call locks every pane. The next call clears all locks and resumes.
void TfrmSlideShow::LockAllPanes() {
    if (lockMask_ != SlideShowLayout::kAllLocked) {
        lockMask_ = SlideShowLayout::kAllLocked;
    } else {
        lockMask_ = 0;
        Resume();
    }
}

// Hidden pointer: no cursor on any pane. Otherwise every pane shows the default cursor, except the
// lone pane of layout 0, which shows the pan cursor while its image can pan.
void TfrmSlideShow::ApplyPointerRule() {
    if (!Option(spShowPointer)) {
        for (TKVPreview* p : panes_) p->SetCursor(crNone);
        return;
    }
    for (TKVPreview* p : panes_) p->SetCursor(crDefault);
    if (layout_ == 0) panes_[0]->SetCursor(panes_[0]->CanPan() ? kPanCursor : crDefault);
}

// Only the one-pane layout zooms. For example, from 1.0, plus with no modifier gives 1.1 and
// Ctrl+minus gives 0.99. Shift alone or any Alt gives step 0, so nothing changes. A zoom out that
// would reach 0 or below is dropped: 0.1 minus 0.1 gives 0 and is ignored.
void TfrmSlideShow::ZoomFirstPane(int direction, TShiftState shift) {
    if (layout_ != 0) return;
    const double step = SlideShowLayout::ZoomStep(shift & ssShift, shift & ssCtrl, shift & ssAlt);
    if (step == 0) return;
    const long double zoom = panes_[0]->Zoom() + direction * step;
    if (direction < 0 && zoom <= 0) return;
    panes_[0]->SetZoom(zoom);
    ApplyPointerRule();
}

// ---- keys --------------------------------------------------------------------------------

bool TfrmSlideShow::IsShortCut(const MSG& msg) {
    // The main menu's shortcuts, the hidden ones included, are tried before the form's own
    // handling.
    if (MenuIsShortCut(mnuMain, msg)) return true;
    return TForm::IsShortCut(msg);
}

// Every key the show acts on is consumed here: the window sees keys before its controls, and the
// delay track bar (the one control that takes the focus) would otherwise act on Page Down and the
// arrows as well, changing the delay the set keeps.
void TfrmSlideShow::HandleKey(WORD& key, TShiftState shift) {
    // The key is saved first because HandleShowKey may zero it. Every show key is then cleared,
    // even one that did nothing, such as a digit naming no pane.
    const WORD pressed = key;
    HandleShowKey(key, shift);
    if (IsShowKey(pressed)) key = 0;
}

// Must list the same keys that HandleShowKey acts on, or those keys reach the track bar too.
bool TfrmSlideShow::IsShowKey(WORD key) {
    switch (key) {
        case VK_PAUSE: case VK_SPACE: case VK_PRIOR: case VK_NEXT:
        case VK_UP: case VK_DOWN: case VK_LEFT: case VK_RIGHT:
        case VK_ADD: case VK_SUBTRACT:
            return true;
        default:
            return (key >= '1' && key <= '9') || (key >= VK_NUMPAD1 && key <= VK_NUMPAD9);
    }
}

void TfrmSlideShow::HandleShowKey(WORD& key, TShiftState shift) {
    // Only Shift, Ctrl and Alt count; mouse-button flags in shift are ignored.
    const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
    switch (key) {
        case VK_PAUSE:
            TogglePause();
            return;
        case VK_SPACE:
            // Space with no modifier and that preference set calls only the boss key. Otherwise
            // Space shows the next image, and Ctrl+Space also calls the boss key after stepping.
            if (mods == 0 && Preferences->General().GetOption(gpBossKeySpaceBar)) {
                host_.BossKey();
                return;
            }
            ClickIfEnabled(btnNext);
            if (mods & ssCtrl) host_.BossKey();
            return;
        case VK_PRIOR:
            StepBack();
            key = 0;
            return;
        case VK_NEXT:
            // Ctrl+Page Down restarts the panes from the first pane instead of stepping.
            if (mods & ssCtrl) {
                SetCurrentPane(0);
                PostMessageW(Handle(), kStartPanesMessage, 0, 0);
                key = 0;
                return;
            }
            StepForward();
            return;
        case VK_UP:
        case VK_DOWN:
        case VK_LEFT:
        case VK_RIGHT: {
            // dir is 0 for up, 1 for down, 2 for left and 3 for right; up and left pan in the
            // positive direction.
            const int dir = key == VK_UP ? 0 : key == VK_DOWN ? 1 : key == VK_LEFT ? 2 : 3;
            const bool positive = dir == 0 || dir == 2;
            // Repeats in the same direction add 4 to the step's size: 1, 5, 9, 13 (or -1, -5, -9
            // for down and right). A new direction starts again at 1, and KeyReleased resets the
            // step.
            if (arrowHeld_ && arrowDir_ == dir)
                arrowStep_ += arrowStep_ >= 0 ? 4 : -4;
            else
                arrowStep_ = positive ? 1 : -1;
            arrowHeld_ = true;
            arrowDir_ = dir;
            // Ctrl pans a fixed 40 and Shift a fixed 1, while the repeat count still grows
            // underneath.
            const int size = (mods & ssCtrl) ? 40 : (mods & ssShift) ? 1 : (arrowStep_ < 0 ? -arrowStep_ : arrowStep_);
            const int s = positive ? size : -size;
            // Up and down pan the first pane vertically; left and right pan it horizontally.
            if (dir < 2)
                panes_[0]->Pan(0, s);
            else
                panes_[0]->Pan(s, 0);
            return;
        }
        case VK_ADD:
        case VK_SUBTRACT:
            ZoomFirstPane(key == VK_ADD ? 1 : -1, shift);
            return;
        default:
            break;
    }
    // The top row and the numeric keypad both give digits 1 to 9.
    if (key >= '1' && key <= '9')
        ToggleLockKey(key - '0');
    else if (key >= VK_NUMPAD1 && key <= VK_NUMPAD9)
        ToggleLockKey(key - VK_NUMPAD0);
}

// Runs on any key release, so the next arrow press starts again at a step of 1.
void TfrmSlideShow::KeyReleased() {
    arrowStep_ = 0;
    arrowHeld_ = false;
}

// ---- delete, leaving ------------------------------------------------------------------------

bool TfrmSlideShow::DeleteEnabled() const { return btnDelete->Enabled(); }

void TfrmSlideShow::DeleteShownImage() {
    if (!DeleteEnabled() || list_.Count() == 0) return;
    const int shown = list_.ShownIndex();
    // The shown index is checked against the list before it is used as a subscript.
    if (shown < 0 || shown >= list_.Count()) return;
    // The path is copied because Remove changes the list it came from.
    const std::string path = list_.Active()[size_t(shown)];
    // The main window's delete may ask for a confirmation or report a failure in its own windows.
    bool deleted = false;
    WhileNotTopmost([&] { deleted = host_.DeleteFileByPath(path); });
    // When the main window did not delete the file, the show's lists stay as they were.
    if (!deleted) return;
    // The file goes from both lists, which always hold the same paths: the show's checks for an
    // empty list look at the ordered one, so a deleted path left there would let a shuffled
    // show run on with an empty list (its next load would index nothing).
    list_.Remove(path);
    if (list_.Count() > 0) {
        // The show stays at the same position, or at the new last image. For example, deleting
        // item 4 of 5 leaves 4 items; 4 is not below 4, so it goes to 3. Deleting item 1 goes to
        // 1, the image that followed.
        list_.GoTo(shown < list_.Count() ? shown : list_.Count() - 1);
        return;
    }
    // With the last image gone, the pane and both status panels are cleared before the message,
    // and the show closes.
    panes_[0]->SetImage(nullptr);
    sbSlideShow->Panels()[0]->SetText("");
    sbSlideShow->Panels()[1]->SetText("");
    AppBeep(MB_ICONASTERISK);
    ShowBox(list_.Shuffled() ? "There are no pictures left in the slideshow. Returning to browser."
                             : "No pictures left in slideshow. Returning to browser.",
            MB_OK | MB_ICONINFORMATION);
    Close();
}

void TfrmSlideShow::EscapePressed() {
    // Escape closes the show, or ends the program when btnExitApp is shown.
    if (!btnExitApp->Visible()) {
        Close();
        return;
    }
    Application->ProcessMessages();
    ExitApplication();
    Application->ProcessMessages();
}

void TfrmSlideShow::ExitApplication() { host_.LeaveApplication(); }

// ---- the main window's dialogs ---------------------------------------------------------------

// A window that stays on top would hide the dialogs the main window opens for the show: it gives
// up that place while they are open.
void TfrmSlideShow::WhileNotTopmost(const std::function<void()>& run) {
    // Only a window that was topmost has the style removed and later restored.
    const bool topmost = HandleAllocated() && (GetWindowLongW(Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    if (topmost) SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The destructor puts the window back on top even when run throws. It checks the handle again
    // because the window may have lost it while the dialogs were open.
    struct Restore {
        TfrmSlideShow& show;
        bool topmost;
        ~Restore() {
            if (topmost && show.HandleAllocated())
                SetWindowPos(show.Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        }
    } restore{*this, topmost};
    run();
}

void TfrmSlideShow::OpenPreferences() {
    bool changed = false;
    WhileNotTopmost([&] { changed = host_.ShowPreferences(); });
    // Settings are applied only when the dialog reports a change and the show is not closing.
    if (changed && !list_.Closing()) ApplyPreferences();
}

void TfrmSlideShow::OpenHelp(TSlideShowHelp help) {
    WhileNotTopmost([&] { host_.ShowHelp(help); });
}

// ---- show options ------------------------------------------------------------------------

void TfrmSlideShow::HideMenus() {
    // Hides the three menus whatever the option says; ShowMenus makes them follow the option.
    for (TMenuItem* m : {mnuSlideShow, mnuImages, mnuHelp}) m->SetVisible(false);
}

void TfrmSlideShow::ShowMenus() {
    const bool on = Option(spShowMainMenu);
    for (TMenuItem* m : {mnuSlideShow, mnuImages, mnuHelp}) m->SetVisible(on);
}

void TfrmSlideShow::ApplyShowOptions() {
    // Under Auto Hide, CheckAutoHide decides which bars are visible instead.
    if (Option(spAutoHide)) return;
    tbMain->SetVisible(Option(spShowMainToolbar));
    sbSlideShow->SetVisible(Option(spShowStatusbar));
    tbCD->SetVisible(Option(spShowCDToolbar));
    ShowMenus();
    ArrangePanes();
}

// The top of the screen is the top of the show's own monitor, which the show covers: on a
// monitor above, below or offset beside the primary one its rows do not start at 0.
void TfrmSlideShow::CheckAutoHide(int screenY) {
    RECT window{};
    // When the window's rectangle cannot be read, the screen's row 0 is taken as the top.
    if (!HandleAllocated() || !GetWindowRect(Handle(), &window)) window.top = 0;
    // The bars appear while the pointer is within 5 pixels of the window's top. For example, with
    // a window top at -1080 on a monitor above, a pointer at -1078 is 2 below it, so the bars
    // show.
    const bool show = screenY - window.top <= 5;
    if (show)
        ShowMenus();
    else
        HideMenus();
    // Each bar also needs its own option set.
    tbMain->SetVisible(show && Option(spShowMainToolbar));
    sbSlideShow->SetVisible(show && Option(spShowStatusbar));
    tbCD->SetVisible(show && Option(spShowCDToolbar));
    ArrangePanes();
}

namespace {

// A button with its caption: the design size at least, else as large as its picture above its
// whole caption in its font (the window's font, which the settings choose), with its edges and a
// little air around them, and the separate arrow of a button that has one beside that.
constexpr int kCaptionWidth = 55, kCaptionHeight = 40;
constexpr int kCaptionPadding = 10;   // the raised edges and the air beside the caption
constexpr int kComboArrowWidth = 11;  // the arrow part of a button that opens a menu by it
constexpr int kDropArrowWidth = 9;    // the arrow beside the picture of a button that is a menu

// For example, a 64-pixel-wide glyph with 2 images gives a 32-pixel picture. A caption 50 wide
// makes the width max(50,32)+10=60, above the 55 minimum. A combo adds 11 more. NumGlyphs is taken
// as at least 1 so the division never divides by 0.
SIZE CaptionButtonSize(TToolbarButton* b) {
    const int glyphWidth = b->Glyph().Empty() ? 0 : b->Glyph().Width() / std::max(b->NumGlyphs(), 1);
    const int glyphHeight = b->Glyph().Empty() ? 0 : b->Glyph().Height();
    const bool combo = b->DropdownMenu() && b->DropdownCombo();
    // The 9-pixel arrow counts only for a plain dropdown button that shows its arrow, not for a
    // combo.
    const int picture = glyphWidth + (b->DropdownMenu() && !combo && b->DropdownArrow() ? kDropArrowWidth : 0);
    const int width = std::max(TextWidth(b->Caption(), b->Font()), picture) + kCaptionPadding;
    const int height = glyphHeight + (glyphHeight ? b->Spacing() : 0) + TextHeight(b->Font()) + kCaptionPadding;
    // The combo's arrow is added after the minimum, so a combo button is always at least 66 wide.
    return SIZE{std::max(kCaptionWidth, width) + (combo ? kComboArrowWidth : 0), std::max(kCaptionHeight, height)};
}

// The delay's label as wide as the longest delay it can name, in its font.
void FitDelayLabel(TLabel* label) {
    // 80 pixels is the least width; each label's width gets 4 pixels of air.
    int width = 80;
    for (int p = SlideShowDelay::kMinPosition; p <= SlideShowDelay::kMaxPosition; ++p)
        width = std::max(width, TextWidth(SlideShowDelay::LabelOf(p), label->Font()) + 4);
    label->SetWidth(width);
}

}  // namespace

void TfrmSlideShow::ShowToolbarCaptions() {
    FitDelayLabel(lblDelay);
    for (int i = 0; i < tbMain->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolbarButton*>(tbMain->Controls(i))) {
            // The picture above the caption, as the main window's buttons have them.
            b->SetLayout(blGlyphTop);
            b->SetDisplayMode(dmBoth);
            const SIZE size = CaptionButtonSize(b);
            // The button keeps its place; only its size changes.
            b->SetBounds(b->Left(), b->Top(), size.cx, size.cy);
        }
    captionsShown_ = true;
}

void TfrmSlideShow::HideToolbarCaptions() {
    FitDelayLabel(lblDelay);
    for (int i = 0; i < tbMain->ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolbarButton*>(tbMain->Controls(i))) {
            // Without a glyph a button keeps its caption, only smaller.
            b->SetDisplayMode(b->Glyph().Empty() ? dmBoth : dmGlyphOnly);
            // With captions hidden, the two buttons with dropdowns are 40 wide for their arrows,
            // and the rest are 30 by 30.
            b->SetBounds(b->Left(), b->Top(), b == btnLayout || b == btnContents ? 40 : 30, 30);
        }
    // captionsShown_ is what Text Labels tests to choose its action and its check.
    captionsShown_ = false;
}
