// The system's file, colour and font dialogs. Execute asks a replaceable service first, as
// message boxes and modal forms do: a test fills the dialog's fields and answers; without an
// answer the system dialog runs.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Classes.h"
#include "Platform/Graphics.h"

class TCommonDialog : public TComponent {
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    // True when the user chose (OK), false when cancelled.
    bool Execute();

protected:
    virtual bool RunSystemDialog() = 0;
};

using TCommonDialogService = std::function<std::optional<bool>(TCommonDialog& dialog)>;
// Installs a service; returns the previous one. An empty service restores the system dialogs.
TCommonDialogService SetCommonDialogService(TCommonDialogService service);

enum TOpenOption : unsigned {
    ofOverwritePrompt = 1,
    ofHideReadOnly = 2,
    ofNoChangeDir = 4,
    ofAllowMultiSelect = 8,
    ofPathMustExist = 16,
    ofFileMustExist = 32,
    ofCreatePrompt = 64,
    ofNoReadOnlyReturn = 128,
    ofEnableSizing = 256,
};
using TOpenOptions = unsigned;

class TOpenDialog : public TCommonDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TCommonDialog(owner) {}
    std::string FileName;
    std::vector<std::string> Files;  // every chosen file (one unless ofAllowMultiSelect)
    std::string InitialDir;
    std::string Filter;              // "Bitmaps (*.bmp)|*.bmp|All files (*.*)|*.*"
    int FilterIndex = 1;             // 1-based, as chosen
    std::string DefaultExt;          // without the dot
    std::string Title;
    TOpenOptions Options = ofHideReadOnly | ofEnableSizing;

protected:
    bool RunSystemDialog() override;
    virtual bool SaveMode() const { return false; }
};

class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) {}

protected:
    bool SaveMode() const override { return true; }
};

enum TColorDialogOption : unsigned { cdFullOpen = 1, cdPreventFullOpen = 2 };

class TColorDialog : public TCommonDialog {
public:
    explicit TColorDialog(TComponent* owner) : TCommonDialog(owner) { CustomColors.fill(clWhite); }
    TColor Color = clBlack;
    std::array<TColor, 16> CustomColors;  // the dialog's 16 custom colours, kept between runs
    unsigned Options = 0;

protected:
    bool RunSystemDialog() override;
};

class TFontDialog : public TCommonDialog {
public:
    explicit TFontDialog(TComponent* owner) : TCommonDialog(owner) {}
    TFont& Font() { return font_; }

protected:
    bool RunSystemDialog() override;

private:
    TFont font_;
};

namespace FileDialogText {
// "a|b|c|d" to the system's "a\0b\0c\0d\0\0" form.
std::wstring FilterToSystem(const std::string& filter);
// The system's answer as full paths. Without multiple selection it is one path ended by a NUL
// (what follows may be the rest of a longer name the buffer held before). With it, the name
// offset the system returned tells the forms apart: a NUL just before it means
// "folder\0name\0name\0\0", anything else one full path.
std::vector<std::string> SplitSelection(const std::wstring& buffer, bool multiSelect, size_t fileOffset);
}  // namespace FileDialogText
