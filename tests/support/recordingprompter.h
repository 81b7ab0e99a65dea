#pragma once

#include "core/prompter.h"
#include "core/statusline.h"

#include <QList>
#include <QQueue>
#include <QString>
#include <QStringList>

// A prompter for tests: records every message it was given and answers questions
// from queues the test fills (Yes and button 1 when a queue is empty).
class RecordingPrompter final : public Prompter {
public:
    enum class Kind { Error, Info, YesNo, MessageDlgPL };
    struct Shown {
        Kind kind;
        QString text;
        // MessageDlgPL: the buttons 1 to 4 and the check box, as given.
        QStringList choices = {};
    };

    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    bool askYesNo(const QString &text) override;
    quint32 messageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2) override;

    QList<Shown> shown;
    QQueue<bool> yesNoAnswers;
    QQueue<quint32> messageDlgPLAnswers;

    QStringList texts(Kind kind) const;
    QStringList errors() const { return texts(Kind::Error); }
    QStringList infos() const { return texts(Kind::Info); }
    QStringList questions() const { return texts(Kind::YesNo); }
};

// A status line for tests: keeps every text shown, in order.
struct RecordingStatus final : StatusLine {
    QStringList texts;
    void ShowStatus(const QString &text) override { texts << text; }
};
