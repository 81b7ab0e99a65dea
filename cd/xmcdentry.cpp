#include "cd/xmcdentry.h"

#include "cd/freedbcache.h"

#include <QStringDecoder>

#include <map>

namespace {
// The frame offsets of a disc: one per track, at most as many as a CD can have.
constexpr int MaxOffsets = TFreeDBCache::MaxTracks;

// xmcd values escape a line break, a tab and the backslash itself. A title or name is one
// line, so the breaks and tabs become blanks.
QString unescape(const QString &value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != QLatin1Char('\\') || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const QChar next = value.at(++i);
        if (next == QLatin1Char('n') || next == QLatin1Char('t'))
            out += QLatin1Char(' ');
        else if (next == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else
            out += QLatin1Char('\\') + next;
    }
    return out.trimmed();
}

// The number after "TTITLE" when it is a track a disc can have, else -1.
int titleNumber(QStringView key) {
    if (key.isEmpty() || key.size() > 2)
        return -1;
    bool ok = false;
    const int n = key.toInt(&ok);
    return ok && n >= 0 && n < TFreeDBCache::MaxTracks ? n : -1;
}

// "1986" from "... YEAR: 1986 ..."; empty when the text holds no four-digit year there.
QString yearInExtendedText(const QString &extd) {
    const qsizetype at = extd.indexOf(QLatin1String("YEAR:"), 0, Qt::CaseInsensitive);
    if (at < 0)
        return {};
    qsizetype i = at + 5;
    while (i < extd.size() && extd.at(i).isSpace())
        ++i;
    const QString year = extd.mid(i, 4);
    if (year.size() != 4)
        return {};
    for (const QChar c : year)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
    return year;
}

// Reads the number that follows "#" and blanks on a frame-offset line; -1 when the line
// holds anything else, which ends the offset list.
qint32 offsetOnCommentLine(QStringView line) {
    bool ok = false;
    const qint32 value = line.mid(1).trimmed().toInt(&ok);
    return ok && value >= 0 ? value : -1;
}
} // namespace

QString DecodeXmcdText(const QByteArray &bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

TXmcdEntry ParseXmcdEntry(const QStringList &lines) {
    TXmcdEntry entry;
    QString discIds, dtitle, dyear, dgenre, extd;
    std::map<int, QString> titles;
    bool inOffsets = false;

    for (const QString &raw : lines) {
        // A value keeps its trailing blanks: a title continued on the next line of the same
        // key needs the blank between its words.
        QStringView line(raw);
        while (line.endsWith(QLatin1Char('\r')) || line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        while (!line.isEmpty() && line.front().isSpace())
            line = line.mid(1);
        if (line.startsWith(QLatin1Char('#'))) {
            const QStringView comment = line.mid(1).trimmed();
            if (inOffsets) {
                const qint32 offset = offsetOnCommentLine(line);
                if (offset >= 0) {
                    if (entry.frameOffsets.size() < MaxOffsets)
                        entry.frameOffsets << offset;
                    continue;
                }
                inOffsets = false;
            }
            if (comment.startsWith(QLatin1String("Track frame offsets"), Qt::CaseInsensitive)) {
                inOffsets = true;
                entry.frameOffsets.clear();
            } else if (comment.startsWith(QLatin1String("Disc length:"), Qt::CaseInsensitive)) {
                const QStringView rest = comment.mid(12).trimmed();
                qsizetype digits = 0;
                while (digits < rest.size() && rest.at(digits).isDigit())
                    ++digits;
                bool ok = false;
                const int seconds = rest.left(digits).toInt(&ok);
                if (ok)
                    entry.discLengthSeconds = seconds;
            }
            continue;
        }
        inOffsets = false;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString().toUpper();
        const QString value = line.mid(eq + 1).toString();
        if (key == QLatin1String("DISCID")) {
            discIds += QLatin1Char(',') + value;
        } else if (key == QLatin1String("DTITLE")) {
            dtitle += value;
        } else if (key == QLatin1String("DYEAR")) {
            dyear += value;
        } else if (key == QLatin1String("DGENRE")) {
            dgenre += value;
        } else if (key == QLatin1String("EXTD")) {
            extd += value;
        } else if (key.startsWith(QLatin1String("TTITLE"))) {
            const int n = titleNumber(QStringView(key).mid(6));
            if (n >= 0)
                titles[n] += value;
        }
    }

    for (const QString &id : discIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString trimmed = id.trimmed().toUpper();
        if (!trimmed.isEmpty() && !entry.discIds.contains(trimmed))
            entry.discIds << trimmed;
    }

    const QString title = unescape(dtitle);
    const qsizetype slash = title.indexOf(QLatin1String(" / "));
    if (slash < 0) {
        entry.artist = title;
        entry.album = title;
    } else {
        entry.artist = title.left(slash).trimmed();
        entry.album = title.mid(slash + 3).trimmed();
    }

    entry.year = yearInExtendedText(extd);
    if (entry.year.isEmpty())
        entry.year = unescape(dyear);
    entry.genre = unescape(dgenre);

    if (!titles.empty()) {
        const int count = titles.rbegin()->first + 1;
        for (int n = 0; n < count; ++n) {
            const auto it = titles.find(n);
            entry.titles << (it == titles.end() ? QString() : unescape(it->second));
        }
    }
    return entry;
}
