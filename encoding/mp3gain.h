#pragma once

#include "encoding/lameoutput.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

struct TNormalizeSettings;

// mp3gain's switches for the normalising settings: constant gain "-g N", or track "-r" /
// album "-a" mode with "-d N.N" when the target differs from 89 dB; then "-p", "-k", "-t",
// "-s s", "-s r" as chosen, and always "-c -f" (never stop to ask about clipping, take
// the file as MPEG layer III). One argument a list entry.
QStringList Mp3GainSwitches(const TNormalizeSettings &settings);

// Reads mp3gain's output of one run. Both channels are joined into lines on their own
// (mp3gain ends its progress lines with CR, the others with LF; an unfinished line waits
// for the next piece). A line that says something went wrong ("NO CHAN", "CAN", "NOT" or
// "WARNING" in any case) counts as an error; lines without "%" go to the log; a progress
// line ("17% of 481070 bytes analyzed") gives the percentage, which counts when the line
// says "analyzed" (constant mode: "written").
class TMp3GainOutputReader {
public:
    explicit TMp3GainOutputReader(bool constantMode) : m_constantMode(constantMode) {}

    // One piece of output; `finished`: the tool has ended (its last pieces).
    void Read(const QByteArray &bytes, bool finished, bool standardError);

    // Log lines since the last call.
    QStringList TakeLog();
    int Errors() const { return m_errors; }
    // Of those errors, the lines that said the file needed no change ("No changes to ...").
    int NoChangeLines() const { return m_noChange; }
    // The latest percentage shown (-1 before the first) and its label text ("65%").
    int Percent() const { return m_percent; }
    QString PercentText() const { return m_percentText; }
    // A progress line came since the last call (the elapsed time is refreshed then).
    bool TakeProgressSeen();

private:
    void handleLine(const QString &line);

    bool m_constantMode;
    TLameRecordJoiner m_outJoiner;
    TLameRecordJoiner m_errJoiner;
    QString m_outCarried;
    QString m_errCarried;
    QStringList m_log;
    int m_errors = 0;
    int m_noChange = 0;
    qsizetype m_percentColumn = -1;
    int m_percent = -1;
    QString m_percentText;
    bool m_progressSeen = false;
};
