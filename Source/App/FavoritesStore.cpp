#include "App/FavoritesStore.h"

#include <windows.h>

#include "App/SettingRoutines.h"
#include "Engine/Utils.h"
#include "Platform/Application.h"
#include "Platform/StringList.h"
#include "Platform/SysUtils.h"

namespace FavoritesStore {

std::string FilePath(const std::string& folder) {
    std::string base = folder.empty() ? ExtractFilePath(Application->ExeName()) : folder;
    return base + FavoriteRules::FileName;
}

bool FileExists(const std::string& file) {
    DWORD attributes = GetFileAttributesW(Utf8ToWide(file).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> LoadLines(const std::string& file) { return LoadText(file).lines; }

TTextLines LoadText(const std::string& file) {
    TTextLines text;
    ReadTextLinesFile(file, text);
    return text;
}

void ReportSaveFailure(const std::string& file, const std::string& reason) {
    std::string text = "The favorite directories could not be saved to \"" + file + "\".";
    if (!reason.empty()) text += "\r\r" + reason;
    ShowErrorMessage(text);
}

bool SaveText(const std::string& file, const TTextLines& text) {
    std::string reason;
    if (WriteTextLinesFile(file, text, &reason)) return true;
    ReportSaveFailure(file, reason);
    return false;
}

std::vector<FavoriteRules::TFavorite> Load(const std::string& file) {
    return FavoriteRules::ParseLines(LoadLines(file));
}

bool Append(const std::string& file, const std::string& name, const std::string& path) {
    std::optional<std::string> line = FavoriteRules::MakeLine(name, path);
    if (!line) return false;
    TTextLines text = LoadText(file);
    text.lines.push_back(*line);
    return SaveText(file, text);
}

bool NameExists(const std::string& file, const std::string& name) {
    for (const FavoriteRules::TFavorite& f : Load(file))
        if (f.name == name) return true;
    return false;
}

TButtonState LoadButton(const std::string& buttonName, const TButtonState& design) {
    std::string hint = ReadSetting(Setting::FavoriteHint, buttonName);
    if (hint.empty() || hint == FavoriteRules::NoName) return design;
    TButtonState state;
    state.hint = hint;
    state.tag = ReadSetting(Setting::FavoriteTag, buttonName);
    // A saved unbound button (its hint is only its tool tip) stays as designed.
    if (state.tag < 0) return design;
    if (state.tag == 0) state.tag = 1;
    state.caption = ReadSettingOr(Setting::FavoriteCaption, buttonName, design.caption);
    return state;
}

void SaveButton(const std::string& buttonName, const TButtonState& state) {
    WriteSetting(Setting::FavoriteHint, buttonName, state.hint);
    WriteSetting(Setting::FavoriteTag, buttonName, state.tag);
    WriteSetting(Setting::FavoriteCaption, buttonName, state.caption);
}

}  // namespace FavoritesStore
