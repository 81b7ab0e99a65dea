#pragma once

#include "cd/localfreedb.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;
class Prompter;
class StatusLine;
class TFreeDBLineReader;
class WorkerJob;

// Builds the index files of the intensive search: one per category, folder + category +
// ".ndx", one line per entry (data file name, [disc id,] the entry's track offsets and the
// closing field, all separated by "#"), in the order the files are listed by name and the
// entries stand in them. Every file is written beside its final name and put in place only
// when all categories are done, so a cancelled or failed build leaves no index of its own:
// the index files of an earlier complete build stay as they were.
class TFreeDBIndexBuilder {
public:
    enum class Outcome { Done, Cancelled, Failed };
    // Called before each data file with the files done, all files, and the status text
    // (category + ":" + file name); false stops the build. Also called now and then inside
    // a large data file, with the same numbers.
    using Step = std::function<bool(qint64 done, qint64 total, const QString &text)>;

    TFreeDBIndexBuilder(QString folder, FreeDBLayout layout);

    // `error` says why the build failed.
    Outcome build(const Step &step, QString &error) const;

    // Writes the index lines of the data file `fileName` to `out`. False when `keepGoing`
    // (asked every few thousand lines) said stop.
    static bool indexDataFile(TFreeDBLineReader &data, const QString &fileName, FreeDBLayout layout,
                              QIODevice &out, const std::function<bool()> &keepGoing = {});

private:
    QString m_folder; // ends in "/"
    FreeDBLayout m_layout;
};

// The checks of "Index für FreeDB erstellen" before a build: the database must be there
// ("Locale FreeDB in ... nicht gefunden!", then "Lokale FreeDB ist nicht installiert!")
// and the disk that holds it must have 200 MB free ("Auf Laufwerk /srv: muß min. 200 MB
// Speicherplatz verfügbar sein!", naming the mount point).
bool CanCreateFreeDBIndex(const QString &folder, Prompter &prompter);

// The index build as a job of its own: progress per data file, cancel between files. Its
// one item result says whether the build was done (Ok) or failed (with the message).
std::unique_ptr<WorkerJob> CreateFreeDBIndexJob(const QString &folder, FreeDBLayout layout);

// What follows a finished index job: FreeDBIndexCreate is set exactly when the build was
// done; the status line says "Erzeugung der Indizes ist erfolgt und wird aktiviert." or,
// after a cancel, "Erzeugung der Indizes wurde abgebrochen."; a failure is shown as an
// error. True when the index is complete.
bool FinishFreeDBIndexJob(const WorkerJob &job, bool cancelled, TSettingsRecord::FreeDB &settings,
                          Prompter &prompter, StatusLine *status);
