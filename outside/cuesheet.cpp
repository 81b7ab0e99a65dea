#include "outside/cuesheet.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace {

constexpr int MaxTracks = 99;
// A disc holds at most 99 minutes; anything beyond is not a time of this disc.
constexpr qint32 MaxFrames = 100 * 60 * 75;

QString decodeSheet(QByteArray bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// The words of a line: blanks separate, a double-quoted part is one word without quotes.
QStringList splitWords(const QString &line) {
    QStringList words;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (i < n) {
        while (i < n && line.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString word;
        if (line.at(i) == QLatin1Char('"')) {
            const qsizetype end = line.indexOf(QLatin1Char('"'), i + 1);
            word = line.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? n : end + 1;
        } else {
            const qsizetype start = i;
            while (i < n && !line.at(i).isSpace())
                ++i;
            word = line.mid(start, i - start);
        }
        words << word;
    }
    return words;
}

// The text after the command word, for TITLE and its kin: the quoted text, or the rest of
// the line when the writer left the quotes out.
QString textArgument(const QStringList &words) {
    return words.mid(1).join(QLatin1Char(' '));
}

int sectorSizeOf(const QString &mode, bool *audio) {
    *audio = mode == QLatin1String("AUDIO");
    if (*audio)
        return 2352;
    const qsizetype slash = mode.indexOf(QLatin1Char('/'));
    if (slash < 0 || !(mode.startsWith(QLatin1String("MODE")) || mode == QLatin1String("CDG") ||
                       mode.startsWith(QLatin1String("CDI"))))
        return 0;
    bool ok = false;
    const int size = mode.mid(slash + 1).toInt(&ok);
    return ok && (size == 2048 || size == 2336 || size == 2352 || size == 2448) ? size : 0;
}

} // namespace

qint32 parseCueTime(const QString &text) {
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return -1;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int m = parts[0].toInt(&ok1);
    const int s = parts[1].toInt(&ok2);
    const int f = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || m < 0 || s < 0 || s > 59 || f < 0 || f > 74 || m > 99)
        return -1;
    const qint32 frames = (m * 60 + s) * 75 + f;
    return frames < MaxFrames ? frames : -1;
}

CueSheet parseCueSheet(const QByteArray &bytes) {
    CueSheet sheet;
    const QString text = decodeSheet(bytes);
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    CueTrack *track = nullptr;
    int lineNo = 0;
    auto skip = [&](const QString &line) {
        sheet.skippedLines << QStringLiteral("Zeile %1: %2").arg(lineNo).arg(line.trimmed());
    };
    for (const QString &line : lines) {
        ++lineNo;
        const QStringList words = splitWords(line);
        if (words.isEmpty())
            continue;
        const QString command = words.first().toUpper();
        if (command == QLatin1String("REM")) {
            const QString key = words.value(1).toUpper();
            const QString value = words.mid(2).join(QLatin1Char(' '));
            if (key == QLatin1String("GENRE"))
                sheet.genre = value;
            else if (key == QLatin1String("DATE"))
                sheet.date = value;
            continue;
        }
        if (command == QLatin1String("FILE")) {
            if (words.size() < 2) {
                skip(line);
                continue;
            }
            CueFile file;
            file.name = words.at(1);
            const QString type = words.value(2).toUpper();
            if (type == QLatin1String("BINARY") || type.isEmpty())
                file.type = CueFile::Binary;
            else if (type == QLatin1String("MOTOROLA"))
                file.type = CueFile::Motorola;
            else if (type == QLatin1String("WAVE"))
                file.type = CueFile::Wave;
            else
                file.type = CueFile::Unsupported;
            sheet.files << file;
            track = nullptr;
            continue;
        }
        if (command == QLatin1String("TRACK")) {
            if (sheet.files.isEmpty()) {
                sheet.error =
                    QStringLiteral("Zeile %1: TRACK vor der ersten FILE-Zeile.").arg(lineNo);
                return sheet;
            }
            bool ok = false;
            const int number = words.value(1).toInt(&ok);
            if (!ok || number < 1 || number > MaxTracks ||
                (!sheet.tracks.isEmpty() && number <= sheet.tracks.last().number)) {
                sheet.error = QStringLiteral("Zeile %1: ungültige Tracknummer.").arg(lineNo);
                return sheet;
            }
            CueTrack t;
            t.number = number;
            t.mode = words.value(2).toUpper();
            t.sectorSize = sectorSizeOf(t.mode, &t.audio);
            if (t.sectorSize == 0) {
                sheet.error = QStringLiteral("Zeile %1: unbekannte Trackart \"%2\".")
                                  .arg(lineNo)
                                  .arg(words.value(2));
                return sheet;
            }
            t.file = int(sheet.files.size()) - 1;
            sheet.tracks << t;
            track = &sheet.tracks.last();
            continue;
        }
        if (command == QLatin1String("INDEX") || command == QLatin1String("PREGAP") ||
            command == QLatin1String("POSTGAP")) {
            const bool isIndex = command == QLatin1String("INDEX");
            const qint32 frames = parseCueTime(words.value(isIndex ? 2 : 1));
            bool ok = true;
            const int number = isIndex ? words.value(1).toInt(&ok) : 0;
            if (!track || frames < 0 || !ok || number < 0 || number > 99) {
                skip(line);
                continue;
            }
            if (!isIndex) {
                (command == QLatin1String("PREGAP") ? track->pregap : track->postgap) = frames;
            } else if (number == 0) {
                track->index0 = frames;
            } else if (number == 1) {
                track->index1 = frames;
            }
            continue;
        }
        if (command == QLatin1String("TITLE") || command == QLatin1String("PERFORMER") ||
            command == QLatin1String("SONGWRITER")) {
            const QString value = textArgument(words);
            QString &target = command == QLatin1String("TITLE")
                                  ? (track ? track->title : sheet.title)
                              : command == QLatin1String("PERFORMER")
                                  ? (track ? track->performer : sheet.performer)
                                  : (track ? track->songwriter : sheet.songwriter);
            target = value;
            continue;
        }
        if (command == QLatin1String("ISRC") && track) {
            track->isrc = words.value(1);
            continue;
        }
        if (command == QLatin1String("CATALOG")) {
            sheet.catalog = words.value(1);
            continue;
        }
        if (command == QLatin1String("FLAGS") || command == QLatin1String("CDTEXTFILE"))
            continue;
        skip(line);
    }

    if (sheet.tracks.isEmpty()) {
        sheet.error = QStringLiteral("Die CUE-Datei beschreibt keinen Track.");
        return sheet;
    }
    // Within one data file the positions must run forward, or no track has a length.
    qint32 last = -1;
    int lastFile = -1;
    for (const CueTrack &t : sheet.tracks) {
        if (t.index1 < 0) {
            sheet.error = QStringLiteral("Track %1 hat keine INDEX 01-Zeile.").arg(t.number);
            return sheet;
        }
        if (t.file != lastFile)
            last = -1;
        const qint32 first = t.index0 >= 0 ? t.index0 : t.index1;
        if (first > t.index1 || first < last) {
            sheet.error =
                QStringLiteral("Track %1: die INDEX-Zeiten laufen rückwärts.").arg(t.number);
            return sheet;
        }
        last = t.index1;
        lastFile = t.file;
    }
    return sheet;
}
