// The scan window: the sector map, the report, a progress bar, OK and Cancel. ScanFile runs the
// whole scan of a container that is not mounted and writes its repairs on OK.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileSys/CompoundScan.h"
#include "Platform/ComCtrls.h"
#include "Platform/Forms.h"
#include "Platform/StdCtrls.h"

// The map: 32 cells of 8 × 8 pixels a row, one cell per sector, with a vertical scroll bar.
class TSectorMap : public TCustomControl {
public:
    explicit TSectorMap(TComponent* owner);
    static constexpr int kColumns = 32;
    static constexpr int kCell = 8;
    static COLORREF StateColor(uint8_t state);

    void SetMap(const std::vector<uint8_t>& map);
    void SetState(uint32_t id, uint8_t state);
    const std::vector<uint8_t>& Map() const { return map_; }
    int TopRow() const { return top_; }
    int VisibleRows() const;

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void WndProc(TMessage& m) override;
    void Resize() override;

private:
    void UpdateScrollBar();
    void ScrollTo(int row);
    int Rows() const { return int((map_.size() + kColumns - 1) / kColumns); }

    std::vector<uint8_t> map_;
    int top_ = 0;
};

class TCompoundScan : public TForm {
public:
    explicit TCompoundScan(TComponent* owner);

    TSectorMap* DrawGrid1;
    TMemo* Memo1;
    TProgressBar* ProgressBar1;
    TButton* btnOk;
    TButton* btnCancel;

    // Scans the container file (not mounted), shows the result and writes the repairs when the
    // user presses OK. False when the scan was cancelled before it ended; true otherwise (after
    // OK and after Cancel alike). A version the scan does not know raises before the window shows.
    static bool ScanFile(const std::string& fileName);

    bool OkPressed() const { return ok_; }
    bool CancelPressed() const { return cancel_; }

protected:
    void CreateParams(TCreateParams& params) override;
    void DoClose(TCloseAction& action) override;

private:
    friend class TScanWindowObserver;
    bool ok_ = false;
    bool cancel_ = false;
};
