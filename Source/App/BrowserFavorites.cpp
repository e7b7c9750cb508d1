// The favourite folders of the main window: the fifteen favourite buttons' bindings, the Copy To
// and Move To sub-menus and the buttons' drop-down filled from the favourites file, the folder
// dialogs that add favourites, and the buttons' click zones.
#include <algorithm>
#include <memory>

#include "App/Browser.h"
#include "App/ErrorHandler.h"
#include "App/FavoriteDialogs.h"
#include "App/FavoriteRules.h"
#include "App/FavoritesStore.h"
#include "Components/TBButton.h"
#include "Engine/DirTreeView.h"
#include "Engine/KVListView.h"
#include "Engine/Preferences.h"
#include "Platform/FitText.h"
#include "Platform/Menus.h"
#include "Platform/SysUtils.h"

namespace {

FavoritesStore::TButtonState StateOf(TToolbarButton* b) {
    return {b->Caption(), b->Hint(), static_cast<int>(b->Tag())};
}

}  // namespace

std::string TfrmBrowser::FavoritesFile() const {
    return FavoritesStore::FilePath(favoritesFolder_);
}

void TfrmBrowser::LoadFavoriteButtons(TToolbarButton* button) {
    FavoritesStore::TButtonState state = FavoritesStore::LoadButton(button->Name(), StateOf(button));
    button->SetCaption(state.caption);
    button->SetHint(state.hint);
    button->SetTag(state.tag);
    if (state.Bound() && !bars_.imgFav.Empty()) button->SetGlyph(bars_.imgFav);
}

void TfrmBrowser::SaveFavoriteButtons(TToolbarButton* button) {
    FavoritesStore::SaveButton(button->Name(), StateOf(button));
}

void TfrmBrowser::SaveAllFavoriteButtons() {
    for (TToolbarButton* b : bars_.btnFav) SaveFavoriteButtons(b);
}

void TfrmBrowser::WireFavorites() {
    for (TToolbarButton* b : bars_.btnFav) {
        LoadFavoriteButtons(b);
        b->OnMouseMove = [this, b](TObject*, TShiftState, int x, int) { FavoriteMouseMove(b, x); };
        b->OnMouseDown = [this, b](TObject*, TMouseButton button, TShiftState, int x, int) {
            if (button == TMouseButton::mbLeft) FavoriteMouseDown(b, x);
        };
    }
    menus_.popFavorites->OnPopup = [this](TObject*) { BuildFavoritesPopup(); };
}

void TfrmBrowser::FillFavoriteMenu(TMenuItem* menu, const std::function<void(TObject*)>& click) {
    // The fixed last item stays; the favourites and a separator go above it.
    while (menu->Count() > 1) menu->Delete(0);
    std::vector<std::string> lines = FavoritesStore::LoadLines(FavoritesFile());
    std::vector<FavoriteRules::TFavorite> favorites = FavoriteRules::ParseLines(lines);
    if (favorites.empty()) return;
    auto* sep = new TMenuItem(menu);
    sep->SetCaption("-");
    menu->Insert(0, sep);
    bool showFolders = Preferences != nullptr && Preferences->General().GetOption(gpFavoritesShowDirectories);
    for (size_t i = favorites.size(); i-- > 0;) {
        const FavoriteRules::TFavorite& f = favorites[i];
        auto* item = new TMenuItem(menu);
        item->SetCaption(showFolders ? f.name + "  (" + f.path + ")" : f.name);
        item->SetHint(f.path);
        item->OnClick = click;
        menu->Insert(0, item);
    }
}

void TfrmBrowser::BuildFavoriteMenus(TMenuItem* copyTo, TMenuItem* moveTo) {
    try {
        if (!FavoritesStore::FileExists(FavoritesFile())) return;
        FillFavoriteMenu(copyTo, [this](TObject* s) { FavoriteTransfer(s, false); });
        FillFavoriteMenu(moveTo, [this](TObject* s) { FavoriteTransfer(s, true); });
    } catch (...) {
        HandleAppException("Fill Favorite Directory Menus", std::current_exception());
    }
}

void TfrmBrowser::BuildFavoritesPopup() {
    try {
        if (!FavoritesStore::FileExists(FavoritesFile())) return;
        FillFavoriteMenu(menus_.popFavorites->Items(), [this](TObject* s) { FavTo(dynamic_cast<TMenuItem*>(s)); });
    } catch (...) {
        HandleAppException("Fill FavoriteDir Popup Menus", std::current_exception());
    }
}

TToolbarButton* TfrmBrowser::PopupFavoriteButton() const {
    for (TToolbarButton* b : bars_.btnFav)
        if (b == menus_.popFavorites->PopupComponent()) return b;
    return nullptr;
}

void TfrmBrowser::BindFavoriteButton(TToolbarButton* button, const std::string& caption, const std::string& path) {
    button->SetCaption(FitPathToWidth(caption, Font(), button->ClientWidth()));
    button->SetHint(path);
    button->SetTag(1);
    if (!bars_.imgFav.Empty()) button->SetGlyph(bars_.imgFav);
}

void TfrmBrowser::FavTo(TMenuItem* item) {
    TToolbarButton* button = PopupFavoriteButton();
    if (item == nullptr || button == nullptr) return;
    // The menu's caption may carry the folder in brackets; the button shows the name of the
    // favourite whose caption it is (two favourites of one folder may have names that begin alike).
    std::string caption = item->Caption();
    const bool showFolders = Preferences != nullptr && Preferences->General().GetOption(gpFavoritesShowDirectories);
    for (const FavoriteRules::TFavorite& f : FavoritesStore::Load(FavoritesFile()))
        if (f.path == item->Hint() && caption == (showFolders ? f.name + "  (" + f.path + ")" : f.name)) {
            caption = f.name;
            break;
        }
    BindFavoriteButton(button, caption, item->Hint());
    SaveAllFavoriteButtons();
}

std::vector<std::string> TfrmBrowser::FavoriteNames() const {
    std::vector<std::string> names;
    for (const FavoriteRules::TFavorite& f : FavoritesStore::Load(FavoritesFile())) names.push_back(f.name);
    return names;
}

void TfrmBrowser::popFavorites_SelectDirectoryClick() {
    TToolbarButton* button = PopupFavoriteButton();
    if (button == nullptr) return;
    auto dialog = TfrmSelectFavoriteDirectory::Make(
        "Select Directory",
        "Select a directory below to assign it to the currently selected favorites button. This will also add the "
        "directory to the Favorite Directories list which you can access in the Preferences dialog.",
        FavoriteNames());
    if (dialog->ShowModal() != mrOk) return;
    // The button carries the name as the favourites file stores it, so deleting the favourite
    // later finds the button.
    std::string name = FavoriteRules::CleanName(dialog->txtName->Text()), path = dialog->SelectedPath();
    if (path.empty()) return;  // a button is never bound to no folder
    BindFavoriteButton(button, name.empty() ? FavoriteRules::NoName : name, path);
    FavoritesStore::Append(FavoritesFile(), name, path);
}

void TfrmBrowser::AddToFavoritesClick() {
    auto dialog = TfrmSelectFavoriteDirectory::Make(
        "Add Directory to Favorites",
        "Please give this directory a name.\rYou can subsequently access this directory using a favorites button or "
        "else the 'Copy To' and 'Move To' menu items.",
        FavoriteNames());
    dialog->StartAt(CurrentFolderPath());
    if (dialog->ShowModal() != mrOk) return;
    FavoritesStore::Append(FavoritesFile(), dialog->txtName->Text(), dialog->SelectedPath());
}

namespace {

// The drop-down arrow of a favourite button opens its menu and is no zone.
bool OnDropDownArrow(TToolbarButton* button, int x) {
    return x >= button->ClientWidth() - TToolbarButton::ComboArrowWidth;
}

}  // namespace

void TfrmBrowser::FavoriteMouseMove(TToolbarButton* button, int x) {
    bool bound = button->Tag() >= 1 && !button->Hint().empty() && !OnDropDownArrow(button, x);
    button->SetCursor(bound ? static_cast<TCursor>(FavoriteRules::RuleOf(FavoriteRules::ZoneAt(x)).hoverCursor)
                            : crDefault);
}

void TfrmBrowser::FavoriteMouseDown(TToolbarButton* button, int x) {
    using FavoriteRules::TFavAction;
    bool bound = button->Tag() >= 1 && !button->Hint().empty();
    if (!bound) {
        // Left of the drop-down arrow only: the arrow binds the button.
        if (x < button->ClientWidth() - 10) {
            std::unique_ptr<TfrmFavoritesNotBinded> notice(new TfrmFavoritesNotBinded(nullptr));
            notice->ShowModal();
        }
        return;
    }
    // The buttons are narrower than the zones reach: the arrow would go to the folder before
    // its menu opened.
    if (OnDropDownArrow(button, x)) return;
    FavoriteRules::TFavZone zone = FavoriteRules::ZoneAt(x);
    if (!FavoriteRules::ClickAllowed(zone, bound, button->Hint(), CurrentFolderPath())) return;
    switch (FavoriteRules::RuleOf(zone).click) {
        case TFavAction::faCopy:
        case TFavAction::faMove:
            // A failure the file operation does not report itself is the button's to report.
            try {
                FavoriteTransfer(button, FavoriteRules::RuleOf(zone).click == TFavAction::faMove);
            } catch (...) {
                HandleAppException("Fav 1 Mouse Down", std::current_exception());
            }
            break;
        case TFavAction::faGoto: {
            auto change = std::move(panes_.TreeView1->OnChange);
            panes_.TreeView1->OnChange = nullptr;
            try {
                SelectTreePath(button->Hint());
                ScheduleNextTask();
            } catch (...) {
                // A folder that went away: the tree stays where it was.
            }
            panes_.TreeView1->OnChange = std::move(change);
            if (!bars_.btnSorter->Down() && panes_.ListView1->CanFocus()) panes_.ListView1->SetFocus();
            break;
        }
        case TFavAction::faNone: break;
    }
}

void TfrmBrowser::FavoriteTransfer(TObject* sender, bool move) {
    // The selection goes to the favourite's folder, which a favourite button and a favourite of
    // the Copy To / Move To sub-menus both carry as their Hint.
    std::string folder;
    if (auto* button = dynamic_cast<TToolbarButton*>(sender))
        folder = button->Hint();
    else if (auto* item = dynamic_cast<TMenuItem*>(sender))
        folder = item->Hint();
    if (folder.empty()) return;
    if (move)
        MoveToFolder(folder);
    else
        CopyToFolder(folder);
}

std::vector<FavoritesStore::TButtonBinding> TfrmBrowser::UnbindFavoriteButtons(
    const FavoriteRules::TFavorite& gone, const std::vector<FavoriteRules::TFavorite>& kept) {
    std::vector<FavoritesStore::TButtonBinding> was;
    for (int i = 0; i < 15; ++i) {
        TToolbarButton* b = bars_.btnFav[i];
        if (!b) continue;
        // A long name shows shortened, as binding the button made it.
        const std::string caption = b->GetText();
        if (!IsFitPathOf(caption, gone.name)) continue;
        const bool another = std::any_of(kept.begin(), kept.end(), [&](const FavoriteRules::TFavorite& f) {
            return IsFitPathOf(caption, f.name) && FavoriteRules::SameFolder(b->Hint(), f.path);
        });
        if (another) continue;
        was.push_back({i, b->GetText(), b->Hint(), static_cast<int>(b->Tag()), !b->Glyph().Empty()});
        b->SetText("Favorite " + std::to_string(i + 1));
        b->SetGlyph(TBitmap());
        b->SetHint("");
        b->SetTag(-1);
    }
    return was;
}

void TfrmBrowser::RestoreFavoriteButtons(const std::vector<FavoritesStore::TButtonBinding>& bindings) {
    for (const FavoritesStore::TButtonBinding& w : bindings) {
        if (w.index < 0 || w.index >= 15) continue;
        TToolbarButton* b = bars_.btnFav[w.index];
        if (!b) continue;
        b->SetText(w.caption);
        b->SetHint(w.hint);
        b->SetTag(w.tag);
        if (w.glyph && !bars_.imgFav.Empty())
            b->SetGlyph(bars_.imgFav);
        else
            b->SetGlyph(TBitmap());
    }
}
