#include "cd/discsources.h"

#include <QStringList>

namespace {
struct SourceNames {
    DiscSource source;
    const char *stored;
    const char *caption;
};
// In the default order.
constexpr SourceNames Sources[] = {{DiscSource::CdText, "CDText", "CD-Text"},
                                   {DiscSource::Cache, "Cache", "FreeDB-Cache"},
                                   {DiscSource::MusicBrainz, "MusicBrainz", "MusicBrainz"},
                                   {DiscSource::FreeDB, "FreeDB", "FreeDB"}};

const SourceNames &namesOf(DiscSource source) {
    for (const SourceNames &names : Sources)
        if (names.source == source)
            return names;
    return Sources[0];
}
} // namespace

QList<DiscSource> DiscSourceOrder(const QString &stored) {
    QList<DiscSource> order;
    for (const QString &name : stored.split(QLatin1Char(','), Qt::SkipEmptyParts))
        for (const SourceNames &names : Sources)
            if (name.trimmed().compare(QLatin1String(names.stored), Qt::CaseInsensitive) == 0 &&
                !order.contains(names.source))
                order << names.source;
    for (const SourceNames &names : Sources)
        if (!order.contains(names.source))
            order << names.source;
    return order;
}

QString DiscSourceOrderText(const QList<DiscSource> &order) {
    QStringList names;
    for (const DiscSource source : order)
        names << QLatin1String(namesOf(source).stored);
    return names.join(QLatin1Char(','));
}

QString DiscSourceCaption(DiscSource source) {
    return QString::fromUtf8(namesOf(source).caption);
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
