#include "filelist/columnfit.h"

#include <algorithm>
#include <numeric>

QList<int> fitColumnWidths(const QList<int> &wanted, const QList<int> &least, int available,
                           int growColumn) {
    QList<int> widths = wanted;
    const int count = int(wanted.size());
    auto leastOf = [&](int c) { return std::min(least.value(c, wanted[c]), wanted[c]); };

    const int total = std::accumulate(wanted.begin(), wanted.end(), 0);
    if (total <= available) {
        if (growColumn >= 0 && growColumn < count)
            widths[growColumn] += available - total;
        return widths;
    }

    int slack = 0;
    for (int c = 0; c < count; ++c)
        slack += wanted[c] - leastOf(c);
    const int excess = total - available;
    if (slack <= excess) {
        for (int c = 0; c < count; ++c)
            widths[c] = leastOf(c);
        return widths;
    }

    // Integer shares round down; the pixels left over come from the columns that still have
    // room, so the sum comes out exact.
    int left = excess;
    for (int c = 0; c < count; ++c) {
        const int share = int(qint64(excess) * (wanted[c] - leastOf(c)) / slack);
        widths[c] -= share;
        left -= share;
    }
    for (int c = count - 1; c >= 0 && left > 0; --c) {
        const int more = std::min(left, widths[c] - leastOf(c));
        widths[c] -= more;
        left -= more;
    }
    return widths;
}
