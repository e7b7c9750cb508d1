// Forms: the modal loop with default and cancel buttons, the modal service, closing.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "Platform/Dialogs.h"
#include "Platform/StdCtrls.h"
#include "support/TestSupport.h"

namespace {

// The password prompt's shape: an edit, OK (default) and Cancel (cancel).
struct PromptForm : TForm {
    TEdit* edit;
    TButton* ok;
    TButton* cancel;
    explicit PromptForm(TComponent* owner) : TForm(owner) {
        SetBorderStyle(TFormBorderStyle::bsDialog);
        SetPosition(TPosition::poScreenCenter);
        SetCaption("Password");
        SetClientSize(240, 90);
        edit = new TEdit(this);
        edit->SetParent(this);
        edit->SetBounds(10, 10, 220, 21);
        edit->SetPasswordChar(L'*');
        ok = new TButton(this);
        ok->SetParent(this);
        ok->SetBounds(70, 50, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel = new TButton(this);
        cancel->SetParent(this);
        cancel->SetBounds(155, 50, 75, 25);
        cancel->SetCaption("Cancel");
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
    }
};

struct FormsTest : testing::Test {
    void TearDown() override { SetModalService(nullptr); }
};

struct KeyCase {
    WORD key;
    int result;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << "key " << c.key; }

class ModalKeys : public FormsTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(ModalKeys, EnterAndEscReachTheDefaultAndCancelButtons) {
    auto owner = MakeForm();
    owner->Show();
    PromptForm dialog(nullptr);
    dialog.HandleNeeded();
    bool ownerEnabledMeanwhile = true;
    dialog.OnShow = [&](TObject*) { ownerEnabledMeanwhile = IsWindowEnabled(owner->Handle()) != 0; };
    PostMessageW(dialog.edit->Handle(), WM_KEYDOWN, GetParam().key, 1);
    EXPECT_EQ(dialog.ShowModal(), GetParam().result);
    EXPECT_EQ(dialog.ModalResult(), GetParam().result);
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
    EXPECT_FALSE(ownerEnabledMeanwhile);  // the other windows of the thread wait
    EXPECT_TRUE(IsWindowEnabled(owner->Handle()));
}

INSTANTIATE_TEST_SUITE_P(Keys, ModalKeys, testing::Values(KeyCase{VK_RETURN, mrOk}, KeyCase{VK_ESCAPE, mrCancel}),
                         [](const auto& info) { return info.param.key == VK_RETURN ? "Enter" : "Esc"; });

TEST_F(FormsTest, ClosingAModalFormGivesCancelAndAFormCanRefuse) {
    PromptForm dialog(nullptr);
    dialog.HandleNeeded();
    int asked = 0;
    dialog.OnCloseQuery = [&](TObject*, bool& canClose) { canClose = ++asked > 1; };
    // The first close is refused (the loop goes on), the second one ends it.
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_EQ(asked, 2);
}

TEST_F(FormsTest, ModalServiceAnswersWithoutShowingTheForm) {
    SetModalService([](TForm& form) -> std::optional<int> {
        auto* prompt = dynamic_cast<PromptForm*>(&form);
        if (!prompt) return std::nullopt;
        prompt->edit->SetText("letmein");
        return mrOk;
    });
    PromptForm dialog(nullptr);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_EQ(dialog.edit->Text(), "letmein");
    EXPECT_FALSE(dialog.HandleAllocated());
}

TEST_F(FormsTest, ShowModalOfAVisibleOrDisabledFormIsRefused) {
    auto form = MakeForm();
    form->Show();
    EXPECT_THROW(form->ShowModal(), EInvalidOperation);
    auto disabled = MakeForm();
    disabled->SetEnabled(false);
    EXPECT_THROW(disabled->ShowModal(), EInvalidOperation);
}

TEST_F(FormsTest, CloseQueryFalseKeepsTheForm) {
    auto form = MakeForm();
    bool closeRan = false;
    form->OnCloseQuery = [](TObject*, bool& canClose) { canClose = false; };
    form->OnClose = [&](TObject*, TCloseAction&) { closeRan = true; };
    form->Show();
    form->Close();
    SendMessageW(form->Handle(), WM_CLOSE, 0, 0);  // the system menu's close goes the same way
    EXPECT_TRUE(form->Visible());
    EXPECT_TRUE(IsWindowVisible(form->Handle()));
    EXPECT_FALSE(closeRan);
}

struct ActionCase {
    TCloseAction action;
    bool visibleAfter;
    bool freed;
};
void PrintTo(const ActionCase& c, std::ostream* os) { *os << "action " << static_cast<int>(c.action); }

std::string ActionName(TCloseAction a) {
    static const char* const names[] = {"caNone", "caHide", "caFree", "caMinimize"};
    return names[static_cast<int>(a)];
}

class CloseActions : public FormsTest, public testing::WithParamInterface<ActionCase> {};

TEST_P(CloseActions, OnCloseDecidesWhatClosingDoes) {
    bool freed = false;
    auto* form = new TForm(nullptr);
    form->OnDestroy = [&](TObject*) { freed = true; };
    form->OnClose = [&](TObject*, TCloseAction& action) {
        EXPECT_EQ(action, TCloseAction::caHide);
        action = GetParam().action;
    };
    form->Show();
    form->Close();
    Pump();  // caFree frees the form once the message at hand is done
    EXPECT_EQ(freed, GetParam().freed);
    if (!freed) {
        EXPECT_EQ(form->Visible(), GetParam().visibleAfter);
        if (GetParam().action == TCloseAction::caMinimize) {
            EXPECT_EQ(form->WindowState(), TWindowState::wsMinimized);
        }
        delete form;
    }
}

INSTANTIATE_TEST_SUITE_P(Actions, CloseActions,
                         testing::Values(ActionCase{TCloseAction::caNone, true, false},
                                         ActionCase{TCloseAction::caHide, false, false},
                                         ActionCase{TCloseAction::caMinimize, true, false},
                                         ActionCase{TCloseAction::caFree, false, true}),
                         [](const auto& info) { return ActionName(info.param.action); });

TEST_F(FormsTest, ClosingTheMainFormEndsTheMessageLoop) {
    auto* main = Application->CreateForm<TForm>();
    EXPECT_EQ(Application->MainForm(), main);
    int created = 0;
    auto* second = Application->CreateForm<TForm>();
    EXPECT_EQ(Application->MainForm(), main);
    (void)second;
    main->OnShow = [&](TObject*) {
        ++created;
        PostMessageW(main->Handle(), WM_CLOSE, 0, 0);
    };
    Application->Run();
    EXPECT_TRUE(Application->Terminated());
    EXPECT_EQ(created, 1);
    Application->Done();
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormsTest, ApplicationWindowCarriesTheTitle) {
    // A title of its own: the program's title would be found by a real copy of the program
    // started by other tests at the same time.
    std::string title = "Glimmora title test " + IntToStr(GetCurrentProcessId());
    Application->SetTitle(title);
    Application->HandleNeeded();
    HWND found = FindWindowW(L"TApplication", Utf8ToWide(title).c_str());
    EXPECT_EQ(found, Application->Handle());
    EXPECT_EQ(AppTitle(), title);
    auto form = MakeForm();
    form->HandleNeeded();
    EXPECT_EQ(GetWindow(form->Handle(), GW_OWNER), Application->Handle());
    form->Show();
    EXPECT_TRUE(IsWindowVisible(Application->Handle()));  // the task-bar entry comes with a form
    form->Hide();
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));
}

TEST_F(FormsTest, FormsMayBeCreatedDisabledAndScreenCentred) {
    auto form = MakeForm(200, 100);
    form->SetEnabled(false);
    form->SetPosition(TPosition::poScreenCenter);
    form->Show();
    EXPECT_FALSE(IsWindowEnabled(form->Handle()));
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_NEAR((r.left + r.right) / 2, Screen->Width() / 2, 2);
    EXPECT_NEAR((r.top + r.bottom) / 2, Screen->Height() / 2, 2);
    form->SetEnabled(true);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(Screen->FormCount(), 1);
    EXPECT_EQ(Screen->Forms(0), form.get());
}

TEST_F(FormsTest, ChangingTheBorderMakesTheWindowAgainWithItsControls) {
    PromptForm dialog(nullptr);
    dialog.SetBorderStyle(TFormBorderStyle::bsSizeable);
    dialog.Show();
    HWND before = dialog.Handle();
    dialog.edit->SetText("kept");
    dialog.SetBorderStyle(TFormBorderStyle::bsDialog);
    EXPECT_NE(dialog.Handle(), before);
    EXPECT_FALSE(IsWindow(before));
    EXPECT_TRUE(IsWindowVisible(dialog.Handle()));
    EXPECT_EQ(GetParent(dialog.edit->Handle()), dialog.Handle());
    EXPECT_EQ(WindowText(dialog.edit->Handle()), "kept");
    EXPECT_TRUE(GetWindowLongW(dialog.Handle(), GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_FALSE(GetWindowLongW(dialog.Handle(), GWL_STYLE) & WS_THICKFRAME);
}

TEST_F(FormsTest, AMaximizedFormKeepsItsNormalBoundsForTheRestore) {
    auto form = MakeForm();
    form->SetBounds(40, 50, 300, 200);
    form->SetWindowState(TWindowState::wsMaximized);
    form->Show();
    EXPECT_EQ(form->WindowState(), TWindowState::wsMaximized);
    EXPECT_TRUE(IsZoomed(form->Handle()));
    form->SetBounds(60, 70, 320, 210);  // while maximized: the bounds of the next restore
    form->SetWindowState(TWindowState::wsNormal);
    RECT r{};
    GetWindowRect(form->Handle(), &r);
    EXPECT_EQ(r.left, 60);
    EXPECT_EQ(r.top, 70);
    EXPECT_EQ(r.right - r.left, 320);
    EXPECT_EQ(form->Width(), 320);
}

}  // namespace
