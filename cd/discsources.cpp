#include "cd/discsources.h"

#include <QStringList>

namespace {
const QList<DiscSource> &defaultOrder() {
    static const QList<DiscSource> order{DiscSource::CdText, DiscSource::Cache,
                                         DiscSource::MusicBrainz, DiscSource::FreeDB};
    return order;
}

QString storedName(DiscSource source) {
    switch (source) {
    case DiscSource::CdText:
        return QStringLiteral("CDText");
    case DiscSource::Cache:
        return QStringLiteral("Cache");
    case DiscSource::MusicBrainz:
        return QStringLiteral("MusicBrainz");
    case DiscSource::FreeDB:
        return QStringLiteral("FreeDB");
    }
    return QString();
}
} // namespace

QList<DiscSource> DiscSourceOrder(const QString &stored) {
    QList<DiscSource> order;
    for (const QString &name : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (const DiscSource source : defaultOrder())
            if (name.trimmed().compare(storedName(source), Qt::CaseInsensitive) == 0 &&
                !order.contains(source))
                order << source;
    for (const DiscSource source : defaultOrder())
        if (!order.contains(source))
            order << source;
    return order;
}

QString DiscSourceOrderText(const QList<DiscSource> &order) {
    QStringList names;
    for (const DiscSource source : order)
        names << storedName(source);
    return names.join(QLatin1Char(','));
}

QString DiscSourceCaption(DiscSource source) {
    switch (source) {
    case DiscSource::CdText:
        return QStringLiteral("CD-Text");
    case DiscSource::Cache:
        return QStringLiteral("FreeDB-Cache");
    case DiscSource::MusicBrainz:
        return QStringLiteral("MusicBrainz");
    case DiscSource::FreeDB:
        return QStringLiteral("FreeDB");
    }
    return QString();
}

bool DiscSourceBefore(const QList<DiscSource> &order, DiscSource first, DiscSource second) {
    return order.indexOf(first) < order.indexOf(second);
}

QList<DiscSource> DiscSourceMoved(QList<DiscSource> order, int index, int step) {
    const int target = index + step;
    if (index >= 0 && index < order.size() && target >= 0 && target < order.size())
        order.move(index, target);
    return order;
}
