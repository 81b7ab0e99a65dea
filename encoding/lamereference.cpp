#include "encoding/lamereference.h"

#include <QDir>
#include <QProcess>
#include <QSaveFile>

namespace {
// lame's list is some 10 KiB; anything far beyond it is not lame's help.
constexpr qint64 MaxHelpBytes = 1024 * 1024;
} // namespace

QString LameReferencePage(const QString &help) {
    return QStringLiteral("<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n"
                          "<title>LAME Schalter/Parameter</title>\n</head>\n<body>\n"
                          "<h1>LAME Schalter/Parameter</h1>\n<pre>") +
           help.toHtmlEscaped() + QStringLiteral("</pre>\n</body>\n</html>\n");
}

TLameReference WriteLameReference(const QString &lamePath, const QString &folder, int timeoutMs) {
    TLameReference result;
    if (lamePath.isEmpty()) {
        result.error = QStringLiteral("Encoder Plugin LAME ist nicht installiert.");
        return result;
    }
    QProcess lame;
    lame.setProcessChannelMode(QProcess::MergedChannels);
    lame.setStandardInputFile(QProcess::nullDevice());
    lame.start(lamePath, {QStringLiteral("--longhelp")}, QIODevice::ReadOnly);
    const bool finished = lame.waitForStarted(timeoutMs) && lame.waitForFinished(timeoutMs);
    if (!finished) {
        lame.kill();
        lame.waitForFinished(-1);
    }
    const QByteArray help = lame.read(MaxHelpBytes + 1);
    if (!finished || lame.exitStatus() != QProcess::NormalExit || help.isEmpty() ||
        help.size() > MaxHelpBytes) {
        result.error = QStringLiteral("LAME \"%1\" hat keine Schalter-Übersicht geliefert.")
                           .arg(QDir::toNativeSeparators(lamePath));
        return result;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(LameReferenceFileName));
    const QByteArray page = LameReferencePage(QString::fromLocal8Bit(help)).toUtf8();
    QSaveFile out(path);
    if (!QDir().mkpath(folder) || !out.open(QIODevice::WriteOnly) ||
        out.write(page) != page.size() || !out.commit()) {
        result.error = QStringLiteral("\"%1\" konnte nicht geschrieben werden.")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.path = path;
    return result;
}
