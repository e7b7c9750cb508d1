// The load chain: background requests through the task window, as many metadata requests out at
// once as it runs loads. A preview image waiting goes first; otherwise the next list items
// without their thumbnail and not already asked for, searched from the first visible item and
// then from the top. Each completion schedules the next requests, so the chain runs until every
// item has its thumbnail (or is marked as failed). A result that arrives after the list has
// changed is dropped. Rows on screen get their thumbnails with their records; the others read
// theirs from the cache when they first paint, so a folder seen before opens no cache file for a
// row that is never shown.
#include "App/Browser.h"

#include <windows.h>

#include "App/AppGlobals.h"
#include "App/BrowserState.h"
#include "FileSys/FSIntf.h"
#include "FileSys/RefCount.h"
#include "Engine/KVListView.h"
#include "Engine/KVMeta.h"
#include "Engine/KVMetaList.h"
#include "Engine/KVPreview.h"
#include "Engine/TaskForm.h"
#include "Imaging/KVImage.h"
#include "Platform/Barrier.h"

namespace {

// One list's requests: a list that changes gets a new one, and what was asked for the old one
// is known by its generation.
class TLoadGeneration : public TRefCountedImpl<IRefCounted> {};

}  // namespace

bool TfrmBrowser::ItemIsImage(IFSItem* item) { return item && item->GetCapabilities(fscImage) != 0; }

bool TfrmBrowser::ItemIsFolder(IFSItem* item) { return item && item->GetCapabilities(fscFolder) != 0; }

bool TfrmBrowser::ItemNeedsThumbnail(IFSItem* item) {
    if (!ItemIsImage(item)) return false;
    TRef<IKVMeta> meta = item->GetMeta();
    return !meta || meta->NeedsThumbnail(metaList_->ThumbnailWidth(), metaList_->ThumbnailHeight());
}

// Every thumbnail that arrives asks for a schedule: one request on its way serves them all, and
// the next schedule, however it is called, lets another be posted.
void TfrmBrowser::PostScheduleRequest() {
    if (schedulePosted_ || !HandleAllocated()) return;
    schedulePosted_ = PostMessageW(Handle(), WM_BROWSER_SCHEDULE, 0, 0) != FALSE;
}

bool TfrmBrowser::LoadChainIdle() {
    if (requestBusy_ || !loadingItems_.empty() || !batchLoading_.empty() || !pendingPreviewPath_.empty())
        return false;
    MSG msg;
    return !HandleAllocated() ||
           !PeekMessageW(&msg, Handle(), WM_BROWSER_SCHEDULE, WM_BROWSER_SCHEDULE, PM_NOREMOVE);
}

bool TfrmBrowser::ItemLoading(IFSItem* item) const {
    if (batchLoading_.count(item)) return true;
    for (const TRef<IFSItem>& loading : loadingItems_)
        if (loading.Get() == item) return true;
    return false;
}

void TfrmBrowser::ScheduleNextTask() {
    schedulePosted_ = false;
    if (selecting_ || slideShowRequester) return;
    if (!frmTask || frmTask->Closing() || !metaList_) return;

    if (!pendingPreviewPath_.empty() && !requestBusy_) {
        const std::string path = std::move(pendingPreviewPath_);
        pendingPreviewPath_.clear();
        requestBusy_ = true;
        previewRequestPath_ = path;
        Screen->SetCursor(crDefault);
        // The image is scaled for the preview while it is decoded, so that showing it costs no
        // scaling here, where the thumbnails that arrive meanwhile wait for this thread.
        auto slot = std::make_shared<TPreparedSlot>();
        const TPreviewFit fit = (previewTarget_ ? previewTarget_ : panes_.KVPreview1)->Fit();
        try {
            frmTask->AddImageTask(
                this, path, 0,
                [this, slot](const std::string& file, std::unique_ptr<TKVImage> image, int) {
                    TPreparedDisplay prepared = slot->Take(image.get());
                    WMUSERTaskComplete(file, image.release(), std::move(prepared));
                },
                [slot, fit](const TKVImage& image) { slot->Put(&image, PrepareDisplay(image, fit)); });
        } catch (...) {
            // Refused: the request is over, and the chain must not wait for it.
            requestBusy_ = false;
            previewRequestPath_.clear();
            throw;
        }
    }

    const bool newList = !requestItem_;
    if (newList) {
        requestItem_ = TRef<IRefCounted>(new TLoadGeneration);
        // A new list shows at once: its first paint would otherwise wait until the stream of
        // results leaves the message queue empty (a warm folder's whole chain at start).
        if (HandleAllocated() && IsWindowVisible(Handle()))
            RedrawWindow(Handle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // A new list's items without a record go out in one batch first; those it finds no record
    // for come back to the chain below.
    if (batchGeneration_.Get() != requestItem_.Get()) RequestBatch();
    const int capacity = frmTask->Capacity();
    if (!batchLoading_.empty()) {
        // While the batch is out, the chain takes only what it handed back, in its order.
        while (int(loadingItems_.size()) < capacity && batchFallbackNext_ < batchFallback_.size()) {
            const auto [item, hint] = batchFallback_[batchFallbackNext_++];
            if (!ItemNeedsThumbnail(item.Get()) || ItemLoading(item.Get())) continue;
            const std::vector<TKVListItem*>& rows = panes_.ListView1->ItemList();
            int index = hint >= 0 && hint < int(rows.size()) && rows[size_t(hint)]->FSItem() == item.Get() ? hint : -1;
            for (int i = 0; index < 0 && i < int(rows.size()); ++i)
                if (rows[size_t(i)]->FSItem() == item.Get()) index = i;
            if (index < 0) continue;  // gone from the list
            RequestItemMeta(item, index);
        }
        return;
    }
    batchFallback_.clear();
    batchFallbackNext_ = 0;
    const std::vector<TKVListItem*>& items = panes_.ListView1->ItemList();
    // The search goes on from where the last one found an item while the view has not scrolled:
    // the items between the first visible one and there are done or out, and what was missed
    // (an item added, a thumbnail let go of) is found when the search wraps round.
    const int top = panes_.ListView1->GetTopIndex();
    if (top != loadScanTop_ || newList) {
        loadScanTop_ = top;
        loadScanFrom_ = top;
    }
    while (int(loadingItems_.size()) < capacity) {
        const int from = loadScanFrom_ >= 0 && loadScanFrom_ < int(items.size()) ? loadScanFrom_ : top;
        const int found = browse::FindItemToLoad(from, int(items.size()), [&](int i) {
            IFSItem* item = items[size_t(i)]->FSItem();
            return ItemNeedsThumbnail(item) && !ItemLoading(item);
        });
        if (found < 0) break;
        loadScanFrom_ = found;
        RequestItemMeta(TRef<IFSItem>(items[size_t(found)]->FSItem()), found);
    }
}

void TfrmBrowser::RequestItemMeta(const TRef<IFSItem>& item, int index) {
    const TRef<IRefCounted> generation = requestItem_;
    // A row on screen gets its thumbnail in memory with its record; the others get the
    // record only, and read the thumbnail kept in its cache file when they first paint.
    const bool keepLocked = panes_.ListView1->ThumbnailShows(index);
    loadingItems_.push_back(item);
    metadataRequestIssued_ = true;
    try {
        frmTask->AddMetaTask(metaList_.get(), item,
                             [this, generation, item, keepLocked](TRef<IKVMeta> meta, int) {
                                 ItemTaskComplete(generation, item, std::move(meta), keepLocked);
                             },
                             0, keepLocked, this);
    } catch (...) {
        loadingItems_.pop_back();
        metadataRequestIssued_ = !loadingItems_.empty();
        throw;
    }
}

void TfrmBrowser::RequestBatch() {
    batchGeneration_ = requestItem_;
    batchLoading_.clear();
    batchFallback_.clear();
    batchFallbackNext_ = 0;
    const std::vector<TKVListItem*>& items = panes_.ListView1->ItemList();
    const int count = int(items.size());
    const int top = std::max(0, panes_.ListView1->GetTopIndex());
    std::vector<TMetaBatchEntry> entries;
    // The rows on screen follow one another from the first visible one: once one does not
    // show, none after it does, and none above it.
    bool shows = true;
    auto add = [&](int i) {
        IFSItem* item = items[size_t(i)]->FSItem();
        if (!ItemIsImage(item) || item->GetMeta() || ItemLoading(item)) return;
        TMetaBatchEntry e;
        e.item = item;
        e.tag = i;
        e.keepLocked = shows = shows && i >= top && panes_.ListView1->ThumbnailShows(i);
        entries.push_back(std::move(e));
    };
    for (int i = top; i < count; ++i) add(i);
    shows = false;
    for (int i = 0; i < top && i < count; ++i) add(i);
    if (entries.empty()) return;
    for (const TMetaBatchEntry& e : entries) batchLoading_.insert(e.item.Get());
    metadataRequestIssued_ = true;
    const TRef<IRefCounted> generation = requestItem_;
    try {
        frmTask->AddMetaBatch(metaList_.get(), std::move(entries),
                              [this, generation](TMetaBatchChunk& chunk, bool last) {
                                  BatchChunkComplete(generation, chunk, last);
                              },
                              this);
    } catch (...) {
        batchLoading_.clear();
        metadataRequestIssued_ = !loadingItems_.empty();
        throw;
    }
}

void TfrmBrowser::BatchChunkComplete(const TRef<IRefCounted>& generation, std::vector<TMetaBatchEntry>& chunk,
                                     bool last) {
    // A batch of an earlier list has nothing of this one's to give back: its items that are in
    // this list too were asked for again.
    const bool current = requestItem_ && generation.Get() == requestItem_.Get() && batchGeneration_.Get() == generation.Get();
    bool attached = false;
    for (TMetaBatchEntry& e : chunk) {
        if (current) batchLoading_.erase(e.item.Get());
        if (e.meta) {
            AttachRecord(generation, e.item, e.meta, e.keepLocked, e.tag, false);
            attached = true;
        } else if (current) {
            batchFallback_.emplace_back(e.item, e.tag);  // asked for on its own
        }
    }
    if (current && last) batchLoading_.clear();
    if (batchLoading_.empty()) metadataRequestIssued_ = !loadingItems_.empty();
    if (attached && current) {
        // One redraw for the chunk: the rows that show read their thumbnails as they paint.
        panes_.ListView1->Invalidate();
        if (sortKey_ == 4) PostResort();
    }
    ScheduleNextTask();
}

void TfrmBrowser::ItemTaskComplete(const TRef<IRefCounted>& generation, const TRef<IFSItem>& request,
                                   TRef<IKVMeta> meta, bool locked) {
    for (auto it = loadingItems_.begin(); it != loadingItems_.end(); ++it)
        if (it->Get() == request.Get()) {
            loadingItems_.erase(it);
            break;
        }
    metadataRequestIssued_ = !loadingItems_.empty();
    AttachRecord(generation, request, std::move(meta), locked, panes_.ListView1->GetTopIndex());
    // The dimensions arrive with the metadata: a list sorted by them sorts again.
    if (sortKey_ == 4) PostResort();
    ScheduleNextTask();
}

void TfrmBrowser::AttachRecord(const TRef<IRefCounted>& generation, const TRef<IFSItem>& request, TRef<IKVMeta> meta,
                               bool locked, int rowHint, bool redrawRow) {
    // A record asked for with its thumbnail locked carries one lock for the list.
    const bool lockCame = meta && locked;
    if (!requestItem_ || generation.Get() != requestItem_.Get()) {
        // The list it was for has gone: the lock taken for it is given back, and an item no
        // longer shown does not keep the record either.
        if (lockCame) meta->UnlockThumbnail();
        if (!panes_.ListView1->FindRow(request.Get())) request->SetMeta(nullptr);
    } else {
        IFSItem* item = request.Get();
        // The lock taken for the list goes to the item's row, which gives it back when it
        // leaves the list; a row that has gone meanwhile gives it back at once.
        TKVListItem* row = meta && (redrawRow || lockCame) ? panes_.ListView1->FindRow(item, rowHint) : nullptr;
        if (ItemNeedsThumbnail(item)) {
            // Nothing usable came back (the load could not start, the cache file was busy, the
            // file changed under the loader): marked, so the chain does not ask for it again.
            if (lockCame) meta->UnlockThumbnail();
            item->SetMeta(TKVMeta::CreateFailed().Get());
        } else if (!lockCame) {
            // Asked for off screen: a row scrolled in meanwhile reads its thumbnail as it paints.
            if (redrawRow) panes_.ListView1->RedrawThumbnail(row);
        } else if (row) {
            row->HoldThumbnail(meta);
        } else {
            meta->UnlockThumbnail();
        }
    }
}

void TfrmBrowser::WMUSERTaskComplete(const std::string& fileName, TKVImage* image, TPreparedDisplay&& prepared) {
    std::unique_ptr<TKVImage> owned(image);
    requestBusy_ = false;
    previewRequestPath_.clear();
    // The next request goes out whatever showing this one raises.
    struct Next {
        TfrmBrowser* self;
        ~Next() { Guarded([this] { self->ScheduleNextTask(); }); }
    } next{this};
    TKVPreview* target = previewTarget_ ? previewTarget_ : panes_.KVPreview1;
    // Only for the image still selected alone; a late result of an earlier selection goes.
    TListItem* selected = panes_.ListView1->SelCount() == 1 ? panes_.ListView1->Selected() : nullptr;
    IFSItem* item = ListItemFS(selected);
    const bool current = item && ItemIsImage(item) && CompareText(item->GetFullPath(), fileName) == 0;
    if (current) {
        if (owned) {
            target->SetImage(std::move(owned), std::move(prepared));
        } else {
            target->SetImage(nullptr);
            BrowseStatusMessage("Unable to load image", -1);
        }
    }
}

void TfrmBrowser::ShowSelectionInPreview() {
    TKVPreview* target = previewTarget_ ? previewTarget_ : panes_.KVPreview1;
    IFSItem* item = ListItemFS(panes_.ListView1->Selected());
    if (!ItemIsImage(item)) {
        target->SetImage(nullptr);
        return;
    }
    pendingPreviewPath_ = item->GetFullPath();
    ScheduleNextTask();
}
