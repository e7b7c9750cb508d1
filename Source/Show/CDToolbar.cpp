/*
 * Wires one TCDPlayer to the controls a window lends it, and serves as that player's view. The
 * constructor creates the player with this object as its view, then builds the pop-up menu and
 * hooks up the buttons and both timers. Buttons, menu items and timer ticks call player commands.
 * The player answers through the ICDPlayerView methods at the bottom, which set the buttons,
 * read-outs, captions, menu checks and timers. The Show items and the time panel's visibility are
 * handled here, without the player.
 */
#include "Show/CDToolbar.h"

#include <windows.h>

#include "Components/LEDDisp.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/Utils.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Menus.h"

namespace {
// Play and Pause show pressed through groups of their own.
constexpr int kPlayGroup = 81, kPauseGroup = 82;
// Buttons use the tall height while the time panel is shown and the short height otherwise.
constexpr int kTallButton = 39, kShortButton = 22;
}  // namespace

TCDToolbar::TCDToolbar(const TCDControls& controls, std::unique_ptr<ICDDevice> device) : c_(controls) {
    // The player keeps a reference to this object as its view. player_ is declared last, so it is
    // destroyed first, while the controls are still held.
    player_ = std::make_unique<TCDPlayer>(std::move(device), *this);
    // Play and Pause each get a group of their own, with all-up allowed, so ShowButtons can press
    // or raise either one without touching the other.
    c_.play->SetGroupIndex(kPlayGroup);
    c_.play->SetAllowAllUp(true);
    c_.pause->SetGroupIndex(kPauseGroup);
    c_.pause->SetAllowAllUp(true);
    BuildMenu();
    WireButtons();
    // An empty Suspended counts as not suspended. A tick that arrives while suspended is dropped,
    // not delayed.
    c_.ticker->OnTimer = [this](TObject*) {
        if (!Suspended || !Suspended()) player_->Tick();
    };
    // The move timer stays off until the player turns it on through SetMoveTimer.
    c_.moveTimer->SetEnabled(false);
    c_.moveTimer->OnTimer = [this](TObject*) {
        if (!Suspended || !Suspended()) player_->MoveTick();
    };
}

TCDToolbar::~TCDToolbar() {
    // The timers are lent, not owned, and their handlers capture this, so the handlers are cleared
    // before this object goes away.
    c_.ticker->OnTimer = nullptr;
    c_.moveTimer->OnTimer = nullptr;
}

std::vector<TToolbarButton*> TCDToolbar::Buttons() const {
    return {c_.play, c_.pause, c_.stop, c_.previous, c_.rewind, c_.fastForward, c_.next, c_.eject};
}

void TCDToolbar::WireButtons() {
    // Adapts a plain function to a button's OnClick, which takes the sender.
    auto on = [](TToolbarButton* b, std::function<void()> f) { b->OnClick = [f = std::move(f)](TObject*) { f(); }; };
    on(c_.play, [this] { player_->Play(); });
    on(c_.pause, [this] { player_->Pause(); });
    on(c_.stop, [this] { player_->Stop(); });
    on(c_.previous, [this] { player_->PreviousTrack(); });
    on(c_.next, [this] { player_->NextTrack(); });
    on(c_.eject, [this] {
        player_->Eject();
        // Eject is raised again once its command has run.
        c_.eject->SetDown(false);
    });
    // Rewind and Fast Forward seek while the left button is held: mouse-down starts the seek and
    // mouse-up ends it. Their click, which comes after the release, only refreshes the button
    // states and raises the button.
    for (TToolbarButton* b : {c_.rewind, c_.fastForward}) {
        const bool forward = b == c_.fastForward;
        on(b, [this, b] {
            player_->UpdateButtons();
            b->SetDown(false);
        });
        b->OnMouseDown = [this, forward](TObject*, TMouseButton button, TShiftState, int, int) {
            if (button == TMouseButton::mbLeft) player_->SeekPressed(forward);
        };
        b->OnMouseUp = [this](TObject*, TMouseButton button, TShiftState, int, int) {
            if (button == TMouseButton::mbLeft) player_->SeekReleased();
        };
    }
}

void TCDToolbar::BuildMenu() {
    TPopupMenu* pop = c_.popup;
    TComponent* owner = pop->Owner();
    // Items are owned by the pop-up's owner. Only items given a click handler get an OnClick.
    auto item = [owner](TMenuItem* parent, const std::string& caption, std::function<void()> click = {}) {
        auto* i = new TMenuItem(owner);
        i->SetCaption(caption);
        if (click) i->OnClick = [click = std::move(click)](TObject*) { click(); };
        parent->Add(i);
        return i;
    };
    TMenuItem* root = pop->Items();
    mnuControls = item(root, "&Controls");
    const char* controlCaptions[] = {"&Play", "Pa&use", "&Stop", "Pre&vious Track", "&Next Track", "&Eject"};
    TToolbarButton* controlButtons[] = {c_.play, c_.pause, c_.stop, c_.previous, c_.next, c_.eject};
    for (int i = 0; i < 6; ++i) {
        TToolbarButton* b = controlButtons[i];
        // Each Controls item clicks its toolbar button, so the menu goes through the same handler
        // as the button.
        mnuControlItems[i] = item(mnuControls, controlCaptions[i], [b] { b->Click(); });
    }
    // When the Controls submenu opens, each item copies the enabled state of the button at the
    // same index. The two arrays must stay in the same order.
    mnuControls->OnClick = [this, controlButtons](TObject*) {
        for (int i = 0; i < 6; ++i) mnuControlItems[i]->SetEnabled(controlButtons[i]->Enabled());
    };
    mnuTracks = item(root, "&Tracks");
    item(root, "-");
    mnuRepeatTrack = item(root, "&Repeat Track", [this] { player_->RepeatTrackClicked(); });
    mnuRepeatCD = item(root, "Repeat &CD", [this] { player_->RepeatCDClicked(); });
    item(root, "-");
    mnuPointToDrive = item(root, "&Point To Drive");
    // Builds 24 items, "C:" to "Z:".
    for (char letter = 'C'; letter <= 'Z'; ++letter) {
        const std::string drive = std::string(1, letter) + ":";
        item(mnuPointToDrive, drive, [this, drive] { player_->PointToDrive(drive); });
    }
    mnuPointToDrive->OnClick = [this](TObject*) {
        const std::string& drive = player_->Drive();
        for (int i = 0; i < mnuPointToDrive->Count(); ++i) {
            TMenuItem* d = mnuPointToDrive->Items(i);
            // Checks the item whose letter matches the drive's first character in upper case. For
            // example, drive "e:" checks "E:". An empty drive checks nothing.
            d->SetChecked(!drive.empty() && toupper(static_cast<unsigned char>(drive[0])) == d->Caption()[0]);
        }
    };
    mnuShow = item(root, "Show");
    mnuShowTimer = item(mnuShow, "&Timer", [this] { ShowCDTimer(!TimerShown()); });
    mnuShowControls = item(mnuShow, "&Controls", [this] { ShowCDControls(!ControlsShown()); });
    mnuShow->OnClick = [this](TObject*) {
        mnuShowTimer->SetChecked(TimerShown());
        mnuShowControls->SetChecked(ControlsShown());
    };
    mnuTimerDisplay = item(root, "Timer &Display");
    for (int mode = 0; mode < 4; ++mode) {
        // A display-mode click also stores the mode in the time read-out's Tag.
        mnuDisplayModes[mode] = item(mnuTimerDisplay, TCDPlayer::DisplayModeName(mode), [this, mode] {
            player_->SetDisplayMode(mode);
            c_.time->SetTag(mode);
        });
        mnuDisplayModes[mode]->SetRadioItem(true);
        // Radio items in group 1, so only one of the four modes is checked at a time.
        mnuDisplayModes[mode]->SetGroupIndex(1);
    }
    mnuTimerDisplay->OnClick = [this](TObject*) { mnuDisplayModes[player_->DisplayMode()]->SetChecked(true); };
    // These items stay disabled until ShowDiscPresent(true).
    for (TMenuItem* i : {mnuTracks, mnuTimerDisplay, mnuRepeatCD, mnuRepeatTrack}) i->SetEnabled(false);
}

// ---- the panel ---------------------------------------------------------------------------

void TCDToolbar::ArrangeSeparator() { c_.separator->SetVisible(TimerShown() && ControlsShown()); }

void TCDToolbar::ShowCDTimer(bool visible) {
    c_.timePanel->SetVisible(visible);
    // Keeps the button height in step with the time panel.
    for (TToolbarButton* b : Buttons()) b->SetHeight(visible ? kTallButton : kShortButton);
    ArrangeSeparator();
}

void TCDToolbar::ShowCDControls(bool visible) {
    for (TToolbarButton* b : Buttons()) {
        // A height is set only when the buttons are being shown, and it follows the time panel's
        // current visibility. Hidden buttons keep their old height until then.
        if (visible) b->SetHeight(TimerShown() ? kTallButton : kShortButton);
        b->SetVisible(visible);
    }
    ArrangeSeparator();
}

bool TCDToolbar::TimerShown() const { return c_.timePanel->Visible(); }
// Play stands for all eight buttons, since ShowCDControls sets them together.
bool TCDToolbar::ControlsShown() const { return c_.play->Visible(); }

// ---- the player's view -------------------------------------------------------------------

void TCDToolbar::ShowButtons(const TCDButtons& b) {
    c_.play->SetEnabled(b.play);
    c_.play->SetDown(b.playDown);
    c_.pause->SetEnabled(b.pause);
    c_.pause->SetDown(b.pauseDown);
    // The stop flag enables Stop, Rewind and Fast Forward together. The tracks flag enables
    // Previous and Next.
    for (TToolbarButton* s : {c_.stop, c_.rewind, c_.fastForward}) s->SetEnabled(b.stop);
    for (TToolbarButton* t : {c_.previous, c_.next}) t->SetEnabled(b.tracks);
    c_.eject->SetEnabled(b.eject);
}

void TCDToolbar::ShowReadouts(const std::string& track, const std::string& time) {
    c_.track->SetDisplay(track);
    c_.time->SetDisplay(time);
}

void TCDToolbar::ShowCaption(const std::string& caption, bool timeHint) {
    c_.toolbar->SetCaption(caption);
    if (second_) second_->SetCaption(caption);
    if (timeHint) c_.timePanel->SetHint(caption);
}

void TCDToolbar::ShowDiscPresent(bool present) {
    c_.track->SetEnabled(present);
    c_.time->SetEnabled(present);
    for (TMenuItem* i : {mnuTracks, mnuTimerDisplay, mnuRepeatCD, mnuRepeatTrack}) i->SetEnabled(present);
}

void TCDToolbar::ShowTracks(const std::vector<std::string>& captions) {
    // The submenu is rebuilt from scratch. Item i is track i+1, which is also kept in its Tag. An
    // empty list leaves the submenu empty.
    mnuTracks->Clear();
    TComponent* owner = c_.popup->Owner();
    for (size_t i = 0; i < captions.size(); ++i) {
        auto* t = new TMenuItem(owner);
        t->SetCaption(captions[i]);
        const int track = static_cast<int>(i) + 1;
        t->SetTag(track);
        t->OnClick = [this, track](TObject*) { player_->ChooseTrack(track); };
        mnuTracks->Add(t);
    }
}

void TCDToolbar::ShowRepeat(bool repeatTrack, bool repeatCD) {
    mnuRepeatTrack->SetChecked(repeatTrack);
    mnuRepeatCD->SetChecked(repeatCD);
}

void TCDToolbar::SetTicker(bool enabled, unsigned intervalMs) {
    // The interval is written only when it differs, and the enabled flag is then set either way.
    if (c_.ticker->Interval() != intervalMs) c_.ticker->SetInterval(intervalMs);
    c_.ticker->SetEnabled(enabled);
}

void TCDToolbar::SetMoveTimer(bool enabled, unsigned intervalMs) {
    // Disabling leaves the interval as it was.
    if (enabled && c_.moveTimer->Interval() != intervalMs) c_.moveTimer->SetInterval(intervalMs);
    c_.moveTimer->SetEnabled(enabled);
}

void TCDToolbar::ShowInfo(const std::string& text) { ShowInfoMessage(text); }

uintptr_t TCDToolbar::NotifyWindow() {
    // Without a notify window this returns 0.
    return c_.notifyWindow ? reinterpret_cast<uintptr_t>(c_.notifyWindow->Handle()) : 0;
}
