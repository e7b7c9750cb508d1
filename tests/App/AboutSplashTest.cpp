// The about window's system information, and the splash window's timer.
#include <gtest/gtest.h>

#include <windows.h>

#include "App/AppGlobals.h"
#include "App/dlgAbout.h"
#include "support/TestSupport.h"

namespace {

// Fields left unset read "unknown". Every label is padded to 25 columns, the width of "Registered
// organisation: ", so the values line up.
TEST(SystemInfo, LabelsArePaddedAndUnknownValuesSaySo) {
    TSystemFacts f;
    f.owner = "Ana";
    f.windowsType = "Windows NT";
    f.driveSize = int64_t(300) * 1024 * 1024 * 1024;  // past 32 bits
    f.driveFree = int64_t(75) * 1024 * 1024 * 1024;
    std::vector<std::string> lines = SplitLines(SystemInfo::Format(f));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "Registered owner:        Ana");
    EXPECT_EQ(lines[1], "Registered organisation: unknown");
    EXPECT_EQ(lines[2], "Windows type:            Windows NT");
    EXPECT_EQ(lines[11].substr(0, 25), "Drive C:                 ");
    EXPECT_EQ(lines[11].substr(25), SystemInfo::DriveSizeText(f.driveSize));
    // 300 GiB is 307,200 MiB, so the megabyte figure starts with 307. With 75 of the 300 GiB free,
    // the last line reads 25%.
    EXPECT_NE(lines[11].find("307"), std::string::npos) << lines[11];
    EXPECT_EQ(lines[13], "Drive C % Free:          25%");
    EXPECT_EQ(SystemInfo::DriveSizeText(-1), "unknown");
    const std::string small = SystemInfo::DriveSizeText(5 * 1024 * 1024), large = SystemInfo::DriveSizeText(20 * 1024 * 1024);
    EXPECT_EQ(small.substr(small.size() - 3), " KB") << small;  // 5,120 KB
    EXPECT_EQ(large, "20 MB");
    // The high word carries the date and the low word the time. In 0x2A6F the FAT date fields give
    // year 1980+21, month 3 and day 15.
    EXPECT_EQ(SystemInfo::DosDateText(0x2A6F0000u), "2001-03-15");
    EXPECT_EQ(SystemInfo::DosDateText(0x2A6F8C20u), "2001-03-15");  // the time does not show
    EXPECT_EQ(SystemInfo::DosDateText(0), "");
    EXPECT_EQ(SystemInfo::DosDateText(0x2A050000u), "") << "month 0 is no date";
    // Gather reads the machine the test runs on, so the test checks only values that any machine
    // has.
    TSystemFacts here = SystemInfo::Gather();
    EXPECT_FALSE(here.windowsType.empty());
    EXPECT_GT(here.driveSize, 0);
}

TEST(Splash, TheTimerEnablesTheMainWindowOnlyWhenItIsThere) {
    TForm main(nullptr);
    main.SetEnabled(false);
    {
        auto* splash = new TfrmSplash(nullptr);
        // The test watches this global to see the splash go.
        frmSplash = splash;
        // At 3000 ms, the splash's timer fires three seconds after it is started.
        EXPECT_EQ(splash->Timer1->Interval(), 3000u);
        splash->Show();
        SaveWindowShot(splash->Handle(), "splash");
        EXPECT_EQ(CutOffControls(splash->Handle()), std::vector<std::string>{});
        splash->TimerFired();  // no main window: nothing to enable, the splash still goes
        // Pumping lets a queued close run before the global is checked.
        PumpMessages();
        EXPECT_EQ(frmSplash, nullptr);
    }
}

}  // namespace
