#include "core/aboutinfo.h"

#include "core/boundedread.h"
#include "outside/libraryversions.h"

#include <QFile>
#include <QStandardPaths>
#include <QStringDecoder>

namespace {
// A licence text is a few pages; a larger file is shown only up to here.
constexpr qint64 MaxLicenseBytes = 512 * 1024;
} // namespace

QString AboutVersionLabel(const QString &version) {
    const qsizetype dot = version.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return version;
    return version.left(dot) + QStringLiteral(" Build ") + version.mid(dot + 1);
}

QString LicenseFileName() {
    return QStringLiteral("License_Zelvanore.txt");
}

TLicenseText ReadLicenseText(const QString &path) {
    TLicenseText result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    result.found = true;
    const QByteArray bytes = readAtMost(file, MaxLicenseBytes);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line end does not start another line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() > 3)
        lines.resize(lines.size() - 3);
    result.text = lines.join(QLatin1Char('\n'));
    return result;
}

QStringList UsedLibraryLines(const QString &qtVersion) {
    const LibraryVersions v = libraryVersions();
    return {
        QStringLiteral("Qt %1 – LGPLv3").arg(qtVersion),
        QStringLiteral("FFmpeg %1 – LGPL 2.1 oder neuer").arg(v.ffmpeg),
        QStringLiteral("SDL %1 – zlib-Lizenz").arg(v.sdl),
        QStringLiteral("libcdio %1 – GPLv3").arg(v.libcdio),
        QStringLiteral("Eigene Programme: lame (LGPL), mp3gain (LGPL), mp3val (GPL)"),
    };
}

QString SystemInformationProgram() {
    for (const char *name :
         {"gnome-system-monitor", "hardinfo", "ksysguard", "plasma-systemmonitor"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return QString();
}
