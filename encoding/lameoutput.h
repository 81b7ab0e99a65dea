#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringDecoder>
#include <QStringList>

struct TProzessVar;

// Joins pieces of a child's output into records. lame ends its progress records with CR
// and its other lines with LF; either (and CR-LF) ends a record. While the child runs,
// the unfinished end is carried into the next piece; the last piece (finished) flushes it.
// Bytes are decoded as UTF-8 with state kept between pieces, so a character split across
// two pieces survives.
class TLameRecordJoiner {
public:
    QStringList Join(const QByteArray &bytes, bool finished, QString &carried);

private:
    QStringDecoder m_decoder{QStringDecoder::Utf8};
};

// What the progress window shows; the window copies it into its labels and bars.
struct TLameDisplay {
    QString version;          // Label30
    QString cpuInfo;          // Label31
    QString filter;           // Label32
    QString codingInfo;       // Label33
    QString totalElapsed;     // Label11
    QString fileElapsed;      // Label21
    QString fileEstimate;     // Label20
    QString totalEstimate;    // Label10
    QString filePercentText;  // LabelFile
    QString totalPercentText; // LabelGes
    int fileBar = 0;          // ProgressBar2
    int totalBar = 0;         // ProgressBar1
    QString title;            // program title and tray hint
    int updates = 0;          // how often the progress part was refreshed
};

// The job's total percentage from the finished kilobytes: LabelGes, ProgressBar1 and the
// program's title.
void ShowJobTotals(TProzessVar &state, TLameDisplay &display);

// Common part of the encode and decode readers: joining, throttling, the job log and the
// error flag. Records of standard output and standard error are joined separately.
class TLameOutputReader {
public:
    // `shown` is what the window shows when this file starts; the reader goes on from it,
    // so a file that ends before its first progress line keeps the job's totals.
    TLameOutputReader(TProzessVar &state, QStringList &log, const TLameDisplay &shown = {});
    virtual ~TLameOutputReader() = default;

    // One piece of output. `finished`: the child has ended (the runner's last calls).
    // `now` is the time the piece arrived; the progress display is refreshed at most
    // once per second of it.
    void Read(const QByteArray &bytes, bool finished, bool standardError, const QDateTime &now);

    // A line of lame asked for attention (warning, error or usage): the job keeps running,
    // the log is kept and shown.
    bool ErrorFlag() const { return m_errorFlag; }
    // One of those lines was an error or the usage text: lame gave up or what it wrote is
    // not to be trusted. A warning alone leaves the output made.
    bool FailedFlag() const { return m_failedFlag; }
    const TLameDisplay &Display() const { return m_display; }

protected:
    virtual void ScanLines(const QStringList &lines) = 0;
    // Refreshes the progress part from the latest progress record of a piece.
    virtual void ShowProgress(const QString &line, const QDateTime &now) = 0;
    virtual bool IsProgressRecord(const QString &line) const = 0;
    void ShowTotals(const QDateTime &now);
    // Logs a warning, error or usage line and sets the flags; other lines are left alone.
    void NoteAttention(const QString &line);

    TProzessVar &m_state;
    QStringList &m_log;
    TLameDisplay m_display;
    bool m_errorFlag = false;
    bool m_failedFlag = false;

private:
    TLameRecordJoiner m_errJoiner;
    TLameRecordJoiner m_outJoiner;
    QString m_outCarried; // standard error's unfinished line lives in the job state
};

class TEncodeOutputReader final : public TLameOutputReader {
public:
    using TLameOutputReader::TLameOutputReader;

protected:
    void ScanLines(const QStringList &lines) override;
    void ShowProgress(const QString &line, const QDateTime &now) override;
    bool IsProgressRecord(const QString &line) const override;

private:
    bool m_afterEncodingLine = false;
};

class TDecodeOutputReader final : public TLameOutputReader {
public:
    using TLameOutputReader::TLameOutputReader;

protected:
    void ScanLines(const QStringList &lines) override;
    void ShowProgress(const QString &line, const QDateTime &now) override;
    bool IsProgressRecord(const QString &line) const override;

private:
    bool m_lastWasSkipping = false;
};

// lame's estimated time ("0:14", "12:34", "1:02:03") as "hh:nn:ss"; empty when unreadable.
QString PadLameTime(const QString &text);
// Seconds of a "hh:nn:ss" text; -1 when unreadable.
qint64 JobTimeSeconds(const QString &text);
