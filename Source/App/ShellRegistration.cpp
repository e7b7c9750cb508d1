#include "App/ShellRegistration.h"

#include <optional>

#include "App/FileTypes.h"
#include "Platform/Registry.h"
#include "Platform/SysUtils.h"

namespace {

TRegistrationRoots gRoots;

struct TFolderVerb {
    const char* key;
    const char* caption;
    const char* switchText;
    uint32_t bit;
};
const TFolderVerb kFolderVerbs[] = {
    {"Browse with Glimmora", "Browse w&ith Glimmora", "/b", kShellBrowse},
    {"Start Glimmora SlideShow", "Start Glimmora S&lideShow", "/s", kShellSlideShow},
};
const char* const kVerbHosts[] = {"Directory", "Drive"};
// Registration uses "Directory" and "Drive"; removal looks under "Folder" as well.
const char* const kCleanedVerbHosts[] = {"Folder", "Directory", "Drive"};

// An absolute TRegistry path: base, then the key.
std::string KeyPath(const std::string& base, const std::string& key) {
    std::string path = "\\";
    if (!base.empty()) path += base + "\\";
    return path + key;
}

std::string ExtensionKey(int row) { return "." + LowerCase(FileTypeTable[row].extension); }

std::string ClassNameOf(int row) {
    const std::string& name = FileTypeTable[row].className;
    return name.empty() ? FileTypeClassName(row) : name;
}

bool IsOurClass(const std::string& name) {
    for (int row = kFirstImageFileType; row < kFileTypeCount; ++row)
        if (SameText(name, ClassNameOf(row))) return true;
    return false;
}

std::string ExePath(const TRegistrationRoots& roots) {
    return roots.exePath.empty() ? ApplicationExeName() : roots.exePath;
}

// The default value of the key, when the key exists. nullopt in `value` means no default.
struct TKeyDefault {
    bool exists = false;
    std::optional<std::string> value;
};

TKeyDefault ReadKeyDefault(HKEY root, const std::string& path) {
    TKeyDefault result;
    TRegistry reg(KEY_READ);
    reg.SetRootKey(root);
    if (!reg.OpenKeyReadOnly(path)) return result;
    result.exists = true;
    if (reg.ValueExists("")) {
        try {
            result.value = reg.ReadString("");
        } catch (const Exception&) {
            // A default that is no text associates nothing.
        }
    }
    return result;
}

// What the extension points at now, as the shell sees it: the per-user default wins over the
// merged view, which is how HKEY_CLASSES_ROOT resolves it.
TKeyDefault EffectiveExtensionDefault(const TRegistrationRoots& roots, const std::string& ext) {
    TKeyDefault own = ReadKeyDefault(roots.writeRoot, KeyPath(roots.writeBase, ext));
    if (own.value) return own;
    TKeyDefault merged = ReadKeyDefault(roots.readRoot, KeyPath(roots.readBase, ext));
    merged.exists = merged.exists || own.exists;
    return merged;
}

bool KeyIsEmpty(TRegistry& reg) { return !reg.HasSubKeys() && reg.GetValueNames().empty(); }

// Deletes the key when it holds neither values nor subkeys.
void DeleteKeyWhenEmpty(HKEY root, const std::string& path) {
    TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKey(path, false)) return;
    bool empty = KeyIsEmpty(reg);
    reg.CloseKey();
    if (empty) reg.DeleteKey(path);
}

// False when the key could not be created; a value that cannot be written raises.
bool WriteKeyDefault(HKEY root, const std::string& path, const std::string& value) {
    TRegistry reg;
    reg.SetRootKey(root);
    if (!reg.OpenKey(path, true)) return false;
    reg.WriteString("", value);
    return true;
}

bool PointExtensionAtClass(const TRegistrationRoots& roots, int row) {
    const std::string ext = ExtensionKey(row);
    const std::string className = ClassNameOf(row);
    TKeyDefault current = EffectiveExtensionDefault(roots, ext);
    // An extension the system does not know stays unknown; one without a default stays
    // unassociated; one that already names us needs nothing.
    if (!current.exists || !current.value || IsOurClass(*current.value)) return true;
    TRegistry reg;
    reg.SetRootKey(roots.writeRoot);
    if (!reg.OpenKey(KeyPath(roots.writeBase, ext), true)) return false;
    reg.WriteString(kPreviousTypeValue, *current.value);
    reg.WriteString("", className);
    return true;
}

bool RegisterRow(const TRegistrationRoots& roots, int row) {
    bool ok = PointExtensionAtClass(roots, row);
    const std::string className = ClassNameOf(row);
    const std::string classPath = KeyPath(roots.writeBase, className);
    ok = WriteKeyDefault(roots.writeRoot, classPath, className) && ok;
    ok = WriteKeyDefault(roots.writeRoot, classPath + "\\DefaultIcon",
                         ExePath(roots) + "," + IntToStr(FileTypeTable[row].iconIndex)) &&
         ok;
    ok = RegisterShellVerb(roots, className, "View", "View with Glimmora") && ok;
    ok = RegisterShellVerb(roots, className, "Open", "Open with Glimmora") && ok;
    return ok;
}

bool RegisterFolderVerb(const TRegistrationRoots& roots, const TFolderVerb& verb) {
    // Only the verb's own subkey: the host's default verb stays the user's choice.
    bool ok = true;
    for (const char* host : kVerbHosts) {
        try {
            const std::string verbPath = KeyPath(roots.writeBase, std::string(host) + "\\Shell\\" + verb.key);
            ok = WriteKeyDefault(roots.writeRoot, verbPath, verb.caption) && ok;
            ok = WriteKeyDefault(roots.writeRoot, verbPath + "\\Command", ShellCommandLine(roots, verb.switchText)) &&
                 ok;
        } catch (const Exception&) {
            ok = false;
        }
    }
    return ok;
}

void UnregisterExtension(const TRegistrationRoots& roots, int row) {
    const std::string path = KeyPath(roots.writeBase, ExtensionKey(row));
    TRegistry reg;
    reg.SetRootKey(roots.writeRoot);
    if (!reg.OpenKey(path, false)) return;
    std::optional<std::string> previous;
    if (reg.ValueExists(kPreviousTypeValue)) {
        try {
            previous = reg.ReadString(kPreviousTypeValue);
        } catch (const Exception&) {
            previous = std::string();
        }
    }
    std::optional<std::string> current;
    if (reg.ValueExists("")) {
        try {
            current = reg.ReadString("");
        } catch (const Exception&) {
        }
    }
    // Another program that took the extension over meanwhile keeps it.
    if (current && IsOurClass(*current)) {
        if (previous && !previous->empty())
            reg.WriteString("", *previous);
        else
            reg.DeleteValue("");
    }
    if (previous) reg.DeleteValue(kPreviousTypeValue);
    bool empty = KeyIsEmpty(reg);
    reg.CloseKey();
    if (empty) reg.DeleteKey(path);
}

// False when the class key is there and could not be deleted.
bool UnregisterRow(const TRegistrationRoots& roots, int row) {
    TRegistry reg;
    reg.SetRootKey(roots.writeRoot);
    const std::string classPath = KeyPath(roots.writeBase, ClassNameOf(row));
    const bool ok = !reg.KeyExists(classPath) || reg.DeleteKey(classPath);
    UnregisterExtension(roots, row);
    return ok;
}

// False when a verb key is there and could not be deleted.
bool UnregisterFolderVerbs(const TRegistrationRoots& roots, const char* host) {
    const std::string hostPath = KeyPath(roots.writeBase, host);
    const std::string shellPath = hostPath + "\\Shell";
    TRegistry reg;
    reg.SetRootKey(roots.writeRoot);
    if (!reg.KeyExists(shellPath)) return true;
    bool ok = true;
    for (const TFolderVerb& verb : kFolderVerbs) {
        const std::string verbPath = shellPath + "\\" + verb.key;
        if (reg.KeyExists(verbPath) && !reg.DeleteKey(verbPath)) ok = false;
    }
    // The per-user keys that registration created go again when nothing else lives in them.
    DeleteKeyWhenEmpty(roots.writeRoot, shellPath);
    DeleteKeyWhenEmpty(roots.writeRoot, hostPath);
    return ok;
}

}  // namespace

TRegistrationRoots SetRegistrationRoots(const TRegistrationRoots& roots) {
    TRegistrationRoots previous = gRoots;
    gRoots = roots;
    return previous;
}

const TRegistrationRoots& RegistrationRoots() { return gRoots; }

std::string ShellCommandLine(const TRegistrationRoots& roots, const std::string& switchText) {
    return "\"" + ExePath(roots) + "\" " + switchText + " \"%1\"";
}

bool RegisterShellVerb(const TRegistrationRoots& roots, const std::string& className, const std::string& verb,
                       const std::string& caption) {
    const std::string shellPath = KeyPath(roots.writeBase, className + "\\Shell");
    bool ok = WriteKeyDefault(roots.writeRoot, shellPath, verb);
    ok = WriteKeyDefault(roots.writeRoot, shellPath + "\\" + verb, caption) && ok;
    ok = WriteKeyDefault(roots.writeRoot, shellPath + "\\" + verb + "\\Command", ShellCommandLine(roots, "/v")) && ok;
    return ok;
}

bool UnregisterFileTypes(const TRegistrationRoots& roots) {
    bool ok = true;
    for (int row = kFirstImageFileType; row < kFileTypeCount; ++row) {
        try {
            ok = UnregisterRow(roots, row) && ok;
        } catch (const Exception&) {
            ok = false;
        }
    }
    for (const char* host : kCleanedVerbHosts) {
        try {
            ok = UnregisterFolderVerbs(roots, host) && ok;
        } catch (const Exception&) {
            ok = false;
        }
    }
    return ok;
}

bool UnregisterFileTypes() { return UnregisterFileTypes(gRoots); }

bool RegisterFileTypes(const TRegistrationRoots& roots, uint32_t fileMask, uint32_t shellMask) {
    bool ok = UnregisterFileTypes(roots);
    for (int row = kFirstImageFileType; row < kFileTypeCount; ++row) {
        if (!(fileMask & (1u << row))) continue;
        try {
            ok = RegisterRow(roots, row) && ok;
        } catch (const Exception&) {
            ok = false;
        }
    }
    for (const TFolderVerb& verb : kFolderVerbs)
        if (shellMask & verb.bit) ok = RegisterFolderVerb(roots, verb) && ok;
    return ok;
}

bool RegisterFileTypes(uint32_t fileMask, uint32_t shellMask) { return RegisterFileTypes(gRoots, fileMask, shellMask); }
