/*
 * Scans a container file that is not mounted, shows the scan live and writes its repairs only when
 * the user presses OK. ScanFile checks the version word at the start of the file, wraps the file
 * in a cached write stream and runs ScanCompound with a TScanWindowObserver. The observer paints
 * each changed sector cell at once, but updates the report and the progress bar and pumps the
 * window's messages at most every kRefreshMs. Lost files go to new files on disk through
 * TDiskLostFiles. The buttons and the close box only set ok_ or cancel_, which the observer and
 * ScanFile poll.
 */
#include "Engine/CompoundScanForm.h"

#include <windows.h>

#include <algorithm>

#include "Engine/RowScroll.h"
#include "FileSys/CompoundFormat.h"
#include "FileSys/CompoundWinFile.h"
#include "Platform/Application.h"
#include "Platform/Clock.h"
#include "Platform/Dialogs.h"
#include "Platform/GdiGuards.h"
#include "Platform/TaskWindows.h"

namespace {

// Cancelled checks this gap, so with 50 ms the report, the bar and the message pump run at most
// about twenty times a second, however fast sectors change.
constexpr uint32_t kRefreshMs = 50;  // the window catches up at most this often while scanning

// Lost files are new files beside the container, never replacing one.
class TDiskLostFiles : public ICompoundLostFiles {
public:
    class TFile : public IFile {
    public:
        explicit TFile(const std::string& path) : file_(path, TCompoundWinFile::TOpen::CreateNew) {}
        // Pieces land back to back: appending 512 and then 100 bytes writes at offsets 0 and 512
        // and leaves at_ at 612.
        void Append(const uint8_t* bytes, size_t count) override {
            file_.WriteAt(at_, bytes, count);
            at_ += count;
        }

    private:
        TCompoundWinFile file_;
        uint64_t at_ = 0;
    };
    // Any existing entry counts, file or folder, since only INVALID_FILE_ATTRIBUTES is tested; the
    // UTF-8 path is widened first.
    bool Exists(const std::string& path) override { return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::unique_ptr<IFile> Create(const std::string& path) override { return std::make_unique<TFile>(path); }
};

}  // namespace

// ---- the map ----------------------------------------------------------------------

TSectorMap::TSectorMap(TComponent* owner) : TCustomControl(owner) {}

void TSectorMap::CreateParams(TCreateParams& params) {
    TCustomControl::CreateParams(params);
    // The map keeps its own vertical bar, which UpdateScrollBar sizes and ScrollTo moves.
    params.style |= WS_VSCROLL;
    params.exStyle |= WS_EX_CLIENTEDGE;
}

COLORREF TSectorMap::StateColor(uint8_t state) {
    switch (state) {
        case ssUnreached: return RGB(0xC0, 0xC0, 0xC0);
        case ssFree: return RGB(0xFF, 0xFF, 0x00);
        case ssUsed: return RGB(0x00, 0xFF, 0x00);
        case ssLost: return RGB(0xFF, 0x00, 0x00);
        case ssFound: return RGB(0x00, 0x00, 0xFF);
        default: return RGB(0x80, 0x80, 0x80);
    }
}

// Only whole 8-pixel rows count, with at least 1 so that scroll sums never get a zero page: a
// client height of 328 gives 41 rows.
int TSectorMap::VisibleRows() const {
    RECT r = ClientRect();
    return std::max<int>(1, (r.bottom - r.top) / kCell);
}

void TSectorMap::SetMap(const std::vector<uint8_t>& map) {
    map_ = map;
    // Keeps the top row valid when the new map is shorter: with 100 rows and 41 visible the top is
    // at most 59; an empty map brings it to 0.
    top_ = std::min(top_, std::max(0, Rows() - VisibleRows()));
    UpdateScrollBar();
    Invalidate();
}

void TSectorMap::SetState(uint32_t id, uint8_t state) {
    if (id >= map_.size() || map_[id] == state) return;
    map_[id] = state;
    int row = int(id / kColumns);
    // The same bound as Paint, which draws one extra row for a partly shown bottom row; cells
    // outside it wait for the next full paint.
    if (!HandleAllocated() || row < top_ || row >= top_ + VisibleRows() + 1) return;
    // A cell on screen is painted at once.
    HDC dc = GetDC(Handle());
    if (!dc) return;
    HBRUSH brush = CreateSolidBrush(StateColor(state));
    // Sector 70 is column 6 of row 2, so with top_ at 0 its cell starts at x 48, y 16.
    RECT cell{int(id % kColumns) * kCell, (row - top_) * kCell, 0, 0};
    cell.right = cell.left + kCell;
    cell.bottom = cell.top + kCell;
    FillRect(dc, &cell, brush);
    DeleteObject(brush);
    ReleaseDC(Handle(), dc);
}

void TSectorMap::Paint() {
    HDC dc = Canvas().Handle();
    RECT client = ClientRect();
    // An empty map shows a black field; otherwise the space past the last cell has the button face
    // colour.
    HBRUSH back = CreateSolidBrush(map_.empty() ? RGB(0, 0, 0) : GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, back);
    DeleteObject(back);
    int rows = VisibleRows() + 1;
    for (int r = 0; r < rows; ++r) {
        size_t first = size_t(top_ + r) * kColumns;
        if (first >= map_.size()) break;
        for (int c = 0; c < kColumns && first + c < map_.size(); ++c) {
            HBRUSH b = CreateSolidBrush(StateColor(map_[first + c]));
            RECT cell{c * kCell, r * kCell, c * kCell + kCell, r * kCell + kCell};
            FillRect(dc, &cell, b);
            DeleteObject(b);
        }
    }
}

void TSectorMap::Resize() {
    TCustomControl::Resize();
    UpdateScrollBar();
}

void TSectorMap::UpdateScrollBar() {
    if (!HandleAllocated()) return;
    // The range covers every row and the page is the visible rows; SIF_DISABLENOSCROLL greys the
    // bar instead of hiding it when all rows fit.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, std::max(0, Rows() - 1),
                  UINT(VisibleRows()), top_, 0};
    SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void TSectorMap::ScrollTo(int row) {
    // The top is clamped so that the last page stays full: 100 rows with 41 visible stop at 59.
    row = std::clamp(row, 0, std::max(0, Rows() - VisibleRows()));
    if (row == top_) return;
    top_ = row;
    UpdateScrollBar();
    Invalidate();
}

void TSectorMap::WndProc(TMessage& m) {
    // When ScrolledTopRow turns the message into a new top row, the message is handled here with
    // result 0; anything else reaches the base control.
    if (std::optional<int> top = ScrolledTopRow(Handle(), m.Msg, m.WParam, top_, VisibleRows(), 0, Rows())) {
        ScrollTo(*top);
        m.Result = 0;
        return;
    }
    TCustomControl::WndProc(m);
}

// ---- the window ----------------------------------------------------------------------

TCompoundScan::TCompoundScan(TComponent* owner) : TForm(owner) {
    SetName("CompoundScan");
    SetCaption("ZododizArir");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(0);
    SetPosition(TPosition::poScreenCenter);
    SetClientSize(706, 380);

    DrawGrid1 = new TSectorMap(this);
    DrawGrid1->SetParent(this);
    DrawGrid1->SetName("DrawGrid1");
    // Room for 32 cells of 8 pixels plus the scroll bar and 4 pixels for the client edge.
    DrawGrid1->SetBounds(8, 8, TSectorMap::kColumns * TSectorMap::kCell + GetSystemMetrics(SM_CXVSCROLL) + 4, 332);

    Memo1 = new TMemo(this);
    Memo1->SetParent(this);
    Memo1->SetName("Memo1");
    Memo1->SetReadOnly(true);
    Memo1->SetWordWrap(false);
    Memo1->SetScrollBars(TScrollStyle::ssBoth);
    Memo1->SetBounds(290, 8, 408, 332);

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetParent(this);
    ProgressBar1->SetName("ProgressBar1");
    ProgressBar1->SetStep(1);
    ProgressBar1->SetBounds(8, 350, 528, 20);

    btnOk = new TButton(this);
    btnOk->SetParent(this);
    btnOk->SetName("btnOk");
    btnOk->SetCaption("OK");
    btnOk->SetDefault(true);
    // OK stays disabled until ScanFile has a finished scan.
    btnOk->SetEnabled(false);
    btnOk->SetBounds(542, 348, 75, 25);
    // The buttons only set flags; the observer and the wait loop in ScanFile poll them.
    btnOk->OnClick = [this](TObject*) { ok_ = true; };

    btnCancel = new TButton(this);
    btnCancel->SetParent(this);
    btnCancel->SetName("btnCancel");
    btnCancel->SetCaption("Cancel");
    btnCancel->SetCancel(true);
    btnCancel->SetBounds(623, 348, 75, 25);
    btnCancel->OnClick = [this](TObject*) { cancel_ = true; };
}

void TCompoundScan::CreateParams(TCreateParams& params) {
    TForm::CreateParams(params);
    params.className = L"TCompoundScan";
}

void TCompoundScan::DoClose(TCloseAction& action) {
    // Closing the window (Alt+F4) is Cancel; the window itself goes with ScanFile.
    cancel_ = true;
    // The close is refused so the form outlives it; ScanFile hides the form and its unique_ptr
    // destroys it.
    action = TCloseAction::caNone;
}

// Keeps the window up to date while the scan runs: cells at once, the report, the progress bar
// and the window's messages at most every kRefreshMs.
class TScanWindowObserver : public ICompoundScanObserver {
public:
    explicit TScanWindowObserver(TCompoundScan& form) : form_(form) {}

    void MapChanged(const std::vector<uint8_t>& map, uint32_t total) override {
        form_.DrawGrid1->SetMap(map);
        // At least 1, so a total of zero still gives the bar a valid range.
        form_.ProgressBar1->SetMax(int(std::max<uint32_t>(total, 1)));
    }
    void SectorChanged(uint32_t id, uint8_t state) override {
        form_.DrawGrid1->SetState(id, state);
        // Each change counts as one step of progress, whatever the sector.
        ++steps_;
    }
    void Reported(const std::string& line) override {
        lines_.push_back(line);
        dirty_ = true;
    }
    bool Cancelled() override {
        uint32_t now = TickCount();
        // The difference is unsigned, so it stays right when a 32-bit tick counter wraps.
        if (now - last_ >= kRefreshMs) {
            last_ = now;
            Catch();
            // Pumping messages here is what lets Cancel, the close box and repaints act during the
            // scan.
            Application->ProcessMessages();
        }
        return form_.cancel_ || Application->Terminated();
    }
    // Brings the report and the progress bar up to date.
    void Catch() {
        if (dirty_) {
            form_.Memo1->SetLines(lines_);
            dirty_ = false;
        }
        // steps_ can outrun the total when a sector changes more than once, so the position is
        // capped at the bar's maximum.
        form_.ProgressBar1->SetPosition(int(std::min<uint64_t>(steps_, uint64_t(form_.ProgressBar1->Max()))));
    }

private:
    TCompoundScan& form_;
    std::vector<std::string> lines_;
    bool dirty_ = false;
    uint64_t steps_ = 0;
    uint32_t last_ = TickCount();
};

bool TCompoundScan::ScanFile(const std::string& fileName) {
    // The container is held exclusively for the whole run; errors of the file pass to the caller.
    auto file = std::make_shared<TCompoundWinFile>(fileName, TCompoundWinFile::TOpen::Existing);
    {
        uint8_t version[4] = {};
        file->ReadAt(0, version, 4);
        uint32_t v = GetU32(version);
        // A version outside kVersion2 to kVersion raises before the form exists, so no window
        // shows.
        if (v < Compound::kVersion2 || v > Compound::kVersion) throw Exception("Invalid Stealth Version");
    }
    // Every write of the scan goes through this stream; nothing reaches the file until Flush.
    auto held = std::make_unique<TCachedWriteFileStream>(file);
    auto form = std::make_unique<TCompoundScan>(nullptr);
    TScanWindowObserver observer(*form);
    TDiskLostFiles lost;
    TCompoundScanResult result;
    {
        // The other task windows are disabled only for this block, and are enabled again on the
        // early return too.
        TTaskWindowsDisabled others;
        form->Show();
        result = ScanCompound(*held, fileName, lost, &observer);
        // Shows report lines held back by the throttle before the final report replaces them.
        observer.Catch();
        form->Memo1->SetLines(result.report);
        form->DrawGrid1->SetMap(result.map);
        // A cancelled scan returns before any flush, with OK never enabled.
        if (result.cancelled) return false;  // nothing written; the window and the file go
        form->ProgressBar1->SetPosition(form->ProgressBar1->Max());
        form->btnOk->SetEnabled(true);
        if (result.modified)
            AppMessageBox("Done. There were errors detected.", "", MB_OK | MB_ICONWARNING);
        else
            AppMessageBox("Done. No errors were found.", "", MB_OK | MB_ICONINFORMATION);
        // When AskModalService yields an answer it decides the outcome: mrOk means OK, any other
        // result means Cancel.
        if (std::optional<int> answer = AskModalService(*form)) {
            form->ok_ = *answer == mrOk;
            form->cancel_ = !form->ok_;
        }
        while (!form->ok_ && !form->cancel_ && !Application->Terminated()) Application->HandleMessage();
        form->Hide();
    }
    // Only OK writes the repairs; Cancel skips the flush and still returns true.
    if (form->ok_) held->Flush();
    return true;
}
