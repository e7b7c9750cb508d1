// The toolbar: a tool window that lays its controls out in one row when docked and in wrapped
// lines when floating, and can be resized while floating among the sizes its wrapping allows.
#pragma once

#include "Components/TBDock.h"

class TToolbar : public TCustomToolWindow {
public:
    explicit TToolbar(TComponent* owner);
    ~TToolbar() override;

    // The wrap width of the floating layout; 0 keeps everything on one line.
    int FloatingRightX() const { return floatingRightX_; }
    void SetFloatingRightX(int v);

    SIZE OrderControls(bool canMove, TDockType type, TDock* dock) override;
    int GetBarSize(TDockType type) override;
    void ReadPositionData(const std::function<int(const std::string&, int)>& readInt) override;
    void WritePositionData(const std::function<void(const std::string&, int)>& writeInt) override;

    // A press on the toolbar's surface (or on a separator, which passes it on).
    void SurfacePressed(int x, int y, bool doubleClick);
    const std::vector<TLineSeparator>& LineSeparators() const { return lineSeparators_; }

protected:
    void Paint() override;
    // A control that joins the toolbar, or is shown or hidden on it, re-arranges the toolbar.
    void AlignControls(TControl* pinned) override;
    // A control that leaves it re-arranges it too.
    void ControlRemoved(TControl* control) override;
    void ResizeBegin(int hitCode) override;
    void ResizeTrack(RECT& r, const RECT& original) override;
    void ResizeEnd(bool accept) override;

private:
    std::vector<TLayoutItem> Items(std::vector<TControl*>& controls) const;

    int floatingRightX_ = 0;
    std::vector<TLineSeparator> lineSeparators_;
    // While a floating resize is tracked.
    int sizingEdge_ = 0;
    std::vector<TFloatingSize> sizes_;
    int chosenRightX_ = 0;
};

class TToolbarSep : public TGraphicControl {
public:
    explicit TToolbarSep(TComponent* owner);
    void SetParent(TWinControl* parent) override;
    bool Blank() const { return blank_; }
    void SetBlank(bool v);
    int SizeHorz() const { return sizeHorz_; }
    void SetSizeHorz(int v);
    int SizeVert() const { return sizeVert_; }
    void SetSizeVert(int v);

protected:
    void Paint() override;
    void WndProc(TMessage& m) override;

private:
    bool blank_ = false;
    int sizeHorz_ = 6, sizeVert_ = 6;
};
