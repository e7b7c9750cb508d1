// The CD player on a window's CD toolbar: the eight buttons, the two read-outs, the pop-up menu
// and the two timers a window lends it, wired to one TCDPlayer. The main window makes one at
// creation; the slide show shows the same controls while it is open.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Show/CDPlayer.h"

class TToolbar;
class TToolbarButton;
class TToolbarSep;
class TPanel;
class TLEDDisp;
class TPopupMenu;
class TMenuItem;
class TTimer;
class TWinControl;

struct TCDControls {
    TToolbar* toolbar = nullptr;
    TToolbarButton* play = nullptr;
    TToolbarButton* pause = nullptr;
    TToolbarButton* stop = nullptr;
    TToolbarButton* previous = nullptr;
    TToolbarButton* rewind = nullptr;
    TToolbarButton* fastForward = nullptr;
    TToolbarButton* next = nullptr;
    TToolbarButton* eject = nullptr;
    TToolbarSep* separator = nullptr;
    TPanel* timePanel = nullptr;
    TLEDDisp* track = nullptr;
    TLEDDisp* time = nullptr;
    TPopupMenu* popup = nullptr;
    TTimer* ticker = nullptr;
    TTimer* moveTimer = nullptr;
    TWinControl* notifyWindow = nullptr;  // hears of a closed door
};

class TCDToolbar : public ICDPlayerView {
public:
    TCDToolbar(const TCDControls& controls, std::unique_ptr<ICDDevice> device);
    ~TCDToolbar() override;

    TCDPlayer& Player() { return *player_; }
    const TCDControls& Controls() const { return c_; }

    // The time panel and the buttons shown or hidden; the separator shows only with both.
    void ShowCDTimer(bool visible);
    void ShowCDControls(bool visible);
    bool TimerShown() const;
    bool ControlsShown() const;
    // Another window's CD toolbar that takes the captions too (the slide show's), or null.
    void SetSecondToolbar(TToolbar* toolbar) { second_ = toolbar; }
    // Whether the timers do anything now (the program's error report holds them off).
    std::function<bool()> Suspended;

    // The pop-up's items.
    TMenuItem* mnuControls;
    TMenuItem* mnuControlItems[6];  // Play, Pause, Stop, Previous Track, Next Track, Eject
    TMenuItem* mnuTracks;
    TMenuItem* mnuRepeatTrack;
    TMenuItem* mnuRepeatCD;
    TMenuItem* mnuPointToDrive;
    TMenuItem* mnuShow;
    TMenuItem* mnuShowTimer;
    TMenuItem* mnuShowControls;
    TMenuItem* mnuTimerDisplay;
    TMenuItem* mnuDisplayModes[4];

    // ICDPlayerView
    void ShowButtons(const TCDButtons& buttons) override;
    void ShowReadouts(const std::string& track, const std::string& time) override;
    void ShowCaption(const std::string& caption, bool timeHint) override;
    void ShowDiscPresent(bool present) override;
    void ShowTracks(const std::vector<std::string>& captions) override;
    void ShowRepeat(bool repeatTrack, bool repeatCD) override;
    void SetTicker(bool enabled, unsigned intervalMs) override;
    void SetMoveTimer(bool enabled, unsigned intervalMs) override;
    void ShowInfo(const std::string& text) override;
    uintptr_t NotifyWindow() override;

private:
    void BuildMenu();
    void WireButtons();
    std::vector<TToolbarButton*> Buttons() const;
    void ArrangeSeparator();

    TCDControls c_;
    TToolbar* second_ = nullptr;
    std::unique_ptr<TCDPlayer> player_;
};
