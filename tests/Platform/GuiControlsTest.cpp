// Controls on real windows: properties that wait for the window, reflection of notifications,
// the exception barrier, destruction order.
#include <gtest/gtest.h>

#include <vector>

#include "GuiTestSupport.h"
#include "Platform/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

struct ControlsTest : testing::Test {
    std::unique_ptr<TForm> form = MakeForm();
    void SetUp() override { BarrierExceptions().clear(); }
};

TEST_F(ControlsTest, PropertiesSetBeforeTheWindowExistAreAppliedAtCreation) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBounds(10, 20, 150, 24);
    edit->SetText("secret");
    edit->SetMaxLength(60);
    edit->SetPasswordChar(L'*');
    edit->SetReadOnly(true);
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetCaption("&OK");
    button->SetEnabled(false);
    button->SetVisible(false);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetCaption("Enter Password");
    label->Font().SetStyle(fsBold);
    form->SetCaption("Password");

    EXPECT_FALSE(edit->HandleAllocated());
    HWND formWnd = form->Handle();  // makes every window of the form
    ASSERT_TRUE(edit->HandleAllocated());
    ASSERT_TRUE(button->HandleAllocated());

    EXPECT_EQ(WindowText(formWnd), "Password");
    EXPECT_EQ(GetParent(edit->Handle()), formWnd);
    EXPECT_EQ(WindowText(edit->Handle()), "secret");
    EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETLIMITTEXT, 0, 0), 60);
    EXPECT_EQ(SendMessageW(edit->Handle(), EM_GETPASSWORDCHAR, 0, 0), L'*');
    EXPECT_TRUE(GetWindowLongW(edit->Handle(), GWL_STYLE) & ES_READONLY);
    RECT r{};
    GetWindowRect(edit->Handle(), &r);
    MapWindowPoints(nullptr, formWnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(WindowText(button->Handle()), "&OK");
    EXPECT_FALSE(IsWindowEnabled(button->Handle()));
    EXPECT_FALSE(GetWindowLongW(button->Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(label->Handle(), WM_GETFONT, 0, 0)), label->Font().Handle());
    EXPECT_EQ(WindowText(label->Handle()), "Enter Password");
    EXPECT_GT(label->Width(), 0);  // sized to its text

    // Changes after creation go straight to the window; typed text comes back from it.
    edit->SetReadOnly(false);
    EXPECT_FALSE(GetWindowLongW(edit->Handle(), GWL_STYLE) & ES_READONLY);
    SetWindowTextW(edit->Handle(), L"typed");
    EXPECT_EQ(edit->Text(), "typed");
    button->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(button->Handle()));
}

TEST_F(ControlsTest, AnAutoSizedLabelTakesItsTextsSizeWhenItsWindowIsMade) {
    auto* label = new TLabel(form.get());
    label->SetCaption("Enter Password");
    label->SetBounds(10, 10, 0, 0);  // bounds given after the caption
    label->SetParent(form.get());
    form->HandleNeeded();
    EXPECT_GT(label->Width(), 40);
    EXPECT_GT(label->Height(), 8);
    int oneLine = label->Width();
    label->Font().SetSize(16);
    EXPECT_GT(label->Width(), oneLine);
    label->SetAutoSize(false);
    label->SetWidth(20);
    label->SetCaption("A much longer caption than before");
    EXPECT_EQ(label->Width(), 20);
}

TEST_F(ControlsTest, ControlsFollowTheFormsFontUntilGivenTheirOwn) {
    auto* a = new TLabel(form.get());
    a->SetParent(form.get());
    auto* b = new TLabel(form.get());
    b->SetParent(form.get());
    EXPECT_EQ(form->Font().Name(), "MS Sans Serif");
    EXPECT_EQ(form->Font().Size(), 8);
    b->Font().SetSize(12);
    EXPECT_FALSE(b->ParentFont());
    form->Font().SetName("Arial");
    EXPECT_EQ(a->Font().Name(), "Arial");
    EXPECT_TRUE(a->ParentFont());
    EXPECT_EQ(b->Font().Name(), "MS Sans Serif");
}

TEST_F(ControlsTest, ButtonClickFiresItsOwnOnClickThroughReflection) {
    auto* ok = new TButton(form.get());
    ok->SetParent(form.get());
    ok->SetModalResult(mrOk);
    auto* other = new TButton(form.get());
    other->SetParent(form.get());
    std::vector<TObject*> clicked;
    ok->OnClick = [&](TObject* s) { clicked.push_back(s); };
    other->OnClick = [&](TObject* s) { clicked.push_back(s); };
    form->HandleNeeded();

    SendMessageW(ok->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], ok);
    EXPECT_EQ(form->ModalResult(), mrOk);  // set before OnClick, even on a form that is not modal
    SendMessageW(other->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(clicked.size(), 2u);
    EXPECT_EQ(clicked[1], other);
}

TEST_F(ControlsTest, EditReportsChangesAndSelectsAll) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    int changes = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    form->HandleNeeded();
    edit->SetText("hello");
    EXPECT_EQ(changes, 1);
    edit->SelectAll();
    EXPECT_EQ(edit->SelStart(), 0);
    EXPECT_EQ(edit->SelLength(), 5);
    EXPECT_EQ(edit->SelText(), "hello");
}

TEST_F(ControlsTest, ExceptionInOnClickReachesTheBarrierAndTheProgramGoesOn) {
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    int clicks = 0;
    button->OnClick = [&](TObject*) {
        ++clicks;
        if (clicks == 1) throw EInvalidOperation("boom");
    };
    form->HandleNeeded();
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(BarrierExceptions().size(), 1u);
    EXPECT_EQ(BarrierExceptions()[0], "EInvalidOperation: boom");
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(BarrierExceptions().size(), 1u);
}

TEST_F(ControlsTest, ApplicationHandlesBarrierExceptionsOnceInitialized) {
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
    form->HandleNeeded();
    Application->Initialize();

    // Without OnException: a plain error box with the message.
    Boxes().shown.clear();
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_EQ(Boxes().shown[0].text, "'x' is not a valid integer value");
    EXPECT_EQ(Boxes().shown[0].flags, static_cast<unsigned>(MB_OK | MB_ICONSTOP));

    // With OnException: the handler gets the sender and the exception; a failing handler is contained.
    std::vector<std::string> seen;
    Application->OnException = [&](TObject*, std::exception_ptr e) {
        seen.push_back(DescribeException(e).className);
        throw std::runtime_error("handler failed too");
    };
    SendMessageW(button->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(seen, std::vector<std::string>{"EConvertError"});
    EXPECT_EQ(Boxes().shown.size(), 1u);
    Application->OnException = nullptr;
    InstallTestServices();
}

// Records the order in which objects go.
struct Recorder : TButton {
    Recorder(TComponent* owner, std::vector<std::string>& log, std::string name) : TButton(owner), log_(log) {
        SetName(std::move(name));
    }
    ~Recorder() override { log_.push_back(Name() + (HandleAllocated() ? "+window" : "")); }
    std::vector<std::string>& log_;
};

TEST_F(ControlsTest, OwnerFreesComponentsLastCreatedFirstAfterItsWindowWent) {
    std::vector<std::string> log;
    auto* owner = new TForm(nullptr);
    for (const char* name : {"first", "second", "third"}) (new Recorder(owner, log, name))->SetParent(owner);
    HWND wnd = owner->Handle();
    HWND child = static_cast<TWinControl*>(owner->Components(0))->Handle();
    delete owner;
    EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(TWinControl::FromHandle(child), nullptr);
}

TEST_F(ControlsTest, FreeingAControlTakesItOutOfItsParentAndDestroysItsWindow) {
    auto* a = new TButton(form.get());
    a->SetParent(form.get());
    auto* b = new TButton(form.get());
    b->SetParent(form.get());
    HWND wnd = a->Handle();
    delete a;
    EXPECT_FALSE(IsWindow(wnd));
    ASSERT_EQ(form->ControlCount(), 1);
    EXPECT_EQ(form->Controls(0), b);
    EXPECT_EQ(form->ComponentCount(), 1);

    // A control taken off its parent loses its window and gets a new one on the next parent.
    b->SetParent(nullptr);
    EXPECT_FALSE(b->HandleAllocated());
    EXPECT_EQ(form->ControlCount(), 0);
    b->SetParent(form.get());
    EXPECT_TRUE(b->HandleAllocated());
}

TEST_F(ControlsTest, FreeingAParentFreesTheChildrenItStillHolds) {
    std::vector<std::string> log;
    auto* panel = new TForm(nullptr);  // any windowed parent
    auto* child = new Recorder(nullptr, log, "child");
    child->SetParent(panel);
    panel->HandleNeeded();
    delete panel;
    EXPECT_EQ(log, std::vector<std::string>{"child"});
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeKeysFirst) {
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    std::vector<std::string> log;
    form->SetKeyPreview(true);
    form->OnKeyDown = [&](TObject*, WORD& key, TShiftState) {
        log.push_back("form " + IntToStr(key));
        if (key == VK_F5) key = 0;
    };
    edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { log.push_back("edit " + IntToStr(key)); };
    form->HandleNeeded();
    PostMessageW(edit->Handle(), WM_KEYDOWN, VK_F4, 0);
    PostMessageW(edit->Handle(), WM_KEYDOWN, VK_F5, 0);
    Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"form 115", "edit 115", "form 116"}));
}

TEST_F(ControlsTest, MessageHookSeesEveryQueuedMessageAndCanSwallowIt) {
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    form->HandleNeeded();
    const UINT custom = WM_USER + 200;
    int seen = 0;
    Application->OnMessage = [&](MSG& msg, bool& handled) {
        if (msg.message == custom) {
            ++seen;
            handled = true;
        }
    };
    PostMessageW(button->Handle(), custom, 0, 0);
    PostMessageW(button->Handle(), BM_CLICK, 0, 0);
    Pump();
    Application->OnMessage = nullptr;
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
