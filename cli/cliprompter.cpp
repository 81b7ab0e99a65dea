#include "cli/cliprompter.h"

#include <cstdio>

void printNote(const QString &text) {
    const QByteArray bytes = displayText(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

void printError(const QString &text) {
    printNote(QStringLiteral("Fehler: ") + text);
}

void CliPrompter::showError(const QString &text) {
    printError(text);
}

void CliPrompter::showInfo(const QString &text) {
    printNote(QStringLiteral("Information: ") + text);
}

bool CliPrompter::askYesNo(const QString &text) {
    printNote(text + (m_yes ? QStringLiteral(" -> Ja") : QStringLiteral(" -> Nein")));
    return m_yes;
}

quint32 CliPrompter::messageDlgPL(const QString &message, const QString &button1, const QString &,
                                  const QString &, const QString &, const QString &) {
    printNote(message + QStringLiteral(" -> ") + button1);
    m_stopped = true;
    return messageDlgPLResult(1, false);
}
