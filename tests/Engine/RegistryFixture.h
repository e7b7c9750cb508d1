// A private registry area per test process: HKEY_CURRENT_USER\Software\GlimmoraTest\<pid>,
// deleted after each test. Set-up and checks use the Win32 calls directly.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

class PrivateRegistryTest : public testing::Test {
public:
    void SetUp() override;
    void TearDown() override;

    // "Software\GlimmoraTest\<pid>" (no leading backslash, for the Win32 calls).
    const std::string& Root() const { return root_; }
    // The same with a leading backslash, as the program's key paths are written.
    std::string Absolute(const std::string& sub = std::string()) const;

    void PutDword(const std::string& key, const std::string& name, DWORD value);
    void PutString(const std::string& key, const std::string& name, const std::string& value);
    void PutBinary(const std::string& key, const std::string& name, const std::string& bytes);
    void MakeKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    // The type and size of a value, or nothing when it is missing.
    std::optional<DWORD> ValueType(const std::string& key, const std::string& name) const;
    std::optional<DWORD> GetDword(const std::string& key, const std::string& name) const;
    std::optional<std::string> GetString(const std::string& key, const std::string& name) const;

private:
    std::string Full(const std::string& key) const;
    std::string root_;
};
