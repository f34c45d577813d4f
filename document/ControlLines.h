// What the document model sees of the edit control: its text, where its lines start, and
// a state per line, an opaque number the control keeps with the line as text changes
// around it (0 when none was set).
#pragma once

#include <string_view>

class ControlLines {
public:
    // The whole text, lines ended by LF; nothing changes it while the model reads it.
    virtual std::string_view Text() const = 0;
    virtual int LineFromPosition(int position) const = 0;
    virtual int PositionFromLine(int line) const = 0;
    virtual int LineState(int line) const = 0;
    virtual void SetLineState(int line, int state) = 0;

protected:
    ~ControlLines() = default;
};
