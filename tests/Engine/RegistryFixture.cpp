/*
 * Gives each test a private registry area under HKEY_CURRENT_USER named by the process id, and
 * sets up and checks it with the Win32 calls directly. SetUp clears any tree left under that name
 * and creates the root; TearDown deletes the tree and then the root key by name. Every helper
 * takes a path relative to that root, turned into a full path by Full, with an empty path meaning
 * the root itself.
 */
#include "RegistryFixture.h"

#include "Platform/SysUtils.h"

namespace {

// Closes the key it holds when it leaves scope, so a key created or opened is released even when
// an assertion ends the helper early.
struct KeyHandle {
    HKEY h = nullptr;
    ~KeyHandle() {
        if (h) RegCloseKey(h);
    }
};

}  // namespace

void PrivateRegistryTest::SetUp() {
    // The process id keeps test processes run side by side apart; deleting before creating clears
    // whatever an earlier run with the same id left behind.
    root_ = "Software\\GlimmoraTest\\" + std::to_string(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(root_).c_str());
    MakeKey("");
}

void PrivateRegistryTest::TearDown() {
    RegDeleteTreeW(HKEY_CURRENT_USER, Utf8ToWide(root_).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, Utf8ToWide(root_).c_str());
}

// With root Software\GlimmoraTest\1234, Absolute("Vandrel") gives
// \Software\GlimmoraTest\1234\Vandrel and Absolute() gives \Software\GlimmoraTest\1234.
std::string PrivateRegistryTest::Absolute(const std::string& sub) const {
    return "\\" + Full(sub);
}

std::string PrivateRegistryTest::Full(const std::string& key) const {
    return key.empty() ? root_ : root_ + "\\" + key;
}

void PrivateRegistryTest::MakeKey(const std::string& key) {
    KeyHandle k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &k.h, nullptr),
              ERROR_SUCCESS);
}

void PrivateRegistryTest::PutDword(const std::string& key, const std::string& name, DWORD value) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), REG_DWORD,
                              &value, sizeof value),
              ERROR_SUCCESS);
}

void PrivateRegistryTest::PutString(const std::string& key, const std::string& name, const std::string& value) {
    std::wstring w = Utf8ToWide(value);
    // The size is in bytes and counts the ending zero: "ab" gives (2 + 1) * 2 = 6.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), REG_SZ,
                              w.c_str(), DWORD((w.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
}

void PrivateRegistryTest::PutBinary(const std::string& key, const std::string& name, const std::string& bytes) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), REG_BINARY,
                              bytes.data(), DWORD(bytes.size())),
              ERROR_SUCCESS);
}

bool PrivateRegistryTest::KeyExists(const std::string& key) const {
    KeyHandle k;
    return RegOpenKeyExW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), 0, KEY_READ, &k.h) == ERROR_SUCCESS;
}

std::optional<DWORD> PrivateRegistryTest::ValueType(const std::string& key, const std::string& name) const {
    DWORD type = 0;
    // With no buffer and no size only the type is asked for; a missing key or value gives nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), RRF_RT_ANY, &type,
                     nullptr, nullptr) != ERROR_SUCCESS)
        return std::nullopt;
    return type;
}

std::optional<DWORD> PrivateRegistryTest::GetDword(const std::string& key, const std::string& name) const {
    DWORD v = 0, size = sizeof v;
    // RRF_RT_REG_DWORD restricts the read, so a value of another type gives nothing too.
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), RRF_RT_REG_DWORD,
                     nullptr, &v, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return v;
}

std::optional<std::string> PrivateRegistryTest::GetString(const std::string& key, const std::string& name) const {
    wchar_t buffer[1024];
    DWORD size = sizeof buffer;
    // A value longer than the 1024 characters makes the call fail, which also gives nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, Utf8ToWide(Full(key)).c_str(), Utf8ToWide(name).c_str(), RRF_RT_REG_SZ,
                     nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return WideToUtf8(buffer);
}
