#include "cli/cliprompter.h"

#include <QStringList>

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
                                  const QString &button4, const QString &button3,
                                  const QString &button2) {
    if (m_dialogAnswer != 0) {
        const QStringList buttons = {button1, button2, button3, button4};
        printNote(message + QStringLiteral(" -> ") +
                  buttons.value(messageDlgPLButton(m_dialogAnswer) - 1));
        return m_dialogAnswer;
    }
    // The file list's questions about one file: button 3 keeps a write protection as it
    // is, button 2 goes on without the file.
    if (m_skipEntries && (!button3.isEmpty() || !button2.isEmpty())) {
        const int button = button3.isEmpty() ? 2 : 3;
        printNote(message + QStringLiteral(" -> ") + (button == 3 ? button3 : button2));
        if (button == 2) // a kept write protection still gives the entry
            ++m_skipped;
        return messageDlgPLResult(button, false);
    }
    printNote(message + QStringLiteral(" -> ") + button1);
    m_stopped = true;
    return messageDlgPLResult(1, false);
}
