// The main window's CD player (on tbCD, with the Ticker and MoveTimer timers) and the mail
// composer for the selected files, with the program's side of what both use.
#include <windows.h>
#include <dbt.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <memory>

#include "App/AppGlobals.h"
#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/HelpService.h"
#include "App/SettingRoutines.h"
#include "Components/LEDDisp.h"
#include "Components/TBButton.h"
#include "Components/TBToolbar.h"
#include "Engine/Preferences.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Show/CDToolbar.h"
#include "Show/MailForm.h"
#include "Show/ShowHost.h"

namespace {

class TProgramHost : public IShowHost {
public:
    std::string ReadSetting(const TTextSetting& setting) override { return ::ReadSetting(setting); }
    void WriteSetting(const TTextSetting& setting, const std::string& value) override {
        ::WriteSetting(setting, value);
    }
    void StatusMessage(const std::string& text, int sound) override {
        if (sound != -1) AppBeep(static_cast<unsigned>(sound));
        if (frmBrowser) frmBrowser->ShowStatusMessage(text);
    }
    void HelpTopic(int topic) override { ShowHelpTopic(topic); }
};

TProgramHost programHost;

// The first program argument is exactly "/play".
bool PlaySwitch() {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    const bool play = args && count > 1 && std::wstring(args[1]) == L"/play";
    if (args) LocalFree(args);
    return play;
}

}  // namespace

void TfrmBrowser::WireCDPlayerAndMail() {
    SetShowHost(&programHost);
    TCDControls c;
    c.toolbar = bars_.tbCD;
    c.play = bars_.btnCDPlay;
    c.pause = bars_.btnCDPause;
    c.stop = bars_.btnCDStop;
    c.previous = bars_.btnCDPreviousTrack;
    c.rewind = bars_.btnCDRewind;
    c.fastForward = bars_.btnCDFastForward;
    c.next = bars_.btnCDNextTrack;
    c.eject = bars_.btnCDEject;
    c.separator = bars_.tbCDSeperator;
    c.timePanel = panes_.pnlCDTime;
    c.track = panes_.Track;
    c.time = panes_.TimeDisp;
    c.popup = menus_.popCD;
    c.ticker = panes_.Ticker;
    c.moveTimer = panes_.MoveTimer;
    c.notifyWindow = this;
    cdToolbar_ = std::make_shared<TCDToolbar>(c, MakeCDDevice());
    cdToolbar_->Player().SetPlayOnOpen(PlaySwitch());
    // The timers rest while the error report is open, so a failing drive reports once.
    cdToolbar_->Suspended = [] { return ErrorReportShowing(); };
    // A disc put in or taken out (and the door the player closed) opens the device again.
    TWndMethod previous = WindowProc();
    SetWindowProc([this, previous](TMessage& m) {
        bool media = m.Msg == MM_MCINOTIFY;
        if (m.Msg == WM_DEVICECHANGE && (m.WParam == DBT_DEVICEARRIVAL || m.WParam == DBT_DEVICEREMOVECOMPLETE)) {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(m.LParam);
            media = header && header->dbch_devicetype == DBT_DEVTYP_VOLUME &&
                    (reinterpret_cast<const DEV_BROADCAST_VOLUME*>(header)->dbcv_flags & DBTF_MEDIA);
        }
        previous(m);
        if (media && cdToolbar_) cdToolbar_->Player().Open();
    });

    // Closing the CD tool window keeps it closed at the next start.
    bars_.tbCD->OnClose = [this](TObject*) { Preferences->Browser().SetOption(bpShowCDToolbar, bars_.tbCD->Visible()); };
}

// First show: the drive found or the one stored, the stored display mode, then the disc.
void TfrmBrowser::StartCDPlayer() {
    TCDPlayer& player = cdToolbar_->Player();
    player.FindDrive();
    if (!cdDevice_.empty()) player.SetDrive(cdDevice_);
    player.SetDisplayMode(cdTimerDisplay_);
    panes_.TimeDisp->SetTag(cdTimerDisplay_);
    player.Open();
}

void TfrmBrowser::SaveCDPlayer() {
    if (!cdToolbar_) return;
    TCDPlayer& player = cdToolbar_->Player();
    // A window closed before its player started keeps the drive and display it read.
    if (cdPlayerStarted_) {
        cdTimerDisplay_ = player.DisplayMode();
        cdDevice_ = player.Drive();
    }
    player.Shutdown();
}

void TfrmBrowser::SendSelectedByMail() {
    std::unique_ptr<TfrmMail> mail(new TfrmMail(nullptr));
    for (TListItem* item = panes_.ListView1->GetNextItem(nullptr, TSearchDirection::sdAll, ItemStateBit(isSelected)); item;
         item = panes_.ListView1->GetNextItem(item, TSearchDirection::sdAll, ItemStateBit(isSelected))) {
        IFSItem* fs = ListItemFS(item);
        if (fs && !ItemIsFolder(fs)) mail->AddAttachment(fs->GetFullPath());
    }
    mail->ShowModal();
}

// The CD controls go into the slide show's CD toolbar while it is open (into), and back into
// tbCD (null), in the same order.
void TfrmBrowser::MoveCDControls(TWinControl* into) {
    TWinControl* target = into ? into : static_cast<TWinControl*>(bars_.tbCD);
    TControl* const controls[] = {panes_.pnlCDTime,          bars_.tbCDSeperator, bars_.btnCDPlay,
                                  bars_.btnCDPause,   bars_.btnCDStop,     bars_.btnCDPreviousTrack,
                                  bars_.btnCDRewind,  bars_.btnCDFastForward, bars_.btnCDNextTrack,
                                  bars_.btnCDEject};
    for (TControl* c : controls)
        if (c) c->SetParent(target);
    if (cdToolbar_) cdToolbar_->SetSecondToolbar(into ? dynamic_cast<TToolbar*>(into) : nullptr);
}
