// The registry: open a key under a root, read and write typed values, delete keys and trees.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Classes.h"

struct HKEY__;
using HKEY_ = HKEY__*;

GLIMMORA_EXCEPTION(ERegistryException, Exception);

// Key paths: a leading backslash makes the path absolute from the root; without one it is
// relative to the key currently open (or the root when none is). A trailing backslash is ignored
// and doubled backslashes count as one. Names and strings are UTF-8; the W API is used inside.
// Value reads raise ERegistryException when the value is missing ("Value '<name>' not found") or
// has another type ("Invalid data type for '<name>'"); callers that keep defaults check
// ValueExists or catch. A failed write raises "Failed to set data for '<name>'".
// With no key open, value calls and the key listings work on the root key itself.
// OpenKey, OpenKeyReadOnly and CreateKey return false when the system refuses; a failed OpenKey
// leaves the current key as it was. DeleteKey refuses an empty name (the root or the open key itself), closes the current key
// when it lies in the deleted tree, and deletes leaves first (works where RegDeleteTreeW is absent).
class TRegistry : public TObject {
public:
    explicit TRegistry(uint32_t access = 0xF003F /* KEY_ALL_ACCESS */);
    ~TRegistry() override;

    HKEY_ RootKey() const { return root_; }
    void SetRootKey(HKEY_ root);  // closes the current key
    HKEY_ CurrentKey() const { return current_; }
    // The open key's path from the root, normalised, without leading backslash ("" when none).
    const std::string& CurrentPath() const { return currentPath_; }
    // The access mask OpenKey and CreateKey ask for (OpenKeyReadOnly asks for read access only).
    uint32_t Access() const { return access_; }
    void SetAccess(uint32_t access) { access_ = access; }

    bool OpenKey(const std::string& key, bool canCreate);
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool KeyExists(const std::string& key);
    bool CreateKey(const std::string& key);
    bool DeleteKey(const std::string& key);  // the key and every subkey
    bool HasSubKeys();
    std::vector<std::string> GetKeyNames();
    std::vector<std::string> GetValueNames();
    // Every string value (REG_SZ or REG_EXPAND_SZ, unexpanded) of the open key with its name, in
    // one walk; values of other types are left out.
    std::vector<std::pair<std::string, std::string>> ReadStringValues();

    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);

    // Booleans are REG_DWORD 0 or 1 (any non-zero reads as true); integers REG_DWORD;
    // strings REG_SZ (REG_EXPAND_SZ is read unexpanded).
    bool ReadBool(const std::string& name);
    int32_t ReadInteger(const std::string& name);
    std::string ReadString(const std::string& name);
    // The same in one query of the system, without raising: empty when the value is missing or of
    // another type.
    std::optional<int32_t> ReadIntegerIfPresent(const std::string& name);
    std::optional<std::string> ReadStringIfPresent(const std::string& name);
    // The system's answer to the last of those two reads: 0 (ERROR_SUCCESS, also for a value of
    // another type), 2 (ERROR_FILE_NOT_FOUND), or an error such as 1018 (ERROR_KEY_DELETED) when
    // the open key was deleted meanwhile.
    long LastReadStatus() const { return lastReadStatus_; }
    void WriteBool(const std::string& name, bool value);
    void WriteInteger(const std::string& name, int32_t value);
    void WriteString(const std::string& name, const std::string& value);

private:
    std::string Resolve(const std::string& key) const;
    HKEY_ Base() const;  // the open key, or the root when none is
    uint32_t access_;
    HKEY_ root_;
    HKEY_ current_ = nullptr;
    std::string currentPath_;
    long lastReadStatus_ = 0;
};
