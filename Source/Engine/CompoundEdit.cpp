/*
 * Builds the sector editor window and runs it. Open holds the file, and GotoSector and SetViewMode
 * choose what to load. Reload reads one sector or a whole chain into buffer_ and keeps a copy in
 * loaded_. The two grids show buffer_ as bytes or as folder records through callbacks that call
 * the cell-text methods here. Grid edits go through the Edit methods, which change only buffer_
 * and enable Save. BtnSaveClick writes buffer_ against loaded_ and then makes the two equal.
 * Execute pumps messages until DoClose marks the form closed.
 */
#include "Engine/CompoundEdit.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "FileSys/CompoundEditCore.h"
#include "FileSys/CompoundWinFile.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

using namespace CompoundEditCore;

namespace {

// The 64-bit value is split into the FILETIME's low and high words. The result has the form
// YYYY-MM-DD hh:mm:ss, and it is empty when the conversion fails.
std::string FileTimeText(uint64_t t) {
    FILETIME ft{DWORD(t), DWORD(t >> 32)};
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(&ft, &st)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond);
    return text;
}

// Uppercase hex with no leading zeros: 255 gives "FF" and 0 gives "0".
std::string Hex(uint64_t v) {
    char t[24];
    std::snprintf(t, sizeof t, "%llX", static_cast<unsigned long long>(v));
    return t;
}

}  // namespace

TSectorUpDown::TSectorUpDown(TComponent* owner, TEdit* buddy) : TWinControl(owner), buddy_(buddy) {}

// The static initializer registers the up-down window class at most once per process, before any
// window of that class is created.
void TSectorUpDown::CreateParams(TCreateParams& params) {
    static const bool ready = [] {
        INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_UPDOWN_CLASS};
        return InitCommonControlsEx(&icc) != FALSE;
    }();
    (void)ready;
    TWinControl::CreateParams(params);
    params.className = UPDOWN_CLASSW;
    // The number is written plainly (no thousands separator): the edit takes decimal digits only.
    params.style |= UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS;
}

// Needs a window handle, so it runs after the window exists. The range from 0 to the largest int
// keeps the arrows from writing a negative sector.
void TSectorUpDown::InitializeWnd() {
    TWinControl::InitializeWnd();
    SendMessageW(Handle(), UDM_SETRANGE32, 0, 0x7FFFFFFF);
    SendMessageW(Handle(), UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy_->Handle()), 0);
}

TCompoundEdit::TCompoundEdit(TComponent* owner) : TForm(owner) {
    SetName("CompoundEdit");
    SetCaption("Compound Edit");
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(854, 480);
    auto label = [this](const char* text, int top) {
        auto* l = new TLabel(this);
        l->SetParent(this);
        l->SetCaption(text);
        l->SetBounds(8, top, 90, 16);
        return l;
    };
    label("Current Sector:", 10);
    LblCurrentSector = label("", 28);
    LblCurrentSector->SetName("LblCurrentSector");
    label("Next Sector:", 52);
    EdtNextSector = new TEdit(this);
    EdtNextSector->SetParent(this);
    EdtNextSector->SetName("EdtNextSector");
    EdtNextSector->SetBounds(8, 70, 74, 21);
    // Text that is no decimal number raises the integer parser's conversion error.
    EdtNextSector->OnChange = [this](TObject*) { GotoSector(StrToInt(EdtNextSector->Text())); };
    UdNextSector = new TSectorUpDown(this, EdtNextSector);
    UdNextSector->SetParent(this);
    UdNextSector->SetName("UdNextSector");
    UdNextSector->SetBounds(82, 70, 16, 21);
    label("View As:", 100);
    CmbViewAs = new TComboBox(this);
    CmbViewAs->SetParent(this);
    CmbViewAs->SetName("CmbViewAs");
    CmbViewAs->SetStyle(TComboBoxStyle::csDropDownList);
    CmbViewAs->SetItems({"Sector", "File", "Folder"});
    CmbViewAs->SetBounds(8, 118, 90, 21);
    CmbViewAs->OnChange = [this](TObject*) { SetViewMode(CmbViewAs->ItemIndex()); };
    BtnSave = new TButton(this);
    BtnSave->SetParent(this);
    BtnSave->SetName("BtnSave");
    BtnSave->SetCaption("&Save");
    BtnSave->SetEnabled(false);
    BtnSave->SetBounds(8, 150, 90, 25);
    BtnSave->OnClick = [this](TObject*) { BtnSaveClick(); };
    BtnExport = new TButton(this);
    BtnExport->SetParent(this);
    BtnExport->SetName("BtnExport");
    BtnExport->SetCaption("&Export");
    BtnExport->SetBounds(8, 180, 90, 25);
    BtnExport->OnClick = [this](TObject*) { BtnExportClick(); };
    DrawGrid1 = new TCellGrid(this);
    DrawGrid1->SetParent(this);
    DrawGrid1->SetName("DrawGrid1");
    // 33 columns in all: column 0 holds the row offset, columns 1 to 16 the bytes in hex, and
    // columns 17 to 32 the same bytes as characters.
    std::vector<int> bytes{64};
    for (int i = 0; i < 16; ++i) bytes.push_back(22);
    for (int i = 0; i < 16; ++i) bytes.push_back(12);
    DrawGrid1->SetColumns(bytes);
    DrawGrid1->SetBounds(106, 8, 740, 424);
    DrawGrid1->CellText = [this](int c, int r) { return ByteCellText(c, r); };
    // Only hex cells over an existing byte can be edited. With a 20-byte buffer, row 2 column 4 is
    // offset 19 and can be edited, while column 5 is offset 20 and cannot.
    DrawGrid1->CanEdit = [this](int c, int r) { return c >= 1 && c <= 16 && size_t(r - 1) * 16 + size_t(c - 1) < buffer_.size(); };
    DrawGrid1->SetCellText = [this](int c, int r, const std::string& t) { SetByteCellText(c, r, t); };
    DrawGrid1->GetEditMask = [](int, int) { return std::string("Aa"); };  // two letters or digits

    DrawGrid2 = new TCellGrid(this);
    DrawGrid2->SetParent(this);
    DrawGrid2->SetName("DrawGrid2");
    // Seven columns, in the order of the headings in EntryCellText.
    DrawGrid2->SetColumns({40, 66, 128, 128, 40, 256, 58});
    DrawGrid2->SetBounds(106, 8, 740, 424);
    DrawGrid2->SetVisible(false);
    DrawGrid2->CellText = [this](int c, int r) { return EntryCellText(c, r); };
    // Only the Size, Filename and Sector columns of existing records can be edited.
    DrawGrid2->CanEdit = [this](int c, int r) { return (c == 1 || c == 5 || c == 6) && uint32_t(r - 1) < EntryCount(buffer_.size()); };
    DrawGrid2->SetCellText = [this](int c, int r, const std::string& t) { SetEntryCellText(c, r, t); };
    DrawGrid2->OnCellContext = [this](int c, int r, POINT p) { EntryContext(c, r, p); };
    auto menu = [this](const char* name, std::initializer_list<const char*> items) {
        auto* pm = new TPopupMenu(this);
        pm->SetName(name);
        for (const char* caption : items) {
            auto* item = new TMenuItem(pm);
            item->SetCaption(caption);
            pm->Items()->Add(item);
        }
        return pm;
    };
    pmSector = menu("pmSector", {"Edit", "Goto"});
    pmSector->Items()->Items(0)->SetDefault(true);
    pmSector->Items()->Items(0)->OnClick = [this](TObject*) { DrawGrid2->EditCell(); };
    // If writing the edit's text already moved to that sector through its change handler, the
    // GotoSector call below returns at once, because the sector is already current.
    pmSector->Items()->Items(1)->OnClick = [this](TObject*) {
        const std::string sector = std::to_string(EntryAt(buffer_, uint32_t(DrawGrid2->Row() - 1)).firstSector);
        EdtNextSector->SetText(sector);
        GotoSector(StrToInt(sector));
    };
    pmSize = menu("pmSize", {"Edit"});
    pmSize->Items()->Items(0)->OnClick = [this](TObject*) { DrawGrid2->EditCell(); };
    pmFilename = menu("pmFilename", {"Edit"});
    pmFilename->Items()->Items(0)->OnClick = [this](TObject*) { DrawGrid2->EditCell(); };
    LblProblem = new TLabel(this);
    LblProblem->SetParent(this);
    LblProblem->SetName("LblProblem");
    LblProblem->SetBounds(106, 438, 740, 16);
    StatusBar1 = new TStatusBar(this);
    StatusBar1->SetParent(this);
    StatusBar1->SetName("StatusBar1");
    StatusBar1->SetSimplePanel(true);
    StatusBar1->SetAlign(alBottom);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Options |= ofOverwritePrompt;
}

void TCompoundEdit::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TCompoundEdit";
}

TCompoundEdit::~TCompoundEdit() = default;

// The form is hidden, not freed. Releasing the file lets others open it for writing, and closed_
// ends Execute's message loop.
void TCompoundEdit::DoClose(TCloseAction& action) {
    closed_ = true;
    action = TCloseAction::caHide;
    file_.reset();  // the drive may be mounted again
}

// Every load and save goes through here, so after the window closes they raise an open error
// instead of using a released handle.
TCompoundWinFile& TCompoundEdit::File() {
    if (!file_) throw EFOpenError("Cannot open file \"" + fileName_ + "\". The sector editor is closed.");
    return *file_;
}

// The old handle is released first, so the same file can be opened again.
void TCompoundEdit::Open(const std::string& fileName) {
    using W = TCompoundWinFile;
    file_.reset();
    fileName_ = fileName;
    StatusBar1->SetSimpleText(fileName_);
    // Held until the window closes. A file that cannot be written (read-only) is still shown,
    // held for reading; a file held elsewhere (a mounted drive) fails both ways.
    try {
        file_ = std::make_unique<W>(fileName_, W::TOpen::Existing, W::TShare::Read, W::TAccess::ReadWrite);
    } catch (const EFOpenError&) {
        file_ = std::make_unique<W>(fileName_, W::TOpen::Existing, W::TShare::Read, W::TAccess::Read);
    }
    // Setting current_ to -1 means GotoSector(0) can never match it and always reloads. The view
    // also returns to Sector mode.
    current_ = -1;
    mode_ = 0;
    CmbViewAs->SetItemIndex(0);
    EdtNextSector->SetText("0");
    GotoSector(0);
}

// Asking for the current sector does nothing, so unsaved edits survive. The edit's text is
// rewritten only when it differs from the number.
void TCompoundEdit::GotoSector(int sector) {
    if (sector == current_) return;
    current_ = sector;
    LblCurrentSector->SetCaption(std::to_string(sector));
    if (EdtNextSector->Text() != std::to_string(sector)) EdtNextSector->SetText(std::to_string(sector));
    BtnSave->SetEnabled(false);
    Reload();
}

// File and Folder both show the chain that starts at the current sector. Moving between those two
// only redraws buffer_ and keeps unsaved edits, while any move to or from Sector reloads. For
// example, 1 to 2 only redraws, but 0 to 2 reloads.
void TCompoundEdit::SetViewMode(int mode) {
    if (mode < 0 || mode > 2 || mode == mode_) return;
    bool sameChain = mode_ != 0 && mode != 0;
    mode_ = mode;
    if (CmbViewAs->ItemIndex() != mode) CmbViewAs->SetItemIndex(mode);
    DrawGrid1->SetVisible(mode_ != 2);
    DrawGrid2->SetVisible(mode_ == 2);
    if (sameChain)
        ShowBuffer();
    else
        Reload();
}

// File() throws before anything changes when the file is no longer held. Only chain loads can
// report a problem, so a sector load clears the label.
void TCompoundEdit::Reload() {
    TCompoundWinFile& file = File();
    BtnSave->SetEnabled(false);  // the bytes shown are the file's again: nothing to save
    std::string problem;
    buffer_ = mode_ == 0 ? LoadSector(file, uint32_t(current_)) : LoadChain(file, uint32_t(current_), problem);
    loaded_ = buffer_;
    LblProblem->SetCaption(problem);
    ShowBuffer();
}

// Each grid keeps at least 2 rows, a header and one data row. For example, 512 bytes give 32 + 1 =
// 33 byte rows, and an empty buffer gives 2.
void TCompoundEdit::ShowBuffer() {
    DrawGrid1->SetRowCount(std::max(int((buffer_.size() + 15) / 16) + 1, 2));
    DrawGrid2->SetRowCount(std::max(int(EntryCount(buffer_.size())) + 1, 2));
    DrawGrid1->Refresh();
    DrawGrid2->Refresh();
}

// The header row labels the hex columns "+0" to "+F", and column 0 shows the row's offset.
// Character columns 17 to 32 map to the same offsets as hex columns 1 to 16: row 3 column 20 is
// offset 32 + 3 = 35. Bytes 32 to 127 are shown as characters and all others as '.'.
std::string TCompoundEdit::ByteCellText(int col, int row) const {
    if (row == 0) return col >= 1 && col <= 16 ? "+" + Hex(uint64_t(col - 1)) : std::string();
    const size_t base = size_t(row - 1) * 16;
    if (col == 0) return Hex(base);
    const size_t at = base + size_t(col <= 16 ? col - 1 : col - 17);
    if (at >= buffer_.size()) return {};
    const uint8_t b = buffer_[at];
    if (col <= 16) {
        char t[4];
        std::snprintf(t, sizeof t, "%02X", b);
        return t;
    }
    return std::string(1, b >= 32 && b <= 127 ? char(b) : '.');
}

// Rows past the last record are blank.
std::string TCompoundEdit::EntryCellText(int col, int row) const {
    static const char* const kHeadings[] = {"Entry", "Size", "Modified", "Created", "Attrib", "Filename", "Sector"};
    if (row == 0) return col < 7 ? kHeadings[col] : "";
    if (uint32_t(row - 1) >= EntryCount(buffer_.size())) return {};
    const TCompoundEntry e = EntryAt(buffer_, uint32_t(row - 1));
    switch (col) {
        case 0: return std::to_string(e.slot);
        case 1: return std::to_string(e.size);
        case 2: return FileTimeText(e.written);
        case 3: return FileTimeText(e.created);
        case 4: return std::to_string(e.attributes);
        case 5: return e.name;
        case 6: return std::to_string(e.firstSector);
        default: return {};
    }
}

// The byte's offset is worked out from row and column the same way CanEdit does it, and "a" or "A"
// store 10.
void TCompoundEdit::SetByteCellText(int col, int row, const std::string& text) {
    // One or two hex digits and nothing else: the parser alone would take a sign or a blank
    // (pasted text passes the cell's key filter), and "-F" would become F1.
    const bool hex = !text.empty() && text.size() <= 2 &&
                     std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (!hex) throw EConvertError("'" + text + "' is not a valid integer value");
    EditByte(size_t(row - 1) * 16 + size_t(col - 1), uint8_t(std::strtoul(text.c_str(), nullptr, 16)));
}

// Filename is compared as text. Size and Sector must be a whole decimal number that fits 32 bits,
// so "4294967296" is rejected. A value equal to the stored one changes nothing and leaves Save as
// it is.
void TCompoundEdit::SetEntryCellText(int col, int row, const std::string& text) {
    const uint32_t entry = uint32_t(row - 1);
    if (col == 5) {
        if (text != EntryAt(buffer_, entry).name) EditEntryName(entry, text);
        return;
    }
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end || v > 0xFFFFFFFFull) throw EConvertError("'" + text + "' is not a valid integer value");
    const TCompoundEntry e = EntryAt(buffer_, entry);
    if (col == 1 && v != e.size) EditEntrySize(entry, uint32_t(v));
    if (col == 6 && v != e.firstSector) EditEntrySector(entry, uint32_t(v));
}

// Sector, Size and Filename each have a menu. Other columns show none.
void TCompoundEdit::EntryContext(int col, int row, POINT screen) {
    (void)row;
    TPopupMenu* menu = col == 6 ? pmSector : col == 1 ? pmSize : col == 5 ? pmFilename : nullptr;
    if (menu) menu->Popup(screen.x, screen.y);
}

// A byte past the buffer, or one equal to its current value, changes nothing, so Save is not
// enabled by it.
void TCompoundEdit::EditByte(size_t offset, uint8_t value) {
    if (offset >= buffer_.size() || buffer_[offset] == value) return;
    buffer_[offset] = value;
    BtnSave->SetEnabled(true);
    ShowBuffer();
}

// This method, like the other entry edits, changes only buffer_. Nothing reaches the file until
// Save.
void TCompoundEdit::EditEntrySize(uint32_t entry, uint32_t size) {
    SetEntrySize(buffer_, entry, size);
    BtnSave->SetEnabled(true);
    ShowBuffer();
}

void TCompoundEdit::EditEntryName(uint32_t entry, const std::string& name) {
    SetEntryName(buffer_, entry, name);
    BtnSave->SetEnabled(true);
    ShowBuffer();
}

void TCompoundEdit::EditEntrySector(uint32_t entry, uint32_t sector) {
    SetEntryFirstSector(buffer_, entry, sector);
    BtnSave->SetEnabled(true);
    ShowBuffer();
}

// When the save succeeds, loaded_ takes the saved bytes, so the next save is compared with what
// the file now holds.
void TCompoundEdit::BtnSaveClick() {
    BtnSave->SetEnabled(false);
    try {
        // Written through the held file, and only over the bytes the view was loaded from.
        TCompoundWinFile& file = File();
        if (!file.Writable())
            throw EWriteError("Cannot write \"" + fileName_ + "\": it can only be read.  Nothing has been saved.");
        if (mode_ == 0)
            SaveSector(file, uint32_t(current_), buffer_, loaded_);
        else
            SaveChain(file, uint32_t(current_), buffer_, loaded_);
    } catch (...) {
        // The edits were not saved: they stay, and so does Save.
        BtnSave->SetEnabled(true);
        throw;
    }
    loaded_ = buffer_;
}

// Exports the bytes as shown, unsaved edits included. An empty buffer still creates an empty file.
void TCompoundEdit::BtnExportClick() {
    // The dialog asks before an existing file is replaced.
    if (!SaveDialog1->Execute()) return;
    TCompoundWinFile out(SaveDialog1->FileName, TCompoundWinFile::TOpen::CreateAlways);
    if (!buffer_.empty()) out.WriteAt(0, buffer_.data(), buffer_.size());
}

// The form is destroyed when this returns, which releases its file. Both paths return true.
bool TCompoundEdit::Execute(const std::string& fileName) {
    auto form = std::make_unique<TCompoundEdit>(nullptr);
    form->Open(fileName);
    if (AskModalService(*form)) return true;  // answered: no window
    form->TForm::Show();
    while (!form->closed_ && !Application->Terminated()) Application->HandleMessage();
    return true;
}
