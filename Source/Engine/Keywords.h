// The keyword names: line i of Keywords.kv (in the program's folder) names keyword i of the
// 256-bit keyword sets. The list always holds 256 names in memory; a short file is padded with
// "Keyword n" names and left as it is.
#pragma once

#include <string>
#include <vector>

#include "FileSys/KVMetaIntf.h"
#include "Platform/StringList.h"

inline constexpr int kKeywordCount = 256;

// Keyword `i` of a set: bit i % 8 of byte i / 8.
inline bool HasKeyword(const TKeywordSet& set, int i) { return (set[size_t(i / 8)] >> (i % 8)) & 1; }
inline void PutKeyword(TKeywordSet& set, int i, bool on) {
    const uint8_t bit = uint8_t(1u << (i % 8));
    uint8_t& byte = set[size_t(i / 8)];
    byte = on ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}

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
