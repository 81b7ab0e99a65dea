#pragma once

#include <QObject>
#include <initializer_list>

class QSocketNotifier;

// Turns SIGTERM and SIGINT, the way a desktop session or a terminal ends a program,
// into a Qt signal on the event loop, where the normal shutdown can run.
class UnixSignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalWatcher(std::initializer_list<int> signals, QObject *parent = nullptr);
    ~UnixSignalWatcher() override;

Q_SIGNALS:
    void signalReceived(int signal);

private:
    QSocketNotifier *m_notifier = nullptr;
};
