// Saving and restoring where a form's tool windows are: one section per tool window.
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Components/TBDock.h"
#include "Components/TBDockArrange.h"
#include "Platform/Registry.h"

namespace {

// The tool window's Name is its section, so saving or loading with an empty name is refused.
const char* const NoName = "Cannot save tool window's position because Name property is not set";
// On load, a section whose stored "Rev" differs from this, including a missing one that reads as
// 0, is skipped entirely.
constexpr int Revision = 2;

// Every component of the form, depth first (tool windows may be owned by panels or docks).
void Collect(TComponent* owner, std::vector<TComponent*>& out) {
    // Recurses into each component's own components, so windows owned by panels or docks are found
    // too, in depth-first order.
    for (int i = 0; i < owner->ComponentCount(); ++i) {
        TComponent* c = owner->Components(i);
        out.push_back(c);
        Collect(c, out);
    }
}

// Keeps the components that are tool windows, in the order Collect found them.
std::vector<TCustomToolWindow*> ToolWindows(TForm* form) {
    std::vector<TComponent*> all;
    Collect(form, all);
    std::vector<TCustomToolWindow*> out;
    for (TComponent* c : all)
        if (auto* w = dynamic_cast<TCustomToolWindow*>(c)) out.push_back(w);
    return out;
}

// Keeps the components that are docks, in the same depth-first order.
std::vector<TDock*> Docks(TForm* form) {
    std::vector<TComponent*> all;
    Collect(form, all);
    std::vector<TDock*> out;
    for (TComponent* c : all)
        if (auto* d = dynamic_cast<TDock*>(c)) out.push_back(d);
    return out;
}

}  // namespace

void CustomLoadToolbarPositions(TForm* form, const TPositionReadInt& readInt, const TPositionReadString& readString) {
    std::vector<TDock*> docks = Docks(form);
    // Every dock is put into arranging mode before any window moves. End's destructor calls
    // EndArrange in reverse order on scope exit, including when an exception such as the NoName
    // one escapes.
    for (TDock* d : docks) d->BeginArrange();
    struct End {
        std::vector<TDock*>& docks;
        ~End() {
            for (auto it = docks.rbegin(); it != docks.rend(); ++it) (*it)->EndArrange();
        }
    } end{docks};
    for (TCustomToolWindow* w : ToolWindows(form)) {
        const std::string& section = w->Name();
        if (section.empty()) throw EInvalidOperation(NoName);
        if (readInt(section, "Rev", 0) != Revision) continue;
        // A missing "Visible" value keeps the window's current visibility.
        w->SetVisible(readInt(section, "Visible", w->Visible() ? 1 : 0) != 0);
        std::string dockedTo = readString(section, "DockedTo", "");
        // An empty DockedTo, written for windows on a non-draggable dock or on none, restores
        // visibility only.
        if (dockedTo.empty()) continue;
        // Writes the stored row, position and floating point straight into the window's fields. It
        // then lets the window read its own extra values from the same section.
        auto readPlace = [&] {
            // Stored numbers are kept within reason: a huge row must not cost a huge walk.
            w->dockRow_ = ClampStoredDockRow(readInt(section, "DockRow", w->DockRow()));
            w->dockPos_ = ClampStoredDockPos(readInt(section, "DockPos", w->DockPos()));
            w->floatingPos_ = POINT{ClampStoredCoordinate(readInt(section, "FloatLeft", 0)),
                                    ClampStoredCoordinate(readInt(section, "FloatTop", 0))};
            w->ReadPositionData([&](const std::string& name, int def) { return readInt(section, name, def); });
        };
        // "+" marks a floating window, the same value the save path writes at 731.
        if (dockedTo != "+") {
            TDock* dock = nullptr;
            // Names are compared case-insensitively, and the last matching dock wins. Windows
            // naming an unknown or non-draggable dock are left where they are.
            for (TDock* d : docks)
                if (SameText(d->Name(), dockedTo)) dock = d;
            if (!dock || !dock->AllowDrag()) continue;
            // The stored place is set before Dock and Arrange run, and DoneReadingPositionData
            // comes after both.
            readPlace();
            w->Dock(dock);
            w->Arrange();
            w->DoneReadingPositionData();
        } else {
            readPlace();
            w->Float(form);
            w->Arrange();
            w->DoneReadingPositionData();
            w->MoveOnScreen(true);
        }
    }
}

// Every window writes all of its values on each save, so stale values from an earlier save are
// overwritten.
void CustomSaveToolbarPositions(TForm* form, const TPositionWriteInt& writeInt, const TPositionWriteString& writeString) {
    for (TCustomToolWindow* w : ToolWindows(form)) {
        const std::string& section = w->Name();
        if (section.empty()) throw EInvalidOperation(NoName);
        std::string dockedTo;
        if (w->Floating()) {
            dockedTo = "+";
        } else if (TDock* d = w->DockedTo(); d && d->AllowDrag()) {
            // A draggable dock must have a name, because the load path finds the dock by that
            // name.
            if (d->Name().empty())
                throw EInvalidOperation("Cannot save tool window's position because DockedTo's Name property not set");
            dockedTo = d->Name();
        }
        writeInt(section, "Rev", Revision);
        writeInt(section, "Visible", w->Visible() ? 1 : 0);
        writeString(section, "DockedTo", dockedTo);
        writeInt(section, "DockRow", w->DockRow());
        writeInt(section, "DockPos", w->DockPos());
        writeInt(section, "FloatLeft", w->FloatingPosition().x);
        writeInt(section, "FloatTop", w->FloatingPosition().y);
        w->WritePositionData([&](const std::string& name, int value) { writeInt(section, name, value); });
    }
}

namespace {

// Ensures one leading and one trailing backslash before the section. For example, "Software\App"
// and "Main" give "\Software\App\Main", and an empty base gives "\Main".
std::string SectionKey(const std::string& base, const std::string& section) {
    std::string key = base;
    if (key.empty() || key.front() != '\\') key = "\\" + key;
    if (key.back() != '\\') key += '\\';
    return key + section;
}

}  // namespace

void RegLoadToolbarPositions(TForm* form, const std::string& baseKey) {
    // The registry is opened with read access only.
    TRegistry reg(0x20019 /* KEY_READ */);
    // Each section's key is opened once and its values read in one walk. Values are strings; a
    // value that is missing or not a string or number keeps the default.
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> sections;
    auto readString = [&](const std::string& section, const std::string& name, const std::string& def) {
        auto it = sections.find(section);
        if (it == sections.end()) {
            std::vector<std::pair<std::string, std::string>> values;
            // A key that can't be opened caches an empty list. Its section is not opened again,
            // and every read returns the default.
            if (reg.OpenKeyReadOnly(SectionKey(baseKey, section))) values = reg.ReadStringValues();
            reg.CloseKey();
            it = sections.emplace(section, std::move(values)).first;
        }
        // The first value whose name matches case-insensitively wins.
        for (const auto& [valueName, text] : it->second)
            if (SameText(valueName, name)) return text;
        return def;
    };
    auto readInt = [&](const std::string& section, const std::string& name, int def) {
        // The default goes through text and back, so text that is not a number also yields def.
        return StrToIntDef(readString(section, name, IntToStr(def)), def);
    };
    CustomLoadToolbarPositions(form, readInt, readString);
}

void RegSaveToolbarPositions(TForm* form, const std::string& baseKey) {
    TRegistry reg;
    auto writeString = [&](const std::string& section, const std::string& name, const std::string& value) {
        // The section's key is opened, or created, for each value written. A failure throws and
        // names the section.
        if (!reg.OpenKey(SectionKey(baseKey, section), true)) throw ERegistryException("Failed to create key '" + section + "'");
        reg.WriteString(name, value);
    };
    auto writeInt = [&](const std::string& section, const std::string& name, int value) {
        writeString(section, name, IntToStr(value));
    };
    CustomSaveToolbarPositions(form, writeInt, writeString);
}
