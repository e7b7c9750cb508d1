// Finding an image in the file list by the start of its name, a part of its description or its
// keywords, and Find Next continuing the last search from the item after the selected one.
#include "App/Browser.h"

#include <memory>
#include <optional>

#include "App/BrowserFind.h"
#include "App/ErrorHandler.h"
#include "App/FindDialogs.h"
#include "FileSys/FSIntf.h"
#include "Engine/KVListView.h"
#include "Engine/Utils.h"

namespace {

TRef<IKVMeta> MetaOf(TListItem* item) {
    IFSItem* fs = ListItemFS(item);
    return fs ? fs->GetMeta() : TRef<IKVMeta>();
}

// The text of the find dialog after OK; nothing after Cancel.
std::optional<std::string> AskFindText(const char* caption, const char* label) {
    std::unique_ptr<TfrmFind> form(new TfrmFind(nullptr));
    form->SetCaption(caption);
    form->lblFind->SetCaption(label);
    if (form->ShowModal() != mrOk) return std::nullopt;
    return form->txtFind->Text();
}

}  // namespace

// Whether item i matches the stored search: its caption begins with the text (name), its
// description holds it, or its keywords share one with the chosen set.
std::function<bool(int)> TfrmBrowser::FindMatcher() {
    TListItems& items = panes_.ListView1->Items();
    switch (findKind_) {
        case browse::fkName:
            return [this, &items](int i) { return browse::CaptionBegins(panes_.ListView1->GetItemText(items[i], 0), findText_); };
        case browse::fkDescription:
            return [this, &items](int i) {
                TRef<IKVMeta> meta = MetaOf(items[i]);
                return meta && browse::DescriptionContains(meta->GetDescription(), findText_);
            };
        case browse::fkKeywords:
            return [this, &items](int i) {
                TRef<IKVMeta> meta = MetaOf(items[i]);
                return meta && browse::KeywordsShare(meta->GetKeywords(), findKeywords_);
            };
        default:
            return [](int) { return false; };
    }
}

bool TfrmBrowser::SelectFound(int start, bool wrap) {
    TListItems& items = panes_.ListView1->Items();
    const int found = browse::FindFrom(start, items.Count(), wrap, FindMatcher());
    if (found < 0) return false;
    ClearSelection();
    SelectAndShow(items[found]);
    return true;
}

void TfrmBrowser::FindByName() {
    const std::optional<std::string> text = AskFindText("Find Image", "Image Name to Find:");
    if (!text) return;
    findKind_ = browse::fkName;
    findText_ = *text;
    if (!SelectFound(0, true)) ShowInfoMessage("No image with a name beginning with " + findText_ + " was found.");
}

void TfrmBrowser::FindByDescription() {
    const std::optional<std::string> text = AskFindText("Find Image By Description", "Image description to find:");
    if (!text) return;
    findKind_ = browse::fkDescription;
    findText_ = *text;
    if (!SelectFound(0, false)) ShowInfoMessage("No image with " + findText_ + " in it's description was found.");
}

void TfrmBrowser::FindByKeywords() {
    std::unique_ptr<TfrmFindKeyword> form(new TfrmFindKeyword(nullptr));
    if (form->ShowModal() != mrOk) return;
    findKind_ = browse::fkKeywords;
    findKeywords_ = form->Keywords;
    if (!SelectFound(0, false)) ShowInfoMessage("No image matching the selected keywords was found.");
}

void TfrmBrowser::FindNext() {
    if (findKind_ == browse::fkNone) return;
    try {
        TListItem* selected = panes_.ListView1->Selected();
        const int start = browse::FindNextStart(selected ? selected->Index() : -1);
        // A name search goes round the list; the others end at its end. Keywords go on with the
        // images that hold exactly the chosen set (the first search took any one in common).
        TListItems& items = panes_.ListView1->Items();
        std::function<bool(int)> matches = FindMatcher();
        if (findKind_ == browse::fkKeywords)
            matches = [&items, this](int i) {
                TRef<IKVMeta> meta = MetaOf(items[i]);
                return meta && browse::KeywordsSame(meta->GetKeywords(), findKeywords_);
            };
        const int found = browse::FindFrom(start, items.Count(), findKind_ == browse::fkName, matches);
        if (found < 0) {
            ShowInfoMessage("No image found.");
            return;
        }
        ClearSelection();
        SelectAndShow(items[found]);
    } catch (...) {
        HandleAppException("Find Next", std::current_exception());
    }
}
