#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The console tools the program starts as child processes.
inline constexpr char LameToolName[] = "lame";
inline constexpr char Mp3GainToolName[] = "mp3gain";
inline constexpr char Mp3ValToolName[] = "mp3val";

// pluginFolder + name when that is an executable file, else name as found on PATH;
// empty when neither exists. pluginFolder may be empty and need not end with "/".
QString locateConsoleTool(const QString &pluginFolder, const QString &name);

inline QString locateLame(const QString &pluginFolder) {
    return locateConsoleTool(pluginFolder, QString::fromLatin1(LameToolName));
}
inline QString locateMp3Gain(const QString &pluginFolder) {
    return locateConsoleTool(pluginFolder, QString::fromLatin1(Mp3GainToolName));
}
inline QString locateMp3Val(const QString &pluginFolder) {
    return locateConsoleTool(pluginFolder, QString::fromLatin1(Mp3ValToolName));
}

// True when the file holds "kqVP" at offsets 128..131, the mark of the multi-threaded
// lame build. A missing, unreadable or shorter file is not multi-threaded.
bool isMultiThreadLameBuild(const QString &path);

// What lame says about itself when started without arguments.
struct LameProbeResult {
    enum class Status {
        Ok,            // a line containing "VERSION" was found
        NotFound,      // no such file, or not executable
        StartFailed,   // the file exists but could not be started
        TimedOut,      // no version line before the time limit; the child was killed
        TooMuchOutput, // no version line within the output limit; the child was killed
        NoVersionLine  // the child ended without a version line
    };
    Status status = Status::NotFound;
    QString versionText; // the word after "VERSION", e.g. "3.100"
    int major = 0;
    int minor = 0;
    int release = 0;
    bool newGeneration = false; // major 3 and minor above 97
    // What the tool printed up to and including the version line (at most the output
    // limit), to tell one tool from another.
    QString outputHead;

    bool ok() const { return status == Status::Ok; }
};

// Reads one output line: true when it contains "VERSION" (any case); then fills the
// version fields of result (status untouched).
bool parseLameVersionLine(const QString &line, LameProbeResult &result);

// Starts lame without arguments and reads its output (both channels) line by line
// until the first version line, the end of the child, timeoutMs, or maxOutputBytes.
// Blocks the calling thread; the child is always gone (ended or killed and reaped)
// when this returns.
LameProbeResult probeLameVersion(const QString &lamePath, int timeoutMs = 10000,
                                 qint64 maxOutputBytes = 1024 * 1024);

// The same for any console tool: started with `arguments`, read until its first line
// that contains "VERSION" (mp3gain needs "-v"; lame and mp3val say it without arguments).
LameProbeResult probeToolVersion(const QString &toolPath, const QStringList &arguments,
                                 int timeoutMs = 10000, qint64 maxOutputBytes = 1024 * 1024);

// True when path names a regular file the user may execute.
bool isExecutableFile(const QString &path);

// What a short run of a child gave: true when it ended normally with exit code 0 in time,
// and what it wrote (standard output; standard error too when `mergeChannels`).
struct ChildRun {
    bool ok = false;
    QByteArray output;
};

// Starts `program` with `arguments` (an argument vector, standard input empty) and waits
// at most `timeoutMs`; a child still running then is killed and reaped. Blocks the calling
// thread.
ChildRun RunChild(const QString &program, const QStringList &arguments, int timeoutMs,
                  bool mergeChannels = false);
