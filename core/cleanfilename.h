#pragma once

#include <QString>

// Makes a text usable as a file name or path without changing its length.
// An absolute path (first character "/") keeps its "/" separators; any other text
// turns "/" into "-". Every ":" "\" "*" "?" "\"" "<" ">" "|" becomes "-".
QString CleanFileName(const QString &text);
