/*
 * The Send Mail window: a Mail page with To, Cc, Subject, attachments and message text, a Setup
 * page of server and sender fields that DoShow reads from the show host and DoClose writes back,
 * and an information page. Send checks the fields on the user-interface thread, copies everything
 * into a TJob, and starts Run on worker_. Run reads the attachments, builds the message and sends
 * it, and reports only through Post, which queues a TEvent under lock_ and posts WM_MAIL_EVENT.
 * WndProc then drains the queue on the window's thread, and Ended joins the worker and restores
 * the controls. While sending_ is set, a second send, closing and deleting attachments are all
 * refused.
 */
#include "Show/MailForm.h"

#include <shellapi.h>
#include <windowsx.h>

#include <cstdio>
#include <random>

#include "Engine/Preferences.h"
#include "Engine/Utils.h"
#include "FileSys/FileOpRules.h"
#include "FileSys/FileSystem.h"
#include "Platform/Barrier.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Dialogs.h"
#include "Platform/GdiGuards.h"
#include "Platform/SysUtils.h"
#include "Show/ShowHost.h"

namespace {

// Carries no data: it only signals that events_ holds something, so any number of these messages
// may arrive for one drain.
constexpr UINT WM_MAIL_EVENT = WM_APP + 61;
// The panel of To, Cc and Subject: a one-pixel frame around a field, grey while the field has the
// focus and in the window colour after it lost it.
class TMailInfoPanel : public TPanel {
public:
    using TPanel::TPanel;
    // Keeps one entry per field: a later call for the same field replaces its colour, and a new
    // field is appended. Either way the panel repaints. Entries are never removed.
    void SetFrame(TControl* field, COLORREF colour) {
        for (auto& f : frames_)
            if (f.first == field) {
                f.second = colour;
                Invalidate();
                return;
            }
        frames_.emplace_back(field, colour);
        Invalidate();
    }

protected:
    // Each frame is drawn after the panel's own paint, one pixel outside the field's bounds. A
    // field at Left 70, Top 8, 296 by 21 gets r = {69, 7, 367, 30}, and FrameRect draws along the
    // inside of r, which is just outside the edit.
    void Paint() override {
        TPanel::Paint();
        for (const auto& [field, colour] : frames_) {
            RECT r{field->Left() - 1, field->Top() - 1, field->Left() + field->Width() + 1,
                   field->Top() + field->Height() + 1};
            Gdi::Owned<HBRUSH> brush(CreateSolidBrush(colour));
            FrameRect(Canvas().Handle(), &r, brush.Get());
        }
    }

private:
    std::vector<std::pair<TControl*, COLORREF>> frames_;
};
constexpr const char* kMailer = "Glimmora 3.3a";

// Put into memInformation only when the Information Location page becomes active, through pcMail's
// OnChange handler.
const char* kInformationText =
    "Where to find your mail server's settings\r\n\r\n"
    "Your Internet provider or your company's mail administrator gives you the name of the SMTP "
    "server (the server for outgoing mail), its port (usually 25) and your user ID.\r\n\r\n"
    "If you already send mail from another program on this computer, the same settings are in that "
    "program's account settings, under names such as \"Outgoing mail (SMTP)\" or \"Server for "
    "outgoing mail\".\r\n\r\n"
    "This program sends without logging in and without encryption: it can only send through a "
    "server that accepts mail from your computer that way, such as your provider's server while "
    "you are connected through that provider.";

// Splits on both kinds of separator: "C:\a/b.jpg" gives "b.jpg", and a path with neither is
// returned whole.
std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The time now as RFC 5322 text, in local time with its offset.
std::string DateNow() {
    // FILETIME counts 100-nanosecond ticks, so dividing by 10,000,000 gives seconds, and the
    // constant moves them from the FILETIME epoch to Unix seconds. The offset is the tick
    // difference divided by 600,000,000 ticks per minute: a local time two hours ahead gives
    // 72,000,000,000 / 600,000,000 = 120 minutes.
    FILETIME utc, local;
    GetSystemTimeAsFileTime(&utc);
    FileTimeToLocalFileTime(&utc, &local);
    auto ticks = [](const FILETIME& f) {
        return static_cast<int64_t>((static_cast<uint64_t>(f.dwHighDateTime) << 32) | f.dwLowDateTime);
    };
    const int64_t unixSeconds = ticks(utc) / 10000000 - 11644473600LL;
    const int offsetMinutes = static_cast<int>((ticks(local) - ticks(utc)) / 600000000LL);
    return MailMime::FormatDate(unixSeconds, offsetMinutes);
}

std::string RandomHex(int digits) {
    // The engine is seeded once, on first use, from random_device mixed with the tick count. Each
    // digit takes the low four bits of one draw.
    static std::mt19937_64 random{std::random_device{}() ^ static_cast<uint64_t>(GetTickCount64())};
    std::string s;
    for (int i = 0; i < digits; ++i) s += "0123456789abcdef"[random() & 15];
    return s;
}

}  // namespace

// code collects the first failure, and 0 means success. FILE_SHARE_WRITE lets a file another
// program still holds open for writing be read. A file of zero bytes skips ReadFile and succeeds
// with empty data. A short read counts as failure with ERROR_HANDLE_EOF. error is only written on
// failure, and only when the pointer is given.
bool ReadWholeFile(const std::string& path, std::string& data, std::string* error) {
    HANDLE f = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD code = f == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (!code) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(f, &size)) {
            code = GetLastError();
        } else if (size.QuadPart >= 0x40000000) {  // a mail of a gigabyte is no mail
            code = ERROR_FILE_TOO_LARGE;
        } else {
            data.resize(static_cast<size_t>(size.QuadPart));
            DWORD read = 0;
            // The size limit below 2^30 bytes keeps the cast to DWORD exact.
            if (!data.empty() && !ReadFile(f, data.data(), static_cast<DWORD>(data.size()), &read, nullptr))
                code = GetLastError();
            else if (read != data.size())
                code = ERROR_HANDLE_EOF;
        }
        CloseHandle(f);
    }
    if (code && error) *error = SysErrorMessage(code);
    return code == 0;
}

namespace {

// A file of a stealth drive, found through the mount chain on the user-interface thread; its bytes
// are read on the worker, as the loader threads read pictures.
struct TDriveFile {
    TRef<IFSItem> item;
    std::string error;  // why it was not found
};

// Runs on the user-interface thread from Send. A path that resolves to a folder counts as missing.
// Exceptions become the error text, so the caller gets a result and never an Exception.
TDriveFile FindDriveFile(const std::string& path) {
    TDriveFile found;
    try {
        TFileSystem* chain = FileSystem();
        if (chain) found.item = chain->GetItem(path);
        if (!found.item || found.item->GetFolderHandle()) {
            found.item.Reset();
            found.error = "The file is not there.";
        }
    } catch (const Exception& e) {
        found.error = e.Message();
    }
    return found;
}

// Runs on the worker. An entry with no item returns the error FindDriveFile stored. A null stream
// or a negative size raises EReadError, which the handler below turns into the message. The same 1
// GiB limit as ReadWholeFile keeps the int32_t cast exact. The too-large path returns without
// clearing data, while the exception paths clear it.
bool ReadDriveFile(const TDriveFile& file, std::string& data, std::string& error) {
    if (!file.item) {
        error = file.error;
        return false;
    }
    try {
        std::unique_ptr<TStream> stream = file.item->OpenStream(omRead);
        const int64_t size = stream ? stream->Size() : -1;
        if (size < 0) throw EReadError("Stream read error");
        if (size >= 0x40000000) {
            error = SysErrorMessage(ERROR_FILE_TOO_LARGE);
            return false;
        }
        data.resize(static_cast<size_t>(size));
        stream->SetPosition(0);
        if (size > 0) stream->ReadBuffer(data.data(), static_cast<int32_t>(size));
        return true;
    } catch (const Exception& e) {
        error = e.Message();
    } catch (const std::bad_alloc&) {
        error = SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY);
    }
    data.clear();
    return false;
}

}  // namespace

// Everything a send needs, taken from the window before the worker starts.
struct TfrmMail::TJob {
    // The window to notify. Send also copies it into notify_, which is what Post uses.
    HWND window;
    MailMime::TMessage message;
    std::vector<std::string> paths;
    std::vector<TDriveFile> driveFiles;  // by the index of `paths`; used for paths in a stealth drive
    TSmtpJob smtp;
    // A copy of OnStamp taken at send time. Run calls it on the worker thread, after the
    // attachments are read and before the message is built, so it can change the message that goes
    // out.
    std::function<void(MailMime::TMessage&)> stamp;
};

// BuildLayout must come first: it creates tsSetup and tsInformation, which BuildSetupPages fills.
TfrmMail::TfrmMail(TComponent* owner) : TForm(owner) {
    SetName("frmMail");
    SetCaption("Send Mail");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(480, 430);
    BuildLayout();
    BuildSetupPages();
}

// Joining first keeps this object alive for a worker still posting. The hourglass is reset only if
// a send was under way. The image list is the one BuildLayout created.
TfrmMail::~TfrmMail() {
    if (worker_.joinable()) worker_.join();
    if (sending_) Screen->SetCursor(crDefault);
    if (smallIcons_) ImageList_Destroy(smallIcons_);
}

void TfrmMail::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TfrmMail";
}

void TfrmMail::BuildLayout() {
    pcMail = new TPageControl(this);
    pcMail->SetParent(this);
    pcMail->SetName("pcMail");
    pcMail->SetBounds(4, 4, 472, 398);
    auto page = [this](const char* name, const char* caption) {
        auto* p = new TTabSheet(this);
        p->SetName(name);
        p->SetCaption(caption);
        p->SetPageControl(pcMail);
        return p;
    };
    tsMail = page("tsMail", "Mail");
    tsSetup = page("tsSetup", "Setup");
    tsInformation = page("tsInformation", "Information Location");

    auto label = [this](TWinControl* parent, const char* text, int x, int y) {
        auto* l = new TLabel(this);
        l->SetParent(parent);
        l->SetCaption(text);
        // The label is set 3 pixels lower than the row so its text lines up with the 21-pixel edit
        // beside it.
        l->SetBounds(x, y + 3, 60, 16);
        return l;
    };
    auto edit = [this](TWinControl* parent, const char* name, int x, int y, int w) {
        auto* e = new TEdit(this);
        e->SetParent(parent);
        e->SetName(name);
        e->SetBounds(x, y, w, 21);
        return e;
    };
    auto button = [this](const char* name, const char* caption, int y) {
        auto* b = new TButton(this);
        b->SetParent(tsMail);
        b->SetName(name);
        b->SetCaption(caption);
        b->SetBounds(376, y, 80, 25);
        return b;
    };
    // info keeps the derived type so the OnEnter and OnExit handlers below can call SetFrame.
    auto* info = new TMailInfoPanel(this);
    pnlInfo = info;
    pnlInfo->SetParent(tsMail);
    pnlInfo->SetName("pnlInfo");
    pnlInfo->SetCaption("");
    pnlInfo->SetBevelOuter(bvNone);
    pnlInfo->SetBounds(0, 0, 370, 88);
    label(pnlInfo, "To:", 8, 8);
    txtRecipient = edit(pnlInfo, "txtRecipient", 70, 8, 296);
    label(pnlInfo, "Cc:", 8, 34);
    txtCC = edit(pnlInfo, "txtCC", 70, 34, 296);
    label(pnlInfo, "Subject:", 8, 60);
    txtSubject = edit(pnlInfo, "txtSubject", 70, 60, 296);
    for (TEdit* field : {txtRecipient, txtCC, txtSubject}) {
        // A field's frame only appears from its first focus on: grey text colour while focused,
        // then the window colour once it loses focus.
        field->OnEnter = [info, field](TObject*) { info->SetFrame(field, GetSysColor(COLOR_GRAYTEXT)); };
        field->OnExit = [info, field](TObject*) { info->SetFrame(field, GetSysColor(COLOR_WINDOW)); };
    }
    btnSend = button("btnSend", "Send", 8);
    btnAddFile = button("btnAddFile", "Add File", 38);
    btnDeleteFile = button("btnDeleteFile", "Delete File", 68);
    btnHelp = button("btnHelp", "Help", 98);
    // Off until an attachment is selected; UpdateDeleteButton turns it on.
    btnDeleteFile->SetEnabled(false);

    lvAttachments = new TListView(this);
    lvAttachments->SetParent(tsMail);
    lvAttachments->SetName("lvAttachments");
    lvAttachments->SetBounds(8, 132, 448, 80);
    lvAttachments->SetViewStyle(TViewStyle::vsReport);
    lvAttachments->SetMultiSelect(true);
    lvAttachments->SetReadOnly(true);
    lvAttachments->SetHideSelection(false);
    TListColumn* c = lvAttachments->Columns().Add();
    c->SetCaption("Attachment");
    c->SetWidth(150);
    c = lvAttachments->Columns().Add();
    c->SetCaption("Path");
    c->SetWidth(280);
    // Small-icon sized, 32-bit with a mask, growing by 4 at a time. The destructor destroys it,
    // and AddAttachment adds one icon per attachment that has one.
    smallIcons_ = ImageList_Create(GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), ILC_COLOR32 | ILC_MASK, 4, 4);
    lvAttachments->SetSmallImages(smallIcons_);

    rtfMessage = new TRichEdit(this);
    rtfMessage->SetParent(tsMail);
    rtfMessage->SetName("rtfMessage");
    rtfMessage->SetBounds(8, 218, 448, 146);
    rtfMessage->SetScrollBars(TScrollStyle::ssVertical);
    rtfMessage->SetWantTabs(true);

    popMessage = new TPopupMenu(this);
    popMessage->SetName("popMessage");
    auto item = [this](const char* caption) {
        auto* i = new TMenuItem(this);
        i->SetCaption(caption);
        popMessage->Items()->Add(i);
        return i;
    };
    popMessage_Cut = item("Cu&t");
    popMessage_Copy = item("&Copy");
    popMessage_Paste = item("&Paste");
    popMessage_Font = item("&Font...");
    // The message's own pop-up instead of the edit box's.
    TWndMethod previous = rtfMessage->WindowProc();
    rtfMessage->SetWindowProc([this, previous](TMessage& m) {
        // Every message other than WM_CONTEXTMENU goes on to the edit's previous procedure.
        if (m.Msg != WM_CONTEXTMENU) return previous(m);
        POINT at{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
        // A context menu opened from the keyboard comes with the position -1, -1. The menu then
        // opens at the edit's top-left corner, turned into screen coordinates.
        if (at.x == -1 && at.y == -1) {
            at = {0, 0};
            ::ClientToScreen(rtfMessage->Handle(), &at);
        }
        popMessage->Popup(at.x, at.y);
    });
    // The items are enabled or disabled each time the menu opens, from the current selection and
    // clipboard.
    popMessage->OnPopup = [this](TObject*) { MessagePopup(); };
    popMessage_Cut->OnClick = [this](TObject*) { SendMessageW(rtfMessage->Handle(), WM_CUT, 0, 0); };
    popMessage_Copy->OnClick = [this](TObject*) { SendMessageW(rtfMessage->Handle(), WM_COPY, 0, 0); };
    popMessage_Paste->OnClick = [this](TObject*) { SendMessageW(rtfMessage->Handle(), WM_PASTE, 0, 0); };
    popMessage_Font->OnClick = [this](TObject*) { ChooseFont(); };

    sbMail = new TStatusBar(this);
    sbMail->SetParent(this);
    sbMail->SetName("sbMail");
    // A single panel as wide as the window; SetStatus writes into it.
    sbMail->Panels().Add()->SetWidth(480);

    btnSend->OnClick = [this](TObject*) { Send(); };
    btnAddFile->OnClick = [this](TObject*) { AddFiles(); };
    btnDeleteFile->OnClick = [this](TObject*) { DeleteSelectedAttachments(); };
    btnHelp->OnClick = [](TObject*) { ShowHost().HelpTopic(44); };
    lvAttachments->OnSelectItem = [this](TObject*, TListItem*, bool) { UpdateDeleteButton(); };
    lvAttachments->OnClick = [this](TObject*) { UpdateDeleteButton(); };
    // Leaving the list turns "Delete File" off, unless the focus went to that button itself (a
    // click on it takes the focus first, and a button turned off then would never be pressed).
    TWndMethod listProc = lvAttachments->WindowProc();
    lvAttachments->SetWindowProc([this, listProc](TMessage& m) {
        // The list's own procedure runs first, so the focus change is complete before the button
        // is checked.
        listProc(m);
        if (m.Msg != WM_KILLFOCUS) return;
        const HWND to = reinterpret_cast<HWND>(m.WParam);
        if (!(btnDeleteFile->HandleAllocated() && to == btnDeleteFile->Handle())) btnDeleteFile->SetEnabled(false);
    });
    // The text is set again each time the information page is opened.
    pcMail->OnChange = [this](TObject*) {
        if (pcMail->ActivePage() == tsInformation) ShowInformationText();
    };
}

void TfrmMail::BuildSetupPages() {
    auto group = [this](const char* caption, int y, int h) {
        auto* g = new TGroupBox(this);
        g->SetParent(tsSetup);
        g->SetCaption(caption);
        g->SetBounds(8, y, 448, h);
        return g;
    };
    // SetFocusControl makes a label's & accelerator move the focus to its edit.
    auto row = [this](TWinControl* parent, const char* caption, const char* name, int y, int w) {
        auto* l = new TLabel(this);
        l->SetParent(parent);
        l->SetCaption(caption);
        l->SetBounds(10, y + 3, 150, 16);
        auto* e = new TEdit(this);
        e->SetParent(parent);
        e->SetName(name);
        e->SetBounds(160, y, w, 21);
        l->SetFocusControl(e);
        return e;
    };
    TGroupBox* from = group("Sent From", 8, 132);
    txtUserName = row(from, "Your &Name: ", "txtUserName", 22, 270);
    txtUserEMail = row(from, "Your &E-Mail Address: ", "txtUserEMail", 50, 270);
    auto* note = new TLabel(this);
    note->SetParent(from);
    note->SetAutoSize(false);
    note->SetWordWrap(true);
    note->SetCaption(
        "When the receipient receives your email - this is who it will appear to have been sent by.");
    note->SetBounds(10, 82, 420, 40);
    TGroupBox* server = group("Mail Server Information", 150, 112);
    txtHost = row(server, "&SMTP Server:", "txtHost", 22, 270);
    txtPort = row(server, "&Port: ", "txtPort", 50, 60);
    // Only an initial value: DoShow overwrites it with the stored setting.
    txtPort->SetText("25");
    txtUserID = row(server, "&User ID:", "txtUserID", 78, 270);

    memInformation = new TMemo(this);
    memInformation->SetParent(tsInformation);
    memInformation->SetName("memInformation");
    memInformation->SetReadOnly(true);
    memInformation->SetScrollBars(TScrollStyle::ssVertical);
    memInformation->SetBounds(8, 8, 448, 356);
}

void TfrmMail::ShowInformationText() { memInformation->SetText(kInformationText); }

// ---- attachments -------------------------------------------------------------------------

void TfrmMail::AddAttachment(const std::string& path) {
    TListItem* item = lvAttachments->Items().Add();
    item->SetCaption(FileNameOf(path));
    item->SetSubItem(0, path);
    SHFILEINFOW info{};
    if (SHGetFileInfoW(Utf8ToWide(path).c_str(), 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON | SHGFI_SHELLICONSIZE) &&
        info.hIcon) {
        item->SetImageIndex(ImageList_AddIcon(smallIcons_, info.hIcon));
        DestroyIcon(info.hIcon);
    }
}

// One path per list item, in list order. An item with no sub-item gives an empty path in its
// place, so indexes still match the list.
std::vector<std::string> TfrmMail::AttachmentPaths() const {
    std::vector<std::string> paths;
    for (int i = 0; i < lvAttachments->Items().Count(); ++i)
        paths.push_back(lvAttachments->Items()[i]->SubItems().empty() ? std::string()
                                                                      : lvAttachments->Items()[i]->SubItems()[0]);
    return paths;
}

void TfrmMail::AddFiles() {
    TOpenDialog dialog(nullptr);
    dialog.Options = ofHideReadOnly | ofEnableSizing | ofAllowMultiSelect | ofPathMustExist | ofFileMustExist;
    dialog.Filter = "All files (*.*)|*.*";
    if (!dialog.Execute()) return;
    // With multi-select, Files holds every chosen file, and each is added in turn.
    for (const std::string& f : dialog.Files) AddAttachment(f);
}

// The loop runs backwards so that deleting item i does not shift the items still to be visited.
// With items 0..3 and 1 and 3 selected, 3 goes first, and 1 is still at index 1.
void TfrmMail::DeleteSelectedAttachments() {
    if (sending_) return;
    for (int i = lvAttachments->Items().Count() - 1; i >= 0; --i)
        if (lvAttachments->Items()[i]->Selected()) lvAttachments->Items().Delete(i);
    UpdateDeleteButton();
}

// The button is enabled only when no send is running and at least one item is selected.
void TfrmMail::UpdateDeleteButton() { btnDeleteFile->SetEnabled(!sending_ && lvAttachments->Selected() != nullptr); }

// ---- the message text's pop-up -----------------------------------------------------------

void TfrmMail::MessagePopup() {
    // Cut, Copy and Font need selected text. Paste needs Unicode text on the clipboard.
    const bool selected = rtfMessage->SelLength() > 0;
    popMessage_Cut->SetEnabled(selected);
    popMessage_Copy->SetEnabled(selected);
    popMessage_Font->SetEnabled(selected);
    popMessage_Paste->SetEnabled(IsClipboardFormatAvailable(CF_UNICODETEXT) != 0);
}

void TfrmMail::ChooseFont() {
    // The font goes to the selected text only; the mail itself is sent as plain text.
    TFontDialog dialog(nullptr);
    // The dialog starts from the edit's font, then the selection's font is read over it.
    dialog.Font().Assign(rtfMessage->Font());
    rtfMessage->GetSelectionFont(dialog.Font());
    if (dialog.Execute()) rtfMessage->SetSelectionFont(dialog.Font());
}

// ---- showing and closing -----------------------------------------------------------------

void TfrmMail::DoShow() {
    // The server and sender fields are reloaded on every showing. To and Cc are filled from the
    // settings only while To is empty, so text typed before the window was hidden again survives.
    // The font follows the general preferences when they exist. The Mail page opens with the focus
    // on Subject.
    IShowHost& host = ShowHost();
    txtHost->SetText(host.ReadSetting(Setting::MailHost));
    txtPort->SetText(host.ReadSetting(Setting::MailPort));
    txtUserID->SetText(host.ReadSetting(Setting::MailUserID));
    txtUserName->SetText(host.ReadSetting(Setting::MailUserName));
    txtUserEMail->SetText(host.ReadSetting(Setting::MailUserEMail));
    if (txtRecipient->Text().empty()) {
        txtRecipient->SetText(host.ReadSetting(Setting::MailSendTo));
        txtCC->SetText(host.ReadSetting(Setting::MailCCTo));
    }
    if (Preferences) {
        const TGeneralPreferences& g = Preferences->General();
        Font().SetName(g.FontName());
        Font().SetSize(g.FontSize());
        Font().SetColor(static_cast<TColor>(g.FontColor()));
    }
    Screen->SetCursor(crDefault);
    pcMail->SetActivePage(tsMail);
    FocusControl(txtSubject);
    TForm::DoShow();
}

// Refuses every close while a send is running; otherwise the form's own rules apply.
bool TfrmMail::CloseQuery() { return !sending_ && TForm::CloseQuery(); }

// Stores the setup fields and also To and Cc, which DoShow restores. Subject, body and attachments
// are not stored.
void TfrmMail::DoClose(TCloseAction& action) {
    IShowHost& host = ShowHost();
    host.WriteSetting(Setting::MailHost, txtHost->Text());
    host.WriteSetting(Setting::MailPort, txtPort->Text());
    host.WriteSetting(Setting::MailUserID, txtUserID->Text());
    host.WriteSetting(Setting::MailUserName, txtUserName->Text());
    host.WriteSetting(Setting::MailUserEMail, txtUserEMail->Text());
    host.WriteSetting(Setting::MailSendTo, txtRecipient->Text());
    host.WriteSetting(Setting::MailCCTo, txtCC->Text());
    TForm::DoClose(action);
}

// ---- sending -----------------------------------------------------------------------------

void TfrmMail::SetStatus(const std::string& text) {
    // Every text is also kept in statusHistory_. UpdateWindow repaints the bar at once, so a
    // status set during work on the user-interface thread shows before the message loop runs
    // again.
    statusHistory_.push_back(text);
    sbMail->Panels()[0]->SetText(text);
    if (sbMail->HandleAllocated()) UpdateWindow(sbMail->Handle());
}

// StripLineBreaks runs before the empty test, so a field holding only line breaks counts as empty.
// On failure the message is shown and the field's page and focus are brought forward.
bool TfrmMail::Require(TEdit* field, TTabSheet* page, const std::string& message) {
    if (!MailMime::StripLineBreaks(field->Text()).empty()) return true;
    ShowInfoMessage(message);
    pcMail->SetActivePage(page);
    FocusControl(field);
    return false;
}

// The checks run in order: server, port present, port a number, user ID, name, sender address,
// recipient, then each address. The first failure shows its message and returns false. Only a
// started worker returns true.
bool TfrmMail::Send() {
    if (sending_) return false;
    if (!Require(txtHost, tsSetup, "Please specify an SMTP server name.") ||
        !Require(txtPort, tsSetup, "Please specify a port name."))
        return false;
    // A port that is no number in range is said so here, instead of failing on the connection.
    const std::string portText = txtPort->Text();
    int port = 0;
    size_t used = 0;
    try {
        // stoi throws when there are no digits or the number is out of int range, and used counts
        // the characters it read. "25x" gives used 2, not 3, and is refused. "70000" reads fully
        // but is above 65535.
        port = std::stoi(portText, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used == 0 || used != portText.size() || port < 1 || port > 65535) {
        ShowInfoMessage("The port '" + portText + "' is no number from 1 to 65535.");
        pcMail->SetActivePage(tsSetup);
        FocusControl(txtPort);
        return false;
    }
    if (!Require(txtUserID, tsSetup, "Please specify a user ID.") ||
        !Require(txtUserName, tsSetup, "Please specify your name.") ||
        !Require(txtUserEMail, tsSetup, "Please specify your email address.") ||
        !Require(txtRecipient, tsMail, "Please specify a recipient."))
        return false;
    // Every address must be one the server can take.
    const std::string from = MailMime::StripLineBreaks(txtUserEMail->Text());
    std::vector<std::string> recipients = MailMime::Addresses(txtRecipient->Text());
    for (const std::string& a : MailMime::Addresses(txtCC->Text())) recipients.push_back(a);
    const std::vector<std::string> fromAddresses = MailMime::Addresses(from);
    // The sender must parse to exactly one address, and that address must pass PlainAddress.
    if (fromAddresses.size() != 1 || !MailMime::PlainAddress(fromAddresses[0])) {
        ShowInfoMessage("\"" + from + "\" is not an e-mail address.");
        pcMail->SetActivePage(tsSetup);
        FocusControl(txtUserEMail);
        return false;
    }
    for (const std::string& a : recipients) {
        if (!MailMime::PlainAddress(a)) {
            ShowInfoMessage("\"" + a + "\" is not an e-mail address.");
            pcMail->SetActivePage(tsMail);
            return false;
        }
    }
    if (recipients.empty()) return Require(txtRecipient, tsMail, "Please specify a recipient.");

    SetStatus("Setting up mail");
    TJob job;
    job.window = Handle();
    MailMime::TMessage& m = job.message;
    m.fromName = txtUserName->Text();
    m.fromAddress = fromAddresses[0];
    m.to = txtRecipient->Text();
    m.cc = txtCC->Text();
    m.subject = txtSubject->Text();
    m.body = rtfMessage->Text();
    m.date = DateNow();
    // The message id combines 16 random hex digits, the tick count and the text after the first
    // '@' of the sender address. The boundary gets 24 random digits of its own.
    const std::string fromDomain = m.fromAddress.substr(m.fromAddress.find('@') + 1);
    m.messageId = "<" + RandomHex(16) + "." + std::to_string(GetTickCount()) + "@" + fromDomain + ">";
    m.boundary = "----=_Glimmora_" + RandomHex(24);
    m.mailer = kMailer;
    job.paths = AttachmentPaths();
    // One entry per path, so index i matches paths[i]. Only paths inside a container are looked up
    // here, on this thread; other paths get an empty entry, and the worker reads them itself.
    for (const std::string& path : job.paths)
        job.driveFiles.push_back(fileops::IsContainerPath(path) ? FindDriveFile(path) : TDriveFile{});
    job.smtp.host = MailMime::StripLineBreaks(txtHost->Text());
    job.smtp.port = port;
    job.smtp.heloName = MailMime::StripLineBreaks(txtUserID->Text());
    job.smtp.from = m.fromAddress;
    job.smtp.recipients = recipients;
    // Timeouts and OnStamp are copied at this point, so changes to them during the send do not
    // reach this job.
    job.smtp.timeouts = Timeouts;
    job.stamp = OnStamp;

    Screen->SetCursor(crHourGlass);
    sending_ = true;
    // sending_ must be set before this call, because UpdateDeleteButton reads it to keep Delete
    // File off.
    SetSendingControls(true);
    // A worker from an earlier send may still be joinable even though it ended. Assigning over a
    // joinable std::thread calls terminate, so it is joined first.
    if (worker_.joinable()) worker_.join();
    // Set before the thread starts, because Post reads notify_ from the worker.
    notify_ = job.window;
    try {
        // Creating the thread can throw; the sending state is then undone before the exception
        // goes on.
        worker_ = std::thread([this, job = std::move(job)]() mutable { Run(std::move(job)); });
    } catch (...) {
        sending_ = false;
        Screen->SetCursor(crDefault);
        SetSendingControls(false);
        throw;
    }
    return true;
}

// Send, Add File and the close box are disabled only while a send runs. Delete File follows
// UpdateDeleteButton.
void TfrmMail::SetSendingControls(bool sending) {
    btnSend->SetEnabled(!sending);
    btnAddFile->SetEnabled(!sending);
    UpdateDeleteButton();
    // The close box follows too: a mail half on its way cannot be left.
    if (HandleAllocated())
        EnableMenuItem(GetSystemMenu(Handle(), FALSE), SC_CLOSE, MF_BYCOMMAND | (sending ? MF_GRAYED : MF_ENABLED));
}

// The worker: reads the files, writes the message and sends it; it touches no window.
void TfrmMail::Run(TJob job) {
    // Every path through Run posts exactly one Ended event. The first unreadable attachment stops
    // the job before anything is sent. Any exception becomes a result with TSmtpFailure::Closed
    // and a message, so the window always leaves the sending state.
    TSmtpResult result;
    try {
        Post({TEvent::Status, "Processing attachments", {}});
        for (size_t i = 0; i < job.paths.size(); ++i) {
            const std::string& path = job.paths[i];
            Post({TEvent::Status, "Encoding " + FileNameOf(path), {}});
            MailMime::TAttachment a{FileNameOf(path), {}};
            std::string error;
            const bool inDrive = fileops::IsContainerPath(path);
            // Container paths are read through the entry FindDriveFile prepared; other paths are
            // read straight from disk.
            if (!(inDrive ? ReadDriveFile(job.driveFiles[i], a.data, error) : ReadWholeFile(path, a.data, &error))) {
                result.failure = TSmtpFailure::BadAddress;
                result.message = "The mail was not sent.\r\rThe attachment \"" + path + "\" cannot be read:\r" + error;
                Post({TEvent::Ended, {}, result});
                return;
            }
            job.message.attachments.push_back(std::move(a));
        }
        Post({TEvent::Status, "Attachment encoding complete", {}});
        if (job.stamp) job.stamp(job.message);
        job.smtp.message = MailMime::Build(job.message);
        // The progress callback runs on the worker and only posts status text, for example "1024
        // bytes of 4096 sent.".
        result = SendSmtpMail(job.smtp, [this](const TSmtpProgress& p) {
            switch (p.kind) {
                case TSmtpProgressKind::Resolved: Post({TEvent::Status, "Server resolved.", {}}); break;
                case TSmtpProgressKind::Connected: Post({TEvent::Status, "Connected", {}}); break;
                case TSmtpProgressKind::SendStart: Post({TEvent::Status, "Sending message.", {}}); break;
                case TSmtpProgressKind::Sent:
                    Post({TEvent::Status,
                          std::to_string(p.sent) + " bytes of " + std::to_string(p.total) + " sent.", {}});
                    break;
                case TSmtpProgressKind::Disconnected: Post({TEvent::Status, "Disconnected", {}}); break;
            }
        });
    } catch (const std::bad_alloc&) {
        // Attachments too large to be encoded in the memory there is.
        result = {};
        result.failure = TSmtpFailure::Closed;
        result.message = "The mail was not sent.\r\r" + SysErrorMessage(ERROR_NOT_ENOUGH_MEMORY);
    } catch (const std::exception& e) {
        result = {};
        result.failure = TSmtpFailure::Closed;
        result.message = std::string("The mail was not sent.\r\r") + e.what();
    } catch (...) {
        result = {};
        result.failure = TSmtpFailure::Closed;
        result.message = "The mail was not sent.";
    }
    Post({TEvent::Ended, {}, result});
}

// The lock covers only the queue push; PostMessageW is called outside it. Because DrainEvents
// empties the whole queue, a later message may find nothing left, which is harmless.
void TfrmMail::Post(TEvent e) {
    {
        std::lock_guard<std::mutex> g(lock_);
        events_.push_back(std::move(e));
    }
    // The window was made before the worker started and outlives it (the destructor joins).
    PostMessageW(notify_, WM_MAIL_EVENT, 0, 0);
}

void TfrmMail::WndProc(TMessage& m) {
    if (m.Msg == WM_MAIL_EVENT) {
        DrainEvents();
        return;
    }
    TForm::WndProc(m);
}

// Each event is taken out under the lock and handled after the lock is released. Ended joins the
// worker, and a worker blocked in Post waiting for lock_ would otherwise never finish, so the join
// would never return.
void TfrmMail::DrainEvents() {
    for (;;) {
        TEvent e;
        {
            std::lock_guard<std::mutex> g(lock_);
            if (events_.empty()) return;
            e = std::move(events_.front());
            events_.pop_front();
        }
        if (e.kind == TEvent::Status)
            SetStatus(e.text);
        else
            Ended(e.result);
    }
}

// The join only waits for the worker to return, since Ended is its last post. On success the
// window closes with mrOk, either through the modal loop or through Close, and DoClose then stores
// the fields. A failure leaves the window open: HostNotFound is shown as an error and other
// failures as information. OnSendEnded is called in both cases.
void TfrmMail::Ended(const TSmtpResult& r) {
    if (worker_.joinable()) worker_.join();
    sending_ = false;
    Screen->SetCursor(crDefault);
    SetSendingControls(false);
    if (r.sent) {
        SetStatus("Mail successfully sent");
        AppBeep(MB_OK);
        ShowHost().StatusMessage("Mail successfully sent", -1);
        // The mail went: the window closes (and stores its fields).
        SetModalResult(mrOk);
        if (!Modal()) Close();
    } else {
        SetStatus("Failure");
        if (r.failure == TSmtpFailure::HostNotFound)
            ShowErrorMessage(r.message);
        else
            ShowInfoMessage(r.message);
    }
    if (OnSendEnded) OnSendEnded(r);
}
