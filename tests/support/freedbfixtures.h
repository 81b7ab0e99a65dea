#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Small local FreeDB databases for tests, written on the spot in either layout.
namespace FreeDBFixtures {

struct Entry {
    QString category = QStringLiteral("rock");
    QString discId;        // eight hexadecimal digits, lower case
    QList<qint32> offsets; // track frame offsets
    int seconds = 0;       // disc length
    QString title;         // DTITLE: "artist / album"
    QStringList tracks;    // TTITLE0 ...
    QString year;          // DYEAR
    bool blankLine = true; // a "#" line between the offsets and the disc length
};

// The entry in xmcd form, UTF-8; with `fileNameLine` led by "#FILENAME=<id>" as in the
// data files of the Windows layout.
QByteArray entryText(const Entry &entry, bool fileNameLine);

// The Windows layout's data file of a disc id: "00to00" for ids beginning with "00",
// otherwise "<d>0to<d>f" by the first digit (the "0" range starts at "01").
QString windowsFileName(const QString &discId);

// Writes the database into `folder`: all eleven category folders, then the entries in the
// given order; Windows layout: the data files of windowsFileName (each category has its
// "00to00", empty or not); Unix layout: one file per entry named by its id. False when a
// file cannot be written.
bool writeDatabase(const QString &folder, const QList<Entry> &entries, bool windows);

} // namespace FreeDBFixtures
