#pragma once

#include <QString>
#include <QtGlobal>

// The rules of the recording window that need no window: numbered file names, the
// automatic stop, the threshold hint, the drive check and the pause watch that starts
// new tracks.

// "/Musik/Seite A.mp3" → "/Musik/Seite A [%d].mp3": " [%d]" before the last four
// characters (the extension with its dot).
QString RecordingFileNamePattern(const QString &fileName);
// The pattern with its "%d" replaced by `counter` ("/Musik/Seite A [2].mp3").
QString RecordingTrackFileName(const QString &pattern, int counter);

// The automatic stop time in seconds from the three fields (hours, minutes, seconds).
int RecordingStopSeconds(int hours, int minutes, int seconds);
// An automatic stop needs at least ten seconds.
constexpr int RecordingMinimumStopSeconds = 10;
bool RecordingStopTimeAccepted(bool autoStop, int stopSeconds);
QString RecordingStopTimeTooShortText();

// The hint of the threshold slider for `position`; between the named ranges the
// previous hint stays.
QString RecordingThresholdHint(int position, const QString &previous);
// The level that counts as silence: the slider's position × 250.
constexpr int RecordingThresholdLevel(int position) {
    return position * 250;
}

// True when the folder of `fileName` has fewer than `minimumMB` whole megabytes free.
// A folder whose free space cannot be read counts as short (better stop than fill it).
bool RecordingDriveShort(const QString &fileName, int minimumMB);

// Watches the input levels for a pause and says when a new track is due. Fed with the
// recorded time and the peak levels (0 … 32768) of each block; a pause is a time in which
// both levels stay at or below the threshold. Once a new track began, pauses are ignored
// until both levels were above the threshold more than 15 seconds after its start, so one
// long quiet passage does not split a track into many.
class TRecordPauseWatch {
public:
    static constexpr qint64 NewTrackGuardMs = 15000;

    TRecordPauseWatch(int thresholdPosition, int pauseSeconds);
    // True when a new track is to begin now.
    bool feed(qint64 timeMs, int left, int right);
    bool pauseRunning() const { return m_pauseRunning; }
    bool newTrackJustStarted() const { return m_newTrackJustStarted; }

private:
    int m_threshold;
    qint64 m_pauseMs;
    qint64 m_pauseStart = 0;
    bool m_pauseRunning = false;
    bool m_newTrackJustStarted = false;
};
