#pragma once

#include "outside/secretstore.h"

#include <QHash>

// A keyring in memory. With `reachable` false it behaves like a desktop without one.
class MemorySecretStore final : public SecretStore {
public:
    QHash<QString, QString> secrets;
    bool reachable = true;

    ReadResult read(const QString &key) override {
        if (!reachable)
            return {Status::NoBackend, {}};
        if (!secrets.contains(key))
            return {Status::NotFound, {}};
        return {Status::Ok, secrets.value(key)};
    }
    Status write(const QString &key, const QString &value) override {
        if (!reachable)
            return Status::NoBackend;
        secrets.insert(key, value);
        return Status::Ok;
    }
    Status remove(const QString &key) override {
        if (!reachable)
            return Status::NoBackend;
        return secrets.remove(key) ? Status::Ok : Status::NotFound;
    }
};
