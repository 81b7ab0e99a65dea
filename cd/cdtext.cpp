#include "cd/cdtext.h"

QStringList CdTextEntries(const QStringList &cdText) {
    QStringList entries;
    for (const QString &text : cdText) {
        if (text.isEmpty())
            break;
        entries << text;
    }
    return entries;
}

bool CdTextIsUsable(const QStringList &cdText) {
    const QStringList entries = CdTextEntries(cdText);
    return !entries.isEmpty() &&
           entries.first().startsWith(QLatin1String("TITLE0"), Qt::CaseInsensitive);
}

QStringList CdTextDiscTexts(const QStringList &cdText, int trackCount) {
    QStringList texts(4);
    const auto valueAfter = [](const QString &text, int prefix, int limit) {
        return text.mid(prefix).left(limit);
    };
    for (const QString &text : CdTextEntries(cdText)) {
        const QString upper = text.toUpper();
        if (upper.startsWith(QLatin1String("PERFORMER0")))
            texts[0] = valueAfter(text, 11, 500);
        else if (upper.startsWith(QLatin1String("TITLE0")))
            texts[1] = valueAfter(text, 7, 100);
        else if (upper.startsWith(QLatin1String("GENRE0")))
            texts[2] = valueAfter(text, 7, 50);
        else if (upper.startsWith(QLatin1String("TITLE"))) {
            const qsizetype equals = text.indexOf(QLatin1Char('='));
            texts << (equals >= 0 ? text.mid(equals + 1).left(500) : QString());
        }
    }
    for (qsizetype n = texts.size() - 4; n < trackCount; ++n)
        texts << QStringLiteral("CDText No TrackInfo %1").arg(n + 1);
    return texts;
}
