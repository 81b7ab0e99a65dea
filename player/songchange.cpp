/*
 * Decides which row plays next and remembers which songs the random order has used. Outside CD
 * mode songs are remembered by their path, if they have one, so the marks still fit after rows
 * move, and two rows with the same path count as one song. In random order chooseSong changes the
 * caller's PlayedRows in place.
 */
#include "player/songchange.h"

#include "player/playerlist.h"

#include <QRandomGenerator>

QString PlayedRows::keyOf(const PlayerList &list, int row) {
    const QString path = list.fullPath(row);
    // CD tracks may share a display path; their number tells them apart.
    return list.cdMode() || path.isEmpty() ? QStringLiteral("#%1").arg(row) : path;
}

bool PlayedRows::isPlayed(const PlayerList &list, int row) const {
    return m_played.contains(keyOf(list, row));
}

void PlayedRows::markPlayed(const PlayerList &list, int row) {
    m_played.insert(keyOf(list, row));
}

void PlayedRows::unmark(const PlayerList &list, int row) {
    m_played.remove(keyOf(list, row));
}

bool PlayedRows::allPlayed(const PlayerList &list) const {
    for (int row = 0; row < list.rowCount(); ++row)
        if (!isPlayed(list, row))
            return false;
    return true;
}

RandomBelow systemRandom() {
    return [](int bound) { return int(QRandomGenerator::global()->bounded(bound)); };
}

SongChoice chooseSong(int target, const PlayerList &list, PlayedRows &played,
                      const PlayOrder &order, const RandomBelow &random) {
    const int count = list.rowCount();
    SongChoice choice;
    if (count == 0)
        return choice;
    choice.play = true;
    if (order.random) {
        if (played.allPlayed(list)) {
            if (order.repeat && !order.shutdownAfterLast) {
                played.clear();
                choice.newPass = true;
            } else {
                choice.play = false;
            }
        }
        // Draw until a row of this pass is found; when all are played any row will do.
        do {
            // Repeats only while some row is still unmarked: with rows 0 and 2 of three played, it
            // draws until 1 comes up.
            target = random(count);
        } while (played.isPlayed(list, target) && !played.allPlayed(list));
        played.markPlayed(list, target);
    }
    // In list order, running off the end gives row 0 even when nothing is to play: with three
    // rows, target 3 becomes row 0, and play stays true only with repeat on and no shutdown after
    // the last song.
    if (target >= count) {
        if (!order.repeat && !order.random)
            choice.play = false;
        if (order.shutdownAfterLast)
            choice.play = false;
        target = 0;
    }
    if (target < 0)
        target = count - 1;
    choice.row = target;
    return choice;
}
