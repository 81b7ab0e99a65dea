#pragma once

#include <QList>
#include <QString>

// The sources of a disc's texts, in the order the settings give them (FreeDB/SourceOrder).
enum class DiscSource { CdText, Cache, MusicBrainz, FreeDB };

// The order of a stored text ("CDText,Cache,MusicBrainz,FreeDB"): each known name once, in
// the stored order (letter case and blanks do not matter); unknown names are dropped and
// a missing source follows in the default order, so every source keeps its place.
QList<DiscSource> DiscSourceOrder(const QString &stored);
// The stored text of an order.
QString DiscSourceOrderText(const QList<DiscSource> &order);
// The name shown in the options ("CD-Text", "FreeDB-Cache", "MusicBrainz", "FreeDB").
QString DiscSourceCaption(DiscSource source);
// Whether `first` comes before `second` in the order.
bool DiscSourceBefore(const QList<DiscSource> &order, DiscSource first, DiscSource second);
// The order with the source at `index` moved `step` places (-1 up, 1 down); unchanged when
// it would leave the list.
QList<DiscSource> DiscSourceMoved(QList<DiscSource> order, int index, int step);
