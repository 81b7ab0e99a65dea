#include "cd/freedbindex.h"

#include "cd/freedblinereader.h"
#include "core/backgroundjob.h"
#include "core/prompter.h"
#include "core/statusline.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>

#include <utility>
#include <vector>

namespace {

// How many lines of one data file pass between two questions whether to go on.
constexpr int LinesPerStep = 65536;
// Fields after the track frame line: 99 offsets and the closing field.
constexpr int MaxOffsetFields = 100;
constexpr qint64 MinFreeBytes = 200LL * 1024 * 1024;

// A file whose name cannot stand in an index line (the fields are separated by "#").
bool indexableName(const QString &name) {
    return !name.contains(QLatin1Char('#')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

} // namespace

TFreeDBIndexBuilder::TFreeDBIndexBuilder(QString folder, FreeDBLayout layout)
    : m_folder(std::move(folder)), m_layout(layout) {
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

bool TFreeDBIndexBuilder::indexDataFile(TFreeDBLineReader &data, const QString &fileName,
                                        FreeDBLayout layout, QIODevice &out,
                                        const std::function<bool()> &keepGoing) {
    const QByteArray name = fileName.toUtf8();
    QByteArray current;
    bool started = false;    // `current` holds the front of an entry's index line
    bool collecting = false; // the offsets of that entry are being taken
    int fields = 0;
    qint64 count = 0;
    const auto write = [&]() {
        out.write(current.append('\n'));
        collecting = false;
        started = false;
    };
    QByteArrayView line;
    while (data.next(line)) {
        if (++count % LinesPerStep == 0 && keepGoing && !keepGoing())
            return false;
        const bool fileNameLine = line.startsWith("#FILENAME");
        const bool trackFrameLine = line.startsWith("# Track frame");
        if (collecting) {
            // The offsets run up to the "#" line or the disc length; a damaged entry ends
            // at the first line that is not a comment or at the next entry.
            if (line.startsWith('#') && !fileNameLine && !trackFrameLine &&
                fields < MaxOffsetFields) {
                current.append('#').append(clippedMid(line, 1, 100).trimmed());
                ++fields;
                if (line.trimmed() == "#" || line.startsWith("# D"))
                    write();
                continue;
            }
            current.append('#'); // an empty closing field keeps the line's shape
            write();
        }
        if (layout == FreeDBLayout::Windows && fileNameLine) {
            current = name + '#' + clippedMid(line, 10, 100).toByteArray();
            started = true;
        } else if (layout == FreeDBLayout::Unix && count == 1) {
            current = name;
            started = true;
        }
        if (trackFrameLine && started) {
            collecting = true;
            fields = 0;
        }
    }
    if (collecting) {
        current.append('#');
        write();
    }
    return true;
}

TFreeDBIndexBuilder::Outcome TFreeDBIndexBuilder::build(const Step &step, QString &error) const {
    QList<QStringList> files;
    qint64 total = 0;
    for (const QString &category : FreeDBCategories()) {
        // A missing category folder gives an empty index: the search then finds nothing
        // there instead of stopping at its missing index.
        files << QDir(m_folder + category).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        total += files.last().size();
    }
    // Uncommitted files are removed when these go: nothing half-written stays behind.
    std::vector<std::unique_ptr<QSaveFile>> indexes;
    qint64 done = 0;
    for (qsizetype c = 0; c < FreeDBCategories().size(); ++c) {
        const QString &category = FreeDBCategories().at(c);
        auto index = std::make_unique<QSaveFile>(m_folder + category + QStringLiteral(".ndx"));
        if (!index->open(QIODevice::WriteOnly)) {
            error = QStringLiteral("Die Indexdatei \"%1\" kann nicht geschrieben werden: %2")
                        .arg(index->fileName(), index->errorString());
            return Outcome::Failed;
        }
        for (const QString &name : std::as_const(files[c])) {
            const QString text = category + QLatin1Char(':') + name;
            if (step && !step(done, total, text))
                return Outcome::Cancelled;
            ++done;
            if (!indexableName(name))
                continue;
            const QString path = m_folder + category + QLatin1Char('/') + name;
            QFile data(path);
            if (!data.open(QIODevice::ReadOnly)) {
                error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
                return Outcome::Failed;
            }
            TFreeDBLineReader reader(data);
            const auto keepGoing = [&]() { return !step || step(done - 1, total, text); };
            if (!indexDataFile(reader, name, m_layout, *index, keepGoing))
                return Outcome::Cancelled;
            if (reader.failed()) {
                error = QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
                return Outcome::Failed;
            }
        }
        indexes.push_back(std::move(index));
    }
    for (const auto &index : indexes)
        if (!index->commit()) {
            error = QStringLiteral("Die Indexdatei \"%1\" kann nicht geschrieben werden: %2")
                        .arg(index->fileName(), index->errorString());
            return Outcome::Failed;
        }
    if (step)
        step(done, total, QString());
    return Outcome::Done;
}

bool CanCreateFreeDBIndex(const QString &folder, Prompter &prompter) {
    if (!LocalFreeDBPresent(folder, prompter)) {
        prompter.showError(QStringLiteral("Lokale FreeDB ist nicht installiert!"));
        return false;
    }
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() / 1024 / 1024 < MinFreeBytes / 1024 / 1024) {
        prompter.showError(
            QStringLiteral("Auf Laufwerk %1: muß min. 200 MB Speicherplatz verfügbar sein!")
                .arg(storage.rootPath()));
        return false;
    }
    return true;
}

std::unique_ptr<WorkerJob> CreateFreeDBIndexJob(const QString &folder, FreeDBLayout layout) {
    const TFreeDBIndexBuilder builder(folder, layout);
    return std::make_unique<WorkerJob>([builder](WorkerJob::Control &control) {
        QString error;
        const auto step = [&control](qint64 done, qint64 total, const QString &text) {
            control.progress(done, total, text);
            return control.proceed();
        };
        switch (builder.build(step, error)) {
        case TFreeDBIndexBuilder::Outcome::Done:
            control.item(0, JobItemOutcome::Ok);
            break;
        case TFreeDBIndexBuilder::Outcome::Failed:
            control.item(0, JobItemOutcome::Failed, error);
            break;
        case TFreeDBIndexBuilder::Outcome::Cancelled:
            break;
        }
    });
}

bool FinishFreeDBIndexJob(const WorkerJob &job, bool cancelled, TSettingsRecord::FreeDB &settings,
                          Prompter &prompter, StatusLine *status) {
    const QList<JobItemResult> &items = job.itemResults();
    const bool done = !cancelled && !items.isEmpty() && items.first().outcome == JobItemOutcome::Ok;
    settings.freeDBIndexCreate = done;
    if (!cancelled && !done && !items.isEmpty())
        prompter.showError(items.first().message);
    if (status && (done || cancelled))
        status->ShowStatus(done ? QStringLiteral("Erzeugung der Indizes ist erfolgt und wird "
                                                 "aktiviert.")
                                : QStringLiteral("Erzeugung der Indizes wurde abgebrochen."));
    return done;
}
