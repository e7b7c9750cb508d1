#include "App/BrowserFind.h"

#include <algorithm>

#include "Platform/SysUtils.h"

namespace browse {

namespace {

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

std::string UpperAscii(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), Upper);
    return s;
}

}  // namespace

int FindFrom(int start, int count, bool wrap, const std::function<bool(int)>& matches) {
    if (count <= 0) return -1;
    if (start < 0) start = 0;
    if (start >= count) {
        if (!wrap) return -1;
        start = 0;
    }
    for (int i = start; i < count; ++i)
        if (matches(i)) return i;
    if (wrap)
        for (int i = 0; i < start; ++i)
            if (matches(i)) return i;
    return -1;
}

int FindNextStart(int selected) { return selected < 0 ? 0 : selected + 1; }

bool CaptionBegins(const std::string& caption, const std::string& text) {
    // As the list control's own search: the case of every letter is ignored (Ä and ä, Ф and ф),
    // not only that of A to Z.
    return AnsiUpperCase(caption).starts_with(AnsiUpperCase(text));
}

bool DescriptionContains(const std::string& description, const std::string& text) {
    return UpperAscii(description).find(UpperAscii(text)) != std::string::npos;
}

bool KeywordsShare(const TKeywordSet& a, const TKeywordSet& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] & b[i]) return true;
    return false;
}

bool KeywordsSame(const TKeywordSet& a, const TKeywordSet& b) { return a == b; }

}  // namespace browse
