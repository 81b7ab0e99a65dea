#include "core/songtemplate.h"

#include "core/cleanfilename.h"

#include <QStringList>

namespace {
// A tag or disc text as one piece of a name: it may not add a folder.
QString nameValue(QString value) {
    value.replace(QLatin1Char('/'), QLatin1Char('-'));
    return value;
}

// "." and ".." name the folder itself and its parent; as a folder or file name made from
// outside texts they would leave the target folder.
QString withoutDotFolders(const QString &path) {
    QStringList parts = path.split(QLatin1Char('/'));
    for (QString &part : parts)
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            part.fill(QLatin1Char('-'));
    return parts.join(QLatin1Char('/'));
}
} // namespace

QString FillSongTemplate(const QString &templ, const SongTemplateValues &values) {
    QString filled;
    filled.reserve(templ.size() + 64);
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        if (c != QLatin1Char('%') || i + 1 >= templ.size()) {
            filled += c;
            continue;
        }
        switch (templ.at(i + 1).toUpper().unicode()) {
        case 'I':
            filled += nameValue(values.artist);
            break;
        case 'A':
            filled += nameValue(values.album);
            break;
        case 'T':
            filled += nameValue(values.title);
            break;
        case 'N':
            filled += nameValue(values.number);
            break;
        case 'J':
            filled += nameValue(values.year);
            break;
        case 'G':
            filled += nameValue(values.genre);
            break;
        case 'C':
            filled += nameValue(values.count);
            break;
        default:
            filled += c;
            continue;
        }
        ++i;
    }
    return withoutDotFolders(CleanFileName(filled));
}

QString SubFolderTemplate(QString templ) {
    templ.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (templ.startsWith(QLatin1Char('/')))
        templ.remove(0, 1);
    while (templ.endsWith(QLatin1Char('/')))
        templ.chop(1);
    return templ.isEmpty() ? QStringLiteral("%I/%A") : templ;
}

SongTemplateValues FolderTemplateValues(const QString &artist, const QString &album,
                                        const QString &year, const QString &genre) {
    const auto orDefault = [](const QString &text, const char *fallback) {
        return text.trimmed().isEmpty() ? QString::fromUtf8(fallback) : text;
    };
    SongTemplateValues values;
    values.artist = orDefault(artist, "Unbekannter Künstler");
    values.album = orDefault(album, "Unbekanntes Album");
    values.year = orDefault(year, "0000");
    values.genre = orDefault(genre, "Unbekanntes Genre");
    return values;
}
