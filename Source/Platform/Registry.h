// The registry: open a key under a root, read and write typed values, delete keys and trees.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Classes.h"

struct HKEY__;
using HKEY_ = HKEY__*;

GLIMMORA_EXCEPTION(ERegistryException, Exception);

// Key paths: a leading backslash makes the path absolute from the root; without one it is
// relative to the key currently open (or the root when none is). A trailing backslash is ignored.
// Value reads raise ERegistryException when the value is missing or has another type; callers
// that keep defaults check ValueExists or catch.
class TRegistry : public TObject {
public:
    explicit TRegistry(uint32_t access = 0xF003F /* KEY_ALL_ACCESS */);
    ~TRegistry() override;

    HKEY_ RootKey() const { return root_; }
    void SetRootKey(HKEY_ root);  // closes the current key
    HKEY_ CurrentKey() const { return current_; }
    const std::string& CurrentPath() const { return currentPath_; }

    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);  // the key and every subkey
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);

    // Booleans are REG_DWORD 0 or 1 (any non-zero reads as true); integers REG_DWORD;
    // strings REG_SZ (REG_EXPAND_SZ is read unexpanded).
    bool ReadBool(const std::string& name);
    int32_t ReadInteger(const std::string& name);
    std::string ReadString(const std::string& name);
    void WriteBool(const std::string& name, bool value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteString(const std::string& name, const std::string& value);

private:
    std::string Resolve(const std::string& key) const;
    uint32_t access_;
    HKEY_ root_;
    HKEY_ current_ = nullptr;
    std::string currentPath_;
};
