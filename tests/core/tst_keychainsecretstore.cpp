/*
 * Checks that an unreachable keyring shows up as a status and that SettingsFile still works with
 * it. initTestCase runs once before the tests and changes the environment of the whole process, so
 * both tests rely on it. The first calls write and read directly, the second follows a proxy
 * password through load and save.
 */
#include "core/settingsfile.h"
#include "outside/secretstore.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The real keyring store on a machine where no keyring can be reached: the session bus is
// taken away before the first call, as on a headless server.
class TestKeychainSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void reportsFailureWithoutKeyring();
    void settingsKeepPasswordForTheRunOnly();
};

void TestKeychainSecretStore::initTestCase() {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Without the address D-Bus can still find a bus through the X display or the socket in the
    // runtime directory, so these go as well.
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestKeychainSecretStore::reportsFailureWithoutKeyring() {
    KeychainSecretStore store(QStringLiteral("ZelvanoreTest"));
    const SecretStore::Status written = store.write(QStringLiteral("k"), QStringLiteral("v"));
    QVERIFY(written == SecretStore::Status::NoBackend || written == SecretStore::Status::Failed);
    const SecretStore::ReadResult read = store.read(QStringLiteral("k"));
    QVERIFY(read.status != SecretStore::Status::Ok);
    QVERIFY(read.value.isEmpty());
}

void TestKeychainSecretStore::settingsKeepPasswordForTheRunOnly() {
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    {
        QFile f(folder + SettingsFile::fileName());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Proxy]\nProxyUsername=ab\nProxyPasswort=0#0#\n");
    }
    RecordingPrompter prompter;
    KeychainSecretStore store(QStringLiteral("ZelvanoreTest"));
    SettingsFile file(folder, prompter, store);
    TOrdnerVerwaltung ordner;
    ordner.myMusicFolder = folder;
    const TSettingsRecord rec = file.load(ordner, SettingsEnvironment{QSize(800, 600), 0, 0});
    // load hands out the password in plain form, not as it stands in the file.
    QCOMPARE(rec.proxy.password, QStringLiteral("ab"));
    // The save succeeds although the password cannot be kept, and the user gets one notice.
    QCOMPARE(file.save(rec, ordner, {}), SettingsFile::SaveResult::Saved);
    QCOMPARE(prompter.infos(), QStringList{QStringLiteral(
                                   "Kein Schlüsselbund erreichbar: Das Proxy-Passwort wird nur "
                                   "bis zum Programmende behalten.")});
    QFile f(file.path());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The key stays, with nothing behind it.
    QVERIFY(f.readAll().contains("ProxyPasswort=\n"));
}

QTEST_GUILESS_MAIN(TestKeychainSecretStore)
#include "tst_keychainsecretstore.moc"
