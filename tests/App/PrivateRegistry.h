// A private key under HKEY_CURRENT_USER\Software\GlimmoraTest\<process id>-<name> for one test,
// deleted again afterwards, and plain Win32 helpers to seed and inspect it.
#pragma once

#include <windows.h>

#include <map>
#include <string>

class TPrivateRegistryKey {
public:
    explicit TPrivateRegistryKey(const std::string& name);
    ~TPrivateRegistryKey();
    TPrivateRegistryKey(const TPrivateRegistryKey&) = delete;
    TPrivateRegistryKey& operator=(const TPrivateRegistryKey&) = delete;

    // "Software\GlimmoraTest\<pid>-<name>", relative to HKEY_CURRENT_USER.
    const std::string& Path() const { return path_; }
    std::string Sub(const std::string& relative) const { return path_ + "\\" + relative; }

private:
    std::string path_;
};

// Seeding (paths relative to HKEY_CURRENT_USER). An empty name is the key's default value.
void SeedString(const std::string& key, const std::string& name, const std::string& value);
void SeedDword(const std::string& key, const std::string& name, DWORD value);
void SeedKey(const std::string& key);

bool KeyPresent(const std::string& key);
// The value as text: REG_SZ as it is, REG_DWORD as "dword:<n>"; "<missing>" when absent.
std::string ValueText(const std::string& key, const std::string& name);

// Every key below `key` (relative names, "" for the key itself) with its values, name -> text.
using TRegistryDump = std::map<std::string, std::map<std::string, std::string>>;
TRegistryDump DumpTree(const std::string& key);

// The program's settings moved under a private key for as long as the object lives.
class TPrivateSettings {
public:
    explicit TPrivateSettings(const std::string& name);
    ~TPrivateSettings();
    TPrivateSettings(const TPrivateSettings&) = delete;
    TPrivateSettings& operator=(const TPrivateSettings&) = delete;

private:
    TPrivateRegistryKey key_;
    HKEY previousRoot_;
    std::string previousKey_;
};
