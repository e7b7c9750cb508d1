// Common controls: the status bar.
#pragma once

#include <memory>
#include <vector>

#include "Platform/Controls.h"

class TStatusBar;

enum class TStatusPanelStyle { psText, psOwnerDraw };
enum class TStatusPanelBevel { pbNone, pbLowered, pbRaised };

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar& bar) : bar_(bar) {}
    TStatusPanel(const TStatusPanel&) = delete;
    TStatusPanel& operator=(const TStatusPanel&) = delete;

    int Index() const;
    int Width() const { return width_; }
    void SetWidth(int w);
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel b);
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle s);

private:
    void Changed(bool widths);
    TStatusBar& bar_;
    int width_ = 50;
    std::string text_;
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = TStatusPanelBevel::pbLowered;
    TStatusPanelStyle style_ = TStatusPanelStyle::psText;
};

class TStatusPanels {
public:
    explicit TStatusPanels(TStatusBar& bar) : bar_(bar) {}
    int Count() const { return static_cast<int>(items_.size()); }
    TStatusPanel* Items(int index) const;  // EListError when out of range
    TStatusPanel* operator[](int index) const { return Items(index); }
    TStatusPanel* Add();
    TStatusPanel* Insert(int index);
    void Delete(int index);
    void Clear();
    int IndexOf(const TStatusPanel* panel) const;
    // Changes between these two reach the window once, at the end.
    void BeginUpdate() { ++updating_; }
    void EndUpdate();

private:
    friend class TStatusPanel;
    void Changed();
    TStatusBar& bar_;
    std::vector<std::unique_ptr<TStatusPanel>> items_;
    int updating_ = 0;
};

using TDrawPanelEvent = std::function<void(TStatusBar* bar, TStatusPanel* panel, const RECT& r)>;

// The status bar (msctls_statusbar32), aligned to the bottom. The last panel reaches to the
// right edge; SimplePanel shows one text over the whole bar instead of the panels.
class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels& Panels() { return panels_; }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v);
    const std::string& SimpleText() const { return simpleText_; }
    void SetSimpleText(const std::string& text);
    bool SizeGrip() const { return sizeGrip_; }
    void SetSizeGrip(bool v);
    // The area of a panel in the bar's client coordinates (empty before the window exists).
    RECT PanelRect(int index);
    // The width a panel needs to show `text` whole in the bar's font: the text and the panel's
    // borders and margins.
    int PanelWidthFor(const std::string& text);
    // Owner-drawn panels paint on this canvas in OnDrawPanel.
    TCanvas& Canvas() { return canvas_; }
    TDrawPanelEvent OnDrawPanel;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    void FontChanged() override;

private:
    friend class TStatusPanels;
    friend class TStatusPanel;
    void UpdatePanels(bool widths);
    void UpdatePanel(int index);
    void AdjustHeight();

    TStatusPanels panels_{*this};
    bool simplePanel_ = false;
    std::string simpleText_;
    bool sizeGrip_ = true;
    TCanvas canvas_;
};

// An animation control (SysAnimate32) that plays one of the shell's common clips, taken from
// shell32's resources by number, over and over from when its window is made. The control stays
// empty when the clip cannot be opened.
class TAnimate : public TWinControl {
public:
    TAnimate(TComponent* owner, int shellClip);
    // Whether the clip could be opened, and whether it is playing now.
    bool Opened() const { return opened_; }
    bool Playing() const { return playing_; }
    void Stop();

protected:
    void CreateParams(TCreateParams& p) override;
    void InitializeWnd() override;

private:
    int clip_;
    bool opened_ = false;
    bool playing_ = false;
};

// A progress bar (msctls_progress32).
class TProgressBar : public TWinControl {
public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v) { SetRange(v, max_); }
    void SetMax(int v) { SetRange(min_, v); }
    void SetRange(int min, int max);
    int Position() const;
    void SetPosition(int v);
    int Step() const { return step_; }
    void SetStep(int v);
    // Moves on by Step (from the end it wraps to the start, as the control does).
    void StepIt();
    void StepBy(int delta);

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;

private:
    int min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};

enum class TTrackBarOrientation { trHorizontal, trVertical };

// A track bar (msctls_trackbar32); OnChange runs when the position changes.
class TTrackBar : public TWinControl {
public:
    explicit TTrackBar(TComponent* owner);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void SetMin(int v) { SetRange(v, max_); }
    void SetMax(int v) { SetRange(min_, v); }
    void SetRange(int min, int max);
    int Position() const { return position_; }
    void SetPosition(int v);
    int Frequency() const { return frequency_; }
    void SetFrequency(int v);
    int PageSize() const { return pageSize_; }
    void SetPageSize(int v);
    TTrackBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TTrackBarOrientation o);

    TNotifyEvent OnChange;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void WndProc(TMessage& m) override;
    virtual void Changed();

private:
    int min_ = 0, max_ = 10, position_ = 0, frequency_ = 1, pageSize_ = 2;
    TTrackBarOrientation orientation_ = TTrackBarOrientation::trHorizontal;
};

class TPageControl;
class TCustomImageList;

// One page of a page control: a panel-like window whose caption is its tab's text.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* pc);
    int PageIndex() const;
    // The picture of the page's tab in its page control's Images (-1: none).
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

protected:
    void CreateParams(TCreateParams& params) override;
    void ParentChanged() override;
    void TextChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    int imageIndex_ = -1;
};

// Tabs (SysTabControl32) over pages; only the active page shows. OnChanging may refuse a change
// the user asks for; OnChange runs after it. Ctrl+Tab and Ctrl+Shift+Tab, with the focus on the
// tabs or on a page, go to the next and previous page (round from the last to the first), as a
// click on that tab would.
class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* owner);
    // The pages still on it go with it (as children do), after they forgot it.
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // The change Ctrl+Tab (forward) or Ctrl+Shift+Tab asks for, events and all.
    void SelectNextPage(bool forward);

    // Tabs in as many rows as they need, instead of one row that scrolls; the pages below them
    // move under their last row.
    bool MultiLine() const { return multiLine_; }
    void SetMultiLine(bool v);
    // The tabs' pictures (not owned; the list must outlive the control or be set back to null).
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);

    TNotifyEvent OnChange;
    std::function<void(TObject* sender, bool& allowChange)> OnChanging;

protected:
    void CreateParams(TCreateParams& params) override;
    void InitializeWnd() override;
    void AdjustClientRect(RECT& r) const override;
    void WndProc(TMessage& m) override;
    // Tabs in another font may take another number of rows: the pages follow.
    void FontChanged() override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void UpdateTabs();
    void ShowActivePage();
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;
    TCustomImageList* images_ = nullptr;
    bool multiLine_ = false;
};
