// Starts the real tandrel program the way a file manager does, on files made here.
#include "metadata/mpeginfo.h"
#include "outside/audiodecoder.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The path holds a slash, so on Unix QProcess starts it directly and does not search PATH. That
// lets runTandrel replace PATH for the child and still find the program.
const QString program = QStringLiteral(ZV_BINARY_DIR "/tandrel");

struct Run {
    int exitCode = -1; // -1 when it did not start, crashed or hung
    QString messages;  // the message boxes, as the stderr prompter writes them
};

// The trailing slash is part of the value, because callers append file names directly. init
// deletes this folder with all its contents before each test, so the tests must run under a home
// folder where that loss does not matter.
QString dataFolder() {
    return QDir::homePath() + QStringLiteral("/Documents/Zelvanore/");
}

// A null path leaves PATH as inherited; any other value, even an empty string, replaces it for the
// child only. The child's prompts go to stderr, so a run needs neither a display nor a click, and
// its texts can be compared.
Run runTandrel(const QStringList &arguments, const QString &path = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZELVANORE_PROMPTER"), QStringLiteral("stderr"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!path.isNull())
        env.insert(QStringLiteral("PATH"), path);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    Run r;
    // The limit is in milliseconds, so a run gets two minutes. On a timeout the child is killed
    // and reaped before p is destroyed, and the caller gets exitCode -1 with empty messages.
    if (!p.waitForStarted() || !p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // After a crash exitCode stays -1, but the texts written before it are still collected below.
    if (p.exitStatus() == QProcess::NormalExit)
        r.exitCode = p.exitCode();
    // The message boxes; the notes of the offscreen platform and of FFmpeg's decoders
    // ("[mp3float @ 0x...] ...") are no part of them.
    static const QRegularExpression engineNote(
        QStringLiteral("^\\[[^\\]\n]* @ 0x[0-9a-f]+\\] [^\n]*\n"),
        QRegularExpression::MultilineOption);
    r.messages = QString::fromUtf8(p.readAllStandardError())
                     .remove(QStringLiteral("This plugin does not support raise()\n"))
                     .remove(engineNote);
    return r;
}

// Creates missing parent folders first, so tests can name deep paths such as "Teil 1/x/g.mp3"
// without preparing them. The result is that of the write alone.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    return AudioFixtures::writeAll(path, bytes);
}

// The main program's settings: the quick-encode profile and, when given, the playlist folder.
bool writeSettings(const QString &profile, const QString &playlistFolder = {}) {
    QByteArray ini = "[Profile]\nProfilToShellQuickEncode=" + profile.toUtf8() + "\n";
    if (!playlistFolder.isEmpty())
        ini += "[Ordner]\nPlayListPath=" + playlistFolder.toUtf8() + "\n";
    return writeFile(dataFolder() + QStringLiteral("Zelvanore.ini"), ini);
}

// Temporary files of the atomic replace left in a folder.
QStringList leftovers(const QString &folder) {
    return QDir(folder).entryList({QStringLiteral("*zvtmp*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

// Skipping empty parts drops the one after the final line end, and also hides blank lines inside
// the file.
QStringList lines(const QString &path) {
    return QString::fromUtf8(AudioFixtures::readAll(path)).split('\n', Qt::SkipEmptyParts);
}

} // namespace

// Qt Test calls the private slots as tests, except that init runs before each test and each data
// row, and the _data slots supply the rows. A test prepares files, runs the program through
// runTandrel, then checks messages, exit code and files on disk. Settings lie in the real home
// folder, so two runs with the same home must not overlap. Messages are compared character for
// character, so a new wording in the program needs the same change here.
class TestTandrel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void encodesWithTheQuickProfile();
    void decodesToWav();
    void decodeNeedsNoInstallation();
    void followsTheChosenDataFolder();
    void missingProfileEncodesWithLameDefaults();
    void refusals_data();
    void refusals();
    void folderPlaylist_data();
    void folderPlaylist();
    void folderWithoutSoundFiles();
    void playlistWithoutFolder();

private:
    // Lies inside m_dir, so it is only valid as long as that folder lives.
    QString m_work;
    QString m_profile;
    // Assigning a new folder in init destroys the previous one, which deletes its files from disk.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// If a check fails in here, Qt Test skips the test that would follow.
void TestTandrel::init() {
    QDir(dataFolder()).removeRecursively();
    // followsTheChosenDataFolder writes this file. Left in place, it would send later tests to a
    // data folder that no longer exists.
    QFile::remove(QDir::homePath() + QStringLiteral("/.config/Zelvanore/Zelvanore.conf"));
    m_dir = std::make_unique<QTemporaryDir>();
    // The blanks and quotes reach every sound file path, so each test also checks that paths are
    // passed on unsplit.
    m_work = m_dir->path() + QStringLiteral("/Musik mit 'Zeichen'");
    QVERIFY(QDir().mkpath(m_work));
    // 320 kbit/s mono: far from what lame does without switches (128 kbit/s joint stereo).
    m_profile = dataFolder() + QStringLiteral("Profile/Schnell.zvs");
    // MinBit is not a kbit/s figure: 18 has to give 320 here, and 9 gives 80 in
    // followsTheChosenDataFolder.
    QVERIFY(writeFile(m_profile, "[TAB1]\nConstBit=1\nMinBit=18\nMode=5\nQuali=4\n"));
    QVERIFY(writeSettings(m_profile));
}

void TestTandrel::encodesWithTheQuickProfile() {
    // A shell would end the command at the semicolon and run the part in $(), so this name only
    // survives if it is handed over as a plain argument.
    const QString wav = m_work + QStringLiteral("/Lied; $(echo).wav");
    QVERIFY(AudioFixtures::writeSineWav(wav, 2.0));
    const QString mp3 = m_work + QStringLiteral("/Lied; $(echo).mp3");
    // A successful run must replace an existing output; refusals checks the opposite for a failed
    // one.
    QVERIFY(writeFile(mp3, "an older file of that name"));

    const Run r = runTandrel({wav});
    QCOMPARE(r.messages, QString());
    QCOMPARE(r.exitCode, 0);
    QFile file(mp3);
    QVERIFY(file.open(QIODevice::ReadOnly));
    TMpegInfo info;
    QCOMPARE(info.ReadFromStream(file), 0);
    QCOMPARE(int(info.Bitrate), 320);
    QCOMPARE(int(info.ChannelMode), 3); // mono
    int error = 0;
    const auto decoded = AudioDecoder::open(mp3, &error);
    QVERIFY(decoded);
    // The tolerance leaves room for the padding that MP3 encoding adds at the ends.
    QVERIFY(qAbs(decoded->lengthSeconds() - 2.0) < 0.1);
    QCOMPARE(leftovers(m_work), QStringList());
}

void TestTandrel::decodesToWav() {
    // The upper-case extension must still be recognised as MP3, while the output gets a lower-case
    // ".wav" after the unchanged base name.
    const QString mp3 = AudioFixtures::makeMp3(m_work, QStringLiteral("Stück.MP3"), 1.5);
    QVERIFY(!mp3.isEmpty());
    const Run r = runTandrel({mp3});
    QCOMPARE(r.messages, QString());
    QCOMPARE(r.exitCode, 0);
    const QString wav = m_work + QStringLiteral("/Stück.wav");
    QCOMPARE(AudioFixtures::readAll(wav).left(4), QByteArray("RIFF"));
    int error = 0;
    const auto decoded = AudioDecoder::open(wav, &error);
    QVERIFY(decoded);
    QCOMPARE(decoded->info().freq, 44100);
    QCOMPARE(decoded->info().chans, 2);
    QVERIFY(qAbs(decoded->lengthSeconds() - 1.5) < 0.1);
    QCOMPARE(leftovers(m_work), QStringList());
}

void TestTandrel::decodeNeedsNoInstallation() {
    // Only the settings file goes; the profile written by init stays. The missing settings alone
    // must therefore stop encoding, and decoding must work without them.
    QVERIFY(QFile::remove(dataFolder() + QStringLiteral("Zelvanore.ini")));
    const QString wav = m_work + QStringLiteral("/a.wav");
    QVERIFY(AudioFixtures::writeSineWav(wav));
    const Run encode = runTandrel({wav});
    QCOMPARE(encode.messages, QStringLiteral("Fehler: Keinen Zelvanore installation gefunden!\n"));
    QCOMPARE(encode.exitCode, 1);
    QVERIFY(!QFileInfo::exists(m_work + QStringLiteral("/a.mp3")));

    const QString mp3 = AudioFixtures::makeMp3(m_work, QStringLiteral("b.mp3"));
    const Run decode = runTandrel({mp3});
    QCOMPARE(decode.messages, QString());
    QCOMPARE(decode.exitCode, 0);
    // A plain WAV header takes 44 bytes, so a larger file also holds samples.
    QVERIFY(QFileInfo(m_work + QStringLiteral("/b.wav")).size() > 44);
}

void TestTandrel::followsTheChosenDataFolder() {
    // The data folder the user moved to, named in the main program's per-user values; the
    // old folder still holds a stale settings file.
    const QString chosen = m_dir->path() + QStringLiteral("/Eigene Daten/");
    QVERIFY(
        writeFile(chosen + QStringLiteral("Profile/Neu.zvs"), "[TAB1]\nConstBit=1\nMinBit=9\n"));
    QVERIFY(writeFile(chosen + QStringLiteral("Zelvanore.ini"),
                      "[Profile]\nProfilToShellQuickEncode=" +
                          (chosen + QStringLiteral("Profile/Neu.zvs")).toUtf8() + "\n"));
    // If the program read the old folder, this missing profile would cause a message, and lame's
    // defaults would give 128 kbit/s instead of the 80 checked below.
    QVERIFY(writeSettings(m_dir->path() + QStringLiteral("/alt/gibt es nicht.zvs")));
    QVERIFY(writeFile(QDir::homePath() + QStringLiteral("/.config/Zelvanore/Zelvanore.conf"),
                      "[General]\nUserDefZelvanoreDataDir=" + chosen.toUtf8() + "\n"));

    const QString wav = m_work + QStringLiteral("/a.wav");
    QVERIFY(AudioFixtures::writeSineWav(wav));
    const Run encode = runTandrel({wav});
    QCOMPARE(encode.messages, QString());
    QCOMPARE(encode.exitCode, 0);
    QFile file(m_work + QStringLiteral("/a.mp3"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TMpegInfo info;
    QCOMPARE(info.ReadFromStream(file), 0);
    QCOMPARE(int(info.Bitrate), 80);
}

// The message names the missing profile, then lame encodes with its own defaults.
void TestTandrel::missingProfileEncodesWithLameDefaults() {
    QVERIFY(QFile::remove(m_profile));
    const QString wav = m_work + QStringLiteral("/a.wav");
    QVERIFY(AudioFixtures::writeSineWav(wav));
    const Run r = runTandrel({wav});
    QCOMPARE(r.messages, "Fehler: Zelvanore Profil " + m_profile + " nicht gefunden!\n");
    // A profile file that is missing is reported but does not count as failure, unlike a settings
    // key without a value, which ends with 1 in refusals.
    QCOMPARE(r.exitCode, 0);
    QFile file(m_work + QStringLiteral("/a.mp3"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    TMpegInfo info;
    QCOMPARE(info.ReadFromStream(file), 0);
    QCOMPARE(int(info.Bitrate), 128);
    QCOMPARE(leftovers(m_work), QStringList());
}

// Every row must end with exit code 1 and leave an older output untouched. The contents "sine" and
// "cut" are keywords for refusals, which makes a sound file for them; other text is written as it
// stands. Of profileKey only empty or not empty matters.
void TestTandrel::refusals_data() {
    QTest::addColumn<QString>("input");      // in the work folder
    QTest::addColumn<QByteArray>("content"); // empty: the input is not made
    QTest::addColumn<QByteArray>("profile"); // the quick profile's text
    QTest::addColumn<QString>("profileKey"); // "": the key names no profile
    QTest::addColumn<bool>("withoutLame");   // lame neither in the plug-in folder nor on PATH
    // "%1" stands for the input, "%3" the output, "%4" lame.
    QTest::addColumn<QString>("message");
    const QByteArray quick = "[TAB1]\nConstBit=1\nMinBit=12\n";
    QTest::newRow("missing file") << "fehlt.wav" << QByteArray() << quick << "quick" << false
                                  << "Fehler: Stream or Channel Error!\n";
    QTest::newRow("not a sound file")
        << "text.wav" << QByteArray("nur ein Text, kein Klang\n") << quick << "quick" << false
        << "Fehler: Stream or Channel Error!\n";
    QTest::newRow("no profile named")
        << "a.wav" << QByteArray("sine") << quick << "" << false
        << "Fehler: Profil \"\" nicht gefunden!\nStarten Sie Zelvanore und geben Sie unter "
           "[Option\\Zelvanore\\Profile] ein gültiges Profil an!\n";
    QTest::newRow("lame missing")
        << "a.wav" << QByteArray("sine") << quick << "quick" << true
        << "Fehler: Der MP3-Encoder \"LAME.exe\" wurde nicht im Pluginordner gefunden!\n"
           "Installieren Sie erst das Plugin über Zelvanore.\n";
    // The profile hands lame a switch it rejects, so this failure comes after lame has started,
    // unlike in the rows above.
    QTest::newRow("lame gives up")
        << "a.wav" << QByteArray("sine")
        << QByteArray("[TAB1]\nLAMECommandLineEnabled=1\nLAMECommandLine=--no-such-switch\n")
        << "quick" << false
        << "Fehler: \"%3\". lame wurde vorzeitig beendet. "
           "%4: unrecognized option --no-such-switch\n"
           "Unvollständige Datei \"%3\" wurde nicht gespeichert.\n";
    // Its header promises more sound than the file still holds.
    QTest::newRow("broken input")
        << "kurz.m4a" << QByteArray("cut") << quick << "quick" << false
        << "Fehler: \"%1\". Die Datei ist beschädigt oder unvollständig.\n"
           "Unvollständige Datei \"%3\" wurde nicht gespeichert.\n";
}

void TestTandrel::refusals() {
    QFETCH(QString, input);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, profile);
    QFETCH(QString, profileKey);
    QFETCH(bool, withoutLame);
    QFETCH(QString, message);

    const QString source = m_work + '/' + input;
    if (content == "sine") {
        QVERIFY(AudioFixtures::writeSineWav(source));
    } else if (content == "cut") {
        // With faststart the index stands at the front of the file and survives the cut, so the
        // file still opens and fails only while being read. With the index at the end, the cut
        // would remove it.
        QVERIFY(AudioFixtures::makeSine(source, {"-c:a", "aac", "-movflags", "+faststart"}, 3.0));
        QByteArray bytes = AudioFixtures::readAll(source);
        bytes.chop(bytes.size() / 2);
        QVERIFY(writeFile(source, bytes));
    } else if (!content.isEmpty())
        QVERIFY(writeFile(source, content));
    const QString profilePath = dataFolder() + QStringLiteral("Profile/quick.zvs");
    QVERIFY(writeFile(profilePath, profile));
    QVERIFY(writeSettings(profileKey.isEmpty() ? QString() : profilePath));
    // An older output of the name stays as it is.
    const QString output = source.chopped(4) + QStringLiteral(".mp3");
    QVERIFY(writeFile(output, "older output"));

    // The temporary folder serves as a PATH without lame; the null string keeps the inherited one.
    const Run r = runTandrel({source}, withoutLame ? m_dir->path() : QString());
    QCOMPARE(r.exitCode, 1);
    // QString::arg would not do here, as it fills the lowest marker present: in the "lame gives
    // up" row, which has no %1, the source would land in %3. The lame path is looked up on the
    // test's own PATH, which the child inherits in that row.
    QCOMPARE(r.messages, QString(message)
                             .replace("%1", source)
                             .replace("%3", output)
                             .replace("%4", QStandardPaths::findExecutable("lame")));
    QCOMPARE(AudioFixtures::readAll(output), QByteArray("older output"));
    QCOMPARE(leftovers(m_work), QStringList());
}

// The entries stand in the order the playlist must have: a folder's own files first, then each
// sub-folder with everything below it.
void TestTandrel::folderPlaylist_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<bool>("playlistKey");
    QTest::addColumn<QStringList>("entries"); // relative to the folder
    QTest::newRow("folder only, own playlist folder")
        << "-ZVT" << true << QStringList{"a.wav", "b.mp3", "c.ogg", "d.M4A"};
    QTest::newRow("with sub-folders, default playlist folder")
        << "-ZVTSubDir" << false
        << QStringList{"a.wav",        "b.mp3",          "c.ogg",       "d.M4A",
                       "Teil 1/e.wav", "Teil 1/x/g.mp3", "Teil 2/f.aac"};
}

void TestTandrel::folderPlaylist() {
    QFETCH(QString, option);
    QFETCH(bool, playlistKey);
    QFETCH(QStringList, entries);
    // A name that is a whole list of folders for a careless split, and a command for a shell.
    const QString folder = m_work + QStringLiteral("/Alben; $(rm) \"x\"");
    // The files are created out of order, so the playlist order cannot come from creation. Their
    // content is no sound at all, so the listing must go by extension; "notiz.txt" and "h.flac"
    // have to stay out.
    for (const QString &name :
         QStringList{"d.M4A", "c.ogg", "b.mp3", "a.wav", "notiz.txt", "Teil 1/e.wav",
                     "Teil 1/x/g.mp3", "Teil 2/f.aac", "Teil 2/h.flac"})
        QVERIFY(writeFile(folder + '/' + name, "x"));
    const QString own = m_dir->path() + QStringLiteral("/Listen/");
    QVERIFY(QDir().mkpath(own));
    QVERIFY(writeSettings(m_profile, playlistKey ? own : QString()));
    const QString playlistFolder = playlistKey ? own : dataFolder() + QStringLiteral("Playlist/");
    const QString playlist = playlistFolder + QStringLiteral("Alben; $(rm) \"x\".zvt");
    QVERIFY(writeFile(playlist, "an older playlist\n"));

    // The folder is passed with a trailing slash, which must neither empty the playlist's name nor
    // double the slash in the entries.
    const Run r = runTandrel({option, folder + '/'});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.messages, QStringLiteral("Information: Playliste \"Alben; $(rm) \"x\".zvt\" "
                                        "gespeichert in \"%1\".\n")
                             .arg(QDir::cleanPath(playlistFolder)));
    QStringList expected;
    for (const QString &entry : entries)
        expected << folder + '/' + entry;
    // The last line is 1 for four entries as well as for seven, so it is not their count.
    expected << QStringLiteral("1");
    QCOMPARE(lines(playlist), expected);
    QCOMPARE(leftovers(playlistFolder), QStringList());
}

void TestTandrel::folderWithoutSoundFiles() {
    const QString folder = m_work + QStringLiteral("/Leer");
    QVERIFY(writeFile(folder + QStringLiteral("/notiz.txt"), "x"));
    // This sound file lies one level down, where "-ZVT" must not look; with "-ZVTSubDir" it would
    // be found.
    QVERIFY(writeFile(folder + QStringLiteral("/Unter/a.wav"), "x"));
    const Run r = runTandrel({QStringLiteral("-ZVT"), folder});
    // Finding nothing is reported as information and still ends with 0.
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.messages,
             QStringLiteral("Information: Keine Sounddateien in dem Ordner \"%1\" gefunden!\n")
                 .arg(folder));
    // init removed the data folder, so the list is empty whether the program created no playlist
    // folder or left it empty.
    QCOMPARE(QDir(dataFolder() + QStringLiteral("Playlist")).entryList(QDir::Files), QStringList());
}

void TestTandrel::playlistWithoutFolder() {
    // The option stands alone, without the folder it needs, which must end with 1 and write no
    // playlist.
    const Run r = runTandrel({QStringLiteral("-ZVTSubDir")});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.messages, QStringLiteral("Fehler: Es wurden keinen Parameter Übergeben!\n"));
    QCOMPARE(QDir(dataFolder() + QStringLiteral("Playlist")).entryList(QDir::Files), QStringList());
}

// The guiless main gives the test process only a QCoreApplication, so it needs no display itself.
// The moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestTandrel)
#include "tst_tandrel.moc"
