/*
 * Gives each test its own registry key under HKEY_CURRENT_USER, named from the process id and a
 * caller's name, and removes that key when the owner is constructed and again when it is
 * destroyed. The free functions seed values and keys anywhere under HKEY_CURRENT_USER and read
 * them back as text. DumpTree and ValueText both go through DumpInto, which walks a key
 * recursively. TPrivateSettings points the program's settings root at such a key for its lifetime
 * and puts the previous root back afterwards.
 */
#include "PrivateRegistry.h"

#include <vector>

#include "App/SettingRoutines.h"
#include "Platform/SysUtils.h"

namespace {

HKEY OpenForRead(const std::string& key) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return nullptr;
    return h;
}

HKEY Create(const std::string& key) {
    HKEY h = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
    return h;
}

// A DWORD is shown as "dword:<n>" only when it is exactly 4 bytes. Any other type appears as
// "type:<n>". A string drops its trailing NULs: "Ab" stored as 6 bytes gives 3 wide chars, and
// "Ab" once the terminator is stripped.
std::string DataText(DWORD type, const std::vector<BYTE>& data, DWORD size) {
    if (type == REG_DWORD && size == 4) return "dword:" + IntToStr(*reinterpret_cast<const DWORD*>(data.data()));
    if (type == REG_SZ) {
        std::wstring w(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
        while (!w.empty() && w.back() == L'\0') w.pop_back();
        return WideToUtf8(w);
    }
    return "type:" + IntToStr(type);
}

// Values land under their key's path relative to the starting key, which is "". Subkeys extend
// that path with a backslash. A key with no values still gets an empty entry.
void DumpInto(HKEY h, const std::string& relative, TRegistryDump& out) {
    auto& values = out[relative];
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLen = 512, type = 0, size = 0;
        // This first call passes no buffer and only learns the data size. Its loop stops at the
        // first failure, normally when no items are left.
        if (RegEnumValueW(h, i, name, &nameLen, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        // Two extra bytes leave room for a string stored without its terminator. nameLen is reset
        // because the first call overwrote it with the name's length.
        std::vector<BYTE> data(size + 2);
        nameLen = 512;
        RegEnumValueW(h, i, name, &nameLen, nullptr, &type, data.data(), &size);
        values[WideToUtf8(std::wstring_view(name, nameLen))] = DataText(type, data, size);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[512];
        DWORD nameLen = 512;
        if (RegEnumKeyExW(h, i, name, &nameLen, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        std::string child = WideToUtf8(std::wstring_view(name, nameLen));
        HKEY sub = nullptr;
        if (RegOpenKeyExW(h, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpInto(sub, relative.empty() ? child : relative + "\\" + child, out);
            RegCloseKey(sub);
        }
    }
}

}  // namespace

TPrivateRegistryKey::TPrivateRegistryKey(const std::string& name)
    : path_("Software\\GlimmoraTest\\" + IntToStr(GetCurrentProcessId()) + "-" + name) {
    // Clears anything left under the same process id and name, so each test starts from an empty
    // key.
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(path_).c_str());
}

TPrivateRegistryKey::~TPrivateRegistryKey() {
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(path_).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(path_).c_str());
}

void SeedString(const std::string& key, const std::string& name, const std::string& value) {
    HKEY h = Create(key);
    std::wstring w = Utf8ToWide(value);
    RegSetValueExW(h, Utf8ToWide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                   static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
}

void SeedDword(const std::string& key, const std::string& name, DWORD value) {
    HKEY h = Create(key);
    RegSetValueExW(h, Utf8ToWide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(h);
}

void SeedKey(const std::string& key) { RegCloseKey(Create(key)); }

bool KeyPresent(const std::string& key) {
    HKEY h = OpenForRead(key);
    if (h) RegCloseKey(h);
    return h != nullptr;
}

// A missing key and a missing value both read as "<missing>". Only values directly on the key are
// looked up, though the whole subtree is dumped.
std::string ValueText(const std::string& key, const std::string& name) {
    TRegistryDump dump;
    HKEY h = OpenForRead(key);
    if (!h) return "<missing>";
    DumpInto(h, "", dump);
    RegCloseKey(h);
    auto it = dump[""].find(name);
    return it == dump[""].end() ? "<missing>" : it->second;
}

TRegistryDump DumpTree(const std::string& key) {
    TRegistryDump dump;
    HKEY h = OpenForRead(key);
    if (!h) return dump;
    DumpInto(h, "", dump);
    RegCloseKey(h);
    return dump;
}

TPrivateSettings::TPrivateSettings(const std::string& name)
    : key_(name), previousRoot_(SettingsRootKey()), previousKey_(SettingsSoftwareKey()) {
    // The settings routines now work under HKEY_CURRENT_USER followed by this key's path. The
    // destructor restores the root and key saved here.
    SetSettingsRoot(HKEY_CURRENT_USER, "\\" + key_.Path());
}

TPrivateSettings::~TPrivateSettings() { SetSettingsRoot(previousRoot_, previousKey_); }
