#pragma once

#include "encoding/lameoutput.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TRedirector;
class TReplaceFile;

enum class TMp3ValMode { Check, Repair };

// A file's state in the check window. Running: mp3val works on it now (its status is
// cleared meanwhile).
enum class TMp3ValStatus { Ungeprueft, Running, OK, Fehler };

// "Ungeprüft", "", "OK", "Fehler".
QString Mp3ValStatusText(TMp3ValStatus status);

// mp3val's arguments for one file, the program not included: the file; to repair it
// followed by "-f", or by "-nb" "-f" when the ".bak" copy mp3val keeps is to be deleted.
QStringList Mp3ValArguments(const QString &file, TMp3ValMode mode, bool deleteBackups);

// mp3val reports each problem on a line with "WARNING" (any case); a file it cannot take
// at all gets a line starting with "ERROR". Either makes the file "Fehler".
bool IsMp3ValFaultLine(const QString &line);

// Reads the output of one mp3val run. Both channels feed the same reader; pieces are
// joined into lines (an unfinished line waits for the next piece, `finished` flushes it).
class TMp3ValOutputReader {
public:
    // The complete lines the piece gave.
    QStringList Read(const QByteArray &bytes, bool finished);

    // A warning or error line was seen.
    bool Fault() const { return m_fault; }
    // mp3val said it analyses the file ("Analyzing file \"..."); it does not when it
    // cannot open the file.
    bool Analyzed() const { return m_analyzed; }
    // The status the output gives: "Fehler" on a fault or when the file was never analysed.
    TMp3ValStatus Status() const;

private:
    TLameRecordJoiner m_joiner;
    QString m_carried;
    bool m_fault = false;
    bool m_analyzed = false;
};

// The log line mp3val starts a file with: "ANALYZING FILE \"" (any case), the file's name
// (mp3val leaves the folder out) and a quote.
bool IsMp3ValAnalyzingLine(const QString &line, const QString &fileName);

// One run of mp3val over one file, on the event loop of the thread that owns it: lines
// arrive through lineRead, the end through finished (always exactly once per start, also
// when mp3val could not be started or crashed; then with a log line saying so).
//
// A repair first keeps a copy of the file; when mp3val does not end normally, reports an
// error, or leaves the file missing or empty, the copy is put back in one rename.
// Destroying the object kills a running mp3val and waits for its end.
class TMp3ValRun : public QObject {
    Q_OBJECT
public:
    explicit TMp3ValRun(QString mp3ValPath, QObject *parent = nullptr);
    ~TMp3ValRun() override;

    void start(const QString &file, TMp3ValMode mode, bool deleteBackups);
    bool running() const { return m_running; }
    // The process id of the running mp3val; 0 when none.
    qint64 processId() const;

Q_SIGNALS:
    void lineRead(const QString &line);
    void finished(TMp3ValStatus status);

private:
    void read(const QByteArray &bytes);
    void ended(bool normalExit);
    void fail(const QString &line);

    QString m_mp3ValPath;
    QString m_file;
    std::unique_ptr<TRedirector> m_runner;
    std::unique_ptr<TRedirector> m_spent;     // the last run's runner, ended inside its callback
    std::unique_ptr<TReplaceFile> m_original; // the copy kept during a repair
    TMp3ValOutputReader m_reader;
    bool m_running = false;
};

struct TMp3ValEntry {
    QString path;
    TMp3ValStatus status = TMp3ValStatus::Ungeprueft;
};

// Checks or repairs a list of MP3 files with mp3val, one file after the other, and writes
// the window's log. The list is sorted by path.
class TMp3ValBatch : public QObject {
    Q_OBJECT
public:
    TMp3ValBatch(QString mp3ValPath, const QStringList &files, QObject *parent = nullptr);
    ~TMp3ValBatch() override;

    const QList<TMp3ValEntry> &entries() const { return m_entries; }
    bool running() const { return m_active; }
    // Files done in the current (or last) run.
    int done() const { return m_done; }
    // Files a repair ran over, for whoever shows them to re-read them.
    QStringList repairedFiles() const { return m_repaired; }

    // Runs over every file. After a check with `removeOk` the "OK" files leave the list.
    void start(TMp3ValMode mode, bool deleteBackups, bool removeOk);
    // Ends a running mp3val (killed and reaped) and the run with it; nothing more is reported.
    void cancel();
    // Takes every "OK" file off the list, logging each.
    void removeOkFiles();

Q_SIGNALS:
    void logLine(const QString &line);
    void stateText(const QString &text);
    void fileStarted(int index);
    void fileFinished(int index);
    void entriesRemoved();
    void runFinished();

private:
    void next();
    void fileEnded(TMp3ValStatus status);

    QString m_mp3ValPath;
    QList<TMp3ValEntry> m_entries;
    std::unique_ptr<TMp3ValRun> m_run;
    TMp3ValMode m_mode = TMp3ValMode::Check;
    bool m_deleteBackups = false;
    bool m_removeOk = false;
    bool m_active = false;
    int m_done = 0;
    QStringList m_repaired;
};
