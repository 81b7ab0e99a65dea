#pragma once

#include "core/prompter.h"

// The command line asks nothing: every message goes to standard error with its answer,
// and a question is answered with what the caller set beforehand (No unless told
// otherwise), so that a script never waits and never agrees to what it did not ask for.
class CliPrompter final : public Prompter {
public:
    void setAnswer(bool yes) { m_yes = yes; }
    // Confirmations about one entry of a longer work (a file that is missing, unreadable or
    // write-protected) are answered with the button that passes over it unchanged instead of
    // the one that stops the work.
    void setSkipEntries(bool on) { m_skipEntries = on; }
    // The answer to the program's question window when the caller knows it beforehand
    // (a rip's "Überschreiben" for every file); 0 restores the usual answers.
    void setDialogAnswer(quint32 answer) { m_dialogAnswer = answer; }
    // Entries passed over (a kept write protection does not count).
    int skipped() const { return m_skipped; }
    // A confirmation was answered with its first button, which stops the work it asked about.
    bool stopped() const { return m_stopped; }

    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    bool askYesNo(const QString &text) override;
    // Answers with the first button, the one that stops what was about to happen.
    quint32 messageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2) override;

private:
    bool m_yes = false;
    bool m_stopped = false;
    bool m_skipEntries = false;
    quint32 m_dialogAnswer = 0;
    int m_skipped = 0;
};

// "Fehler: " and the text on standard error, "\r" line breaks turned into "\n".
void printError(const QString &text);
// A line on standard error as it stands (progress and notes).
void printNote(const QString &text);
