#include "cd/localfreedb.h"

#include "cd/freedblinereader.h"
#include "cd/xmcdentry.h"
#include "core/prompter.h"
#include "core/statusline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <utility>

namespace {

// Most lines taken into one entry: 99 tracks with their offsets, titles, extended texts
// and continuations fit many times over; a damaged file never makes an entry grow beyond.
constexpr int MaxEntryLines = 2000;

bool isTrackFrameLine(QByteArrayView line) {
    return line.startsWith("# Track frame");
}

bool isFileNameLine(QByteArrayView line) {
    return line.startsWith("#FILENAME");
}

// A data file name as the database names it: no folder part, nothing that climbs up.
bool isPlainFileName(const QString &name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

qint32 numberOf(QByteArrayView text) {
    bool ok = false;
    const qint32 value = text.trimmed().toByteArray().toInt(&ok);
    return ok ? value : 0;
}

// The first occurrence of `key` in `text` from `from` on, or -1.
qsizetype findFrom(QByteArrayView text, QByteArrayView key, qsizetype from) {
    const void *hit =
        memmem(text.data() + from, size_t(text.size() - from), key.data(), size_t(key.size()));
    return hit ? static_cast<const char *>(hit) - text.data() : -1;
}

// Where the first line that begins with "DISCID=" and holds `id` starts in a data file, or
// -1. A data file holds thousands of entries, so its text is searched in large chunks for
// the key (as the format writes it, "DISCID=", or in lower case) instead of being read line
// by line. False on a read error.
bool findDiscIdLine(QFile &file, const QByteArray &id, qint64 &position) {
    constexpr qsizetype Chunk = 1 << 20;
    const QLatin1StringView wanted(id);
    position = -1;
    QByteArray buffer(Chunk + TFreeDBLineReader::MaxLineLength, Qt::Uninitialized);
    qsizetype kept = 0;
    qint64 bufferPosition = 0;
    bool lineStart = true; // buffer[0] begins a line
    for (;;) {
        const qint64 got = file.read(buffer.data() + kept, Chunk);
        if (got < 0)
            return false;
        const bool atEnd = got == 0;
        const QByteArrayView text(buffer.constData(), kept + got);
        // Only whole lines are searched; the last, unfinished one waits for the next chunk
        // unless it is too long to be a DISCID line worth keeping.
        qsizetype end = text.size();
        if (!atEnd) {
            end = text.lastIndexOf('\n') + 1;
            if (end == 0 || text.size() - end > TFreeDBLineReader::MaxLineLength)
                end = text.size();
        }
        const QByteArrayView lines = text.first(end);
        // The next hit of each spelling, searched anew only once passed.
        qsizetype upper = findFrom(lines, "DISCID=", 0);
        qsizetype lower = findFrom(lines, "discid=", 0);
        for (;;) {
            const qsizetype hit = upper < 0 ? lower : lower < 0 ? upper : qMin(upper, lower);
            if (hit < 0)
                break;
            if (hit == upper)
                upper = findFrom(lines, "DISCID=", hit + 1);
            else
                lower = findFrom(lines, "discid=", hit + 1);
            if (hit > 0 ? lines.at(hit - 1) != '\n' : !lineStart)
                continue;
            qsizetype lineEnd = lines.indexOf('\n', hit);
            if (lineEnd < 0)
                lineEnd = end;
            if (QLatin1StringView(lines.sliced(hit, lineEnd - hit))
                    .contains(wanted, Qt::CaseInsensitive)) {
                position = bufferPosition + hit;
                return true;
            }
        }
        if (atEnd)
            return true;
        if (end > 0)
            lineStart = lines.at(end - 1) == '\n';
        kept = text.size() - end;
        std::memmove(buffer.data(), buffer.constData() + end, size_t(kept));
        bufferPosition += end;
    }
}

// The nearest line before `position` that begins with "# Track frame", looked for in the
// 64 KiB in front of it (far more than any entry's head); -1 when there is none.
qint64 trackFrameLineBefore(QIODevice &file, qint64 position) {
    const qint64 from = qMax<qint64>(0, position - 64 * 1024);
    if (!file.seek(from))
        return -1;
    const QByteArray text = file.read(position - from);
    for (qsizetype at = text.lastIndexOf("# Track frame"); at >= 0;
         at = at > 0 ? text.lastIndexOf("# Track frame", at - 1) : -1) {
        if (at == 0 ? from == 0 : text.at(at - 1) == '\n')
            return from + at;
    }
    return -1;
}

QString cantReadText(const QString &path) {
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden.").arg(path);
}

// The entry that starts at the "# Track frame offsets:" line at `position`, up to the next
// entry, the end of the file or MaxEntryLines.
TLocalFreeDBMatch readEntry(TFreeDBLineReader &reader, qint64 position) {
    TLocalFreeDBMatch match;
    if (!reader.seek(position))
        return match;
    QByteArray bytes;
    QByteArrayView line;
    int count = 0;
    while (count < MaxEntryLines && reader.next(line)) {
        if (count > 0 && (isFileNameLine(line) || isTrackFrameLine(line)))
            break;
        bytes.append(line).append('\n');
        ++count;
    }
    match.lines = DecodeXmcdText(bytes).split(QLatin1Char('\n'));
    match.lines.removeLast();
    for (const QString &text : std::as_const(match.lines))
        if (text.startsWith(QLatin1String("DTITLE="))) {
            match.title = text.mid(7, 254);
            break;
        }
    return match;
}

// The offsets of the entry whose "# Track frame" line is at `position`: the `count` lines
// after it, each from its second character on (up to 60 characters), 0 when not a number.
QList<qint32> entryOffsets(TFreeDBLineReader &reader, qint64 position, int count) {
    QList<qint32> offsets;
    QByteArrayView line;
    if (!reader.seek(position) || !reader.next(line))
        return offsets;
    while (offsets.size() < count && reader.next(line))
        offsets << numberOf(clippedMid(line, 1, 60));
    return offsets;
}

// Where the entry of an accepted index line begins in its data file (its "# Track frame"
// line), or -1. A Unix data file holds one entry. In a Windows data file the entry comes
// after a "#FILENAME=" line with the index line's disc id; of several such entries (ids
// collide) the one with the index line's offsets is taken, else the first.
qint64 locateEntry(TFreeDBLineReader &reader, FreeDBLayout layout, const QString &discId,
                   const QList<qint32> &offsets) {
    const QByteArray id = discId.toLatin1();
    QByteArrayView line;
    qint64 first = -1;
    bool candidate = false;
    while (reader.next(line)) {
        if (isFileNameLine(line)) {
            candidate = clippedMid(line, 10, 100).trimmed().toByteArray().toUpper() == id;
        } else if (isTrackFrameLine(line) && (candidate || layout == FreeDBLayout::Unix)) {
            const qint64 position = reader.linePosition();
            if (layout == FreeDBLayout::Unix)
                return position;
            if (first < 0)
                first = position;
            if (entryOffsets(reader, position, int(offsets.size())) == offsets)
                return position;
            candidate = false;
        }
    }
    return first;
}

} // namespace

const QStringList &FreeDBCategories() {
    static const QStringList categories{
        QStringLiteral("blues"), QStringLiteral("classical"), QStringLiteral("country"),
        QStringLiteral("data"),  QStringLiteral("folk"),      QStringLiteral("jazz"),
        QStringLiteral("misc"),  QStringLiteral("newage"),    QStringLiteral("reggae"),
        QStringLiteral("rock"),  QStringLiteral("soundtrack")};
    return categories;
}

FreeDBLayout DetectFreeDBLayout(const QString &folder) {
    return QFileInfo::exists(QDir(folder).filePath(QStringLiteral("blues/00to00")))
               ? FreeDBLayout::Windows
               : FreeDBLayout::Unix;
}

FreeDBLayout FreeDBLayoutOf(const TSettingsRecord::FreeDB &settings) {
    return settings.useUnixFreeDB || !settings.useWinFreeDB ? FreeDBLayout::Unix
                                                            : FreeDBLayout::Windows;
}

bool LocalFreeDBPresent(const QString &folder, Prompter &prompter) {
    if (!folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("blues"))).isDir())
        return true;
    prompter.showError(QStringLiteral("Locale FreeDB in \"%1\" nicht gefunden!").arg(folder));
    return false;
}

QList<qint32> DiscOffsetsFromQueryText(const QString &queryText) {
    QList<qint32> offsets;
    const QStringList words = queryText.left(255).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < words.size(); ++i) {
        bool ok = false;
        const qint32 value = words.at(i).toInt(&ok);
        offsets << (ok ? value : 0);
    }
    return offsets;
}

int MatchingOffsets(const QList<qint32> &disc, const QList<qint32> &entry, int tracks,
                    qint32 tolerance, bool stopAtMiss) {
    int matched = 0;
    qint64 tol = tolerance;
    for (int i = 0; i < tracks; ++i) {
        const qint64 b = disc.value(i);
        const qint64 c = entry.value(i);
        if (c - tol <= b && b <= c + tol) {
            ++matched;
            tol += qAbs(b - c);
        } else if (stopAtMiss) {
            break;
        }
    }
    return matched;
}

qint32 IntensiveTolerance(int sliderPosition) {
    return qBound(0, sliderPosition, 4) * 75 + 5;
}

bool ParseFreeDBIndexLine(QByteArrayView line, FreeDBLayout layout, TFreeDBIndexLine &parsed) {
    const qsizetype first = line.indexOf('#');
    if (first <= 0)
        return false;
    parsed.dataFile = QString::fromUtf8(line.first(first));
    if (!isPlainFileName(parsed.dataFile))
        return false;
    QByteArrayView rest = clippedMid(line, first + 1);
    parsed.discId.clear();
    if (layout == FreeDBLayout::Windows) {
        const qsizetype second = rest.indexOf('#');
        if (second < 0)
            return false;
        parsed.discId = QString::fromLatin1(rest.first(second)).trimmed().toUpper();
        rest = clippedMid(rest, second + 1);
    }
    parsed.offsets = rest;
    return true;
}

int IndexOffsetCount(QByteArrayView offsets) {
    return int(offsets.count('#'));
}

QList<qint32> IndexOffsets(QByteArrayView offsets) {
    QList<qint32> values;
    qsizetype from = 0;
    for (qsizetype at = offsets.indexOf('#'); at >= 0; at = offsets.indexOf('#', from)) {
        values << numberOf(clippedMid(offsets, from, at - from));
        from = at + 1;
    }
    return values;
}

TLocalFreeDB::TLocalFreeDB(QString folder, FreeDBLayout layout)
    : m_folder(std::move(folder)), m_layout(layout) {
    if (!m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString TLocalFreeDB::unixDataFile(const QString &category, const QString &discId) const {
    // The published database names its files in lower case; older copies in upper case.
    for (const QString &name : {discId.toLower(), discId.toUpper()}) {
        const QString path = m_folder + category + QLatin1Char('/') + name;
        if (isPlainFileName(name) && QFileInfo(path).isFile())
            return path;
    }
    return QString();
}

QString TLocalFreeDB::windowsDataFile(const QString &category, const QString &prefix) const {
    const QDir dir(m_folder + category);
    const QString wanted = prefix.left(2).toUpper();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString upper = name.toUpper();
        if (upper.mid(0, 2) <= wanted && wanted <= upper.mid(4, 2) &&
            QFileInfo(dir.filePath(name)).isFile())
            return dir.filePath(name);
    }
    return QString();
}

bool TLocalFreeDB::lookup(const QString &discId, const QList<qint32> &discOffsets, int tracks,
                          QList<TLocalFreeDBMatch> &matches, QString &error) const {
    const QByteArray id = discId.toLatin1().toUpper();
    if (id.isEmpty() || tracks < 1)
        return true;
    for (const QString &category : FreeDBCategories()) {
        const QString path = m_layout == FreeDBLayout::Windows ? windowsDataFile(category, discId)
                                                               : unixDataFile(category, discId);
        if (path.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            error = cantReadText(path);
            return false;
        }
        qint64 discIdLine = -1;
        if (!findDiscIdLine(file, id, discIdLine)) {
            error = cantReadText(path);
            return false;
        }
        if (discIdLine < 0)
            continue;
        const qint64 trackFrame = trackFrameLineBefore(file, discIdLine);
        if (trackFrame < 0)
            continue;
        TFreeDBLineReader reader(file);
        const QList<qint32> offsets = entryOffsets(reader, trackFrame, tracks);
        if (MatchingOffsets(discOffsets, offsets, tracks, 5) * 100 / tracks <= 79)
            continue;
        TLocalFreeDBMatch match = readEntry(reader, trackFrame);
        match.category = category;
        match.dataFile = path;
        matches << match;
    }
    return true;
}

bool TLocalFreeDB::intensiveSearch(
    const QList<qint32> &discOffsets, int tracks, qint32 tolerance,
    QList<TLocalFreeDBMatch> &matches, QString &error,
    const std::function<bool(const QString &category)> &proceed) const {
    // The disc's offsets without its length.
    const int offsetCount = int(discOffsets.size()) - 1;
    if (tracks < 1 || offsetCount < tracks)
        return true;
    for (const QString &category : FreeDBCategories()) {
        const QString indexPath = m_folder + category + QStringLiteral(".ndx");
        QFile index(indexPath);
        if (!index.exists()) {
            error = QStringLiteral("Indexdatei \"%1.ndx\" nicht gefunden. Die Suche wird "
                                   "abgebrochen!")
                        .arg(category);
            return false;
        }
        if (!index.open(QIODevice::ReadOnly)) {
            error = cantReadText(indexPath);
            return false;
        }
        TFreeDBLineReader lines(index);
        QByteArrayView line;
        TFreeDBIndexLine parsed;
        while (lines.next(line)) {
            // Only an entry with as many tracks as the disc can be the disc; counting
            // the separators is cheap, reading the numbers is not.
            if (!ParseFreeDBIndexLine(line, m_layout, parsed) ||
                IndexOffsetCount(parsed.offsets) != offsetCount)
                continue;
            const QList<qint32> offsets = IndexOffsets(parsed.offsets);
            if (MatchingOffsets(discOffsets, offsets, tracks, tolerance, true) < tracks)
                continue;
            const QString dataPath = m_folder + category + QLatin1Char('/') + parsed.dataFile;
            QFile data(dataPath);
            // An index older than its database may name a file that is gone.
            if (!data.exists())
                continue;
            if (!data.open(QIODevice::ReadOnly)) {
                error = cantReadText(dataPath);
                return false;
            }
            TFreeDBLineReader reader(data);
            const qint64 entry = locateEntry(reader, m_layout, parsed.discId, offsets);
            if (reader.failed()) {
                error = cantReadText(dataPath);
                return false;
            }
            if (entry < 0)
                continue;
            TLocalFreeDBMatch match = readEntry(reader, entry);
            match.category = category;
            match.dataFile = dataPath;
            matches << match;
        }
        if (lines.failed()) {
            error = cantReadText(indexPath);
            return false;
        }
        if (proceed && !proceed(category))
            return true;
    }
    return true;
}

QStringList LocalFreeDBChoiceLines(const QList<TLocalFreeDBMatch> &matches) {
    QStringList choices;
    int line = 0;
    for (const TLocalFreeDBMatch &match : matches) {
        choices << QStringLiteral("%1 [%2] %3").arg(line).arg(match.category, match.title);
        // The entry's texts from DTITLE up to EXTD, as the choice counts them.
        bool inTexts = false;
        for (const QString &text : match.lines) {
            if (text.startsWith(QLatin1String("DTITLE=")))
                inTexts = true;
            else if (text.left(5).toUpper() == QLatin1String("EXTD="))
                break;
            if (inTexts)
                ++line;
        }
    }
    return choices;
}

QList<TLocalFreeDBMatch> GetLocalFreeDBInfo(const TLocalFreeDBRequest &request, Prompter &prompter,
                                            StatusLine *status) {
    QList<TLocalFreeDBMatch> matches;
    if (!LocalFreeDBPresent(request.folder, prompter))
        return matches;
    const TLocalFreeDB db(request.folder, FreeDBLayoutOf(request.settings));
    const QList<qint32> offsets = DiscOffsetsFromQueryText(request.queryText);
    QString error;
    if (!db.lookup(request.discId, offsets, request.trackCount, matches, error)) {
        prompter.showError(error);
        return {};
    }
    if (!matches.isEmpty())
        return matches;
    if (!request.settings.freeDBIndexCreate) {
        prompter.showInfo(
            QStringLiteral("Keinen Eintrag in der FreeDB gefunden!\r\rAktivieren Sie eventuell die "
                           "FreeDB-Intensivsuche\rüber Index um ein Ergebisse zu erhalten."));
        return matches;
    }
    if (!prompter.askYesNo(QStringLiteral("Keinen Eintrag in der FreeDB gefunden!\rSolle jetzt "
                                          "die Intesivsuche durchgeführt werden? Längere "
                                          "Suchzeit!")))
        return matches;
    const auto shown = [status](const QString &category) {
        if (status)
            status->ShowStatus(category);
        return true;
    };
    if (!db.intensiveSearch(offsets, request.trackCount,
                            IntensiveTolerance(request.settings.freeDBIntensivDiff), matches, error,
                            shown)) {
        prompter.showError(error);
        return {};
    }
    if (matches.isEmpty())
        prompter.showInfo(QStringLiteral(
            "Auch nach der Intensivsuche, wurde kein Eintrag in der FreeDB gefunden!"));
    return matches;
}
