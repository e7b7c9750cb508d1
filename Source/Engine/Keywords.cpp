#include "Engine/Keywords.h"

#include <windows.h>

#include <memory>

#include "Platform/SysUtils.h"

namespace {
std::unique_ptr<TStringList> names;
std::string loadedPath;

TStringList& Names() {
    if (!names) names = std::make_unique<TStringList>();
    return *names;
}

std::string DefaultName(int i) { return "Keyword " + std::to_string(i); }

// Keeps lines 0 to 255 and fills what the file lacks, in memory only.
void ReadNames(const std::string& path) {
    TStringList read;
    try {
        read.LoadFromFile(path);
    } catch (...) {
        // A file that cannot be read leaves the default names, never an empty list.
        TStringList& list = Names();
        list.Clear();
        for (int i = 0; i < kKeywordCount; ++i) list.Add(DefaultName(i));
        throw;
    }
    TStringList& list = Names();
    list.Clear();
    for (int i = 0; i < kKeywordCount; ++i) list.Add(i < read.Count() ? read[i] : DefaultName(i));
}
}  // namespace

std::string KeywordsFilePath() {
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return ExtractFilePath(WideToUtf8(buffer)) + "Keywords.kv";
}

std::vector<std::string> ReadKeywordFile(const std::string& path) {
    std::vector<std::string> out;
    if (GetFileAttributesW(Utf8ToWide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return out;
    TStringList read;
    read.LoadFromFile(path);
    for (int i = 0; i < read.Count() && i < kKeywordCount; ++i) out.push_back(read[i]);
    return out;
}

void LoadKeywordNames(const std::string& path) {
    loadedPath = path.empty() ? KeywordsFilePath() : path;
    if (GetFileAttributesW(Utf8ToWide(loadedPath).c_str()) != INVALID_FILE_ATTRIBUTES) {
        ReadNames(loadedPath);
        return;
    }
    TStringList& list = Names();
    list.Clear();
    for (int i = 0; i < kKeywordCount; ++i) list.Add(DefaultName(i));
    list.SaveToFile(loadedPath);
}

void ReloadKeywordNames() { ReadNames(loadedPath.empty() ? KeywordsFilePath() : loadedPath); }

void FreeKeywordNames() { names.reset(); }

const TStringList& KeywordNames() { return Names(); }

const std::string& KeywordName(int index) { return Names().Get(index); }

std::string KeywordSetText(const TKeywordSet& set) {
    std::string text;
    for (int i = 0; i < kKeywordCount; ++i) {
        if (!HasKeyword(set, i)) continue;
        if (!text.empty()) text += ", ";
        text += KeywordName(i);
    }
    return text;
}
