#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TProfil;
struct TSettingsRecord;
struct TOrdnerVerwaltung;

// One section of the options overview: its heading and its fixed-width lines.
struct TOptionViewSection {
    QString title;
    QStringList lines;
    bool operator==(const TOptionViewSection &) const = default;
};

// What the overview summarises: the encoder settings of the run, the program settings
// and folders, and the name of the chosen CD drive (empty when there is none).
struct TOptionViewInput {
    const TProfil &profil;
    const TSettingsRecord &settings;
    const TOrdnerVerwaltung &folders;
    QString driveName;
};

// The overview's sections "Encoder", "Filter", "Schalter", "Normalisieren", "CD-ROM" and
// "Ordner", in that order. A section whose function is off holds one line saying so.
QList<TOptionViewSection> OptionViewSections(const TOptionViewInput &input);

// A line of the overview: the label padded to 21 characters, `separator` and the value.
QString OptionViewLine(const QString &label, const QString &value,
                       const QString &separator = QStringLiteral(": "));

// The entry of the options window's page tree that a section heading opens: sections 0..4
// the entry with their number, "Ordner" entry 11; -1 for a section that does not exist.
int OptionViewEntry(int section);
