// Removing the program's settings from the registry ("/Unreg").
#include <windows.h>

#include "Engine/Preferences.h"
#include "Platform/Registry.h"

namespace settings_tree_detail {

// Deletes the key only when it exists and holds neither subkeys nor values.
void DeleteIfEmpty(TRegistry& registry, const std::string& key) {
    if (!registry.OpenKeyReadOnly(key)) return;
    bool empty = !registry.HasSubKeys() && registry.GetValueNames().empty();
    registry.CloseKey();
    if (empty) registry.DeleteKey(key);
}

}  // namespace settings_tree_detail

void DeleteProgramSettings(HKEY_ root, const std::string& softwareKey) {
    using namespace settings_tree_detail;
    try {
        TRegistry registry;
        registry.SetRootKey(root);
        std::string software = softwareKey;
        while (!software.empty() && software.back() == '\\') software.pop_back();
        const std::string maker = software + "\\Vandrel";
        const std::string colorsOwner = maker + "\\Fen Oak";
        registry.DeleteKey(maker + "\\Glimmora");
        registry.DeleteKey(colorsOwner + "\\Settings\\General\\Custom Colors");
        for (const char* parent : {"\\Settings\\General", "\\Settings", ""})
            DeleteIfEmpty(registry, colorsOwner + parent);
        DeleteIfEmpty(registry, maker);
    } catch (...) {
        // Registry errors while deleting the settings are ignored.
    }
}

void DeleteSettingsTree() { DeleteProgramSettings(HKEY_CURRENT_USER, "\\Software"); }
