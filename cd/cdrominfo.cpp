#include "cd/cdrominfo.h"

void TCDROMInfo::resizeArrays(int tracks) {
    const int n = qMax(0, tracks) + 1;
    Titles = QStringList(n);
    TrackNumbers = QStringList(n);
    LengthTexts = QStringList(n);
    LengthSeconds = QList<int>(n, 0);
    Comments = QStringList(n);
    TocIndex = QList<int>(n, -1);
}

void TCDROMInfo::clearArrays() {
    Titles.clear();
    TrackNumbers.clear();
    LengthTexts.clear();
    LengthSeconds.clear();
    Comments.clear();
    TocIndex.clear();
}
