// Button glyphs: one finished image per button state (up, disabled, down, held down, mouse over)
// made on first need from a bitmap strip, an optional mask strip or an image list, and kept in
// image lists shared by every button whose images have the same size.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Controls.h"
#include "Platform/Graphics.h"
#include "Platform/ImgList.h"

enum TButtonState { bsUp = 0, bsDisabled = 1, bsDown = 2, bsExclusive = 3, bsMouseIn = 4 };
constexpr int ButtonStateCount = 5;

// A shared image list of one size whose slots are handed out to glyph objects; a freed slot
// keeps its picture until it is used again.
class TGlyphList : public TCustomImageList {
public:
    TGlyphList(int width, int height);
    int TakeSlot();
    void FreeSlot(int slot);
    // Puts the image and its monochrome mask (set bits transparent) into a free slot.
    int AddImage(TBitmap& image, HBITMAP mask);
    // Puts the image into a free slot, its pixels of maskColor transparent.
    int AddMaskedImage(TBitmap& image, COLORREF maskColor);
    int UsedCount() const { return used_; }

private:
    std::vector<bool> slots_;
    int used_ = 0;
};

class TGlyphCache : public TObject {
public:
    ~TGlyphCache() override;
    TGlyphList* ListForSize(int width, int height);
    // Frees a list nobody uses any more.
    void GiveBack(TGlyphList* list);
    bool IsEmpty() const { return lists_.empty(); }
    int ListCount() const { return static_cast<int>(lists_.size()); }

private:
    std::vector<TGlyphList*> lists_;
};

// The process's cache; exists while any glyph object does or a list is in use.
TGlyphCache* SharedGlyphCache();

class TButtonGlyph : public TObject {
public:
    TButtonGlyph();
    ~TButtonGlyph() override;

    TBitmap& GlyphStrip() { return strip_; }
    TBitmap& MaskStrip() { return mask_; }
    void SetGlyphStrip(const TBitmap& bitmap);
    void SetMaskStrip(const TBitmap& bitmap);
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int n);
    // n = width / height for a strip of up to five square-multiple images, else 1.
    void AutoNumGlyphs();
    bool OldDisabledStyle() const { return oldDisabledStyle_; }
    void SetOldDisabledStyle(bool v);

    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* list);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);

    // The size of one image (0 x 0 without a source).
    SIZE GlyphSize() const;

    // Finds or makes the image of a state: {glyph-list entry, slot}; slot -1: nothing to draw.
    std::pair<int, int> MakeStateImage(int state);
    void DrawStateGlyph(HDC dc, POINT at, int state);
    void DropStateImages();

    // Called after every change of the sources; the button repaints.
    std::function<void(TButtonGlyph*)> OnChange;

    // The list an entry uses (0: disabled images, 1: the others), for tests and drawing.
    TGlyphList* List(int entry) const { return lists_[entry]; }

private:
    void StripChanged(TObject* sender);
    void DoChange();
    int MakeImage(int state);

    TBitmap strip_;
    TBitmap mask_;
    TGlyphList* lists_[2] = {nullptr, nullptr};
    int imageIndex_ = -1;
    TCustomImageList* images_ = nullptr;
    std::unique_ptr<TChangeLink> link_;
    int slots_[2][ButtonStateCount];
    COLORREF transparent_ = 0;
    int numGlyphs_ = 1;
    bool oldDisabledStyle_ = false;
};

// The caption in the normal look or, disabled, as a highlight copy one pixel right and down
// behind a shadow copy. alignment: DT_LEFT, DT_CENTER or DT_RIGHT.
void DrawButtonCaption(TCanvas& canvas, const std::string& caption, RECT bounds, int state, bool wordWrap,
                       TAlignment alignment);
// The 5 x 3 drop-down triangle in the cell at (x, y), normal or disabled.
void DrawDropArrow(TCanvas& canvas, int x, int y, int state);

// The 8 x 8 checkerboard of button face and highlight behind held-down buttons; made on first
// need and again when either system colour changed. The brush lives until the process ends.
HBRUSH ExclusivePatternBrush();
