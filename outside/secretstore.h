#pragma once

#include <QString>

// Where secrets (the proxy password) are kept: the desktop keyring, never a file.
class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,  // read or remove: nothing is stored under the key
        NoBackend, // no keyring service is reachable
        Failed,    // the keyring refused or failed
    };
    struct ReadResult {
        Status status = Status::NotFound;
        QString value;
    };

    virtual ~SecretStore() = default;
    virtual ReadResult read(const QString &key) = 0;
    virtual Status write(const QString &key, const QString &value) = 0;
    virtual Status remove(const QString &key) = 0;
};

// The desktop keyring (Secret Service or KWallet) through QtKeychain. Each call waits for
// its job to finish; keyring services answer within moments or report that they are absent.
class KeychainSecretStore final : public SecretStore {
public:
    explicit KeychainSecretStore(QString service = QStringLiteral("Zelvanore"));
    ReadResult read(const QString &key) override;
    Status write(const QString &key, const QString &value) override;
    Status remove(const QString &key) override;

private:
    QString m_service;
};

// A keyring that holds nothing and takes nothing: the command line and the companion
// program need no proxy password and never ask the desktop's keyring.
class NoSecretStore final : public SecretStore {
public:
    ReadResult read(const QString &) override { return {Status::NotFound, {}}; }
    Status write(const QString &, const QString &) override { return Status::NoBackend; }
    Status remove(const QString &) override { return Status::NotFound; }
};
