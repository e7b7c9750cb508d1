// The real program's main window across restarts: where it stands, its columns, splitters,
// toolbars and their captions come back as they were left.
#include <gtest/gtest.h>

#include "E2ESupport.h"

using namespace e2e;

namespace {

const std::string kVandrel = "Software\\Vandrel";
const std::string kBrowser = std::string(kSettings) + "\\Browser";
const std::string kFormState = kBrowser + "\\Form State";
const std::string kColumns = kBrowser + "\\Column";
const std::string kToolbars = kBrowser + "\\Toolbars";

class MainWindowEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        DeleteTree(kVandrel);
        SkipStartWindows();
    }
    void TearDown() override { DeleteTree(kVandrel); }

    // Starts the program, lets `inspect` look at the main window once it is up and answering,
    // then closes it (no question: "Confirm Exit" is off) and waits for the end.
    template <class F>
    static void Run(F inspect) {
        WriteDword(std::string(kSettings) + "\\General", "Confirm Exit", 0);
        Process p = Start({});
        HWND main = WaitWindow(p.pid, "TfrmBrowser", "Glimmora - Browser");
        ASSERT_NE(main, nullptr) << "the main window did not appear";
        ASSERT_TRUE(WaitUntil([&] { return Answers(main); })) << "the main window does not answer";
        inspect(main);
        PostMessageW(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(WaitExit(p), kExitNormal);
    }
};

TEST_F(MainWindowEndToEnd, LayoutComesBackAfterARestart) {
    WriteDword(kFormState, "Form Maximized", 0);
    WriteDword(kFormState, "Left", 40);
    WriteDword(kFormState, "Top", 30);
    WriteDword(kFormState, "Width", 720);
    WriteDword(kFormState, "Height", 520);
    WriteDword(kColumns, "Column 2 Width", 123);
    WriteDword(kBrowser, "Vertical Splitter", 300);
    WriteDword(kBrowser, "Horiz Splitter", 10);  // below the floor: the pane is 30 high
    WriteDword(kBrowser, "Show Toolbar Captions", 1);

    for (int run = 0; run < 2; ++run) {
        Run([](HWND main) {
            RECT r{};
            WaitUntil([&] {
                GetWindowRect(main, &r);
                return r.left == 40 && r.top == 30 && r.right - r.left == 720 && r.bottom - r.top == 520;
            });
            EXPECT_EQ(r.left, 40);
            EXPECT_EQ(r.top, 30);
            EXPECT_EQ(r.right - r.left, 720);
            EXPECT_EQ(r.bottom - r.top, 520);
        });
        EXPECT_EQ(ReadDword(kFormState, "Form Maximized"), 0u) << run;
        EXPECT_EQ(ReadDword(kFormState, "Left"), 40u) << run;
        EXPECT_EQ(ReadDword(kFormState, "Width"), 720u) << run;
        EXPECT_EQ(ReadDword(kColumns, "Column 2 Width"), 123u) << run;
        EXPECT_EQ(ReadDword(kColumns, "Column 0 Width"), 200u) << run;
        EXPECT_EQ(ReadDword(kBrowser, "Vertical Splitter"), 300u) << run;
        // The pane of 30 pixels holds a preview of 28 inside its lowered bevel.
        EXPECT_EQ(ReadDword(kBrowser, "Horiz Splitter"), 28u) << run;
        EXPECT_EQ(ReadDword(kBrowser, "Show Toolbar Captions"), 1u) << run;
        for (const char* bar : {"tbMain", "tbImage", "tbSorter", "tbCD", "tbFavorites1", "tbFavorites2", "tbFavorites3"})
            EXPECT_TRUE(KeyExists(kToolbars + "\\" + bar)) << bar;
        EXPECT_EQ(ReadString(kToolbars + "\\tbMain", "DockedTo"), "dockTop") << run;
        EXPECT_EQ(ReadString(kToolbars + "\\tbSorter", "DockedTo"), "dockBottom") << run;
    }
}

TEST_F(MainWindowEndToEnd, ToolbarMovedToAnotherDockStaysThere) {
    Run([](HWND) {});
    // As if the user had dragged the sorter toolbar to the right edge.
    WriteString(kToolbars + "\\tbSorter", "DockedTo", "dockRight");
    WriteDword(kToolbars + "\\tbSorter", "DockRow", 0);
    Run([](HWND) {});
    EXPECT_EQ(ReadString(kToolbars + "\\tbSorter", "DockedTo"), "dockRight");
}

TEST_F(MainWindowEndToEnd, MaximizedWindowKeepsTheLastNormalPlace) {
    WriteDword(kFormState, "Form Maximized", 0);
    WriteDword(kFormState, "Left", 50);
    WriteDword(kFormState, "Top", 60);
    WriteDword(kFormState, "Width", 700);
    WriteDword(kFormState, "Height", 480);
    Run([](HWND main) {
        ShowWindow(main, SW_MAXIMIZE);
        EXPECT_TRUE(WaitUntil([&] { return IsZoomed(main) != FALSE; }));
    });
    EXPECT_EQ(ReadDword(kFormState, "Form Maximized"), 1u);
    EXPECT_EQ(ReadDword(kFormState, "Left"), 50u);
    EXPECT_EQ(ReadDword(kFormState, "Width"), 700u);
    Run([](HWND main) { EXPECT_TRUE(IsZoomed(main)); });
}

}  // namespace
