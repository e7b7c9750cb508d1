// The keyword names: line i of Keywords.kv (in the program's folder) names keyword i of the
// 256-bit keyword sets. The list always holds 256 names in memory; a short file is padded with
// "Keyword n" names and left as it is.
#pragma once

#include <string>
#include <vector>

#include "Engine/FileSys/KVMetaIntf.h"
#include "Platform/StringList.h"

inline constexpr int kKeywordCount = 256;

// Keywords.kv beside the executable.
std::string KeywordsFilePath();

// The names as the file at `path` holds them now, its first 256 lines at most; none when there is
// no such file. Nothing is padded or written.
std::vector<std::string> ReadKeywordFile(const std::string& path);

// Reads the file at `path` (default: KeywordsFilePath()); when it is missing, writes one with
// the 256 default names. Creates the global list on first use.
void LoadKeywordNames(const std::string& path = {});
// Reads the file loaded last again; EFOpenError when it is gone.
void ReloadKeywordNames();
// Frees the global list (the program's end).
void FreeKeywordNames();

// The names; an empty list until LoadKeywordNames ran.
const TStringList& KeywordNames();
// The name of keyword `index`; EListError when the list has no such line.
const std::string& KeywordName(int index);
// The names of every keyword in the set, ascending, joined by ", " ("" for an empty set).
std::string KeywordSetText(const TKeywordSet& set);
