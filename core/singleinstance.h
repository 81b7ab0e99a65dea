#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// Keeps one running program per user. The first instance listens on a local socket
// named after the executable (upper case) and the user; a later start finds it there,
// asks it to come to the front and ends.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString &name, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // The socket name for this executable and user: in the user's runtime folder when
    // the desktop provides one, so no other user can take the name.
    static QString defaultName();
    // The same for another executable's file name.
    static QString nameFor(const QString &executableFileName);

    // True when no other instance runs; this instance then answers later starts.
    bool tryToBecomePrimary();
    // From a second instance: asks the first one to show its window. False when it
    // could not be reached.
    bool notifyPrimary();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
