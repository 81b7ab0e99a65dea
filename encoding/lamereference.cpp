/*
 * Turns lame's own switch help into an HTML page on disk. WriteLameReference runs the program,
 * checks what came back, has LameReferencePage wrap the text and writes the result. A failed step
 * returns at once with an error and an empty path.
 */
#include "encoding/lamereference.h"

#include "outside/atomicfile.h"
#include "outside/consoletool.h"

#include <QDir>

namespace {
// lame's list is some 10 KiB; anything far beyond it is not lame's help.
constexpr qint64 MaxHelpBytes = 1024 * 1024;
} // namespace

// The pre element keeps lame's columns and line breaks; without the escaping, angle brackets in
// the help would be read as tags.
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
    const ChildRun lame = RunChild(lamePath, {QStringLiteral("--longhelp")}, timeoutMs, true);
    const QByteArray &help = lame.output;
    // Empty or oversized output counts as a failure even when the run itself was ok.
    if (!lame.ok || help.isEmpty() || help.size() > MaxHelpBytes) {
        result.error = QStringLiteral("LAME \"%1\" hat keine Schalter-Übersicht geliefert.")
                           .arg(QDir::toNativeSeparators(lamePath));
        return result;
    }
    const QString path = QDir(folder).filePath(QString::fromLatin1(LameReferenceFileName));
    // The bytes must be UTF-8 because the page's head declares that charset.
    const QByteArray page = LameReferencePage(QString::fromLocal8Bit(help)).toUtf8();
    if (!WriteFileAtomically(path, page)) {
        result.error = QStringLiteral("\"%1\" konnte nicht geschrieben werden.")
                           .arg(QDir::toNativeSeparators(path));
        return result;
    }
    result.path = path;
    return result;
}
