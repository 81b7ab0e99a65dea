#include "cd/freedbtextsearch.h"

#include "cd/freedblinereader.h"
#include "cd/xmcdentry.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace {

// Most lines a preview reads: an entry of 99 tracks with every extended text fits many
// times over; a damaged file without "EXT" lines never makes the preview grow beyond.
constexpr int MaxPreviewLines = 4000;

QString decoded(QByteArrayView line) {
    return DecodeXmcdText(line.toByteArray());
}

// The text after the first "=".
QString valueOf(const QString &line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.mid(equals + 1);
}

QString keyOf(const QString &line) {
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.left(equals);
}

// The field hits of the entry being read.
struct EntryHits {
    qint64 position = -1; // its DISCID line; -1 before the first entry of the file
    bool discId = false, album = false, year = false, title = false;
    QString displayTitle;
    QString titleLine;
    int count() const { return int(discId) + int(album) + int(year) + int(title); }
};

bool contains(QByteArrayView line, const QString &upperText) {
    return decoded(line).toUpper().contains(upperText);
}

} // namespace

QString TFreeDBFound::record() const {
    return dataFile + QLatin1Char('|') + QString::number(position);
}

TFreeDBTextSearch::TFreeDBTextSearch(QString folder, FreeDBLayout layout, Prompter &prompter)
    : m_folder(withTrailingSlash(std::move(folder))), m_layout(layout), m_prompter(prompter) {}

QString TFreeDBTextSearch::tooManyText() {
    return QStringLiteral("Anzahl der gefundenen Einträge ist zu groß!\rFormulieren Sie Ihre "
                          "Suchberiffe genauer!");
}

QString TFreeDBTextSearch::unreadableText(const QString &path) {
    return QStringLiteral("Fehler bei der Bearbeitung der Datei: ") + path;
}

QList<TFreeDBFound> TFreeDBTextSearch::run(const TFreeDBTextQuery &query, const Observer &observer,
                                           bool *cancelled) {
    if (cancelled)
        *cancelled = false;
    QList<TFreeDBFound> found;
    if (query.tickedFields() == 0)
        return found;
    TFreeDBTextQuery upper = query;
    upper.title = query.title.toUpper();
    upper.album = query.album.toUpper();
    upper.year = query.year.toUpper();
    upper.discId = query.discId.toUpper();

    qint64 total = qint64(query.categories.size()) * FilesPerCategoryGuess;
    qint64 done = 0;
    for (const QString &category : query.categories) {
        if (observer.category)
            observer.category(category);
        const QStringList files =
            QDir(m_folder + category).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        if (m_layout == FreeDBLayout::Unix)
            total += files.size();
        for (int i = 0; i < files.size(); ++i) {
            if (observer.file && !observer.file(i, done, total)) {
                if (cancelled)
                    *cancelled = true;
                return found;
            }
            const QString path = m_folder + category + QLatin1Char('/') + files.at(i);
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                m_prompter.showError(unreadableText(path));
            } else if (!searchDevice(file, path, category, upper, found, observer)) {
                return found;
            }
            ++done;
        }
    }
    return found;
}

bool TFreeDBTextSearch::searchDevice(QIODevice &device, const QString &path,
                                     const QString &category, const TFreeDBTextQuery &upperQuery,
                                     QList<TFreeDBFound> &found, const Observer &observer) {
    const TFreeDBTextQuery &q = upperQuery;
    const int wanted = q.tickedFields();
    EntryHits entry;
    bool lastWasDiscId = false;

    // Closes the entry read so far: found when every ticked field had its hit.
    auto finish = [&]() -> bool {
        if (entry.position < 0 || entry.count() != wanted)
            return true;
        if (found.size() >= m_maxFound) {
            m_prompter.showError(tooManyText());
            return false;
        }
        TFreeDBFound hit{path, entry.position, category,
                         QLatin1Char('[') + category + QStringLiteral("] - ") + entry.displayTitle};
        if (q.inTitle)
            hit.text += QStringLiteral(" = ") + entry.titleLine;
        found.append(hit);
        if (observer.found)
            observer.found(hit, int(found.size()));
        return true;
    };

    TFreeDBLineReader reader(device);
    QByteArrayView line;
    while (reader.next(line)) {
        if (line.startsWith("DISCID")) {
            // An id list too long for one line goes on in further DISCID lines.
            if (!lastWasDiscId) {
                if (!finish())
                    return false;
                entry = EntryHits{};
                entry.position = reader.linePosition();
            }
            if (q.inDiscId && !entry.discId)
                entry.discId = contains(line, q.discId);
            lastWasDiscId = true;
            continue;
        }
        lastWasDiscId = false;
        if (entry.position < 0)
            continue;
        if (line.startsWith("DTITLE")) {
            if (entry.displayTitle.isEmpty())
                entry.displayTitle = valueOf(decoded(line));
            if (q.inAlbum && !entry.album)
                entry.album = contains(line, q.album);
        } else if (line.startsWith("DYEAR")) {
            if (q.inYear && !entry.year)
                entry.year = contains(line, q.year);
        } else if (line.startsWith("TTITLE")) {
            if (q.inTitle && !entry.title && contains(line, q.title)) {
                entry.title = true;
                entry.titleLine = decoded(line);
            }
        }
    }
    if (reader.failed()) {
        m_prompter.showError(unreadableText(path));
        return true;
    }
    return finish();
}

bool TFreeDBPreviewBuilder::add(const QString &line) {
    if (line.startsWith(QLatin1String("EXT")))
        return false;
    if (line.startsWith(QLatin1String("DISCID")) || line.startsWith(QLatin1String("DTITLE")) ||
        line.startsWith(QLatin1String("DYEAR")) || line.startsWith(QLatin1String("DGENRE"))) {
        m_lines.append(line);
    } else if (line.startsWith(QLatin1String("TTITLE"))) {
        const QString key = keyOf(line);
        if (key != m_lastTitleKey) {
            m_lastTitleKey = key;
            m_lastTitleSkipped = line.toUpper().contains(QLatin1String("DATA TRACK"));
            if (!m_lastTitleSkipped)
                m_lines.append(line);
        } else if (!m_lastTitleSkipped && !m_lines.isEmpty()) {
            m_lines.last() += valueOf(line);
        }
    }
    return true;
}

QStringList FreeDBPreviewLines(const QStringList &entryLines) {
    TFreeDBPreviewBuilder builder;
    for (const QString &line : entryLines)
        if (!builder.add(line))
            break;
    return builder.lines();
}

QStringList FreeDBPreviewOfFile(const QString &path, qint64 position) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TFreeDBLineReader reader(file);
    if (position < 0 || !reader.seek(position))
        return {};
    TFreeDBPreviewBuilder builder;
    QByteArrayView line;
    for (int count = 0; count < MaxPreviewLines && reader.next(line); ++count) {
        // The next entry of a data file begins: this one had no "EXT" lines.
        if (count > 0 && line.startsWith("DISCID") && !builder.lines().isEmpty() &&
            !builder.lines().constLast().startsWith(QLatin1String("DISCID")))
            break;
        if (!builder.add(decoded(line)))
            break;
    }
    return builder.lines();
}

TFreeDBDiscFields ParseFreeDBPreview(const QStringList &preview) {
    TFreeDBDiscFields fields;
    bool haveTitle = false;
    QString lastTitleKey;
    for (const QString &line : preview) {
        const QString value = valueOf(line);
        if (line.startsWith(QLatin1String("DISCID"))) {
            if (fields.discId.isEmpty())
                fields.discId = value.toUpper();
        } else if (line.startsWith(QLatin1String("DTITLE"))) {
            if (!haveTitle) {
                haveTitle = true;
                const qsizetype slash = value.indexOf(QLatin1String(" / "));
                fields.artist = slash < 0 ? value : value.left(slash);
                fields.album = slash < 0 ? QString() : value.mid(slash + 3, 254);
            } else {
                fields.album += value;
            }
        } else if (line.startsWith(QLatin1String("DYEAR"))) {
            fields.year = value.left(4);
        } else if (line.startsWith(QLatin1String("DGENRE"))) {
            fields.genre = value;
        } else if (line.startsWith(QLatin1String("TTITLE"))) {
            const QString key = keyOf(line);
            if (key == lastTitleKey && !fields.titles.isEmpty()) {
                fields.titles.last() += value;
            } else {
                lastTitleKey = key;
                fields.titles.append(QLatin1Char('[') + QString::number(fields.titles.size() + 1) +
                                     QStringLiteral("] ") + value);
            }
        }
    }
    return fields;
}
