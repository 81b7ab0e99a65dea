#pragma once

#include <QString>

// The page "Full command line switch reference.htm": lame's own description of every
// switch ("lame --longhelp"), written as an HTML page the browser shows.
inline constexpr char LameReferenceFileName[] = "Full command line switch reference.htm";

struct TLameReference {
    QString path;  // the page written, empty on failure
    QString error; // German text of what failed
};

// Asks `lamePath` for its switch list and writes the page into `folder` (created when
// missing). lame runs as a child with an argument vector, at most `timeoutMs`.
TLameReference WriteLameReference(const QString &lamePath, const QString &folder,
                                  int timeoutMs = 10000);

// The page for lame's output `help` (escaped, kept as it stands).
QString LameReferencePage(const QString &help);
