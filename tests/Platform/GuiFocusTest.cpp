// Focus and keys on a shown form: Tab order, the focused button taking Enter, accelerators,
// activation; the screen's cursors; exceptions escaping the message loop.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

struct FocusTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm(300, 120);
    TLabel* label = Add<TLabel>(10, 10, "&Name");
    TEdit* first = Add<TEdit>(10, 30, "");
    TEdit* second = Add<TEdit>(10, 60, "");
    TButton* ok = Add<TButton>(150, 90, "OK");
    TButton* cancel = Add<TButton>(230, 90, "&Cancel");

    template <class T>
    T* Add(int x, int y, const char* caption) {
        auto* c = new T(form.get());
        c->SetParent(form.get());
        c->SetLeft(x);
        c->SetTop(y);
        c->SetCaption(caption);
        return c;
    }
    void SetUp() override {
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->SetModalResult(mrCancel);
        label->SetFocusControl(second);
    }
};

// The tests run in parallel on one X display, where Wine lets the windows of all of them share
// the X focus: a form may lose activation at any time. They check the form's own record of its
// focused control (ActiveControl) after the first activation, which is synchronous in Show.

TEST_F(FocusTest, ActivationFocusesTheFirstTabStopAndTabMovesOn) {
    int activated = 0;
    form->OnActivate = [&](TObject*) { ++activated; };
    form->Show();
    EXPECT_GE(activated, 1);
    EXPECT_EQ(Screen->ActiveForm(), form.get());
    EXPECT_EQ(form->ActiveControl(), first);
    EXPECT_EQ(Screen->ActiveControl(), first);

    for (TWinControl* expected : std::initializer_list<TWinControl*>{second, ok, cancel, first}) {
        PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 1);
        Pump();
        EXPECT_EQ(form->ActiveControl(), expected);
    }
    // A disabled control is skipped.
    second->SetEnabled(false);
    PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 1);
    Pump();
    EXPECT_EQ(form->ActiveControl(), ok);
}

TEST_F(FocusTest, EnterClicksTheFocusedButtonRatherThanTheDefaultOne) {
    form->Show();
    EXPECT_EQ(GetWindowLongW(ok->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    SendMessageW(cancel->Handle(), WM_SETFOCUS, 0, 0);  // as the system does when Cancel gets the focus
    EXPECT_EQ(form->ActiveControl(), cancel);
    EXPECT_EQ(GetWindowLongW(cancel->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    EXPECT_EQ(GetWindowLongW(ok->Handle(), GWL_STYLE) & 0xF, BS_PUSHBUTTON);
    PostMessageW(cancel->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    // Back in an edit, the default button takes Enter again.
    SendMessageW(first->Handle(), WM_SETFOCUS, 0, 0);
    EXPECT_EQ(GetWindowLongW(ok->Handle(), GWL_STYLE) & 0xF, BS_DEFPUSHBUTTON);
    PostMessageW(first->Handle(), WM_KEYDOWN, VK_RETURN, 1);
    Pump();
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(FocusTest, AltAndAnAcceleratorClickTheButtonOrFocusTheLabelsControl) {
    form->Show();
    const LPARAM alt = 1 << 29;
    PostMessageW(first->Handle(), WM_SYSCHAR, L'c', alt);
    Pump();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    PostMessageW(first->Handle(), WM_SYSCHAR, L'n', alt);
    Pump();
    EXPECT_EQ(form->ActiveControl(), second);
    EXPECT_TRUE(IsAccel(L'o', "&Open"));
    EXPECT_FALSE(IsAccel(L'o', "Save && &Close"));
    EXPECT_TRUE(IsAccel(L'c', "Save && &Close"));
}

TEST(Screen, CursorsByNumberAndTheScreenCursorOverEveryControl) {
    HCURSOR custom = LoadCursorW(nullptr, MAKEINTRESOURCEW(32649));  // any cursor will do
    Screen->SetCursors(102, custom);
    EXPECT_EQ(Screen->Cursors(102), custom);
    EXPECT_EQ(Screen->Cursors(999), Screen->Cursors(crArrow));  // unknown numbers give the arrow
    EXPECT_EQ(Screen->Cursors(crHourGlass), LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)));

    auto form = MakeForm();
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    form->Show();
    Screen->SetCursor(crHourGlass);
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    EXPECT_TRUE(SendMessageW(edit->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->Handle()),
                             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), Screen->Cursors(crHourGlass));
    edit->SetCursor(102);
    Screen->SetCursor(crDefault);
    SendMessageW(edit->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(edit->Handle()),
                 MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), custom);  // without a screen cursor each control shows its own
}

TEST(ApplicationLoop, AnExceptionEscapingAMessageGoesToTheHandlerAndTheLoopGoesOn) {
    auto* main = Application->CreateForm<TForm>();
    std::vector<std::string> handled;
    Application->OnException = [&](TObject* sender, std::exception_ptr e) {
        EXPECT_EQ(sender, Application);
        handled.push_back(DescribeException(e).message);
        PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
    };
    Application->OnMessage = [&](MSG& msg, bool&) {
        if (msg.message == WM_USER + 1) throw EInvalidOperation("hook failed");
    };
    main->OnShow = [&](TObject*) { PostMessageW(main->Handle(), WM_USER + 1, 0, 0); };
    Application->Run();
    EXPECT_EQ(handled, std::vector<std::string>{"hook failed"});
    Application->OnException = nullptr;
    Application->OnMessage = nullptr;
}

}  // namespace
