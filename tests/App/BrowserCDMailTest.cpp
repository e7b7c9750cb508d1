// The main window's CD toolbar over the machine's own CD device, and Send for the selected files.
#include <gtest/gtest.h>

#include "BrowserFixture.h"
#include "Components/LEDDisp.h"
#include "Components/TBToolbar.h"
#include "Platform/Dialogs.h"
#include "Show/CDToolbar.h"
#include "Show/MailForm.h"
#include "support/TestSupport.h"

namespace {

class BrowserCDMailTest : public BrowserFixture {
protected:
    void SetUp() override {
        BrowserFixture::SetUp();
        OpenBrowser();
        ASSERT_TRUE(WaitChainIdle());
    }
};

}  // namespace

// Under Wine there is no CD drive: no device is found, no disc shows and only Eject is on.
TEST_F(BrowserCDMailTest, WithoutADriveOnlyEjectIsEnabled) {
    TCDToolbar* cd = B().CDToolbar();
    ASSERT_NE(cd, nullptr);
    TCDPlayer& player = cd->Player();
    if (!player.Drive().empty()) GTEST_SKIP() << "this machine has a CD drive " << player.Drive();
    EXPECT_EQ(player.State(), cdsNoDisc);
    EXPECT_TRUE(B().btnCDEject->Enabled());
    for (TToolbarButton* b : {B().btnCDPlay, B().btnCDPause, B().btnCDStop, B().btnCDPreviousTrack, B().btnCDRewind,
                              B().btnCDFastForward, B().btnCDNextTrack})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_EQ(B().tbCD->Caption(), "Compact Disk Player");
    EXPECT_FALSE(B().Track->Enabled());
    EXPECT_FALSE(cd->mnuTracks->Enabled());
    EXPECT_FALSE(cd->mnuTimerDisplay->Enabled());
    EXPECT_FALSE(cd->mnuRepeatTrack->Enabled());
    EXPECT_EQ(cd->mnuPointToDrive->Count(), 24);
    // The ticker keeps the state as it is.
    ASSERT_NE(B().Ticker->TimerId(), 0u);
    timers.Fire(B().Ticker->TimerId());
    EXPECT_EQ(player.State(), cdsNoDisc);
    // Ejecting finds no player to close the door of and says so; the state stays.
    Boxes().shown.clear();
    B().btnCDEject->Click();
    EXPECT_EQ(player.State(), cdsNoDisc);
    for (const TMessageBoxRequest& box : Boxes().shown)
        EXPECT_EQ(box.text, "Cannot access the CD player. Is there another CD player open?");
}

TEST_F(BrowserCDMailTest, ShowItemsSetTheButtonHeightsAndTheSeparator) {
    TCDToolbar* cd = B().CDToolbar();
    cd->ShowCDTimer(true);
    cd->ShowCDControls(true);
    EXPECT_TRUE(B().tbCDSeperator->Visible());
    EXPECT_EQ(B().btnCDPlay->Height(), 39);
    cd->mnuShowTimer->Click();
    EXPECT_FALSE(B().pnlCDTime->Visible());
    EXPECT_FALSE(B().tbCDSeperator->Visible());
    EXPECT_EQ(B().btnCDEject->Height(), 22);
    cd->mnuShowControls->Click();
    EXPECT_FALSE(B().btnCDPlay->Visible());
    cd->mnuShowControls->Click();
    cd->mnuShowTimer->Click();
    EXPECT_TRUE(B().btnCDNextTrack->Visible());
    EXPECT_TRUE(B().tbCDSeperator->Visible());
}

TEST_F(BrowserCDMailTest, SendAttachesTheSelectedFilesButNoFolder) {
    const TBrowseFolders& f = BrowseFolders();
    const std::string first = f.images[0].name, second = f.images[1].name;
    for (const std::string& caption : {first, second, std::string("sub")}) {
        TListItem* item = Item(caption);
        ASSERT_NE(item, nullptr) << caption;
        item->SetSelected(true);
    }
    std::vector<std::string> attached;
    bool asked = false;
    TModalService previous = SetModalService([&](TForm& form) -> std::optional<int> {
        auto* mail = dynamic_cast<TfrmMail*>(&form);
        if (!mail) return std::nullopt;
        asked = true;
        attached = mail->AttachmentPaths();
        return mrCancel;
    });
    B().btnSend->Click();
    SetModalService(previous);
    ASSERT_TRUE(asked);
    std::vector<std::string> lowered;
    for (const std::string& p : attached) lowered.push_back(Lower(p));
    std::sort(lowered.begin(), lowered.end());
    std::vector<std::string> expected{Lower(f.pics + "\\" + first), Lower(f.pics + "\\" + second)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lowered, expected);
}

// Pictures to look at: the CD toolbar with its read-outs, the composer's two pages.
TEST_F(BrowserCDMailTest, Screenshots) {
    B().CDToolbar()->ShowCDTimer(true);
    B().CDToolbar()->ShowCDControls(true);
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(B().Handle(), "browser-cd.bmp"));
    TfrmMail mail(nullptr);
    const TBrowseFolders& f = BrowseFolders();
    mail.AddAttachment(f.pics + "\\" + f.images[0].name);
    mail.AddAttachment(f.pics + "\\" + f.images[1].name);
    mail.txtRecipient->SetText("bob@example.org");
    mail.rtfMessage->SetText("Hello Bob,\r\n\r\nthe pictures of Sunday.\r\n");
    mail.Show();
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(mail.Handle(), "mail-form.bmp"));
    mail.pcMail->SetActivePage(mail.tsSetup);
    Pump();
    EXPECT_TRUE(SaveWindowBitmap(mail.Handle(), "mail-setup.bmp"));
}
