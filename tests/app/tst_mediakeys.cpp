// The running program as the desktop's media keys and playerctl see it: its player on a
// private session bus, driven by dbus-send.
#include "core/inifile.h"
#include "support/audiofixtures.h"
#include "support/childprocesses.h"
#include "support/privatebus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.zelvanore");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
} // namespace

class TestMediaKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playPauseFromTheBus();

private:
    QVariant property(QDBusConnection &bus, const QString &name) {
        QDBusMessage get = QDBusMessage::createMethodCall(
            kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get.setArguments({kPlayer, name});
        const QDBusMessage reply = bus.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().constFirst().value<QDBusVariant>().variant();
    }
    bool waitForStatus(QDBusConnection &bus, const QString &status) {
        return QTest::qWaitFor(
            [&] { return property(bus, QStringLiteral("PlaybackStatus")).toString() == status; },
            30000);
    }
    // `member` with its arguments in dbus-send's notation.
    int dbusSend(const QString &address, const QString &member, const QStringList &arguments = {}) {
        return QProcess::execute(QStringLiteral("dbus-send"),
                                 QStringList{QStringLiteral("--bus=") + address,
                                             QStringLiteral("--print-reply"),
                                             QStringLiteral("--dest=") + kService, kPath, member} +
                                     arguments);
    }
};

void TestMediaKeys::playPauseFromTheBus() {
    if (!PrivateSessionBus::available())
        QSKIP("dbus-daemon is not installed (Debian package dbus)");
    PrivateSessionBus bus;
    const QString address = bus.start();
    QVERIFY(!address.isEmpty());
    QTemporaryDir dir;
    const QString song = dir.filePath(QStringLiteral("Wellen.wav"));
    QVERIFY(AudioFixtures::makeSine(song, {"-ac", "2"}, 60.0));

    // A file on the command line plays at once; the disk driver is paced (about twice real
    // time), so the song lasts through the test.
    QProcess zelvanore;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    env.insert(QStringLiteral("ZELVANORE_PROMPTER"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), dir.filePath(QStringLiteral("out.raw")));
    env.insert(QStringLiteral("SDL_DISKAUDIODELAY"), QStringLiteral("40"));
    zelvanore.setProcessEnvironment(env);
    zelvanore.start(QStringLiteral(ZV_BINARY_DIR "/zelvanore"), {song});
    QVERIFY(zelvanore.waitForStarted());

    QDBusConnection client =
        QDBusConnection::connectToBus(address, QStringLiteral("zv-mediakeys-client"));
    QVERIFY(client.isConnected());
    QVERIFY2(waitForStatus(client, QStringLiteral("Playing")),
             zelvanore.readAllStandardError().constData());
    const QVariantMap metadata =
        qdbus_cast<QVariantMap>(property(client, QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), QStringLiteral("Wellen"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")).toString(),
             QUrl::fromLocalFile(song).toString());
    QVERIFY(metadata.value(QStringLiteral("mpris:length")).toLongLong() > 19'000'000);

    QCOMPARE(dbusSend(address, kPlayer + QStringLiteral(".PlayPause")), 0);
    QVERIFY(waitForStatus(client, QStringLiteral("Paused")));
    QCOMPARE(dbusSend(address, kPlayer + QStringLiteral(".PlayPause")), 0);
    QVERIFY(waitForStatus(client, QStringLiteral("Playing")));
    QCOMPARE(dbusSend(address, kPlayer + QStringLiteral(".Stop")), 0);
    QVERIFY(waitForStatus(client, QStringLiteral("Stopped")));

    // Random and repeat set over the bus are the menu's checks: the settings keep them.
    const QString set = QStringLiteral("org.freedesktop.DBus.Properties.Set");
    QCOMPARE(dbusSend(address, set,
                      {QStringLiteral("string:") + kPlayer, QStringLiteral("string:Shuffle"),
                       QStringLiteral("variant:boolean:true")}),
             0);
    QCOMPARE(dbusSend(address, set,
                      {QStringLiteral("string:") + kPlayer, QStringLiteral("string:LoopStatus"),
                       QStringLiteral("variant:string:Playlist")}),
             0);
    QCOMPARE(property(client, QStringLiteral("Shuffle")), QVariant(true));

    QDBusConnection::disconnectFromBus(QStringLiteral("zv-mediakeys-client"));
    QVERIFY2(SignalChild(zelvanore, SIGTERM), "the program ended before the signal");
    QVERIFY(zelvanore.waitForFinished(20000));
    QCOMPARE(zelvanore.exitCode(), 0);
    QVERIFY(bus.stop());
    IniFile ini;
    QCOMPARE(ini.load(QDir::homePath() + QStringLiteral("/Documents/Zelvanore/Zelvanore.ini")),
             IniFile::LoadStatus::Ok);
    QVERIFY(ini.readBool(QStringLiteral("Options"), QStringLiteral("RandomPlay"), false));
    QVERIFY(ini.readBool(QStringLiteral("Options"), QStringLiteral("RepeatPlay"), false));
}

QTEST_GUILESS_MAIN(TestMediaKeys)
#include "tst_mediakeys.moc"
