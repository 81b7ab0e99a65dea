#pragma once

#include <QString>
#include <QStringList>

// What the About window shows, gathered without a window.

// The version label: " Build " before the last component ("0.1.0.7" -> "0.1.0 Build 7").
QString AboutVersionLabel(const QString &version);

// The licence text of the program folder: "License_Zelvanore.txt".
QString LicenseFileName();
struct TLicenseText {
    bool found = false;
    QString text;
};
// The file's text; with more than three lines, the last three are left out (they say where
// the file lives, which the window need not repeat). Read as UTF-8, Latin-1 when not valid.
TLicenseText ReadLicenseText(const QString &path);

// The libraries in use and the programs called, each with its licence, one line each.
QStringList UsedLibraryLines(const QString &qtVersion);

// A system information program of the desktop found on PATH, or empty.
QString SystemInformationProgram();
