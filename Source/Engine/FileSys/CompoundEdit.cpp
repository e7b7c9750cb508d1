/*
 * Raw editor for a compound file. It reads one sector, or the chain of sectors that starts at the
 * current sector, into buffer_ through CompoundEditCore. It shows that buffer as 16-byte hex rows,
 * or as a table of directory entries in Folder mode. The Edit methods change only buffer_ and
 * enable Save, and Save writes the buffer back the same way it was read. The file is opened with
 * exclusive access only for each read or write. Execute runs the form as a non-modal window with
 * its own message loop until the window is closed.
 */
#include "Engine/FileSys/CompoundEdit.h"

#include <windows.h>

#include "Engine/FileSys/CompoundEditCore.h"
#include "Engine/FileSys/CompoundWinFile.h"
#include "Platform/Application.h"
#include "Platform/Dialogs.h"
#include "Platform/SysUtils.h"

using namespace CompoundEditCore;

namespace {

// Uppercase hex without a prefix or padding; 24 characters hold any 64-bit value's 16 digits.
std::string Hex(uint64_t v) {
    char t[24];
    std::snprintf(t, sizeof t, "%llX", static_cast<unsigned long long>(v));
    return t;
}

}  // namespace

TCompoundEdit::TCompoundEdit(TComponent* owner) : TForm(owner) {
    SetName("CompoundEdit");
    SetCaption("Compound Edit");
    SetBorderIcons(biSystemMenu | biMinimize);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(760, 460);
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
    EdtNextSector->SetBounds(8, 70, 90, 21);
    EdtNextSector->OnChange = [this](TObject*) {
        // Only a decimal number moves; anything else waits for the typing to go on.
        const std::string t = EdtNextSector->Text();
        // Nine digits at most keeps stoi within int: 999999999 is below 2147483647.
        if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != std::string::npos) return;
        GotoSector(std::stoi(t));
    };
    label("View As:", 100);
    CmbViewAs = new TComboBox(this);
    CmbViewAs->SetParent(this);
    CmbViewAs->SetName("CmbViewAs");
    CmbViewAs->SetStyle(TComboBoxStyle::csDropDownList);
    CmbViewAs->SetItems({"Sector", "File", "Folder"});
    CmbViewAs->SetBounds(8, 118, 90, 21);
    // SetViewMode ignores out-of-range indices, including -1 for no selection.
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
    // Both views share the same bounds; visibility decides which one is seen (Folder mode shows
    // DrawGrid2).
    for (TMemo** m : {&DrawGrid1, &DrawGrid2}) {
        *m = new TMemo(this);
        (*m)->SetParent(this);
        (*m)->SetReadOnly(true);
        (*m)->SetWordWrap(false);
        (*m)->SetScrollBars(TScrollStyle::ssBoth);
        (*m)->Font().SetName("Courier New");
        (*m)->SetBounds(106, 8, 646, 424);
    }
    DrawGrid1->SetName("DrawGrid1");
    DrawGrid2->SetName("DrawGrid2");
    DrawGrid2->SetVisible(false);
    LblProblem = new TLabel(this);
    LblProblem->SetParent(this);
    LblProblem->SetName("LblProblem");
    LblProblem->SetBounds(106, 438, 646, 16);
    SaveDialog1 = new TSaveDialog(this);
    SaveDialog1->Options |= ofOverwritePrompt;
}

void TCompoundEdit::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    // Gives the form's window the fixed class name TCompoundEdit in place of the one set by the
    // base.
    params.className = L"TCompoundEdit";
}

void TCompoundEdit::DoClose(TCloseAction& action) {
    closed_ = true;
    // Hides instead of freeing; the loop in Execute sees closed_ and ends, and the unique_ptr
    // frees the form.
    action = TCloseAction::caHide;
}

void TCompoundEdit::Open(const std::string& fileName) {
    fileName_ = fileName;
    { TCompoundWinFile probe(fileName_, TCompoundWinFile::TOpen::Existing); }  // a mounted drive fails here
    mode_ = 0;
    CmbViewAs->SetItemIndex(0);
    EdtNextSector->SetText("0");
    GotoSector(0);
}

void TCompoundEdit::GotoSector(int sector) {
    // Selecting the current sector again neither reloads nor discards unsaved edits.
    if (sector == current_) return;
    current_ = sector;
    LblCurrentSector->SetCaption(std::to_string(sector));
    // Moving discards pending edits, so Save goes off until the next edit.
    BtnSave->SetEnabled(false);
    Reload();
}

void TCompoundEdit::SetViewMode(int mode) {
    if (mode < 0 || mode > 2 || mode == mode_) return;
    // File and Folder both read the same chain, so switching between them only redraws. Any switch
    // to or from Sector mode reads the file again.
    bool sameChain = mode_ != 0 && mode != 0;
    mode_ = mode;
    DrawGrid1->SetVisible(mode_ != 2);
    DrawGrid2->SetVisible(mode_ == 2);
    if (sameChain)
        ShowBuffer();
    else
        Reload();
}

void TCompoundEdit::Reload() {
    // The file is open only while it is read.
    TCompoundWinFile file(fileName_, TCompoundWinFile::TOpen::Existing);
    std::string problem;
    // Mode 0 reads the single sector. Both chain modes read from current_ onward, and a problem
    // text found on the way is shown under the view; it is empty when none was reported.
    buffer_ = mode_ == 0 ? LoadSector(file, uint32_t(current_)) : LoadChain(file, uint32_t(current_), problem);
    LblProblem->SetCaption(problem);
    ShowBuffer();
}

void TCompoundEdit::ShowBuffer() {
    std::vector<std::string> rows;
    if (mode_ != 2) {
        // One row per started 16 bytes: 512 bytes give 32 rows, and 520 give 33.
        for (size_t r = 0; r * 16 < buffer_.size(); ++r) rows.push_back(DumpRow(buffer_, r));
        DrawGrid1->SetLines(rows);
        return;
    }
    rows.push_back("Entry  Size        Modified          Created           Attrib  Filename  Sector");
    // Entry rows are built from the same chain buffer that File mode shows as hex.
    for (uint32_t i = 0; i < EntryCount(buffer_.size()); ++i) {
        TCompoundEntry e = EntryAt(buffer_, i);
        // Times are shown as raw hex numbers and the attributes in decimal.
        rows.push_back(std::to_string(e.slot) + "  " + std::to_string(e.size) + "  " + Hex(e.written) + "  " +
                       Hex(e.created) + "  " + std::to_string(e.attributes) + "  " + e.name + "  " +
                       std::to_string(e.firstSector));
    }
    DrawGrid2->SetLines(rows);
}

void TCompoundEdit::EditByte(size_t offset, uint8_t value) {
    // An offset past the buffer, or an unchanged value, leaves Save as it was.
    if (offset >= buffer_.size() || buffer_[offset] == value) return;
    buffer_[offset] = value;
    // Unlike EditByte, the entry editors enable Save without checking whether anything changed.
    BtnSave->SetEnabled(true);
    ShowBuffer();
}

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

void TCompoundEdit::BtnSaveClick() {
    BtnSave->SetEnabled(false);
    TCompoundWinFile file(fileName_, TCompoundWinFile::TOpen::Existing);
    // Writes back in the shape it was read: one sector in mode 0, otherwise along the chain from
    // current_.
    if (mode_ == 0)
        SaveSector(file, uint32_t(current_), buffer_);
    else
        SaveChain(file, uint32_t(current_), buffer_);
}

void TCompoundEdit::BtnExportClick() {
    // The dialog asks before an existing file is replaced.
    if (!SaveDialog1->Execute()) return;
    TCompoundWinFile out(SaveDialog1->FileName, TCompoundWinFile::TOpen::CreateAlways);
    // CreateAlways has already truncated the file, so an empty buffer exports an empty file.
    if (!buffer_.empty()) out.WriteAt(0, buffer_.data(), buffer_.size());
}

bool TCompoundEdit::Execute(const std::string& fileName) {
    auto form = std::make_unique<TCompoundEdit>(nullptr);
    form->Open(fileName);
    // Returns true on both paths.
    if (AskModalService(*form)) return true;  // answered: no window
    form->TForm::Show();
    while (!form->closed_ && !Application->Terminated()) Application->HandleMessage();
    return true;
}
