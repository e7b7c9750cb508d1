// The mail composer driven in its own window, sending to a server thread on 127.0.0.1.
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <memory>
#include <thread>

#include "Platform/CommonDialogs.h"
#include "Platform/Forms.h"
#include "Platform/Graphics.h"
#include "Platform/SysUtils.h"
#include "FileSys/FileSystem.h"
#include "ScriptedSmtpServer.h"
#include "Show/MailForm.h"
#include "Show/ShowHost.h"
#include "support/DibSurface.h"
#include "support/MemFileSystem.h"
#include "support/TestSupport.h"

namespace {

// Test implementation of the show host. It keeps settings in a map and records every status
// message, so tests can check what the mail window stored and reported.
class TTestHost : public IShowHost {
public:
    // The key is the setting's section followed directly by its name, with no separator added.
    // Tests therefore look entries up under the joined string.
    std::map<std::string, std::string> settings;
    std::vector<std::string> status;
    // A setting never written returns the setting's own default. This is how a fresh window gets
    // its port of "25" when nothing is stored.
    std::string ReadSetting(const TTextSetting& setting) override {
        auto it = settings.find(std::string(setting.section) + setting.name);
        return it == settings.end() ? setting.def : it->second;
    }
    void WriteSetting(const TTextSetting& setting, const std::string& v) override {
        settings[std::string(setting.section) + setting.name] = v;
    }
    // The numeric argument is dropped; only the text is kept, in arrival order.
    void StatusMessage(const std::string& text, int) override { status.push_back(text); }
    void HelpTopic(int) override {}
};

// Builds n bytes where byte i is i*7 taken modulo 256 by the char conversion. Byte 0 is zero, i=38
// gives 266-256=10 (LF) and i=75 gives 525-512=13 (CR), so the 300-byte attachment carries bytes
// that raw text transfer would alter.
std::string Bytes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>(i * 7);
    return s;
}

// CREATE_ALWAYS truncates any earlier file of that name. The ASSERT returns from this void helper
// on failure, so the caller carries on with the file missing.
void WriteTestFile(const std::string& path, const std::string& data) {
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(f, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
    CloseHandle(f);
}

// Runs the message loop of the calling thread until done() is true, returning false once ms
// milliseconds pass. Pumping is needed because the form finishes sending through window messages
// while the test waits.
bool PumpUntil(const std::function<bool()>& done, int ms = 30000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        // Sleeps up to 20 ms or until input arrives, so the loop neither spins nor misses messages
        // posted in between.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    return true;
}

// Non-ASCII UTF-8 subject, so the message must encode the Subject header.
const char* kSubject = "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln";
// Non-ASCII attachment name, so the filename parameter must be percent-encoded. Its content
// (".PNG\r\n.") holds a line break and a lone dot.
const char* kFerry = "F\xC3\xA4hre.png";

class MailFormTest : public testing::Test {
protected:
    void SetUp() override {
        // The previous host is kept so TearDown can put it back after the form is destroyed.
        previousHost = SetShowHost(&host);
        // The process id keeps concurrent test runs from sharing a folder.
        folder = TempFolder() + "mailform" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryW(Utf8ToWide(folder).c_str(), nullptr);
        WriteTestFile(folder + "a.jpg", Bytes(300));
        WriteTestFile(folder + kFerry, ".PNG\r\n.");
        Boxes().shown.clear();
        form = std::make_unique<TfrmMail>(nullptr);
        form->Timeouts = {5000, 5000, 5000};
        // Fixing the date, message id and boundary makes the built message deterministic, so
        // MailMime::Build(Expected(...)) reproduces the bytes the form sent.
        form->OnStamp = [](MailMime::TMessage& m) {
            m.date = "Sat, 12 Dec 2026 19:39:18 +0000";
            m.messageId = "<1@example.org>";
            m.boundary = "----=_Part_1";
        };
        form->Show();
    }
    void TearDown() override {
        form.reset();
        SetShowHost(previousHost);
        RemoveTree(folder);
    }
    // Fills every field needed for a valid send. cc defaults to one address; passing "" leaves the
    // copy field empty.
    void Fill(int port, const std::string& cc = "dora@example.org") {
        form->txtHost->SetText("127.0.0.1");
        form->txtPort->SetText(std::to_string(port));
        form->txtUserID->SetText("anna");
        form->txtUserName->SetText("Anna Berg");
        form->txtUserEMail->SetText("anna@example.org");
        // Two recipients separated by ';', one in name-plus-angle-bracket form. The transcript
        // expects each as a bare address in its own RCPT TO.
        form->txtRecipient->SetText("Bob <bob@example.org>; carl@example.org");
        form->txtCC->SetText(cc);
        form->txtSubject->SetText(kSubject);
        // The second line starts with a dot, so dot stuffing must double it on the wire; the first
        // test looks for "..a line".
        form->rtfMessage->SetText("Hello,\r\n.a line with a dot\r\nbye");
        form->AddAttachment(folder + "a.jpg");
        form->AddAttachment(folder + kFerry);
    }
    // Clicks Send and waits until the mail went or failed.
    void SendAndWait() {
        form->btnSend->Click();
        ASSERT_TRUE(PumpUntil([&] { return !form->Sending(); }));
    }
    // The message the form should have built from Fill's values with the given cc, including the
    // stamp values from SetUp and the fixed mailer header.
    MailMime::TMessage Expected(const std::string& cc) const {
        MailMime::TMessage m;
        m.fromName = "Anna Berg";
        m.fromAddress = "anna@example.org";
        m.to = "Bob <bob@example.org>; carl@example.org";
        m.cc = cc;
        m.subject = kSubject;
        m.body = "Hello,\r\n.a line with a dot\r\nbye";
        m.attachments = {{"a.jpg", Bytes(300)}, {kFerry, ".PNG\r\n."}};
        m.date = "Sat, 12 Dec 2026 19:39:18 +0000";
        m.messageId = "<1@example.org>";
        m.boundary = "----=_Part_1";
        m.mailer = "Glimmora 3.3a";
        return m;
    }

    TTestHost host;
    IShowHost* previousHost = nullptr;
    std::string folder;
    std::unique_ptr<TfrmMail> form;
};

}  // namespace

// One SMTP session is checked exactly. HELO carries the user ID, each To and Cc address gets one
// RCPT TO, and the DATA body is the dot-stuffed message followed by QUIT.
TEST_F(MailFormTest, AMailWithTwoAttachmentsReachesTheServerByteForByte) {
    TScriptedSmtpServer server(GoodConversation());
    Fill(server.Port());
    SendAndWait();
    const std::string message = MailMime::Build(Expected("dora@example.org"));
    EXPECT_EQ(server.Transcript(),
              "HELO anna\r\n"
              "MAIL FROM:<anna@example.org>\r\n"
              "RCPT TO:<bob@example.org>\r\n"
              "RCPT TO:<carl@example.org>\r\n"
              "RCPT TO:<dora@example.org>\r\n"
              "DATA\r\n" +
                  MailMime::DotStuff(message) + "QUIT\r\n");
    // The parts the message must carry, spelled out.
    for (const char* part : {"\r\nSubject: =?UTF-8?B?R3LDvMOfZSBhdXMgS8O2bG4=?=\r\n", "\r\nCc: dora@example.org\r\n",
                             "\r\n..a line with a dot\r\n", "filename*=UTF-8''F%C3%A4hre.png\r\n",
                             "\r\nLlBORw0KLg==\r\n", "\r\n------=_Part_1--\r\n.\r\n"})
        EXPECT_NE(std::string::npos, server.Transcript().find(part)) << part;
    // On success the window hides itself with mrOk and reports one status message to the host.
    EXPECT_FALSE(form->Visible());
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_EQ(host.status, (std::vector<std::string>{"Mail successfully sent"}));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    const std::vector<std::string>& s = form->StatusHistory();
    const std::vector<std::string> expectedStart{"Setting up mail", "Processing attachments", "Encoding a.jpg",
                                                 std::string("Encoding ") + kFerry, "Attachment encoding complete",
                                                 "Server resolved.", "Connected", "Sending message."};
    // The history must hold the fixed opening steps plus at least two more: a progress entry
    // containing " bytes of " and the final success line.
    ASSERT_GE(s.size(), expectedStart.size() + 2);
    EXPECT_EQ(std::vector<std::string>(s.begin(), s.begin() + expectedStart.size()), expectedStart);
    EXPECT_EQ(s.back(), "Mail successfully sent");
    EXPECT_NE(std::find_if(s.begin(), s.end(), [](const std::string& t) { return t.find(" bytes of ") != std::string::npos; }),
              s.end());
    // No message box may appear on the success path.
    EXPECT_TRUE(Boxes().shown.empty());
    // Closing stored the fields.
    EXPECT_EQ(host.settings["General\\Mail\\Host"], "127.0.0.1");
    EXPECT_EQ(host.settings["General\\Mail\\CCTo"], "dora@example.org");
}

TEST_F(MailFormTest, WhileSendingTheWindowAnswersButCannotBeClosedOrSentAgain) {
    std::atomic<bool> release{false};
    // The server thread holds back its greeting until release is set, keeping the form in the
    // sending state as long as the test needs.
    TScriptedSmtpServer server([&](TSmtpScriptConnection& c) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GoodConversation()(c);
    });
    Fill(server.Port(), "");
    form->btnSend->Click();
    // Connected is true once the TCP connection is accepted, before any SMTP text, so the form is
    // surely mid-send here.
    ASSERT_TRUE(PumpUntil([&] { return server.Connected(); }));
    EXPECT_TRUE(form->Sending());
    EXPECT_FALSE(form->btnSend->Enabled());
    EXPECT_FALSE(form->btnAddFile->Enabled());
    EXPECT_EQ(Screen->Cursor(), crHourGlass);
    // Close and a second Send are both refused while a send runs: the window stays visible and
    // Send returns false.
    form->Close();
    EXPECT_TRUE(form->Visible());
    EXPECT_FALSE(form->Send());
    // The window keeps answering its messages meanwhile.
    DWORD_PTR answer = 0;
    // SendMessageTimeoutW returns 0 if the window's thread is hung or does not reply within 2
    // seconds. A nonzero result shows the UI thread is not blocked by the network work.
    EXPECT_NE(0, SendMessageTimeoutW(form->Handle(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 2000, &answer));
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return !form->Sending(); }));
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_FALSE(form->Visible());
    // With an empty Cc field, no Cc header is written.
    EXPECT_EQ(std::string::npos, server.Transcript().find("Cc:")) << "an empty Cc sends no copy";
}

TEST_F(MailFormTest, AFailedSendNamesTheReplyAndKeepsEverything) {
    struct Case {
        const char* name;
        TSmtpScript script;
        const char* inMessage;
    };
    // Each case pairs a server script with text its error box must contain. They cover a 550 reply
    // to a recipient, a connection closed after a partial multi-line reply, a non-SMTP banner, and
    // a server that never greets.
    const Case cases[] = {
        {"recipient rejected", GoodConversation(1, "550 5.1.1 <carl@example.org>: Recipient address rejected"),
         "550 5.1.1 <carl@example.org>: Recipient address rejected"},
        {"closes mid-reply",
         [](TSmtpScriptConnection& c) {
             c.Send("220 hi\r\n");
             c.ReadLine();
             c.Send("250-partial");
             c.Close();
         },
         "closed the connection while answering HELO"},
        {"garbage", [](TSmtpScriptConnection& c) { c.Send("SSH-2.0-OpenSSH_9.2\r\n"); c.ReadLine(); },
         "SSH-2.0-OpenSSH_9.2"},
        {"silence", [](TSmtpScriptConnection& c) { c.ReadLine(); }, "did not answer the greeting within 1 second"},
    };
    // Fields are filled once only. Later rounds reuse what the failed sends left in the window,
    // which is what checks that a failure keeps them.
    bool filled = false;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Boxes().shown.clear();
        TScriptedSmtpServer server(k.script);
        if (!filled) Fill(server.Port());
        filled = true;
        form->txtPort->SetText(std::to_string(server.Port()));
        // Shorter timeouts let the silent case end quickly; its expected text names a 1-second
        // limit.
        form->Timeouts = {5000, 1000, 1000};
        SendAndWait();
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_NE(std::string::npos, Boxes().shown[0].text.find(k.inMessage)) << Boxes().shown[0].text;
        EXPECT_NE(std::string::npos, Boxes().shown[0].text.find("not sent")) << Boxes().shown[0].text;
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->StatusHistory().back(), "Failure");
        EXPECT_TRUE(form->btnSend->Enabled());
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(form->txtSubject->Text(), kSubject);
        EXPECT_EQ(form->txtCC->Text(), "dora@example.org");
        EXPECT_EQ(form->rtfMessage->Text(), "Hello,\r\n.a line with a dot\r\nbye");
        EXPECT_EQ(form->AttachmentPaths(), (std::vector<std::string>{folder + "a.jpg", folder + kFerry}));
        // After a failure the host gets no status message; only the form's own history ends in
        // "Failure".
        EXPECT_TRUE(host.status.empty()) << "nothing is reported as sent";
    }
    // Sent again after the failures: each recipient once, the copy too.
    TScriptedSmtpServer server(GoodConversation());
    form->txtPort->SetText(std::to_string(server.Port()));
    SendAndWait();
    const std::string t = server.Transcript();
    // find equal to rfind means the Cc address got exactly one RCPT TO, even after the earlier
    // failed attempts.
    EXPECT_EQ(t.find("RCPT TO:<dora@example.org>"), t.rfind("RCPT TO:<dora@example.org>"));
    EXPECT_NE(std::string::npos, t.find("\r\nCc: dora@example.org\r\n"));
    EXPECT_FALSE(form->Visible());
}

// Pictures selected in a mounted stealth drive go out as attachments like any other: their bytes
// are read through the drive. One in a drive that is not mounted stops the mail and names it.
TEST_F(MailFormTest, AttachmentsFromAStealthDriveAreReadThroughIt) {
    const std::string box = "C:\\x\\Pictures.vkd?";
    // The global file-system chain is acquired here and released after the unmount; Mount and
    // Unmount are paired on the same drive object.
    TFileSystem* chain = AcquireFileSystem();
    // An in-memory drive registered under the box path. The file added to it exists only there, so
    // the form can read it only through the chain.
    TRef<TMemFileSystem> drive(new TMemFileSystem(box, 7));
    drive->AddNode("Trip\\c.jpg", false, Bytes(5000));
    ASSERT_TRUE(chain->Mount(drive.Get()));
    {
        TScriptedSmtpServer server(GoodConversation());
        Fill(server.Port(), "");
        form->AddAttachment(box + "\\Trip\\c.jpg");
        SendAndWait();
        MailMime::TMessage m = Expected("");
        m.attachments.push_back({"c.jpg", Bytes(5000)});
        // The expected message is the usual one with the drive file appended as a third
        // attachment, so its 5000 bytes must match byte for byte.
        EXPECT_NE(std::string::npos, server.Transcript().find(MailMime::DotStuff(MailMime::Build(m))));
        EXPECT_TRUE(Boxes().shown.empty()) << (Boxes().shown.empty() ? "" : Boxes().shown[0].text);
        EXPECT_FALSE(form->Visible());
    }
    chain->Unmount(drive.Get());
    ReleaseFileSystem();

    // The mail stops before any server is asked.
    form = std::make_unique<TfrmMail>(nullptr);
    form->Show();
    Boxes().shown.clear();
    // Port 1 with no server listening. The unreadable attachment must stop the send before a
    // connection is tried.
    Fill(1, "");
    form->AddAttachment(box + "\\Trip\\c.jpg");
    SendAndWait();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    EXPECT_NE(std::string::npos, Boxes().shown[0].text.find("\"" + box + "\\Trip\\c.jpg\" cannot be read"))
        << Boxes().shown[0].text;
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->StatusHistory().back(), "Failure");
}

// Attachments too large for the memory the mail is built in stop the mail with a message in words
// (not the name of a library's exception); nothing reaches a server and everything stays.
TEST_F(MailFormTest, AMailTooLargeForMemoryIsSaidSoInWords) {
    Fill(1, "");
    // Throwing bad_alloc from the stamp hook simulates running out of memory while the message is
    // assembled.
    form->OnStamp = [](MailMime::TMessage&) { throw std::bad_alloc(); };
    SendAndWait();
    ASSERT_EQ(Boxes().shown.size(), 1u);
    // The box text is exactly the fixed lead line, two CR characters, and the system's text for
    // ERROR_NOT_ENOUGH_MEMORY.
    EXPECT_EQ(Boxes().shown[0].text, "The mail was not sent.\r\r" + SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(form->StatusHistory().back(), "Failure");
    EXPECT_EQ(form->AttachmentPaths(), (std::vector<std::string>{folder + "a.jpg", folder + kFerry}));
}

namespace {
// A TIMERPROC gets no user data, so the action to run is kept in this global.
std::function<void()> onModalTimer;
// The timer is killed before the action runs, so it fires only once even if the action pumps
// messages.
void CALLBACK ModalTimer(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    onModalTimer();
}
}  // namespace

TEST_F(MailFormTest, ShownModallyTheWindowEndsOnceTheMailWent) {
    TScriptedSmtpServer server(GoodConversation());
    form = std::make_unique<TfrmMail>(nullptr);
    form->Timeouts = {5000, 5000, 5000};
    // Once the modal loop runs (the window has read its stored fields), fill in and click Send.
    onModalTimer = [&] {
        Fill(server.Port());
        form->btnSend->Click();
    };
    // A thread timer (null window) is dispatched by whatever message loop runs next, here the
    // modal loop inside ShowModal.
    SetTimer(nullptr, 0, 10, &ModalTimer);
    // ShowModal returns only after a successful send closes the window with mrOk.
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_FALSE(form->Sending());
    EXPECT_EQ(host.settings["General\\Mail\\SendTo"], "Bob <bob@example.org>; carl@example.org");
    const std::string t = server.Transcript();
    EXPECT_EQ(t.substr(t.size() - 6), "QUIT\r\n");
}

// A port that is no number (or out of range) is a field to correct like the others: it gets its own
// message on its page before anything is sent, not a program-fault report from the connection.
TEST_F(MailFormTest, FieldChecksComeInOrderOnTheirPage) {
    // The changes are applied cumulatively. Each case fixes the previous error and exposes the
    // next, so the order of the list is the order in which the form checks its fields.
    struct Case {
        std::function<void()> change;
        const char* message;
        const char* page;
    } cases[] = {
        {[] {}, "Please specify an SMTP server name.", "Setup"},
        {[&] { form->txtHost->SetText("127.0.0.1"); form->txtPort->SetText(""); }, "Please specify a port name.", "Setup"},
        {[&] { form->txtPort->SetText("2x5"); }, "The port '2x5' is no number from 1 to 65535.", "Setup"},
        {[&] { form->txtPort->SetText("70000"); }, "The port '70000' is no number from 1 to 65535.", "Setup"},
        {[&] { form->txtPort->SetText("25"); }, "Please specify a user ID.", "Setup"},
        {[&] { form->txtUserID->SetText("anna"); }, "Please specify your name.", "Setup"},
        {[&] { form->txtUserName->SetText("Anna"); }, "Please specify your email address.", "Setup"},
        {[&] { form->txtUserEMail->SetText("anna at example"); }, "Please specify a recipient.", "Mail"},
        {[&] { form->txtRecipient->SetText("bob@example.org"); }, "\"anna at example\" is not an e-mail address.",
         "Setup"},
        {[&] { form->txtUserEMail->SetText("anna@example.org"); form->txtCC->SetText("x@y, broken"); },
         "\"broken\" is not an e-mail address.", "Mail"},
    };
    // Port "25" is set up front so the first case reaches only the host check. The second case
    // then clears the port to reach the port check.
    form->txtPort->SetText("25");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        c.change();
        Boxes().shown.clear();
        // The page is reset to the mail page before each Send, so a switch to Setup shows that the
        // form moved to the failing field's page.
        form->pcMail->SetActivePage(form->tsMail);
        EXPECT_FALSE(form->Send());
        ASSERT_EQ(Boxes().shown.size(), 1u);
        EXPECT_EQ(Boxes().shown[0].text, c.message);
        EXPECT_EQ(form->pcMail->ActivePage()->Caption(), c.page);
        EXPECT_FALSE(form->Sending());
    }
}

TEST_F(MailFormTest, ShowReadsTheStoredFieldsAndAddedFilesCanBeDeleted) {
    form.reset();
    host.settings["General\\Mail\\Host"] = "mail.example.org";
    host.settings["General\\Mail\\SendTo"] = "bob@example.org";
    host.settings["General\\Mail\\CCTo"] = "carl@example.org";
    form = std::make_unique<TfrmMail>(nullptr);
    form->Show();
    EXPECT_EQ(form->txtHost->Text(), "mail.example.org");
    EXPECT_EQ(form->txtPort->Text(), "25");
    EXPECT_EQ(form->txtRecipient->Text(), "bob@example.org");
    EXPECT_EQ(form->txtCC->Text(), "carl@example.org");
    form->AddAttachment(folder + "a.jpg");
    form->AddAttachment(folder + kFerry);
    EXPECT_EQ(form->lvAttachments->Items()[1]->Caption(), kFerry);
    EXPECT_FALSE(form->btnDeleteFile->Enabled());
    form->lvAttachments->Items()[0]->SetSelected(true);
    // Selection enables the delete button through a message that has to be pumped. The wait's
    // result is not asserted; the EXPECT below reports the outcome.
    PumpUntil([&] { return form->btnDeleteFile->Enabled(); }, 5000);
    EXPECT_TRUE(form->btnDeleteFile->Enabled());
    form->btnDeleteFile->Click();
    EXPECT_EQ(form->AttachmentPaths(), (std::vector<std::string>{folder + kFerry}));
    EXPECT_FALSE(form->btnDeleteFile->Enabled());
}

TEST_F(MailFormTest, LeavingTheListTurnsDeleteFileOffButNotWhenTheFocusGoesToIt) {
    form->AddAttachment(folder + "a.jpg");
    form->AddAttachment(folder + kFerry);
    form->lvAttachments->SetFocus();
    form->lvAttachments->Items()[0]->SetSelected(true);
    ASSERT_TRUE(PumpUntil([&] { return form->btnDeleteFile->Enabled(); }, 5000));
    form->txtSubject->SetFocus();
    EXPECT_FALSE(form->btnDeleteFile->Enabled());
    // Back in the list: a click there evaluates the selection again.
    form->lvAttachments->SetFocus();
    // OnClick is called directly to run the list's click handler, which evaluates the selection
    // again.
    form->lvAttachments->OnClick(form->lvAttachments);
    EXPECT_TRUE(form->btnDeleteFile->Enabled());
    // A click on the button takes the focus to it first: it stays on and deletes.
    form->btnDeleteFile->SetFocus();
    EXPECT_TRUE(form->btnDeleteFile->Enabled());
    form->btnDeleteFile->Click();
    EXPECT_EQ(form->AttachmentPaths(), (std::vector<std::string>{folder + kFerry}));
}

TEST_F(MailFormTest, TheFieldBeingTypedInIsFramedInGrey) {
    const COLORREF grey = GetSysColor(COLOR_GRAYTEXT), window = GetSysColor(COLOR_WINDOW);
    // If the grey and window colours were the same, the frame checks below could not tell focus
    // apart.
    ASSERT_NE(grey, window);
    // The colour one pixel above the top left corner of a field, as the panel paints it.
    auto frameOf = [&](TEdit* field) {
        // The panel's client area is printed into a DIB. Each field's Left and Top are taken as
        // panel coordinates, so the pixel just outside its top left corner is the painted frame.
        const DibSurface shot = DibSurface::PrintedClient(form->pnlInfo->Handle());
        return shot.At(field->Left() - 1, field->Top() - 1);
    };
    const COLORREF plain = frameOf(form->txtRecipient);
    EXPECT_NE(plain, grey);
    form->txtRecipient->SetFocus();
    EXPECT_EQ(frameOf(form->txtRecipient), grey);
    EXPECT_EQ(frameOf(form->txtCC), plain);
    form->txtCC->SetFocus();
    // After focus moves on, the old field's frame is painted in the window colour. That can differ
    // from its first, never-focused look, which is why plain is not used here.
    EXPECT_EQ(frameOf(form->txtRecipient), window);
    EXPECT_EQ(frameOf(form->txtCC), grey);
    form->rtfMessage->SetFocus();
    EXPECT_EQ(frameOf(form->txtCC), window);
}

TEST_F(MailFormTest, TheMessageIsARichEditWhoseFontActsOnTheSelection) {
    wchar_t cls[64] = {};
    GetClassNameW(form->rtfMessage->Handle(), cls, 64);
    // Either rich edit window class counts, as the test accepts both names.
    EXPECT_TRUE(lstrcmpiW(cls, L"RICHEDIT50W") == 0 || lstrcmpiW(cls, L"RichEdit20W") == 0) << WideToUtf8(cls);
    form->rtfMessage->SetText("Hello big world");
    form->rtfMessage->SetSelStart(6);
    form->rtfMessage->SetSelLength(3);
    // Calling OnPopup directly runs the handler that enables the Font item for the current
    // selection ("big", characters 6 to 8).
    form->popMessage->OnPopup(form->popMessage);
    ASSERT_TRUE(form->popMessage_Font->Enabled());
    // The font dialog answers with a bold red Courier New of 14 points.
    auto previous = SetCommonDialogService([](TCommonDialog& dialog) -> std::optional<bool> {
        auto* fonts = dynamic_cast<TFontDialog*>(&dialog);
        if (!fonts) return std::nullopt;
        fonts->Font().SetName("Courier New");
        fonts->Font().SetSize(14);
        fonts->Font().SetColor(static_cast<TColor>(RGB(255, 0, 0)));
        fonts->Font().SetStyle(fsBold);
        return true;
    });
    form->popMessage_Font->Click();
    SetCommonDialogService(std::move(previous));
    TFont chosen;
    form->rtfMessage->GetSelectionFont(chosen);
    EXPECT_EQ(chosen.Name(), "Courier New");
    EXPECT_EQ(chosen.Size(), 14);
    EXPECT_EQ(ColorToRGB(chosen.Color()), RGB(255, 0, 0));
    EXPECT_EQ(chosen.Style(), TFontStyles(fsBold));
    // The rest of the text keeps the box's own font.
    form->rtfMessage->SetSelStart(0);
    form->rtfMessage->SetSelLength(5);
    TFont rest;
    form->rtfMessage->GetSelectionFont(rest);
    // Characters 0 to 4 ("Hello") keep the box's own font and no style, showing that the dialog
    // changed only the selection.
    EXPECT_NE(rest.Name(), "Courier New");
    EXPECT_EQ(rest.Style(), TFontStyles(0));
    EXPECT_EQ(form->rtfMessage->Font().Name(), rest.Name());
    // The mail is its plain text.
    EXPECT_EQ(form->rtfMessage->Text(), "Hello big world");
}
