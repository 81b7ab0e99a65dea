#pragma once

#include <QString>
#include <QtGlobal>

// Every message box and question of the program goes through one Prompter, so that
// the window, the command-line program and the tests can each answer them their own way.
// Texts use "\r" as a line break; implementations that show them turn it into "\n".
class Prompter {
public:
    virtual ~Prompter() = default;

    // Error box titled "Fehler" with one OK button.
    virtual void showError(const QString &text) = 0;
    // Information box titled "Information" with one OK button.
    virtual void showInfo(const QString &text) = 0;
    // Yes/No question; true for Yes.
    virtual bool askYesNo(const QString &text) = 0;
    // The confirmation window "Bestätigung": up to four buttons and an optional check box.
    // A button or check box with an empty text is hidden; button1 is always shown.
    // Result: low 16 bits the pressed button's number (1..4), high 16 bits 1 when the
    // check box was shown and ticked.
    virtual quint32 messageDlgPL(const QString &message, const QString &button1,
                                 const QString &checkBoxText, const QString &button4,
                                 const QString &button3, const QString &button2) = 0;
};

// Packs a MessageDlgPL answer: the button's number and whether the check box was ticked.
inline quint32 messageDlgPLResult(int button, bool checked) {
    return (checked ? 0x10000u : 0u) | (quint32(button) & 0xFFFFu);
}
inline int messageDlgPLButton(quint32 result) {
    return int(result & 0xFFFFu);
}
inline bool messageDlgPLChecked(quint32 result) {
    return (result >> 16) != 0;
}

// Turns the program's "\r" line breaks into "\n" for display ("\n\r" counts once).
QString displayText(const QString &text);

// Prints every message on standard error and answers with the first choice
// (Yes, button 1, check box not ticked). Used where no window may block: the
// command-line program and processes started by tests (ZELVANORE_PROMPTER=stderr).
class ConsolePrompter final : public Prompter {
public:
    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    bool askYesNo(const QString &text) override;
    quint32 messageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2) override;
};

// Shows nothing and answers No (button 1, check box not ticked): for work that reports a
// file it cannot read in its own words, where the readers' boxes would only interrupt.
class QuietPrompter final : public Prompter {
public:
    void showError(const QString &) override {}
    void showInfo(const QString &) override {}
    bool askYesNo(const QString &) override { return false; }
    quint32 messageDlgPL(const QString &, const QString &, const QString &, const QString &,
                         const QString &, const QString &) override {
        return messageDlgPLResult(1, false);
    }
};
