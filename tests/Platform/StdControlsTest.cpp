// Check boxes, radio buttons, memos, group boxes, progress and track bars, images.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "GuiTestSupport.h"
#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Spin.h"
#include "Platform/StdCtrls.h"
#include "support/DibSurface.h"

namespace {

// Each test gets a new 300 by 200 form; Add passes that form to the control's constructor, and the
// test never deletes the controls it gets back.
struct StdControlsTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(300, 200);
    // With no parent given, or a null one, the control is placed straight on the form; otherwise
    // it goes inside the given container.
    template <class T>
    T* Add(TWinControl* parent = nullptr) {
        auto* c = new T(form.get());
        c->SetParent(parent ? parent : form.get());
        return c;
    }
};

// SetChecked from code fires OnClick even before the window exists, and so does a user click.
// Setting the state the box already has fires nothing. With AllowGrayed, clicks go from unchecked
// to grayed to checked.
TEST_F(StdControlsTest, CheckBoxKeepsItsStateAndReportsEveryChange) {
    auto* box = Add<TCheckBox>();
    box->SetCaption("&Show at Startup");
    int clicks = 0;
    box->OnClick = [&](TObject*) { ++clicks; };
    box->SetChecked(true);  // in code, before the window: OnClick runs too
    EXPECT_EQ(clicks, 1);
    form->Show();
    // The state set before Show reaches the native button once its handle is made.
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);  // the user
    EXPECT_FALSE(box->Checked());
    EXPECT_EQ(SendMessageW(box->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(clicks, 2);
    box->SetChecked(false);  // no change, no event
    EXPECT_EQ(clicks, 2);
    // The box is unchecked here, so with gray allowed the next click gives cbGrayed rather than
    // cbChecked, and the click after that gives cbChecked.
    box->SetAllowGrayed(true);
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->State(), TCheckBoxState::cbGrayed);
    SendMessageW(box->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(box->State(), TCheckBoxState::cbChecked);
}

// Radio buttons group by parent: the three inside the group box exclude one another, while the one
// placed on the form keeps its own check.
TEST_F(StdControlsTest, CheckingARadioButtonUnchecksItsSiblings) {
    auto* group = Add<TGroupBox>();
    std::vector<TRadioButton*> radios;
    for (int i = 0; i < 3; ++i) {
        radios.push_back(Add<TRadioButton>(group));
        radios.back()->SetTop(20 + 20 * i);
    }
    auto* elsewhere = Add<TRadioButton>();  // another parent: another group
    elsewhere->SetChecked(true);
    radios[0]->SetChecked(true);
    form->Show();
    // A user click on the third button must clear the first both in the wrapper and in the native
    // control.
    SendMessageW(radios[2]->Handle(), BM_CLICK, 0, 0);
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_EQ(SendMessageW(radios[0]->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_TRUE(elsewhere->Checked());
    // Only the checked button of a group is a tab stop, so Tab enters the group at its current
    // choice.
    EXPECT_TRUE(radios[2]->TabStop());
    EXPECT_FALSE(radios[0]->TabStop());
}

// The group box keeps its caption line free: a client-aligned panel inside starts more than 8
// pixels down and ends one pixel above the group's client bottom.
TEST_F(StdControlsTest, GroupBoxKeepsItsCaptionLineFree) {
    auto* group = Add<TGroupBox>();
    group->SetCaption("Options");
    group->SetAlign(alClient);
    auto* inner = Add<TPanel>(group);
    inner->SetAlign(alClient);
    form->Show();
    EXPECT_GT(inner->Top(), 8);
    EXPECT_EQ(inner->Top() + inner->Height(), group->ClientHeight() - 1);
}

TEST_F(StdControlsTest, MemoHoldsLinesAndKeepsEnterForItselfButNotEscape) {
    auto* memo = Add<TMemo>();
    memo->SetLines({"first", "second"});
    auto* ok = Add<TButton>();
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    auto* cancel = Add<TButton>();
    cancel->SetCancel(true);
    cancel->SetModalResult(mrCancel);
    form->Show();
    // The memo's Text joins its lines with CR LF and adds no break after the last line.
    EXPECT_EQ(memo->Text(), "first\r\nsecond");
    memo->AddLine("third");
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(memo->LineCount(), 3);
    // The last argument is the key message's repeat count of 1. Pump is called so the posted key
    // is handled before the check.
    PostMessageW(memo->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(form->ModalResult(), mrNone);  // the default button did not take it
    PostMessageW(memo->Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    Pump();
    EXPECT_EQ(form->ModalResult(), mrCancel);  // the Cancel button did
}

// The progress bar runs from 0 to 5 with a step of 1, and its start position is 4.
TEST_F(StdControlsTest, ProgressBarRangeAndSteps) {
    auto* bar = Add<TProgressBar>();
    bar->SetRange(0, 5);
    bar->SetStep(1);
    bar->SetPosition(4);
    form->Show();
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETPOS, 0, 0), 4);
    // With wParam FALSE, PBM_GETRANGE returns the upper limit, which is 5 here.
    EXPECT_EQ(SendMessageW(bar->Handle(), PBM_GETRANGE, FALSE, 0), 5);
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 5);
    bar->StepIt();  // past the end it starts over
    EXPECT_EQ(bar->Position(), 1);
    // A position above the range is clamped: 99 becomes the maximum, 5.
    bar->SetPosition(99);
    EXPECT_EQ(bar->Position(), 5);
}

TEST_F(StdControlsTest, TrackBarReportsPositionChangesFromCodeAndFromTheUser) {
    auto* track = Add<TTrackBar>();
    track->SetRange(1, 119);
    std::vector<int> seen;
    // The handler records the position at each notice, so the vector shows the order of changes.
    track->OnChange = [&](TObject*) { seen.push_back(track->Position()); };
    // This change from code, made before Show, fires OnChange at once and records 5.
    track->SetPosition(5);
    form->Show();
    EXPECT_EQ(SendMessageW(track->Handle(), TBM_GETPOS, 0, 0), 5);
    // The user drags: the control moves and tells its parent, which hands the notice back.
    SendMessageW(track->Handle(), TBM_SETPOS, TRUE, 60);
    // The form gets WM_HSCROLL with the track bar's handle in lParam. It passes the notice to the
    // control, which reads its new position (60) and fires OnChange.
    SendMessageW(form->Handle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 60), reinterpret_cast<LPARAM>(track->Handle()));
    EXPECT_EQ(seen, (std::vector<int>{5, 60}));
    EXPECT_EQ(track->Position(), 60);
}

TEST_F(StdControlsTest, ImageDrawsItsPictureAsAskedAndCanSizeItself) {
    auto* panel = Add<TPanel>();
    panel->SetBevelOuter(bvNone);
    panel->SetBounds(0, 0, 100, 100);
    auto* image = Add<TImage>(panel);
    image->SetBounds(0, 0, 40, 40);
    // The picture is a 10 by 10 red square inside a 40 by 40 image.
    image->Picture().SetSize(10, 10);
    image->Picture().Canvas().Brush().SetColor(clRed);
    RECT all{0, 0, 10, 10};
    image->Picture().Canvas().FillRect(all);
    form->Show();
    // Each call prints the panel's client area again, so every check sees the image as drawn after
    // the latest setter.
    auto pixel = [&](int x, int y) { return DibSurface::PrintedClient(panel->Handle()).At(x, y); };
    const COLORREF red = RGB(255, 0, 0);
    // By default the picture is drawn unscaled at the top left corner, so (5,5) is red and (20,20)
    // is not.
    EXPECT_EQ(pixel(5, 5), red);
    EXPECT_NE(pixel(20, 20), red);
    // Centred, the 10 pixel square spans 15 to 24 in the 40 pixel box, so (20,20) turns red and
    // (5,5) does not.
    image->SetCenter(true);
    EXPECT_EQ(pixel(20, 20), red);
    EXPECT_NE(pixel(5, 5), red);
    // Stretched, the square fills all 40 by 40 pixels, so even (38,38) is red.
    image->SetStretch(true);
    EXPECT_EQ(pixel(38, 38), red);
    // AutoSize makes the image take the picture's size, 10 wide here, and it follows later resizes
    // of the picture, such as 20 by 15.
    image->SetAutoSize(true);
    EXPECT_EQ(image->Width(), 10);
    image->Picture().SetSize(20, 15);
    EXPECT_EQ(image->Height(), 15);
}

}  // namespace

namespace {

TEST_F(StdControlsTest, SpinEditStepsWithinItsRangeByButtonKeysAndCode) {
    auto* spin = Add<TSpinEdit>();
    spin->SetBounds(10, 10, 80, 21);
    spin->SetMinValue(1);
    spin->SetMaxValue(10);
    // The value starts at 9, one step below the maximum, so the first step up reaches the top.
    spin->SetValue(9);
    int changes = 0;
    spin->OnChange = [&](TObject*) { ++changes; };
    form->Show();
    ASSERT_NE(spin->ButtonHandle(), nullptr);
    // The button sits inside the box at its right end.
    RECT button{}, box{};
    GetWindowRect(spin->ButtonHandle(), &button);
    GetWindowRect(spin->Handle(), &box);
    // The box is 80 wide, so a left edge more than 40 pixels in means the button sits in the right
    // half.
    EXPECT_GT(button.left, box.left + 40);
    EXPECT_LE(button.right, box.right);
    // The user presses the upper half of the button: one step up.
    const int h = button.bottom - button.top;
    // A press and release at (2,2) falls in the upper half of the button and steps up once: 9
    // becomes 10, the text shows it, and OnChange fires once.
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_EQ(WindowText(spin->Handle()), "10");
    EXPECT_EQ(changes, 1);
    // At the top another step changes nothing; the lower half steps down.
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(spin->Value(), 10);
    // A press at h - 2 falls in the lower half and steps down from 10 to 9.
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, h - 2));
    SendMessageW(spin->ButtonHandle(), WM_LBUTTONUP, 0, MAKELPARAM(2, h - 2));
    EXPECT_EQ(spin->Value(), 9);
    // The arrow keys step too.
    SendMessageW(spin->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    SendMessageW(spin->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(spin->Value(), 7);
    // Typing takes digits and signs only.
    spin->SetText("");
    // The x is refused as it is typed, which leaves "12". Value then reads it clamped to the
    // maximum, 10.
    for (wchar_t c : std::wstring(L"1x2")) SendMessageW(spin->Handle(), WM_CHAR, c, 0);
    EXPECT_EQ(spin->Text(), "12");
    EXPECT_EQ(spin->Value(), 10);  // read within the range
    // Text that is no number reads as the least value; code is kept in range too.
    spin->SetText("abc");
    EXPECT_EQ(spin->Value(), 1);
    // Values set from code are clamped too: -5 becomes the minimum 1, and the text shows it.
    spin->SetValue(-5);
    EXPECT_EQ(spin->Text(), "1");
    // With an increment of 4, one step up from 1 gives 5.
    spin->SetIncrement(4);
    spin->Step(1);
    EXPECT_EQ(spin->Value(), 5);
}

}  // namespace
