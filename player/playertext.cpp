/*
 * Builds the texts and slider numbers that go with playback, without keeping any state.
 * SliderLeftFor and SeekBytesFor are a pair: one turns a byte position into a slider edge in whole
 * per cent, the other turns the edge back into bytes.
 */
#include "player/playertext.h"

#include "core/basserrortext.h"
#include "filelist/filelist.h"
#include "player/playerlist.h"

#include <QFileInfo>

QString PlayTimeText(double seconds) {
    if (seconds < 0)
        return {};
    const qint64 s = qint64(seconds);
    const qint64 h = s / 3600;
    // Minutes of the entire time, not within the hour, hence the subtraction below: 3725.9 s gives
    // h = 1, m = 62 and the text 01:02:05.
    const qint64 m = s / 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m - 60 * h, 2, 10, QLatin1Char('0'))
        .arg(s - 60 * m, 2, 10, QLatin1Char('0'));
}

int SliderLeftFor(qint64 position, qint64 sliderLength, int span) {
    if (sliderLength <= 0)
        sliderLength = 1;
    const qint64 percent = position * 100 / sliderLength;
    // The added step makes up for the rounding down on the way back: 25 per cent of a span of 150
    // is 37 + 1 = 38, which SeekBytesFor reads as 25 again, where 37 would give 24.
    return int(percent * span / 100 + 1);
}

qint64 SeekBytesFor(int left, qint64 sliderLength, int span) {
    if (span <= 0)
        return 0;
    return sliderLength * (qint64(left) * 100 / span) / 100;
}

QString PlayErrorText(const QString &path, int errorCode) {
    return path + QStringLiteral("\r") + QStringLiteral("Fehlermeldung: ") +
           BassErrorText(errorCode);
}

QString ShutdownAfterLastSongInfo() {
    return QStringLiteral("\"Nach letztem Song Rechner abschalten.\" ist aktiv.\rRechner wird "
                          "nach dem abspielen des letzten Songs herunterfahren!");
}

QString TrayPlayInfoText(const PlayerList &list, int row, const QString &timeLabel,
                         const QString &playlistPath) {
    if (row < 0 || row >= list.rowCount())
        return {};
    const auto column = [&list, row](int c) { return list.columnText(row, c); };
    // Joined with + rather than arg, so a % sign in a file name stays as it is.
    return QStringLiteral("<B>Datei: ") + column(ColFile) + QStringLiteral("</B>") +
           QStringLiteral("<BR>") + QStringLiteral("Länge: ") + column(ColLength) +
           QStringLiteral(" min.") + QStringLiteral("<BR>") + QStringLiteral("Size: ") +
           column(ColSize) + QStringLiteral(" kB") + QStringLiteral("<BR>") +
           QStringLiteral("Bitrate: ") + column(ColBitrate) + QStringLiteral("<BR>") +
           QStringLiteral("Sampelrate: ") + column(ColSamplerate) + QStringLiteral(" Hz") +
           QStringLiteral("<BR>") + QStringLiteral("Mode: ") + column(ColMode) +
           QStringLiteral("<BR>") + QStringLiteral("Playposition: ") + timeLabel +
           QStringLiteral("<BR>") + QStringLiteral("<I>Playliste: ") +
           QFileInfo(playlistPath).fileName() + QStringLiteral("</I>");
}
