#include "core/prompter.h"

#include <cstdio>

QString displayText(const QString &text) {
    QString out = text;
    out.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

namespace {
void printLine(const char *title, const QString &text) {
    const QByteArray line = QByteArray(title) + ": " + displayText(text).toUtf8() + '\n';
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}
} // namespace

void ConsolePrompter::showError(const QString &text) {
    printLine("Fehler", text);
}

void ConsolePrompter::showInfo(const QString &text) {
    printLine("Information", text);
}

bool ConsolePrompter::askYesNo(const QString &text) {
    printLine("Frage", text);
    return true;
}

quint32 ConsolePrompter::messageDlgPL(const QString &message, const QString &, const QString &,
                                      const QString &, const QString &, const QString &) {
    printLine("Bestätigung", message);
    return messageDlgPLResult(1, false);
}
