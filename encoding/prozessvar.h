#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The running job's state: counters, times and the kilobyte totals the progress window
// shows. One per program run, owned by the application; tests make their own.
struct TProzessVar {
    qint32 counter = 1; // 1-based number of the next file to start
    QDateTime jobStart; // shifted forward by the time a cancel question was open
    QDateTime fileStart;
    QDateTime lastDisplay; // last progress display update
    QDateTime fileStart2;
    QString lastLine;         // last progress line received
    qint64 percentColumn = 0; // where the percentage stands in lame's lines; 0 = unknown
    qint64 filePercent = 0;
    qint64 totalPercent = 0;
    qint64 fileSize = 0;   // current input in whole kilobytes (bytes / 1000)
    qint64 done = 0;       // kilobytes finished, the current file's share included
    qint64 doneBefore = 0; // kilobytes of the finished files
    qint64 total = 0;      // kilobytes of all files of the job
    QString carriedLine;   // unfinished last line of the previous output piece
    QString switches;      // lame's switch text
    quint8 spareFlag = 0;

    // State at the start of a job: counter 1, job start `now`, everything else empty.
    void Reset(const QDateTime &now);
    // A file starts: its size, file start times, file percent 0, spare flag cleared.
    void StartFile(qint64 sizeKb, const QDateTime &now);
};

// Seconds as "hh:nn:ss" (hours may grow beyond two digits; negatives count as 0).
QString FormatJobTime(qint64 seconds);
