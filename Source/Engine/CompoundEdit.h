// The sector editor: one sector, one chain's bytes or a folder's records of a container file
// that is not mounted, with byte and entry edits written back on Save and the bytes exported.
// The file is held open from Open until the window closes: others may read it meanwhile, but
// nothing else can write it or mount it, so what the editor shows stays what the file holds.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Engine/CompoundEditGrid.h"
#include "Platform/ComCtrls.h"
#include "Platform/CommonDialogs.h"
#include "Platform/Forms.h"
#include "Platform/Menus.h"
#include "Platform/StdCtrls.h"

class TCompoundWinFile;

// The arrows beside the sector number: each step writes the next number (from 0) into the edit
// it is bound to, which goes to that sector as typing does.
class TSectorUpDown : public TWinControl {
public:
    TSectorUpDown(TComponent* owner, TEdit* buddy);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;

private:
    TEdit* buddy_;
};

class TCompoundEdit : public TForm {
public:
    explicit TCompoundEdit(TComponent* owner);
    ~TCompoundEdit() override;

    TLabel* LblCurrentSector;
    TEdit* EdtNextSector;
    TSectorUpDown* UdNextSector;  // its arrows
    TComboBox* CmbViewAs;  // "Sector", "File", "Folder"
    TButton* BtnSave;
    TButton* BtnExport;
    TCellGrid* DrawGrid1;  // the bytes: offset, 16 in hex, the same 16 as characters (Sector and File)
    TCellGrid* DrawGrid2;  // the records (Folder)
    TPopupMenu* pmSector;  // "Edit", "Goto"
    TPopupMenu* pmSize;    // "Edit"
    TPopupMenu* pmFilename;
    TLabel* LblProblem;    // why a chain ended early
    TStatusBar* StatusBar1;  // the file shown
    TSaveDialog* SaveDialog1;

    // Shows the editor on the file until it is closed; true.
    static bool Execute(const std::string& fileName);

    // Holds the file (for reading and writing, or for reading only when it cannot be written) and
    // shows sector 0. A file held elsewhere (a mounted drive) raises EFOpenError.
    void Open(const std::string& fileName);
    // True while the window holds its file.
    bool Holding() const { return file_ != nullptr; }
    void GotoSector(int sector);
    void SetViewMode(int mode);  // 0 Sector, 1 File, 2 Folder
    const std::vector<uint8_t>& Buffer() const { return buffer_; }
    int CurrentSector() const { return current_; }
    // Edits of the shown bytes; Save writes them.
    void EditByte(size_t offset, uint8_t value);
    void EditEntrySize(uint32_t entry, uint32_t size);
    void EditEntryName(uint32_t entry, const std::string& name);
    void EditEntrySector(uint32_t entry, uint32_t sector);
    void BtnSaveClick();
    void BtnExportClick();
    // The texts the grids show and take.
    std::string ByteCellText(int col, int row) const;
    std::string EntryCellText(int col, int row) const;
    void SetByteCellText(int col, int row, const std::string& text);
    void SetEntryCellText(int col, int row, const std::string& text);

protected:
    void CreateParams(TCreateParams& params) override;
    void DoClose(TCloseAction& action) override;

private:
    void Reload();
    void ShowBuffer();
    void EntryContext(int col, int row, POINT screen);
    TCompoundWinFile& File();
    std::string fileName_;
    std::unique_ptr<TCompoundWinFile> file_;
    std::vector<uint8_t> buffer_;
    std::vector<uint8_t> loaded_;  // the shown bytes as the file holds them: as read, or as saved last
    int mode_ = 0;
    int current_ = -1;
    bool closed_ = false;
};
