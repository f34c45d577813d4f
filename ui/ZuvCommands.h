// The user's commands as the main window passes them on. The controller (app/) carries them
// out; the view knows it by this alone, so the window library does not depend on the program.
#pragma once

#include "platform/TStringList.h"

class ZuvCommands {
public:
    // Open, OpenAs, Save, SaveAs and DropFiles refresh the title and status bar afterwards,
    // whatever their outcome; the bool results say whether a file was read or written.
    virtual bool Open() = 0;
    virtual bool OpenAs() = 0;
    virtual bool Save() = 0;
    virtual bool SaveAs() = 0;
    virtual void DropFiles(const TStringList& paths) = 0;
    virtual void EditExtensions() = 0;
    virtual void SaveDefaults() = 0;
    virtual void ShowAbout() = 0;
    // Whether the main window may close.
    virtual bool CanClose() = 0;

protected:
    ZuvCommands() = default;
    ~ZuvCommands() = default;
    ZuvCommands(const ZuvCommands&) = default;
    ZuvCommands& operator=(const ZuvCommands&) = default;
};
