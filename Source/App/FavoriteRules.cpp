#include "App/FavoriteRules.h"

#include <windows.h>

#include "FileSys/FSPaths.h"
#include "Platform/SysUtils.h"

namespace FavoriteRules {

namespace {

bool IsNoFolder(const std::string& path) { return path.empty() || path == NoName; }

}  // namespace

std::optional<TFavorite> ParseLine(const std::string& line) {
    size_t tab = line.find('\t');
    if (tab == std::string::npos) return std::nullopt;
    TFavorite f{line.substr(0, tab), line.substr(tab + 1)};
    if (IsNoFolder(f.path)) return std::nullopt;
    return f;
}

std::string CleanName(std::string name) {
    for (char& c : name)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return name;
}

std::optional<std::string> MakeLine(const std::string& name, const std::string& path) {
    if (IsNoFolder(path)) return std::nullopt;
    const std::string clean = CleanName(name);
    std::string folder = path;
    for (char& c : folder)
        if (c == '\t' || c == '\r' || c == '\n') return std::nullopt;  // no folder is named so
    return (clean.empty() ? std::string(NoName) : clean) + '\t' + folder;
}

std::vector<TFavorite> ParseLines(const std::vector<std::string>& lines) {
    std::vector<TFavorite> out;
    for (const std::string& line : lines)
        if (auto f = ParseLine(line)) out.push_back(*f);
    return out;
}

TFavZone ZoneAt(int x) {
    if (x < 0) return TFavZone::fzNone;
    if (x <= 20) return TFavZone::fzCopy;
    if (x <= 26) return TFavZone::fzGap;
    if (x <= 46) return TFavZone::fzMove;
    if (x <= 50) return TFavZone::fzGotoPlain;
    if (x <= 130) return TFavZone::fzGoto;
    if (x == 131) return TFavZone::fzGotoEdge;
    return TFavZone::fzNone;
}

const TZoneRule& RuleOf(TFavZone zone) {
    using A = TFavAction;
    static const TZoneRule rules[] = {
        {121, A::faCopy, A::faCopy, 110},  // fzCopy
        {0, A::faNone, A::faNone, 0},      // fzGap
        {120, A::faMove, A::faMove, 104},  // fzMove
        {0, A::faGoto, A::faNone, 0},      // fzGotoPlain
        {111, A::faGoto, A::faNone, 0},    // fzGoto
        {111, A::faNone, A::faNone, 0},    // fzGotoEdge
        {0, A::faNone, A::faNone, 0},      // fzNone
    };
    return rules[static_cast<int>(zone)];
}

bool DropAccepted(TFavZone zone, bool bound, const std::string& buttonFolder, const std::string& sourceFolder) {
    return bound && RuleOf(zone).drop != TFavAction::faNone && !IsNoFolder(buttonFolder) &&
           !SameFolder(buttonFolder, sourceFolder);
}

bool ClickAllowed(TFavZone zone, bool bound, const std::string& buttonFolder, const std::string& sourceFolder) {
    TFavAction a = RuleOf(zone).click;
    if (!bound || IsNoFolder(buttonFolder) || a == TFavAction::faNone) return false;
    return a == TFavAction::faGoto || !SameFolder(buttonFolder, sourceFolder);
}

bool SameFolder(std::string a, std::string b) {
    auto normal = [](std::string& p) {
        NormalizePath(p);
        if (!p.empty() && p.back() == ':') p.push_back('\\');
    };
    normal(a);
    normal(b);
    if (a.empty() || b.empty()) return a == b;
    std::wstring wa = Utf8ToWide(a), wb = Utf8ToWide(b);
    return CompareStringOrdinal(wa.c_str(), static_cast<int>(wa.size()), wb.c_str(), static_cast<int>(wb.size()),
                                TRUE) == CSTR_EQUAL;
}

}  // namespace FavoriteRules
