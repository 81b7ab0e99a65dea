#pragma once

#include "metadata/readtags.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class Prompter;

// The export of the tags of many files into one RTF, HTML or CSV document ("ID3-Tags
// Export" of the ID3-Tag window, and "zelvanore-cli export").

// The 17 fields in their fixed numbering (0-based here), as the stored order counts them.
enum TTagExportField : int {
    ExportAlbum = 0,
    ExportFileName,
    ExportEncoder,
    ExportGenre,
    ExportArtist,
    ExportYear,
    ExportComment,
    ExportComposer,
    ExportLink,
    ExportLanguage,
    ExportTitle,
    ExportTrack,
    ExportSize,
    ExportBitrate,
    ExportSamplerate,
    ExportMode,
    ExportLength,
    TagExportFieldCount = 17,
};

// The field's name as headers write it ("Album", ..., "Dauer").
QString TagExportFieldName(int field);
// The field whose name is `name` (case ignored); -1 for none.
int TagExportFieldByName(const QString &name);

// Per field its column in the export (1 = first), or 0 when it is not exported.
using TTagExportOrder = std::array<int, TagExportFieldCount>;

// "3|8|0|6|2|5|7|0|0|0|1|4|0|0|0|0|0|": Titel, Interpret, Album, Track, Jahr, Genre,
// Kommentar, Dateiname.
QString TagExportDefaultSequence();
TTagExportOrder TagExportDefaultOrder();
// Reads the stored form, 17 numbers each followed by "|". Anything else - another count,
// a number that is none, a column outside 1..17 or given twice, no field at all - gives
// the default order, so a damaged settings file never loses columns silently.
TTagExportOrder ParseTagExportSequence(const QString &text);
QString TagExportSequenceText(const TTagExportOrder &order);
// The exported fields, first column first.
QList<int> TagExportColumns(const TTagExportOrder &order);
// The order whose columns are `fields` in this order; no field gives the default order.
TTagExportOrder TagExportOrderOf(const QList<int> &fields);

// What the user sets for an export: the order (kept in the settings file) and the format
// options, which hold for the program's run only.
struct TTagExportSettings {
    TTagExportOrder order = TagExportDefaultOrder();
    QString fontName = QStringLiteral("Arial");
    bool fileNameWithFolder = false;  // "Dateiname mit Ordnerangabe "
    bool skipFilesWithoutTag = false; // "Files ohne ID3-Tag ignorieren"
    bool rtfSeparatorLine = false;    // "RTF - Trennlinie nach jedem Datensatz"
};

enum class TTagExportFormat { Rtf, Html, Csv };

// The file list's texts of a file's row: size ("1.234"), bitrate ("128 CBR"), sampling
// rate ("44.100"), mode and length ("3:05").
struct TTagExportListTexts {
    QString size, bitrate, samplerate, mode, length;
};

// One file of the export: its tag as ReadTags gives it and its file-list texts.
struct TTagExportRow {
    QString path;
    bool hasTag = false;
    TTagRecord tag;
    TTagExportListTexts list;
};

// The row's value of one field as the document shows it, before any escaping.
QString TagExportValue(const TTagExportRow &row, int field, const TTagExportSettings &settings);

// A link as the HTML page makes it: "www." in front when it holds no "WWW.", then
// "http://" when it holds no "HTTP" (case ignored).
QString TagExportLinkTarget(const QString &link);

// The document's bytes for the rows (files without tag left out when the settings say
// so); `now` gives the footer's date and time. `exported` gets the number of files in it.
//   RTF: plain ASCII, every other character as \uN?.
//   HTML: HTML 4.01 in ISO-8859-1, every value escaped, other characters as references.
//   CSV: UTF-8 with a byte order mark, values in double quotes separated by ";", lines
//        ending in CR LF - what spreadsheet programs open with every character intact.
QByteArray TagExportDocument(TTagExportFormat format, const QList<TTagExportRow> &rows,
                             const TTagExportSettings &settings, const QDateTime &now,
                             int *exported = nullptr);

// The rows of `paths` with their tags read; `listTexts` runs parallel to `paths`. A tag
// that cannot be read is reported through `prompter` (the message of ReadTags) and the
// file exported as one without tag.
QList<TTagExportRow> ReadTagExportRows(const QStringList &paths,
                                       const QList<TTagExportListTexts> &listTexts,
                                       Prompter &prompter);

// Writes the document into `path` through an atomic replace. False with `errorText`
// (German, with the reason) when it could not be written; the old file then stays.
bool SaveTagExport(const QString &path, const QByteArray &document, QString &errorText);

// "Es wurde(n) %d ID3-Tag(s) in die Datei\r\"%s\" geschrieben."
QString TagExportDoneText(int exported, const QString &path);
