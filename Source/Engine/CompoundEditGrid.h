// A grid of text cells for the sector editor: a heading row and a first column on silver, the
// rest from a text callback, a vertical scroll bar, a selected cell, and an in-place editor that
// F2 or a double click opens on a cell the owner allows; Enter stores the text, Escape drops it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/StdCtrls.h"

class TCellGrid : public TCustomControl {
public:
    explicit TCellGrid(TComponent* owner);

    void SetColumns(std::vector<int> widths);
    int ColCount() const { return int(widths_.size()); }
    int ColWidth(int col) const { return widths_.at(size_t(col)); }
    void SetRowCount(int rows);  // the heading row included
    int RowCount() const { return rows_; }
    static constexpr int kRowHeight = 16;

    std::function<std::string(int col, int row)> CellText;
    std::function<bool(int col, int row)> CanEdit;
    // The edit mask of a cell's editor: one character per place, "A" a letter or digit that must
    // be there, "a" one that may be; empty for free text.
    std::function<std::string(int col, int row)> GetEditMask;
    // Stores an edited text; raising keeps the editor open on the text.
    std::function<void(int col, int row, const std::string& text)> SetCellText;
    // A right click on a cell (the cell is selected first); `screen` is where the menu goes.
    std::function<void(int col, int row, POINT screen)> OnCellContext;

    int Col() const { return col_; }
    int Row() const { return row_; }
    void Select(int col, int row);
    // Opens the editor on the selected cell when the owner allows; true when it did.
    bool EditCell();
    bool Editing() const { return editor_ && editor_->Visible(); }
    TEdit* Editor() const { return editor_; }
    // Enter and Escape of the editor.
    void CommitEdit();
    void CancelEdit();
    void Refresh() { Invalidate(); }

protected:
    void CreateParams(TCreateParams& params) override;
    void Paint() override;
    void WndProc(TMessage& m) override;
    void Resize() override;

private:
    RECT CellRect(int col, int row) const;
    bool CellAt(int x, int y, int& col, int& row) const;
    int VisibleRows() const;
    void ScrollTo(int top);
    void UpdateScrollBar();

    std::vector<int> widths_;
    int rows_ = 2;
    int top_ = 1;  // the first data row shown under the heading
    int col_ = 1, row_ = 1;
    TEdit* editor_ = nullptr;
    std::string editMask_;  // of the cell being edited
};
