#include "companion/ui/threadprompter.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

template <typename F> void ThreadPrompter::onWindowThread(F &&call) {
    if (QThread::currentThread() == m_context->thread())
        call();
    else
        QMetaObject::invokeMethod(m_context, std::forward<F>(call), Qt::BlockingQueuedConnection);
}

void ThreadPrompter::showError(const QString &text) {
    onWindowThread([&] { m_target.showError(text); });
}

void ThreadPrompter::showInfo(const QString &text) {
    onWindowThread([&] { m_target.showInfo(text); });
}

bool ThreadPrompter::askYesNo(const QString &text) {
    bool yes = false;
    onWindowThread([&] { yes = m_target.askYesNo(text); });
    return yes;
}

quint32 ThreadPrompter::messageDlgPL(const QString &message, const QString &button1,
                                     const QString &checkBoxText, const QString &button4,
                                     const QString &button3, const QString &button2) {
    quint32 answer = 0;
    onWindowThread([&] {
        answer = m_target.messageDlgPL(message, button1, checkBoxText, button4, button3, button2);
    });
    return answer;
}
