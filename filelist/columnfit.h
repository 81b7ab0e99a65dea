#pragma once

#include <QList>

// Widths for the list's columns that fit `available` pixels where that is possible: the
// columns keep their wanted widths when all of them fit, and the room left over goes to
// `growColumn`; otherwise each column gives up width in proportion to how far it may shrink
// (wanted minus least), never below its least width. When even the least widths do not fit,
// every column gets its least width and the view scrolls.
QList<int> fitColumnWidths(const QList<int> &wanted, const QList<int> &least, int available,
                           int growColumn);
