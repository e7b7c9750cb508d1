// What the slide show asks of the program that starts it (the main window). The show lies below
// the main window: it reaches back only through this interface.
#pragma once

#include <exception>
#include <string>

class TObject;
class TTaskForm;
class TWinControl;

// The help the show's Help menu and button offer; the main window knows where each leads.
enum class TSlideShowHelp { GettingStarted, ContentsAndIndex, KeyboardShortcuts, Support, WhatIs, HomePage, About };

class ISlideShowHost {
public:
    virtual ~ISlideShowHost() = default;
    // The task window that loads images in the background (its slide-show slot).
    virtual TTaskForm* Tasks() = 0;
    // The show's window exists / is going: the task window's requester variable follows it.
    virtual void SlideShowCreated(TObject* show) = 0;
    virtual void SlideShowDestroyed() = 0;
    // Deletes a file the user sees in the show; false when it was not deleted.
    virtual bool DeleteFileByPath(const std::string& path) = 0;
    // Selects the list item of that file name in the main window.
    virtual void SelectItemByName(const std::string& name) = 0;
    // The show asked the program to end (the main window's leaving flag).
    virtual bool LeavingApplication() = 0;
    // Sets that flag and asks the main window to end the program.
    virtual void LeaveApplication() = 0;
    // After the show closed (not leaving): the main window shows again and resumes its loading.
    virtual void SlideShowClosed() = 0;
    virtual void HideSplash() = 0;
    // The CD controls move into the show's CD toolbar, or back (null) when it closes.
    virtual void MoveCDControls(TWinControl* into) = 0;
    virtual void BossKey() = 0;
    // The preferences dialog on its slide-show page; true when it was left with OK and the show
    // is to apply the settings it plays with itself (false too when the dialog's runner has
    // applied them to the open show already).
    virtual bool ShowPreferences() = 0;
    virtual void ShowHelp(TSlideShowHelp help) = 0;
    // The registry key under which the show's toolbar positions are kept.
    virtual std::string ToolbarKey() = 0;
    virtual void ReportException(const std::string& place, std::exception_ptr e) = 0;
};
