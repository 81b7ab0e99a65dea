#pragma once

#include "core/prompter.h"

class QObject;

// Lets work on a worker thread ask through a prompter that lives on the window's thread:
// every call waits there until it is answered.
class ThreadPrompter final : public Prompter {
public:
    // `context` is an object of the window's thread (the application).
    ThreadPrompter(Prompter &target, QObject *context) : m_target(target), m_context(context) {}

    void showError(const QString &text) override;
    void showInfo(const QString &text) override;
    bool askYesNo(const QString &text) override;
    quint32 messageDlgPL(const QString &message, const QString &button1,
                         const QString &checkBoxText, const QString &button4,
                         const QString &button3, const QString &button2) override;

private:
    template <typename F> void onWindowThread(F &&call);

    Prompter &m_target;
    QObject *m_context;
};
