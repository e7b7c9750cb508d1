// The main window: for now its frame, life cycle and saved state.
#pragma once

#include <string>

#include "Platform/ComCtrls.h"
#include "Platform/ExtCtrls.h"
#include "Platform/Forms.h"

class TfrmBrowser : public TForm {
public:
    explicit TfrmBrowser(TComponent* owner);
    ~TfrmBrowser() override;

    TPanel* pnlPreview;
    TPanel* pnlFileList;
    TStatusBar* sbBrowser;

    // The folder the window shows now (empty when none).
    std::string CurrentFolderPath() const { return currentFolder_; }
    // "Start Folder" or "Default Start Folder" by "Start in Last Folder", when it exists; else "C:\".
    std::string GetStartFolder() const;
    static bool FolderExists(const std::string& path);

    // Set by the slide show before it asks the program to end: closing then never asks.
    void SetLeavingFromSlideShow(bool v) { leavingFromSlideShow_ = v; }

protected:
    void CreateParams(TCreateParams& params) override;
    void WndProc(TMessage& m) override;

private:
    void FormCreate();
    void FormShow();
    void FormClose(TCloseAction& action);
    void FormDestroy();

    void InitState();
    void LoadKeywordList();
    void ApplyFontPreferences();
    void LoadFormState();
    void SaveFormState();
    void GotoStartFolder();

    bool fileSystemsAcquired_ = false;
    bool firstShow_ = true;
    bool leavingFromSlideShow_ = false;
    std::string currentFolder_;
    std::string lastStatusMessage_ = "No Message";
};
