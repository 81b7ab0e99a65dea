#include "metadata/renamepattern.h"

#include "core/cleanfilename.h"
#include "metadata/readtags.h"

namespace {
// A tag value is cut at this length before a range is taken from it.
constexpr int MaxValueLength = 500;
// No file name gets near this length (Linux allows 255 bytes), so the pattern and every
// step's result are cut here: a pattern of thousands of tokens, or tag values that hold
// further tokens, cannot make the expansion grow without bound.
constexpr int MaxExpandedLength = 4096;
// Bound of the numbers read from a range, so huge ones stay "beyond the end".
constexpr qint64 MaxRangeNumber = 1000000000;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qint64 readNumber(QStringView text, int &pos) {
    qint64 n = 0;
    while (pos < text.size() && isAsciiDigit(text[pos])) {
        n = qMin(MaxRangeNumber, n * 10 + (text[pos].unicode() - '0'));
        ++pos;
    }
    return n;
}

// "n" characters 1..n, "n-m" characters n..m, "n-" n to the end; no number, or 0 as the
// upper bound, means the end.
QString applyRange(const QString &value, QStringView param) {
    const QString cut = value.left(MaxValueLength);
    int pos = 0;
    const qint64 n = readNumber(param, pos);
    qint64 from = 1;
    qint64 to = 0;
    if (pos < param.size() && param[pos] == QLatin1Char('-')) {
        ++pos;
        from = qMax<qint64>(1, n);
        to = readNumber(param, pos);
    } else {
        to = n;
    }
    const qint64 length = cut.size();
    const qint64 last = (to == 0 || to > length) ? length : to;
    if (from > last)
        return {};
    return cut.mid(int(from - 1), int(last - from + 1));
}

// The end of a token's parameter: the next blank or the end of the text.
int parameterEnd(const QString &s, int from) {
    const int blank = s.indexOf(QLatin1Char(' '), from);
    return blank < 0 ? int(s.size()) : blank;
}

QString baseName(const QString &name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString extensionOf(const QString &name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString padded(const QString &number, int width) {
    return width > 0 ? number.rightJustified(width, QLatin1Char('0')) : number;
}

// The track number without "/total", padded; a track that is no number stays as it is.
QString paddedTrack(const QString &track, int width) {
    const QString t = track.trimmed();
    int digits = 0;
    while (digits < t.size() && isAsciiDigit(t[digits]))
        ++digits;
    if (digits == 0)
        return t;
    return padded(t.left(digits), width);
}

// Every occurrence of a token (any case) followed by its parameter, replaced by what
// `value` makes of the parameter; `paramLength` < 0 takes the text up to the next blank.
// `value` returns false when the token stays as written (a parameter is missing).
template <typename ValueFn>
QString replaceToken(const QString &s, QLatin1StringView token, int paramLength, ValueFn value) {
    QString out;
    int done = 0;
    int pos = 0;
    while (out.size() < MaxExpandedLength) {
        const int p = s.indexOf(token, pos, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const int paramStart = p + int(token.size());
        const int end = paramLength < 0 ? parameterEnd(s, paramStart)
                                        : qMin<int>(int(s.size()), paramStart + paramLength);
        QString replacement;
        if (end - paramStart < qMax(0, paramLength) ||
            !value(QStringView(s).mid(paramStart, end - paramStart), replacement)) {
            pos = paramStart;
            continue;
        }
        out += QStringView(s).mid(done, p - done);
        out += replacement;
        done = pos = end;
    }
    out += QStringView(s).mid(done);
    out.truncate(MaxExpandedLength);
    return out;
}

QString replaceRangeToken(const QString &s, QLatin1StringView token, const QString &value) {
    return replaceToken(s, token, -1, [&](QStringView param, QString &out) {
        out = applyRange(value, param);
        return true;
    });
}

QString replaceSimple(QString s, QLatin1StringView token, const QString &value) {
    s.replace(token, value, Qt::CaseInsensitive);
    s.truncate(MaxExpandedLength);
    return s;
}

// %R old=new: the token becomes the old name, then old becomes new in the whole text built
// so far, first occurrence or all, any case. Each %R of the text at this step is taken once.
QString replaceR(QString s, const QString &name, bool all) {
    const QLatin1StringView token("%R");
    int remaining = int(s.count(token, Qt::CaseInsensitive));
    int pos = 0;
    while (remaining-- > 0) {
        const int p = s.indexOf(token, pos, Qt::CaseInsensitive);
        if (p < 0)
            break;
        const int end = parameterEnd(s, p + 2);
        const QString param = s.mid(p + 2, end - p - 2);
        s.replace(p, end - p, name);
        pos = p + int(name.size());
        const int eq = param.indexOf(QLatin1Char('='));
        const QString from = eq < 0 ? QString() : param.left(eq);
        const QString to = eq < 0 ? QString() : param.mid(eq + 1);
        if (!from.isEmpty()) {
            if (all) {
                s.replace(from, to, Qt::CaseInsensitive);
            } else {
                const int at = s.indexOf(from, 0, Qt::CaseInsensitive);
                if (at >= 0)
                    s.replace(at, from.size(), to);
            }
        }
        s.truncate(MaxExpandedLength);
        pos = qMin<int>(pos, int(s.size()));
    }
    return s;
}

// A line break or other control character in a tag would make a name that no list can
// show; it becomes "-" like the characters the cleaning replaces.
QString withoutControlCharacters(QString s) {
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('-');
    return s;
}
} // namespace

void SetRenameTagValues(TRenameValues &values, const TTagRecord &tags) {
    values.title = tags.V2Title;
    values.artist = tags.V2Artist;
    values.album = tags.V2Album;
    values.track = tags.V2Track;
    values.year = tags.V2Year;
    values.genre = tags.V2Genre;
    values.composer = tags.V2Composer;
    values.language = tags.V2Language;
}

bool ReadRenameValues(const QString &path, TRenameValues &values, TID3v1 &v1, TID3v2 &v2,
                      QString *errorText) {
    values.oldName = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const TTagRecord tags = ReadTags(path, true, v1, v2, errorText);
    SetRenameTagValues(values, tags);
    return tags.TagKind != 255;
}

TRenameOptions TRenameOptions::clamped() const {
    TRenameOptions o = *this;
    o.offsetX = qBound(-10, offsetX, 10);
    o.offsetY = qBound(-10, offsetY, 10);
    o.counterStart = qBound(qint64(0), counterStart, qint64(999999));
    o.counterStep = qBound(qint64(1), counterStep, qint64(999999));
    o.counterWidth = qBound(1, counterWidth, 15);
    return o;
}

bool RenamePatternValid(const QString &pattern) {
    const QString upper = pattern.toUpper();
    if (upper.isEmpty())
        return false;
    for (QChar c : upper)
        if (QStringView(u"\\/:*?<>|").contains(c))
            return false;
    for (const char *token : {"%T", "%C", "%D", "%X", "%Y", "%R"})
        if (upper.contains(QLatin1StringView(token)))
            return true;
    return false;
}

QString ExpandRenamePattern(const QString &pattern, const TRenameValues &values, qint64 counter,
                            int rowCount, const TRenameOptions &options) {
    const TRenameOptions o = options.clamped();
    const QString name = baseName(values.oldName);
    QString s = pattern.left(MaxExpandedLength);

    s = replaceRangeToken(s, QLatin1StringView("%D"), name);
    s = replaceToken(s, QLatin1StringView("%X"), 1, [&](QStringView c, QString &out) {
        const int at = int(name.indexOf(c));
        out = at < 0 ? name : name.mid(qBound(0, at + o.offsetX, int(name.size())));
        return true;
    });
    s = replaceToken(s, QLatin1StringView("%Y"), 1, [&](QStringView c, QString &out) {
        const int at = int(name.indexOf(c));
        out = at < 0 ? name : name.left(qBound(0, at + 1 + o.offsetY, int(name.size())));
        return true;
    });
    s = replaceR(s, name, o.replaceAll);
    s = replaceRangeToken(s, QLatin1StringView("%T"), values.title);
    s = replaceRangeToken(s, QLatin1StringView("%I"), values.artist);
    s = replaceRangeToken(s, QLatin1StringView("%A"), values.album);
    s = replaceToken(s, QLatin1StringView("%N"), 1, [&](QStringView d, QString &out) {
        if (!isAsciiDigit(d[0]))
            return false; // %N needs the number of digits
        out = paddedTrack(values.track, d[0].unicode() - '0');
        return true;
    });
    s = replaceSimple(s, QLatin1StringView("%J"), values.year);
    s = replaceSimple(s, QLatin1StringView("%G"), values.genre);
    s = replaceSimple(s, QLatin1StringView("%K"), values.composer);
    s = replaceSimple(s, QLatin1StringView("%L"), values.language);
    s = replaceSimple(s, QLatin1StringView("%C"), padded(QString::number(counter), o.counterWidth));
    s = replaceToken(s, QLatin1StringView("%M"), 1, [&](QStringView d, QString &out) {
        if (!isAsciiDigit(d[0]))
            return false;
        out = padded(QString::number(rowCount), d[0].unicode() - '0');
        return true;
    });
    s = replaceSimple(s, QLatin1StringView("%B"), values.bitrateText);
    s = replaceSimple(s, QLatin1StringView("%S"), values.samplerateText);
    s = replaceSimple(s, QLatin1StringView("%O"), values.modeText);
    QString length = values.lengthText;
    length.replace(QLatin1Char(':'), QLatin1Char('.'));
    s = replaceSimple(s, QLatin1StringView("%Z"), length);

    // A file name, not a path: every "/" goes, as the cleaning does for a text that is not
    // an absolute path.
    s.replace(QLatin1Char('/'), QLatin1Char('-'));
    return withoutControlCharacters(CleanFileName(s)) + extensionOf(values.oldName);
}

void BuildRenamePreview(QList<TFileListStr> &rows, const QString &pattern,
                        const TRenameOptions &options,
                        const std::function<const TRenameValues &(int)> &valuesOf) {
    const TRenameOptions o = options.clamped();
    const bool valid = RenamePatternValid(pattern);
    qint64 counter = o.counterStart;
    QString folder = rows.isEmpty() ? QString() : rows.first().folder;
    for (int i = 0; i < rows.size(); ++i) {
        TFileListStr &row = rows[i];
        if (o.restartOnFolderChange && row.folder != folder) {
            counter = o.counterStart;
            folder = row.folder;
        }
        row.newName = valid
                          ? ExpandRenamePattern(pattern, valuesOf(i), counter, int(rows.size()), o)
                          : QString();
        counter += o.counterStep;
    }
}

QString RenameTokenHelpText() {
    return QStringLiteral("%T Titel, %I Interpret, %A Album\n"
                          "%D alter Dateiname (ohne Endung)\n"
                          "   Bereich: %T3 Zeichen 1-3, %T3-5 Zeichen 3-5, %T3- ab 3\n"
                          "%X- alter Name ab dem ersten \"-\"\n"
                          "%Y- alter Name bis zum ersten \"-\"\n"
                          "%Ralt=neu alter Name, \"alt\" durch \"neu\" ersetzt\n"
                          "%N2 Track zweistellig, %M2 Anzahl, %C Zähler\n"
                          "%J Jahr, %G Genre, %K Komponist, %L Sprache\n"
                          "%B Bitrate, %S Samplingrate, %O Modus, %Z Länge\n"
                          "Parameter reichen bis zum nächsten Leerzeichen.\n"
                          "Verboten: \\ / : * ? < > |");
}
