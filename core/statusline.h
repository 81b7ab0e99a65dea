#pragma once

#include <QString>

// The main window's status line, as the logic sees it: long operations report here.
class StatusLine {
public:
    virtual ~StatusLine() = default;
    // Shows the text in the first status panel at once, even while the event loop is busy.
    virtual void ShowStatus(const QString &text) = 0;
};
