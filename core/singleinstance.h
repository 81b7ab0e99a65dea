#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// Keeps one running program per user. The first instance listens on a local socket
// named after the executable (upper case) and the user, in the user's own runtime folder;
// a later start finds it there, hands over the paths it was given, asks it to come to the
// front and ends.
class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    explicit SingleInstanceGuard(const QString &name, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // The socket name for this executable and user: in the user's runtime folder (made
    // with user-only rights when the desktop provides none), so no other user can take it.
    static QString defaultName();
    // The same for another executable's file name.
    static QString nameFor(const QString &executableFileName);

    // True when no other instance runs; this instance then answers later starts.
    bool tryToBecomePrimary();
    // The socket this instance listens on; empty when it does not listen.
    QString serverPath() const;
    // From a second instance: hands `paths` over (made absolute against this process's
    // working folder; they stay data, never options) and asks the first one to show its
    // window. False when it could not be reached.
    bool notifyPrimary(const QStringList &paths = {});

Q_SIGNALS:
    // A later start asked for the window; `paths` are the absolute paths it was given.
    void activationRequested(const QStringList &paths);

private:
    void readRequest(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
};
