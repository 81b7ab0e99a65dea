/*
 * Runs MprisService against a private session bus and checks what a media controller would see of
 * it. A client connection sends method calls and property requests, the service turns them into
 * calls on a recording backend, and the tests compare the replies, the recorded calls and the
 * signals that come back. One service, one client and one backend are shared by the test
 * functions, so init() puts the backend back to a known state and lets the service catch up before
 * each row. Service and client run in the same thread, so waiting for an answer must keep the
 * event loop turning.
 */
#include "outside/mprisservice.h"

#include "support/childprocesses.h"
#include "support/privatebus.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Positions and lengths are in microseconds, so 10 * kSecond is the 10000000 that appears in the
// expected wire output.
constexpr qint64 kSecond = 1000000;

// Stands in for the player: records each command and answers with set values.
struct RecordingBackend : MprisPlayerBackend {
    // Commands in order of arrival, with their argument where they have one. Tests compare the
    // whole list, so a missing, extra or reordered command fails as well as a wrong one.
    QStringList calls;
    MprisPlaybackStatus status = MprisPlaybackStatus::Stopped;
    qint64 position = 0;
    MprisTrack track;
    MprisLoopStatus loop = MprisLoopStatus::None;
    bool random = false;
    bool fileOpens = true;

    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void playPause() override { calls << QStringLiteral("playPause"); }
    void stop() override { calls << QStringLiteral("stop"); }
    void next() override { calls << QStringLiteral("next"); }
    void previous() override { calls << QStringLiteral("previous"); }
    void setPositionUs(qint64 positionUs) override {
        calls << QStringLiteral("setPosition %1").arg(positionUs);
        // Kept so that a later read gives the new place. seekedSignal() relies on this: a seek by
        // -1 s from 42 s has to be announced as 41 s.
        position = positionUs;
    }
    bool openFile(const QString &path) override {
        calls << QStringLiteral("openFile %1").arg(path);
        return fileOpens;
    }
    void raise() override { calls << QStringLiteral("raise"); }
    void quit() override { calls << QStringLiteral("quit"); }
    void setLoopStatus(MprisLoopStatus status) override {
        // The number is the enum's own value. setLoopAndShuffle_data() expects 0 for None, 1 for
        // Track and 2 for Playlist, so reordering the enum breaks those rows.
        calls << QStringLiteral("setLoopStatus %1").arg(int(status));
        loop = status;
    }
    void setShuffle(bool on) override {
        // A bool is formatted as a number here, so the log reads "setShuffle 1" or "setShuffle 0".
        calls << QStringLiteral("setShuffle %1").arg(on);
        random = on;
    }

    MprisPlaybackStatus playbackStatus() const override { return status; }
    qint64 positionUs() const override { return position; }
    MprisTrack currentTrack() const override { return track; }
    MprisLoopStatus loopStatus() const override { return loop; }
    bool shuffle() const override { return random; }
};

// Collects the signals the client connection receives.
class SignalLog : public QObject {
    Q_OBJECT
public:
    // Whole messages are kept in order of arrival, so a test can count the signals and look at
    // both signature and arguments.
    QList<QDBusMessage> messages;
public Q_SLOTS:
    // QtDBus hands the complete message to a slot that takes a QDBusMessage, so this one slot
    // serves PropertiesChanged and Seeked although their arguments differ. The SLOT() strings in
    // the tests must match this parameter type.
    void record(const QDBusMessage &message) { messages << message; }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before each data row.
// staysUnregisteredWithoutBus() stands last because it changes environment variables of the whole
// process and does not restore them.
class TestMprisService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void commandsReachBackend_data();
    void commandsReachBackend();
    void playbackStatus_data();
    void playbackStatus();
    void metadataTypes();
    void metadataEmptyWithoutTrack();
    void fixedProperties_data();
    void fixedProperties();
    void positionReadOnDemand();
    void getAllListsPlayerProperties();
    void setLoopAndShuffle_data();
    void setLoopAndShuffle();
    void badPropertyWritesFail_data();
    void badPropertyWritesFail();
    void propertiesChangedCarriesOnlyChanges();
    void seekedSignal();
    void wireFormatThroughDbusSend();
    void staysUnregisteredWithoutBus();

private:
    // Sends one method call to the published service and waits for the answer, up to ten seconds.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {});
    // Reads one property through the standard Properties interface and gives an invalid QVariant
    // if that fails.
    QVariant property(const QString &interface, const QString &name);
    // Runs the dbus-send tool against the private bus and returns what it printed, or a short text
    // saying why it did not run to its end.
    QString dbusSend(const QStringList &arguments);

    PrivateSessionBus m_bus;
    QString m_address;
    // The service reads its state from this object, so it is declared before m_service and
    // outlives it.
    RecordingBackend m_backend;
    // Empty until initTestCase() has a running bus, since start() needs a live connection.
    std::unique_ptr<MprisService> m_service;
    std::unique_ptr<QDBusConnection> m_client;
};

// The service lives in this thread, so a blocking call would wait for itself: every call
// goes out asynchronously while the event loop runs.
QDBusMessage TestMprisService::call(const QString &interface, const QString &method,
                                    const QVariantList &arguments) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        MprisService::serviceName(), MprisService::objectPath(), interface, method);
    // The type of each QVariant decides the type on the wire, so callers pass qlonglong for an
    // int64 and QDBusObjectPath for an object path. A plain int would travel as an int32 and not
    // fit the method.
    message.setArguments(arguments);
    QDBusPendingCall pending = m_client->asyncCall(message);
    // Processing events lets the service handle the call and lets the pending reply arrive. After
    // ten seconds the wait ends with a locally made error message, so a caller gets a reply type
    // to compare instead of hanging.
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
        return QDBusMessage::createError(QStringLiteral("zv.NoAnswer"), method);
    return pending.reply();
}

QVariant TestMprisService::property(const QString &interface, const QString &name) {
    const QDBusMessage reply = call(kProperties, QStringLiteral("Get"), {interface, name});
    // An error reply or an empty one becomes an invalid QVariant, which does not equal the valid
    // values the tests expect, so the comparison in the test reports the failure.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    // Get answers with a variant inside the reply, hence the two steps of unwrapping. Simple types
    // and string lists come out ready to use, while a map such as Metadata stays a QDBusArgument
    // that the caller must cast.
    return reply.arguments().constFirst().value<QDBusVariant>().variant();
}

QString TestMprisService::dbusSend(const QStringList &arguments) {
    QProcess process;
    // The order matters to dbus-send: options first, then the object path, then the member and its
    // typed arguments, such as "int64:7000000".
    process.start(QStringLiteral("dbus-send"),
                  QStringList{QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                              QStringLiteral("--dest=") + MprisService::serviceName(),
                              MprisService::objectPath()} +
                      arguments);
    if (!process.waitForStarted())
        return QStringLiteral("dbus-send did not start");
    // waitForFinished() would block this thread, and the service could then not answer the very
    // tool being waited for. The event loop keeps running until the process has ended.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000)) {
        process.kill();
        // Waits for the killed process to be gone, so that the QProcess is not destroyed while its
        // program still runs.
        process.waitForFinished();
        return QStringLiteral("dbus-send did not finish");
    }
    // Error output is added so that a refused call shows its reason in the failure text of
    // QVERIFY2.
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

void TestMprisService::initTestCase() {
    // Skipping here skips the test functions too, as none of them can run without a bus daemon.
    if (!PrivateSessionBus::available())
        QSKIP("dbus-daemon is not installed (Debian package dbus)");
    m_address = m_bus.start();
    QVERIFY(!m_address.isEmpty());

    // Two named connections to the same daemon keep the two sides apart, so calls and signals
    // really cross the bus. cleanupTestCase() closes them by the same names.
    const QDBusConnection serviceBus =
        QDBusConnection::connectToBus(m_address, QStringLiteral("zv-service"));
    QVERIFY(serviceBus.isConnected());
    m_client = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(m_address, QStringLiteral("zv-client")));
    QVERIFY(m_client->isConnected());
    m_service = std::make_unique<MprisService>(m_backend);
    QVERIFY(m_service->start(serviceBus));
    QVERIFY(m_service->isRegistered());
}

void TestMprisService::init() {
    // Drops what the previous row recorded, since the tests compare the complete list.
    m_backend.calls.clear();
    m_backend.status = MprisPlaybackStatus::Playing;
    // The starting point for the seek rows: 10 s into a track of 180 s. Changing either number
    // changes their expected results.
    m_backend.position = 10 * kSecond;
    // The id 3 becomes the last part of the track path, "/org/zelvanore/track/3". The space in the
    // file name shows up as %20 in the published URL.
    m_backend.track = {3,
                       180 * kSecond,
                       QStringLiteral("Lied über Brücken"),
                       {QStringLiteral("Anna"), QStringLiteral("Bert")},
                       QStringLiteral("Album"),
                       QStringLiteral("/musik/ein lied.mp3"),
                       QStringLiteral("/musik/cover.jpg")};
    m_backend.loop = MprisLoopStatus::None;
    m_backend.random = false;
    m_backend.fileOpens = true;
    if (!m_service)
        return;
    // Makes the service take this state as its last announced one. A later update() in a test then
    // reports just the differences made by that test.
    m_service->update();
    // The reply leaves the service after the signal update() may have sent, so once it is
    // here the bus has routed that signal and no test sees it late.
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")), QVariant("Playing"));
}

void TestMprisService::cleanupTestCase() {
    // The service goes first, while its connection and the daemon are still there.
    m_service.reset();
    // A named connection stays open as long as a QDBusConnection object refers to it, so the
    // client object has to go before disconnectFromBus() can close it.
    m_client.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-client"));
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-service"));
    QVERIFY(m_bus.stop());
    // Checked after the daemon was stopped, so a daemon that is still running as a child would
    // appear in this list.
    QCOMPARE(ChildProcesses(), QStringList());
}

void TestMprisService::commandsReachBackend_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QStringList>("expectedCalls");
    // Separate from expectedCalls because a request can be ignored without an error: a stale
    // SetPosition gets a normal reply but records nothing.
    QTest::addColumn<bool>("expectError");

    const QString path = QStringLiteral("/org/zelvanore/track/3");
    // Wraps the path in its own D-Bus type. A plain string would be sent as a string, which does
    // not match the object path SetPosition takes.
    auto trackId = [](const QString &p) { return QVariant::fromValue(QDBusObjectPath(p)); };
    const qint64 huge = std::numeric_limits<qint64>::max();
    const qint64 hugeBack = std::numeric_limits<qint64>::min();

    QTest::newRow("Play") << kPlayer << "Play" << QVariantList() << QStringList{"play"} << false;
    QTest::newRow("Pause") << kPlayer << "Pause" << QVariantList() << QStringList{"pause"} << false;
    QTest::newRow("PlayPause") << kPlayer << "PlayPause" << QVariantList()
                               << QStringList{"playPause"} << false;
    QTest::newRow("Stop") << kPlayer << "Stop" << QVariantList() << QStringList{"stop"} << false;
    QTest::newRow("Next") << kPlayer << "Next" << QVariantList() << QStringList{"next"} << false;
    QTest::newRow("Previous") << kPlayer << "Previous" << QVariantList() << QStringList{"previous"}
                              << false;
    QTest::newRow("Raise") << kRoot << "Raise" << QVariantList() << QStringList{"raise"} << false;
    QTest::newRow("Quit") << kRoot << "Quit" << QVariantList() << QStringList{"quit"} << false;
    // Seek is relative: 10 s plus 2 s gives 12000000.
    QTest::newRow("Seek forward") << kPlayer << "Seek" << QVariantList{qlonglong(2 * kSecond)}
                                  << QStringList{"setPosition 12000000"} << false;
    // 10 s minus 20 s would be -10 s, and the result is held at 0.
    QTest::newRow("Seek before start")
        << kPlayer << "Seek" << QVariantList{qlonglong(-20 * kSecond)}
        << QStringList{"setPosition 0"} << false;
    // 10 s plus 171 s is 181 s, one second past the end of the 180 s track, and that moves on to
    // the next track instead of stopping at the end.
    QTest::newRow("Seek past end") << kPlayer << "Seek" << QVariantList{qlonglong(171 * kSecond)}
                                   << QStringList{"next"} << false;
    // Adding the current 10000000 to the largest qint64 would overflow, so the service has to
    // recognise the end without forming that sum. A wrapped, negative sum would give "setPosition
    // 0" instead of "next".
    QTest::newRow("Seek huge") << kPlayer << "Seek" << QVariantList{qlonglong(huge)}
                               << QStringList{"next"} << false;
    QTest::newRow("Seek huge back") << kPlayer << "Seek" << QVariantList{qlonglong(hugeBack)}
                                    << QStringList{"setPosition 0"} << false;
    QTest::newRow("SetPosition") << kPlayer << "SetPosition"
                                 << QVariantList{trackId(path), qlonglong(5 * kSecond)}
                                 << QStringList{"setPosition 5000000"} << false;
    // The end itself is still a valid target: 180 s in a track of 180 s is passed on.
    QTest::newRow("SetPosition to end")
        << kPlayer << "SetPosition" << QVariantList{trackId(path), qlonglong(180 * kSecond)}
        << QStringList{"setPosition 180000000"} << false;
    // The current track has id 3, so a request naming track 4 is dropped. This covers a client
    // whose request crosses a track change.
    QTest::newRow("SetPosition stale track")
        << kPlayer << "SetPosition"
        << QVariantList{trackId(QStringLiteral("/org/zelvanore/track/4")), qlonglong(kSecond)}
        << QStringList() << false;
    QTest::newRow("SetPosition foreign path")
        << kPlayer << "SetPosition"
        << QVariantList{trackId(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack")),
                        qlonglong(kSecond)}
        << QStringList() << false;
    // Unlike Seek, SetPosition ignores a target outside the track: a negative one is not raised to
    // 0, and one past the end does not start the next track.
    QTest::newRow("SetPosition negative")
        << kPlayer << "SetPosition" << QVariantList{trackId(path), qlonglong(-1)} << QStringList()
        << false;
    QTest::newRow("SetPosition past end")
        << kPlayer << "SetPosition" << QVariantList{trackId(path), qlonglong(huge)} << QStringList()
        << false;
    // The backend gets a local path, with %20 decoded to a space and the scheme removed.
    QTest::newRow("OpenUri file") << kPlayer << "OpenUri"
                                  << QVariantList{QStringLiteral("file:///musik/a%20b.wav")}
                                  << QStringList{"openFile /musik/a b.wav"} << false;
    // A web address is refused with an error, in line with SupportedUriSchemes, which lists just
    // "file".
    QTest::newRow("OpenUri web") << kPlayer << "OpenUri"
                                 << QVariantList{QStringLiteral("https://example.org/a.mp3")}
                                 << QStringList() << true;
    QTest::newRow("OpenUri garbage")
        << kPlayer << "OpenUri" << QVariantList{QStringLiteral("\x01::%%")} << QStringList()
        << true;
    QTest::newRow("unknown method")
        << kPlayer << "Rewind" << QVariantList() << QStringList() << true;
    // The text "10" could be read as a number, but the argument type does not match, so the call
    // fails and the backend sees nothing.
    QTest::newRow("Seek with a string")
        << kPlayer << "Seek" << QVariantList{QStringLiteral("10")} << QStringList() << true;
}

void TestMprisService::commandsReachBackend() {
    QFETCH(QString, interface);
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QStringList, expectedCalls);
    QFETCH(bool, expectError);

    const QDBusMessage reply = call(interface, method, arguments);
    QCOMPARE(reply.type() == QDBusMessage::ErrorMessage, expectError);
    QCOMPARE(m_backend.calls, expectedCalls);
}

void TestMprisService::playbackStatus_data() {
    QTest::addColumn<MprisPlaybackStatus>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("playing") << MprisPlaybackStatus::Playing << "Playing";
    QTest::newRow("paused") << MprisPlaybackStatus::Paused << "Paused";
    QTest::newRow("stopped") << MprisPlaybackStatus::Stopped << "Stopped";
}

void TestMprisService::playbackStatus() {
    QFETCH(MprisPlaybackStatus, status);
    QFETCH(QString, expected);
    // No update() follows: the property is read from the backend at the moment of the request.
    m_backend.status = status;
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")), QVariant(expected));
}

void TestMprisService::metadataTypes() {
    const QVariant value = property(kPlayer, QStringLiteral("Metadata"));
    // QtDBus leaves a map undecoded inside a QDBusArgument. Its signature is read before the cast
    // starts to take the map apart.
    QVERIFY(value.canConvert<QDBusArgument>());
    const QDBusArgument argument = value.value<QDBusArgument>();
    QCOMPARE(argument.currentSignature(), QStringLiteral("a{sv}"));
    const QVariantMap metadata = qdbus_cast<QVariantMap>(argument);

    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).metaType(),
             QMetaType::fromType<QDBusObjectPath>());
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/zelvanore/track/3"));
    // The type is checked apart from the value because toLongLong() would also accept a 32-bit
    // number, which clients expecting an int64 may reject.
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")).metaType(),
             QMetaType::fromType<qlonglong>());
    QCOMPARE(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 180 * kSecond);
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant("Lied über Brücken"));
    // toStringList() turns a single string into a list as well, so the type check is what proves
    // that the artists were sent as an array.
    QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).metaType(),
             QMetaType::fromType<QStringList>());
    QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
             QStringList({"Anna", "Bert"}));
    QCOMPARE(metadata.value(QStringLiteral("xesam:album")), QVariant("Album"));
    QCOMPARE(metadata.value(QStringLiteral("xesam:url")), QVariant("file:///musik/ein%20lied.mp3"));
    QCOMPARE(metadata.value(QStringLiteral("mpris:artUrl")), QVariant("file:///musik/cover.jpg"));
}

void TestMprisService::metadataEmptyWithoutTrack() {
    // A default track stands for no track. Metadata must then still be a map, just an empty one,
    // and not an invalid value.
    m_backend.track = {};
    const QVariant value = property(kPlayer, QStringLiteral("Metadata"));
    QVERIFY(value.canConvert<QDBusArgument>());
    QCOMPARE(qdbus_cast<QVariantMap>(value.value<QDBusArgument>()), QVariantMap());
    // Nothing to seek in, and no crash on the way.
    QCOMPARE(call(kPlayer, QStringLiteral("Seek"), {qlonglong(kSecond)}).type(),
             QDBusMessage::ReplyMessage);
    QCOMPARE(m_backend.calls, QStringList());
}

void TestMprisService::fixedProperties_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Identity") << kRoot << "Identity" << QVariant("Zelvanore");
    QTest::newRow("DesktopEntry") << kRoot << "DesktopEntry" << QVariant("zelvanore");
    QTest::newRow("CanQuit") << kRoot << "CanQuit" << QVariant(true);
    QTest::newRow("CanRaise") << kRoot << "CanRaise" << QVariant(true);
    QTest::newRow("HasTrackList") << kRoot << "HasTrackList" << QVariant(false);
    QTest::newRow("SupportedUriSchemes")
        << kRoot << "SupportedUriSchemes" << QVariant(QStringList{"file"});
    QTest::newRow("Rate") << kPlayer << "Rate" << QVariant(1.0);
    QTest::newRow("MinimumRate") << kPlayer << "MinimumRate" << QVariant(1.0);
    QTest::newRow("MaximumRate") << kPlayer << "MaximumRate" << QVariant(1.0);
    QTest::newRow("Volume") << kPlayer << "Volume" << QVariant(1.0);
    // One row per name, so a failure tells which capability is wrong.
    for (const char *name :
         {"CanGoNext", "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
        QTest::newRow(name) << kPlayer << name << QVariant(true);
}

void TestMprisService::fixedProperties() {
    QFETCH(QString, interface);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    QCOMPARE(property(interface, name), expected);
}

void TestMprisService::positionReadOnDemand() {
    const QVariant before = property(kPlayer, QStringLiteral("Position"));
    // toLongLong() would hide a narrower type, so the int64 is checked on the untouched value.
    QCOMPARE(before.metaType(), QMetaType::fromType<qlonglong>());
    QCOMPARE(before.toLongLong(), 10 * kSecond);
    // Playing on moves the position without any update() call.
    m_backend.position = 42 * kSecond;
    QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 42 * kSecond);

    const QStringList mimeTypes =
        property(kRoot, QStringLiteral("SupportedMimeTypes")).toStringList();
    for (const char *type : {"audio/mpeg", "audio/ogg", "audio/x-ms-wma", "audio/aac", "audio/mp4",
                             "audio/wav", "audio/aiff"})
        QVERIFY2(mimeTypes.contains(QLatin1String(type)), type);
}

void TestMprisService::getAllListsPlayerProperties() {
    const QDBusMessage reply = call(kProperties, QStringLiteral("GetAll"), {kPlayer});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    // value(0) gives an invalid QVariant if the reply has no argument. The map is then empty and
    // the name checks below fail in the normal way.
    const QVariantMap all = qdbus_cast<QVariantMap>(reply.arguments().value(0));
    for (const char *name : {"PlaybackStatus", "LoopStatus", "Rate", "Shuffle", "Metadata",
                             "Volume", "Position", "MinimumRate", "MaximumRate", "CanGoNext",
                             "CanGoPrevious", "CanPlay", "CanPause", "CanSeek", "CanControl"})
        QVERIFY2(all.contains(QLatin1String(name)), name);
    QCOMPARE(all.value(QStringLiteral("PlaybackStatus")), QVariant("Playing"));
    QCOMPARE(all.value(QStringLiteral("Position")).toLongLong(), 10 * kSecond);
}

void TestMprisService::setLoopAndShuffle_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QStringList>("expectedCalls");
    // What a read gives after the write. It differs from the written value for "Forever", which is
    // not a known mode.
    QTest::addColumn<QVariant>("readBack");
    QTest::newRow("loop track") << "LoopStatus" << QVariant("Track")
                                << QStringList{"setLoopStatus 1"} << QVariant("Track");
    QTest::newRow("loop playlist") << "LoopStatus" << QVariant("Playlist")
                                   << QStringList{"setLoopStatus 2"} << QVariant("Playlist");
    // None is already the mode set by init(), yet the call is expected: the service passes a valid
    // value on without comparing it with the current one. "shuffle off" shows the same.
    QTest::newRow("loop none") << "LoopStatus" << QVariant("None") << QStringList{"setLoopStatus 0"}
                               << QVariant("None");
    // An unknown mode gets a normal reply, reaches no backend call and leaves the mode at None.
    QTest::newRow("loop unknown") << "LoopStatus" << QVariant("Forever") << QStringList()
                                  << QVariant("None");
    QTest::newRow("shuffle on") << "Shuffle" << QVariant(true) << QStringList{"setShuffle 1"}
                                << QVariant(true);
    QTest::newRow("shuffle off") << "Shuffle" << QVariant(false) << QStringList{"setShuffle 0"}
                                 << QVariant(false);
}

void TestMprisService::setLoopAndShuffle() {
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    QFETCH(QStringList, expectedCalls);
    QFETCH(QVariant, readBack);
    // Set takes its value as a variant. Without the QDBusVariant wrapper, a bool would travel as a
    // plain bool and the signature would not match.
    const QDBusMessage reply = call(kProperties, QStringLiteral("Set"),
                                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(m_backend.calls, expectedCalls);
    QCOMPARE(property(kPlayer, name), readBack);
}

void TestMprisService::badPropertyWritesFail_data() {
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("unknown property") << kPlayer << "Speed" << QVariant(2.0);
    QTest::newRow("unknown interface") << "org.example.Nothing"
                                       << "Shuffle" << QVariant(true);
    // The values here have a fitting type, so it is the read-only access that makes the write
    // fail.
    QTest::newRow("read-only Position") << kPlayer << "Position" << QVariant(qlonglong(-5));
    QTest::newRow("read-only Volume") << kPlayer << "Volume" << QVariant(0.5);
}

void TestMprisService::badPropertyWritesFail() {
    QFETCH(QString, interface);
    QFETCH(QString, name);
    QFETCH(QVariant, value);
    const QDBusMessage reply = call(kProperties, QStringLiteral("Set"),
                                    {interface, name, QVariant::fromValue(QDBusVariant(value))});
    // A write to an unknown or read-only property is an error, while an unknown loop mode in
    // setLoopAndShuffle_data() is accepted and ignored.
    QCOMPARE(reply.type(), QDBusMessage::ErrorMessage);
    QCOMPARE(m_backend.calls, QStringList());
    // The service still answers.
    QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")), QVariant("Playing"));
}

void TestMprisService::propertiesChangedCarriesOnlyChanges() {
    SignalLog log;
    QVERIFY(m_client->connect(MprisService::serviceName(), MprisService::objectPath(), kProperties,
                              QStringLiteral("PropertiesChanged"), &log,
                              SLOT(record(QDBusMessage))));
    m_backend.status = MprisPlaybackStatus::Paused;
    // The position moves too, but must not show up in the signal: clients read it on demand.
    m_backend.position = 20 * kSecond;
    m_service->update();
    // Runs the event loop until the signal has crossed the bus. The signal carries the interface
    // name first and the changed values second.
    QTRY_COMPARE(log.messages.size(), 1);
    QList<QVariant> arguments = log.messages.constFirst().arguments();
    QCOMPARE(arguments.value(0).toString(), kPlayer);
    QVariantMap changed = qdbus_cast<QVariantMap>(arguments.value(1));
    QCOMPARE(changed.keys(), QStringList{"PlaybackStatus"});
    QCOMPARE(changed.value(QStringLiteral("PlaybackStatus")), QVariant("Paused"));

    // Id and title both belong to Metadata, so these three changes give two keys, and one update()
    // puts them in a single signal.
    m_backend.track.id = 4;
    m_backend.track.title = QStringLiteral("Das nächste Lied");
    m_backend.random = true;
    m_service->update();
    QTRY_COMPARE(log.messages.size(), 2);
    changed = qdbus_cast<QVariantMap>(log.messages.at(1).arguments().value(1));
    // A QVariantMap is sorted by key, so the expected names must be in alphabetical order.
    QCOMPARE(changed.keys(), QStringList({"Metadata", "Shuffle"}));
    // The map within the map is again left undecoded and needs a cast of its own.
    const QVariantMap metadata = qdbus_cast<QVariantMap>(changed.value(QStringLiteral("Metadata")));
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")), QVariant("Das nächste Lied"));
    QCOMPARE(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
             QStringLiteral("/org/zelvanore/track/4"));

    // A command over the bus announces what it changed, here the repeat mode.
    QCOMPARE(call(kProperties, QStringLiteral("Set"),
                  {kPlayer, QStringLiteral("LoopStatus"),
                   QVariant::fromValue(QDBusVariant(QStringLiteral("Playlist")))})
                 .type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(log.messages.size(), 3);
    changed = qdbus_cast<QVariantMap>(log.messages.at(2).arguments().value(1));
    QCOMPARE(changed, QVariantMap({{QStringLiteral("LoopStatus"), QStringLiteral("Playlist")}}));

    // The arguments must repeat those of connect(), or the connection is not found and the call
    // returns false.
    QVERIFY(m_client->disconnect(MprisService::serviceName(), MprisService::objectPath(),
                                 kProperties, QStringLiteral("PropertiesChanged"), &log,
                                 SLOT(record(QDBusMessage))));
}

void TestMprisService::seekedSignal() {
    SignalLog log;
    QVERIFY(m_client->connect(MprisService::serviceName(), MprisService::objectPath(), kPlayer,
                              QStringLiteral("Seeked"), &log, SLOT(record(QDBusMessage))));
    // The player jumped on its own, through the position slider.
    m_backend.position = 42 * kSecond;
    m_service->seeked(m_backend.position);
    QTRY_COMPARE(log.messages.size(), 1);
    // "x" is the D-Bus code for an int64.
    QCOMPARE(log.messages.at(0).signature(), QStringLiteral("x"));
    QCOMPARE(log.messages.at(0).arguments().value(0).toLongLong(), 42 * kSecond);

    // A jump asked for over the bus is announced with the position the player took.
    QCOMPARE(call(kPlayer, QStringLiteral("Seek"), {qlonglong(-kSecond)}).type(),
             QDBusMessage::ReplyMessage);
    QTRY_COMPARE(log.messages.size(), 2);
    // The jump starts from the 42 s set above: 42 s minus 1 s gives 41 s. The signal carries the
    // resulting position, not the offset.
    QCOMPARE(log.messages.at(1).arguments().value(0).toLongLong(), 41 * kSecond);

    QVERIFY(m_client->disconnect(MprisService::serviceName(), MprisService::objectPath(), kPlayer,
                                 QStringLiteral("Seeked"), &log, SLOT(record(QDBusMessage))));
}

// dbus-send prints the types as they travel, so this checks the wire format itself.
void TestMprisService::wireFormatThroughDbusSend() {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
        QSKIP("dbus-send is not installed (Debian package dbus)");
    const QString metadata =
        dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                  QStringLiteral("string:") + kPlayer, QStringLiteral("string:Metadata")});
    QVERIFY2(metadata.contains(QLatin1String("object path \"/org/zelvanore/track/3\"")),
             qPrintable(metadata));
    QVERIFY2(metadata.contains(QLatin1String("int64 180000000")), qPrintable(metadata));
    // The gaps are matched as any white space, since dbus-send spreads nested values over indented
    // lines.
    QVERIFY2(metadata.contains(QRegularExpression(
                 QStringLiteral("\"xesam:artist\"\\s+variant\\s+array \\[\\s+string \"Anna\"\\s+"
                                "string \"Bert\"\\s+\\]"))),
             qPrintable(metadata));

    const QString position =
        dbusSend({QStringLiteral("org.freedesktop.DBus.Properties.Get"),
                  QStringLiteral("string:") + kPlayer, QStringLiteral("string:Position")});
    QVERIFY2(position.contains(QRegularExpression(QStringLiteral("variant\\s+int64 10000000"))),
             qPrintable(position));

    // The printed text is not needed here, as the backend's log shows the effect. dbus-send waits
    // for the reply before it ends, so the first command is done before the second one is sent.
    dbusSend({kPlayer + QStringLiteral(".SetPosition"),
              QStringLiteral("objpath:/org/zelvanore/track/3"), QStringLiteral("int64:7000000")});
    dbusSend({kPlayer + QStringLiteral(".PlayPause")});
    QCOMPARE(m_backend.calls, QStringList({"setPosition 7000000", "playPause"}));
}

void TestMprisService::staysUnregisteredWithoutBus() {
    // A backend of its own keeps these services away from the shared log and shows at the end that
    // none of them sent a command.
    RecordingBackend backend;
    // Another program already holds the name on this bus.
    const QDBusConnection second =
        QDBusConnection::connectToBus(m_address, QStringLiteral("zv-second"));
    QVERIFY(second.isConnected());
    {
        MprisService rival(backend);
        QVERIFY(!rival.start(second));
        QVERIFY(!rival.isRegistered());
        // Both may be called after a failed start(), so the player need not check whether the
        // service is registered.
        rival.update();
        rival.seeked(kSecond);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-second"));

    // No bus at all.
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/zv-bus"), QStringLiteral("zv-none"));
    QVERIFY(!none.isConnected());
    MprisService lonely(backend);
    QVERIFY(!lonely.start(none));
    QVERIFY(!lonely.isRegistered());
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-none"));

    // The default: a desktop without a session bus. An empty runtime folder holds no bus
    // socket, and without a display nothing can launch one.
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    // From here on the process has no usual way to find a session bus. The client is unaffected,
    // because it is already connected through an explicit address.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    MprisService headless(backend);
    QVERIFY(!headless.start());
    QVERIFY(!headless.isRegistered());

    // The published service was not disturbed by either.
    QCOMPARE(property(kRoot, QStringLiteral("Identity")), QVariant("Zelvanore"));
    QCOMPARE(backend.calls, QStringList());
}

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestMprisService)
#include "tst_mprisservice.moc"
