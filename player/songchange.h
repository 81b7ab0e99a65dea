#pragma once

#include <QSet>
#include <QString>

#include <functional>

class PlayerList;

// The rows random play has played in this pass. Kept by path, so rows added, removed or
// re-sorted while playing keep their state: a new row counts as not yet played.
class PlayedRows {
public:
    bool isPlayed(const PlayerList &list, int row) const;
    void markPlayed(const PlayerList &list, int row);
    void unmark(const PlayerList &list, int row);
    bool allPlayed(const PlayerList &list) const;
    void clear() { m_played.clear(); }
    int count() const { return int(m_played.size()); }

private:
    static QString keyOf(const PlayerList &list, int row);
    QSet<QString> m_played;
};

struct PlayOrder {
    bool random = false;
    bool repeat = false;
    bool shutdownAfterLast = false; // "Im Playmode nach letztem Song Rechner herunterfahren"
};

// A number in 0 .. bound - 1, uniformly drawn.
using RandomBelow = std::function<int(int bound)>;
// Draws from the process's random generator.
RandomBelow systemRandom();

struct SongChoice {
    int row = -1;         // the row to select
    bool play = false;    // false: the end of the list was reached, the player stops
    bool newPass = false; // random play began a new pass (every flag was cleared)
};

// Which row follows when the player moves to `target` (selected + 1 for next, - 1 for
// previous, the selected row when playing starts): random play draws a row not played in
// this pass and flags it; running over the end stops unless repeat or random is on; the
// shutdown-after-last option always stops there; running before the start wraps to the
// last row. An empty list gives no row and stops.
SongChoice chooseSong(int target, const PlayerList &list, PlayedRows &played,
                      const PlayOrder &order, const RandomBelow &random);
