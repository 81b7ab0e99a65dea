#include "core/markfilter.h"

#include "core/prompter.h"

const std::array<QString, TSoundTypSelection::BoxCount> SoundTypBoxCaptions = {
    QStringLiteral("*.WAV"), QStringLiteral("*.MP3"), QStringLiteral("*.OGG"),
    QStringLiteral("*.WMA"), QStringLiteral("*.AAC"), QStringLiteral("*.MP4; *.M4A")};

bool TSoundTypSelection::box(int index) const {
    if (index < 0 || index >= BoxCount)
        return false;
    return switches[std::size_t(index)];
}

QString TSoundTypSelection::apply(const std::array<bool, BoxCount> &boxes) {
    for (int i = 0; i < BoxCount; ++i)
        switches[std::size_t(i)] = boxes[std::size_t(i)];
    switches[6] = boxes[5]; // M4A follows MP4
    names = SoundTypNames(boxes);
    return SoundTypText(names);
}

QList<SoundKind> TSoundTypSelection::kinds() const {
    // From the switches, so the kinds hold before the pop-up was first confirmed too.
    QList<SoundKind> chosen;
    for (std::size_t i = 0; i < switches.size() && i < SoundKinds.size(); ++i)
        if (switches[i])
            chosen << SoundKinds[i];
    return chosen;
}

QStringList SoundTypNames(const std::array<bool, TSoundTypSelection::BoxCount> &boxes) {
    QStringList names;
    for (std::size_t i = 0; i < TSoundTypSelection::BoxCount; ++i)
        if (boxes[i])
            names << SoundKindName(SoundKinds[i]);
    if (boxes[5])
        names << SoundKindName(M4aFile);
    return names;
}

QString SoundTypText(const QStringList &names) {
    return names.join(QStringLiteral(", "));
}

QList<SoundKind> SoundKindsFromText(const QString &text) {
    QList<SoundKind> kinds;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QString name = part.trimmed().toUpper();
        for (SoundKind kind : SoundKinds)
            if (name == SoundKindName(kind) && !kinds.contains(kind))
                kinds << kind;
    }
    return kinds;
}

bool SoundKindChosen(SoundKind kind, const QList<SoundKind> &chosen) {
    if (chosen.contains(kind))
        return true;
    return kind == M4aFile && chosen.contains(Mp4File);
}

QPoint SoundTypPopupPosition(const QPoint &at, const QSize &size, const QRect &desktop) {
    QPoint pos = at;
    if (pos.x() + size.width() > desktop.x() + desktop.width())
        pos.rx() -= size.width();
    if (pos.y() + size.height() > desktop.y() + desktop.height())
        pos.ry() -= size.height();
    return pos;
}

const std::array<QString, TFilterRequest::ColumnCount> FilterColumnCaptions = {
    QStringLiteral("Ordner"), QStringLiteral("File"),         QStringLiteral("KByte"),
    QStringLiteral("Bit"),    QStringLiteral("Samplingrate"), QStringLiteral("Mode"),
    QStringLiteral("Länge")};

bool TFilterRequest::anyColumn() const {
    for (bool on : columns)
        if (on)
            return true;
    return false;
}

namespace {

// The blank-delimited word that holds the match [from, from + length).
QString wordAround(const QString &text, qsizetype from, qsizetype length) {
    qsizetype begin = from;
    while (begin > 0 && text[begin - 1] != QLatin1Char(' '))
        --begin;
    qsizetype end = from + length;
    while (end < text.size() && text[end] != QLatin1Char(' '))
        ++end;
    return text.mid(begin, end - begin);
}

bool matchesPlain(const QString &text, const QString &search, bool caseSensitive, bool wholeWords) {
    if (search.isEmpty())
        return false;
    const QString t = caseSensitive ? text : text.toUpper();
    const QString s = caseSensitive ? search : search.toUpper();
    for (qsizetype at = t.indexOf(s); at >= 0; at = t.indexOf(s, at + 1)) {
        if (!wholeWords)
            return true;
        // Cut from the searched text: upper-casing may change lengths (ß), so match
        // positions hold only there.
        const QString word = wordAround(t, at, s.size());
        if (caseSensitive ? word == search : word == s)
            return true;
    }
    return false;
}

} // namespace

bool FilterTextMatches(const QString &text, const QString &search, bool caseSensitive,
                       bool wholeWords, bool invert) {
    return matchesPlain(text, search, caseSensitive, wholeWords) != invert;
}

int ApplyFilterMarks(TFilterRowSource &rows, const TFilterRequest &request) {
    if (!request.keepOldMarks)
        rows.clearMarks();
    int marked = 0;
    const int count = rows.rowCount();
    for (int row = 0; row < count; ++row) {
        bool match = false;
        for (int column = 0; column < TFilterRequest::ColumnCount && !match; ++column)
            match = request.columns[std::size_t(column)] &&
                    FilterTextMatches(rows.columnText(row, column), request.search,
                                      request.caseSensitive, request.wholeWords, request.invert);
        if (match) {
            rows.setMarked(row, true);
            ++marked;
        }
    }
    return marked;
}

int RunFilterSet(TFilterRowSource &rows, const TFilterRequest &request, QStringList &history,
                 Prompter &prompter) {
    if (!request.search.isEmpty() && !history.contains(request.search))
        history.prepend(request.search);
    const int marked = ApplyFilterMarks(rows, request);
    if (marked == 0)
        prompter.showInfo(QStringLiteral("Keine Dateien die diese Bedingung erfüllen gefunden!"));
    return marked;
}
