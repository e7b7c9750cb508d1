// Image lists: equal-sized pictures with masks over the common image list, drawn transparently.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <vector>

#include "Platform/Classes.h"
#include "Platform/GdiGuards.h"
#include "Platform/Graphics.h"

class TCustomImageList;

// A listener of an image list's changes; it unhooks itself when it goes.
class TChangeLink : public TObject {
public:
    ~TChangeLink() override;
    TCustomImageList* Sender() const { return sender_; }
    void SetSender(TCustomImageList* list);
    std::function<void(TCustomImageList* sender)> OnChange;

private:
    friend class TCustomImageList;
    TCustomImageList* sender_ = nullptr;
};

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner, int width = 16, int height = 16);
    ~TCustomImageList() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size empties the list.
    void SetSize(int width, int height);
    int Count() const;

    HIMAGELIST Handle();
    bool HandleAllocated() const { return handle_ != nullptr; }

    // Adds a picture and a monochrome mask (set bits transparent; none: opaque). Returns its index.
    int Add(TBitmap& image, HBITMAP mask);
    // Adds a picture whose pixels of `maskColor` are transparent.
    int AddMasked(TBitmap& image, TColor maskColor);
    // Adds every picture of a strip as wide as a multiple of Width, pixels of `maskColor` transparent.
    int AddStripMasked(TBitmap& strip, TColor maskColor);
    void Replace(int index, TBitmap& image, HBITMAP mask);
    void Delete(int index);
    void Clear();

    // Draws a picture transparently; a disabled picture is drawn embossed in the shadow colours.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true);
    void Draw(HDC dc, int x, int y, int index, UINT style = ILD_TRANSPARENT);

    // Tells every change link and OnChange (after a change made outside the methods above).
    void Change();
    std::function<void(TObject* sender)> OnChange;

protected:
    void CreateList();

private:
    friend class TChangeLink;
    void Unlink(TChangeLink* link);

    int width_, height_;
    HIMAGELIST handle_ = nullptr;
    std::vector<TChangeLink*> links_;
};

using TImageList = TCustomImageList;

// A copy of a bitmap's picture in a new DIB section that no device context holds, for calls that
// select the picture into a DC of their own (a bitmap can be selected into one DC at a time, and
// TBitmap keeps its own).
Gdi::Owned<HBITMAP> CreateDetachedCopy(TBitmap& image);
