#include "outside/secretstore.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {
SecretStore::Status statusOf(const QKeychain::Job &job) {
    switch (job.error()) {
    case QKeychain::NoError:
        return SecretStore::Status::Ok;
    case QKeychain::EntryNotFound:
        return SecretStore::Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        return SecretStore::Status::NoBackend;
    default:
        return SecretStore::Status::Failed;
    }
}

// Starts the job and waits for its finished signal.
void runToEnd(QKeychain::Job &job) {
    job.setAutoDelete(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    job.start();
    // Some back ends finish inside start(); waiting then would never end.
    if (!done)
        loop.exec();
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service) : m_service(std::move(service)) {}

SecretStore::ReadResult KeychainSecretStore::read(const QString &key) {
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    runToEnd(job);
    ReadResult result;
    result.status = statusOf(job);
    if (result.status == Status::Ok)
        result.value = job.textData();
    return result;
}

SecretStore::Status KeychainSecretStore::write(const QString &key, const QString &value) {
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(value);
    runToEnd(job);
    return statusOf(job);
}

SecretStore::Status KeychainSecretStore::remove(const QString &key) {
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    runToEnd(job);
    return statusOf(job);
}
