// The mail composer: one mail with files attached, sent through an SMTP server. The mail is put
// together and sent on a worker thread; the window keeps answering, shows the progress in its
// status bar and cannot be closed or sent again meanwhile. A mail that did not go out leaves the
// window open with everything the user typed and attached.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"
#include "Platform/ListView.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"
#include "Show/MailMime.h"
#include "Show/MailRichEdit.h"
#include "Show/SmtpClient.h"

class TfrmMail : public TForm {
public:
    explicit TfrmMail(TComponent* owner);
    ~TfrmMail() override;

    TPageControl* pcMail;
    TTabSheet* tsMail;
    TTabSheet* tsSetup;
    TTabSheet* tsInformation;
    TPanel* pnlInfo;  // To, Cc and Subject; a frame marks the one being typed in
    TEdit* txtRecipient;
    TEdit* txtCC;
    TEdit* txtSubject;
    TListView* lvAttachments;
    TRichEdit* rtfMessage;
    TButton* btnSend;
    TButton* btnAddFile;
    TButton* btnDeleteFile;
    TButton* btnHelp;
    TEdit* txtUserName;
    TEdit* txtUserEMail;
    TEdit* txtHost;
    TEdit* txtPort;
    TEdit* txtUserID;
    TMemo* memInformation;
    TStatusBar* sbMail;
    TPopupMenu* popMessage;
    TMenuItem* popMessage_Cut;
    TMenuItem* popMessage_Copy;
    TMenuItem* popMessage_Paste;
    TMenuItem* popMessage_Font;

    // A file to send: the list shows its name, its path and its shell icon.
    void AddAttachment(const std::string& path);
    std::vector<std::string> AttachmentPaths() const;
    // The Send button: checks the fields, then starts sending (false when a check failed).
    bool Send();
    bool Sending() const { return sending_; }
    // Every status text shown so far, in order (the last is on panel 0).
    const std::vector<std::string>& StatusHistory() const { return statusHistory_; }

    TSmtpTimeouts Timeouts;
    // Called on the message before it is written; tests fix its date, id and boundary.
    std::function<void(MailMime::TMessage&)> OnStamp;
    // Called once a send ended, after the window reacted (sent or not).
    std::function<void(const TSmtpResult&)> OnSendEnded;

protected:
    void CreateParams(TCreateParams& params) override;
    void DoShow() override;
    void DoClose(TCloseAction& action) override;
    bool CloseQuery() override;
    void WndProc(TMessage& m) override;

private:
    struct TEvent {
        enum Kind { Status, Ended } kind;
        std::string text;
        TSmtpResult result;
    };
    struct TJob;
    void BuildLayout();
    void BuildSetupPages();
    void SetStatus(const std::string& text);
    bool Require(TEdit* field, TTabSheet* page, const std::string& message);
    void Run(TJob job);
    void Post(TEvent e);
    void DrainEvents();
    void Ended(const TSmtpResult& r);
    void SetSendingControls(bool sending);
    void UpdateDeleteButton();
    void DeleteSelectedAttachments();
    void AddFiles();
    void MessagePopup();
    void ChooseFont();
    void ShowInformationText();

    HIMAGELIST smallIcons_ = nullptr;
    HWND notify_ = nullptr;  // the window the worker's events go to
    std::atomic<bool> sending_{false};
    std::thread worker_;
    std::mutex lock_;
    std::deque<TEvent> events_;
    std::vector<std::string> statusHistory_;
};

// Reads a whole file (UTF-8 path); false, with the system's reason, when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* error = nullptr);
