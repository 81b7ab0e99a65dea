#include "encoding/recordingrules.h"

#include <QFileInfo>
#include <QStorageInfo>

QString RecordingFileNamePattern(const QString &fileName) {
    const qsizetype cut = qMax<qsizetype>(0, fileName.size() - 4);
    return fileName.left(cut) + QStringLiteral(" [%d]") + fileName.mid(cut);
}

QString RecordingTrackFileName(const QString &pattern, int counter) {
    // Only the counter's place is filled: a "%" in the user's own name stays as it is.
    const qsizetype at = pattern.lastIndexOf(QStringLiteral("%d"));
    if (at < 0)
        return pattern;
    QString name = pattern;
    return name.replace(at, 2, QString::number(counter));
}

int RecordingStopSeconds(int hours, int minutes, int seconds) {
    return hours * 3600 + minutes * 60 + seconds;
}

bool RecordingStopTimeAccepted(bool autoStop, int stopSeconds) {
    return !autoStop || stopSeconds >= RecordingMinimumStopSeconds;
}

QString RecordingStopTimeTooShortText() {
    return QStringLiteral("Es müssen min. 10 sek. als autom. Stop Zeit eingegeben werden!");
}

QString RecordingThresholdHint(int position, const QString &previous) {
    if (position < 8)
        return QStringLiteral("niedrig / sehr leise");
    if (position >= 9 && position <= 13)
        return QStringLiteral("normal");
    if (position > 15)
        return QStringLiteral("hoch / nicht sehr leise");
    return previous;
}

bool RecordingDriveShort(const QString &fileName, int minimumMB) {
    const QStorageInfo storage(QFileInfo(fileName).absolutePath());
    if (!storage.isValid() || storage.bytesAvailable() < 0)
        return true;
    return storage.bytesAvailable() / (1024 * 1024) < minimumMB;
}

TRecordPauseWatch::TRecordPauseWatch(int thresholdPosition, int pauseSeconds)
    : m_threshold(RecordingThresholdLevel(thresholdPosition)), m_pauseMs(pauseSeconds * 1000LL) {}

bool TRecordPauseWatch::feed(qint64 timeMs, int left, int right) {
    if (m_newTrackJustStarted && left > m_threshold && right > m_threshold &&
        timeMs - m_pauseStart > NewTrackGuardMs)
        m_newTrackJustStarted = false;
    if (m_newTrackJustStarted || left > m_threshold || right > m_threshold) {
        m_pauseRunning = false;
        return false;
    }
    if (!m_pauseRunning) {
        m_pauseRunning = true;
        m_pauseStart = timeMs;
        return false;
    }
    if (timeMs - m_pauseStart < m_pauseMs)
        return false;
    m_pauseRunning = false;
    m_newTrackJustStarted = true;
    m_pauseStart = timeMs;
    return true;
}
