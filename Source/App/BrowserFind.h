// Finding an image in the file list: by the start of its name, by a part of its description or
// by its keywords, and Find Next continuing the last search. The searches over item indexes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "FileSys/KVMetaIntf.h"

namespace browse {

enum TFindKind : uint8_t { fkNone = 0, fkName = 1, fkKeywords = 2, fkDescription = 3 };

// The first index from `start` on (start included) that matches, or -1; with `wrap` the search
// goes on from index 0 up to `start`. A negative start begins at 0; a start past the end finds
// nothing without `wrap` and begins at 0 with it.
int FindFrom(int start, int count, bool wrap, const std::function<bool(int)>& matches);
// Where Find Next begins: after the selected item, at 0 when none is selected.
int FindNextStart(int selected);

// The caption begins with the text, ASCII case ignored.
bool CaptionBegins(const std::string& caption, const std::string& text);
// The description holds the text, ASCII case ignored.
bool DescriptionContains(const std::string& description, const std::string& text);
// The two sets share at least one keyword.
bool KeywordsShare(const TKeywordSet& a, const TKeywordSet& b);
// The two sets hold the same keywords (Find Next by keywords).
bool KeywordsSame(const TKeywordSet& a, const TKeywordSet& b);

}  // namespace browse
