#include "Platform/Registry.h"

#include <windows.h>

namespace {

HKEY H(HKEY_ k) { return reinterpret_cast<HKEY>(k); }

// The WOW64 view bits of an access mask, kept on every open so all calls see the same view.
REGSAM ViewBits(uint32_t access) { return access & (KEY_WOW64_32KEY | KEY_WOW64_64KEY); }

// Splits on backslashes and joins the non-empty parts with one backslash.
std::string Normalize(const std::string& path) {
    std::string out;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('\\', i);
        if (j == std::string::npos) j = path.size();
        if (j > i) {
            if (!out.empty()) out += '\\';
            out.append(path, i, j - i);
        }
        i = j + 1;
    }
    return out;
}

[[noreturn]] void Raise(const std::string& message) { throw ERegistryException(message, __builtin_return_address(0)); }

// Every sub-key name of an open key.
std::vector<std::string> EnumKeys(HKEY key) {
    std::vector<std::string> names;
    DWORD count = 0, maxLen = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return names;
    std::wstring buf(static_cast<size_t>(maxLen) + 2, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(buf.size());
        LONG rc = RegEnumKeyExW(key, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {  // a longer name appeared meanwhile
            buf.resize(buf.size() * 2 + 256);
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        names.push_back(WideToUtf8(std::wstring_view(buf.data(), len)));
    }
    return names;
}

// Deletes `path` (relative to `root`) and everything below it, leaves first.
LONG DeleteTree(HKEY root, const std::wstring& path, REGSAM view) {
    HKEY key = nullptr;
    LONG rc = RegOpenKeyExW(root, path.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | view, &key);
    if (rc != ERROR_SUCCESS) return rc;
    std::vector<std::string> children = EnumKeys(key);
    RegCloseKey(key);
    for (const std::string& child : children) {
        rc = DeleteTree(root, path + L"\\" + Utf8ToWide(child), view);
        if (rc != ERROR_SUCCESS && rc != ERROR_FILE_NOT_FOUND) return rc;
    }
    return RegDeleteKeyW(root, path.c_str());
}

bool SameKeyOrBelow(const std::string& path, const std::string& key) {
    if (path.size() < key.size()) return false;
    if (!SameText(std::string_view(path).substr(0, key.size()), key)) return false;
    return path.size() == key.size() || path[key.size()] == '\\';
}

}  // namespace

TRegistry::TRegistry(uint32_t access) : access_(access), root_(reinterpret_cast<HKEY_>(HKEY_CURRENT_USER)) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKEY_ root) {
    CloseKey();
    root_ = root;
}

void TRegistry::CloseKey() {
    if (current_) RegCloseKey(H(current_));
    current_ = nullptr;
    currentPath_.clear();
}

std::string TRegistry::Resolve(const std::string& key) const {
    if (!key.empty() && key[0] == '\\') return Normalize(key);
    if (current_ && !currentPath_.empty()) return Normalize(currentPath_ + "\\" + key);
    return Normalize(key);
}

HKEY_ TRegistry::Base() const { return current_ ? current_ : root_; }

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    std::string path = Resolve(key);
    std::wstring wpath = Utf8ToWide(path);
    HKEY h = nullptr;
    LONG rc;
    if (canCreate)
        rc = RegCreateKeyExW(H(root_), wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &h,
                             nullptr);
    else
        rc = RegOpenKeyExW(H(root_), wpath.c_str(), 0, access_, &h);
    if (rc != ERROR_SUCCESS) return false;
    CloseKey();
    current_ = reinterpret_cast<HKEY_>(h);
    currentPath_ = path;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::string& key) {
    std::string path = Resolve(key);
    std::wstring wpath = Utf8ToWide(path);
    const REGSAM view = ViewBits(access_);
    // Full read access first, then the least that still reads values and lists sub-keys.
    for (REGSAM sam : {REGSAM(KEY_READ), REGSAM(KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS), REGSAM(KEY_QUERY_VALUE)}) {
        HKEY h = nullptr;
        if (RegOpenKeyExW(H(root_), wpath.c_str(), 0, sam | view, &h) == ERROR_SUCCESS) {
            CloseKey();
            current_ = reinterpret_cast<HKEY_>(h);
            currentPath_ = path;
            return true;
        }
    }
    return false;
}

bool TRegistry::KeyExists(const std::string& key) {
    std::wstring wpath = Utf8ToWide(Resolve(key));
    HKEY h = nullptr;
    LONG rc = RegOpenKeyExW(H(root_), wpath.c_str(), 0, KEY_QUERY_VALUE | ViewBits(access_), &h);
    if (rc == ERROR_SUCCESS) {
        RegCloseKey(h);
        return true;
    }
    return rc == ERROR_ACCESS_DENIED;  // there, but not ours to read
}

bool TRegistry::CreateKey(const std::string& key) {
    std::wstring wpath = Utf8ToWide(Resolve(key));
    HKEY h = nullptr;
    LONG rc = RegCreateKeyExW(H(root_), wpath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access_, nullptr, &h,
                              nullptr);
    if (rc != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
}

bool TRegistry::DeleteKey(const std::string& key) {
    // Never the root, and never the open key through an empty relative name.
    if (Normalize(key).empty()) return false;
    std::string path = Resolve(key);
    // The open key goes with the tree; close it first so no handle points into deleted keys.
    if (current_ && SameKeyOrBelow(currentPath_, path)) CloseKey();
    return DeleteTree(H(root_), Utf8ToWide(path), ViewBits(access_)) == ERROR_SUCCESS;
}

bool TRegistry::HasSubKeys() {
    DWORD count = 0;
    if (RegQueryInfoKeyW(H(Base()), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    return count > 0;
}

std::vector<std::string> TRegistry::GetKeyNames() { return EnumKeys(H(Base())); }

std::vector<std::string> TRegistry::GetValueNames() {
    std::vector<std::string> names;
    HKEY key = H(Base());
    DWORD count = 0, maxLen = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return names;
    std::wstring buf(static_cast<size_t>(maxLen) + 2, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD len = static_cast<DWORD>(buf.size());
        LONG rc = RegEnumValueW(key, i, buf.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            buf.resize(buf.size() * 2 + 256);
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        names.push_back(WideToUtf8(std::wstring_view(buf.data(), len)));
    }
    return names;
}

static std::string StoredText(const wchar_t* data, DWORD bytes);

std::vector<std::pair<std::string, std::string>> TRegistry::ReadStringValues() {
    std::vector<std::pair<std::string, std::string>> values;
    HKEY key = H(Base());
    DWORD count = 0, maxName = 0, maxData = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxName, &maxData, nullptr,
                         nullptr) != ERROR_SUCCESS)
        return values;
    std::wstring name(static_cast<size_t>(maxName) + 2, L'\0');
    std::wstring data(static_cast<size_t>(maxData) / sizeof(wchar_t) + 2, L'\0');
    for (DWORD i = 0;; ++i) {
        DWORD nameLen = static_cast<DWORD>(name.size()), type = 0;
        DWORD bytes = static_cast<DWORD>((data.size() - 1) * sizeof(wchar_t));
        const LONG rc =
            RegEnumValueW(key, i, name.data(), &nameLen, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes);
        if (rc == ERROR_MORE_DATA) {  // grew meanwhile
            name.resize(name.size() * 2 + 256);
            data.resize(data.size() * 2 + 256);
            --i;
            continue;
        }
        if (rc != ERROR_SUCCESS) break;
        if (type == REG_SZ || type == REG_EXPAND_SZ)
            values.emplace_back(WideToUtf8(std::wstring_view(name.data(), nameLen)), StoredText(data.data(), bytes));
    }
    return values;
}

bool TRegistry::ValueExists(const std::string& name) {
    DWORD type = 0, size = 0;
    return RegQueryValueExW(H(Base()), Utf8ToWide(name).c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

bool TRegistry::DeleteValue(const std::string& name) {
    return RegDeleteValueW(H(Base()), Utf8ToWide(name).c_str()) == ERROR_SUCCESS;
}

// Reads a REG_DWORD, raising for a missing value or any other type.
static uint32_t ReadDword(HKEY key, const std::string& name) {
    DWORD type = 0, value = 0, size = sizeof value;
    LONG rc = RegQueryValueExW(key, Utf8ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (rc == ERROR_FILE_NOT_FOUND) Raise("Value '" + name + "' not found");
    if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && (type != REG_DWORD || size != sizeof value)))
        Raise("Invalid data type for '" + name + "'");
    if (rc != ERROR_SUCCESS) Raise("Failed to get data for '" + name + "'");
    return value;
}

bool TRegistry::ReadBool(const std::string& name) { return ReadDword(H(Base()), name) != 0; }

int32_t TRegistry::ReadInteger(const std::string& name) {
    return static_cast<int32_t>(ReadDword(H(Base()), name));
}

// The text of `bytes` bytes of string data: stored terminators go, and so does anything after an
// inner one.
static std::string StoredText(const wchar_t* data, DWORD bytes) {
    size_t n = bytes / sizeof(wchar_t);
    while (n > 0 && data[n - 1] == L'\0') --n;
    size_t z = std::wstring_view(data, n).find(L'\0');
    if (z != std::wstring_view::npos) n = z;
    return WideToUtf8(std::wstring_view(data, n));
}

std::string TRegistry::ReadString(const std::string& name) {
    HKEY key = H(Base());
    std::wstring wname = Utf8ToWide(name);
    DWORD type = 0, size = 0;
    LONG rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type, nullptr, &size);
    for (;;) {
        if (rc == ERROR_FILE_NOT_FOUND) Raise("Value '" + name + "' not found");
        if (rc != ERROR_SUCCESS) Raise("Failed to get data for '" + name + "'");
        if (type != REG_SZ && type != REG_EXPAND_SZ) Raise("Invalid data type for '" + name + "'");
        // Room for the data plus a terminator, in whole characters.
        std::wstring buf(size / sizeof(wchar_t) + 2, L'\0');
        DWORD got = static_cast<DWORD>((buf.size() - 1) * sizeof(wchar_t));
        rc = RegQueryValueExW(key, wname.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf.data()), &got);
        if (rc == ERROR_MORE_DATA) {  // grew meanwhile
            size = got;
            rc = ERROR_SUCCESS;
            continue;
        }
        if (rc != ERROR_SUCCESS) continue;  // raises above
        if (type != REG_SZ && type != REG_EXPAND_SZ) Raise("Invalid data type for '" + name + "'");
        return StoredText(buf.data(), got);
    }
}

std::optional<int32_t> TRegistry::ReadIntegerIfPresent(const std::string& name) {
    DWORD type = 0, value = 0, size = sizeof value;
    lastReadStatus_ =
        RegQueryValueExW(H(Base()), Utf8ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (lastReadStatus_ == ERROR_MORE_DATA) lastReadStatus_ = ERROR_SUCCESS;  // there, of another size
    if (lastReadStatus_ != ERROR_SUCCESS || type != REG_DWORD || size != sizeof value) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::optional<std::string> TRegistry::ReadStringIfPresent(const std::string& name) {
    // Settings texts are short: most fit the first buffer.
    wchar_t buf[260];
    DWORD type = 0, got = sizeof buf - sizeof(wchar_t);
    const LONG rc = RegQueryValueExW(H(Base()), Utf8ToWide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &got);
    lastReadStatus_ = rc == ERROR_MORE_DATA ? ERROR_SUCCESS : rc;
    if (rc == ERROR_SUCCESS) {
        if (type != REG_SZ && type != REG_EXPAND_SZ) return std::nullopt;
        return StoredText(buf, got);
    }
    if (rc != ERROR_MORE_DATA) return std::nullopt;
    try {
        return ReadString(name);
    } catch (const Exception&) {
        return std::nullopt;
    }
}

static void WriteData(HKEY key, const std::string& name, DWORD type, const void* data, DWORD size) {
    if (RegSetValueExW(key, Utf8ToWide(name).c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
        Raise("Failed to set data for '" + name + "'");
}

void TRegistry::WriteBool(const std::string& name, bool value) {
    DWORD v = value ? 1 : 0;
    WriteData(H(Base()), name, REG_DWORD, &v, sizeof v);
}

void TRegistry::WriteInteger(const std::string& name, int32_t value) {
    DWORD v = static_cast<DWORD>(value);
    WriteData(H(Base()), name, REG_DWORD, &v, sizeof v);
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    std::wstring w = Utf8ToWide(value);
    WriteData(H(Base()), name, REG_SZ, w.c_str(), static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
}
