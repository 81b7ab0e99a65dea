#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "playlists/playlistfiles.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A file list with its playlist files over a temporary folder holding sound files.
struct Fixture {
    QTemporaryDir dir;
    RecordingPrompter prompter;
    TSettingsRecord settings;
    TOrdnerVerwaltung folders;
    TProgramFlags flags;
    TFileList list{prompter, settings.options};
    TPlaylistFiles files{list, settings, folders, flags, prompter};
    QString music;   // folder of the sound files
    QStringList wav; // "Über uns.wav", "Lied mit Blanks.wav", "Rock/Ärger & Co.wav",
                     // "Er sagt \"Hallo\"; ja.wav"

    Fixture() {
        // List order is playlist order; sorting would hide what a reader did.
        settings.options.fileListResort = false;
        music = dir.filePath(QString::fromUtf8("Musik Sammlung")) + "/";
        folders.playlistFolder = dir.filePath("Listen") + "/";
        folders.lastPlaylistFolder = folders.playlistFolder;
        QDir().mkpath(music + "Rock");
        QDir().mkpath(folders.playlistFolder);
        const QList<QPair<QString, double>> made{{QString::fromUtf8("Über uns.wav"), 1.0},
                                                 {"Lied mit Blanks.wav", 2.0},
                                                 {QString::fromUtf8("Rock/Ärger & Co.wav"), 0.5},
                                                 {"Er sagt \"Hallo\"; ja.wav", 0.2}};
        for (const auto &[name, seconds] : made) {
            wav << music + name;
            AudioFixtures::writeSineWav(wav.last(), seconds, 8000, 1);
        }
    }
    QString playlist(const QString &name) const { return folders.playlistFolder + name; }
    QStringList rows() const {
        QStringList r;
        for (int i = 0; i < list.rowCount(); ++i)
            r << list.fullPath(i);
        return r;
    }
    // Every column of every row, for comparing a list with its reloaded self.
    QStringList rowTexts() const {
        QStringList r;
        for (int i = 0; i < list.rowCount(); ++i) {
            QStringList cols;
            for (int c = 0; c < FileListColumnCount; ++c)
                cols << list.columnText(i, c);
            r << cols.join('|');
        }
        return r;
    }
    bool write(const QString &path, const QByteArray &bytes) const {
        return AudioFixtures::writeAll(path, bytes);
    }
};

} // namespace

class TestPlaylistFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { NumberFormat::installProcessDefault(); }
    void roundTrip_data();
    void roundTrip();
    void foreignFiles_data();
    void foreignFiles();
    void importQuestionAndRecentList();
    void indexLineSelects();
    void listQuestionBeforeLoad();
    void handedOverFiles_data();
    void handedOverFiles();
    void badInput_data();
    void badInput();
    void missingPlaylist();
    void saveIntoMissingFolder();
    void saveIntoProtectedFolder();
    void nameFollowsTheList();
    void newSaveAndErase();
    void recentClickDropsFailures();
    void autoList();
    void commandLine();
};

void TestPlaylistFiles::roundTrip_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("relative");
    for (const char *ext : {"zvt", "m3u", "pls", "csv", "txt"}) {
        for (bool relative : {false, true}) {
            const QString name = QString::fromUtf8("Meine Liste ä.") + ext;
            QTest::addRow("%s %s", ext, relative ? "relative" : "absolute") << name << relative;
        }
    }
}

void TestPlaylistFiles::roundTrip() {
    QFETCH(QString, name);
    QFETCH(bool, relative);
    Fixture f;
    QVERIFY(f.dir.isValid());
    f.settings.options.savePlaylistwithRelativePath = relative;
    QCOMPARE(f.list.AddFilesToFileList(f.wav), 0);
    QCOMPARE(f.list.rowCount(), 4);
    f.list.unmarkAll();
    f.list.setMarked(2, true);
    const QStringList before = f.rowTexts();

    const QString path = f.playlist(name);
    QVERIFY(f.files.PlayListToSave(path));
    QCOMPARE(f.files.lastPlaylistName().name(), path);
    const QString text = QString::fromUtf8(AudioFixtures::readAll(path));
    QCOMPARE(text.contains(f.music), !relative);
    if (relative)
        QVERIFY2(text.contains(QString::fromUtf8("../Musik Sammlung/Rock/Ärger & Co.wav")),
                 qPrintable(text));

    f.list.FileListClear();
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt"));
    QVERIFY(f.files.PlayList_Load_Import_Check(path, true, false, true));
    QCOMPARE(f.rowTexts(), before);
    QVERIFY2(f.prompter.shown.isEmpty(), qPrintable(f.prompter.shown.value(0).text));
    QCOMPARE(f.settings.lastOpenPlayLists, QStringList{path});
    if (name.endsWith("zvt")) {
        QCOMPARE(f.list.markedRows(), QList<int>{2}); // the index line
        QCOMPARE(f.folders.lastPlaylistFolder, f.folders.playlistFolder);
    }
    // A .txt is written in the own format, but read back by the scanner: not a playlist
    // kind, so the name does not follow it.
    if (name.endsWith("txt"))
        QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt*"));
    else
        QCOMPARE(f.files.lastPlaylistName().name(), path);
}

void TestPlaylistFiles::foreignFiles_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<int>>("expected"); // indexes into the fixture's files
    QTest::addColumn<int>("missing");         // entries the list reports as not found

    // Written the way the players write them: paths relative to the list's folder, a file
    // URL, a stream, comments, CR LF line ends.
    const QByteArray m3u = "#EXTM3U\r\n"
                           "# Erstellt von einem Player\r\n"
                           "#EXTINF:1,Unbekannt - \xc3\x9c"
                           "ber uns\r\n"
                           "../Musik Sammlung/\xc3\x9c"
                           "ber uns.wav\r\n"
                           "#EXTINF:2,AC/DC - Lied mit Blanks.wav\r\n"
                           "file:///@MUSIC@Lied%20mit%20Blanks.wav\r\n"
                           "#EXTINF:-1,Radio\r\n"
                           "http://radio.example/live.mp3\r\n"
                           "@MUSIC@Rock/\xc3\x84rger &amp; Co.wav\r\n";
    QTest::newRow("extended m3u") << "fremd.m3u" << m3u << QList<int>{0, 1, 2} << 0;
    // Latin-1 bytes, Title and Length keys, entries not in number order.
    const QByteArray pls = "[playlist]\n"
                           "NumberOfEntries=3\n"
                           "File2=@MUSIC@Lied mit Blanks.wav\n"
                           "Title2=Lied mit Blanks\n"
                           "Length2=2\n"
                           "File1=@MUSIC@\xdc"
                           "ber uns.wav\n"
                           "Title1=\xdc"
                           "ber uns\n"
                           "Length1=1\n"
                           "File3=C:\\Musik\\Alt.mp3\n"
                           "Title3=Alt\n"
                           "Length3=-1\n"
                           "Version=2\n";
    QTest::newRow("pls version 2") << "fremd.pls" << pls << QList<int>{1, 0} << 1;
    // A spreadsheet's export: commas, a header, quotes only where needed.
    const QByteArray csv = "Nr,Titel,Datei,Dauer\r\n"
                           "1,Lied mit Blanks,@MUSIC@Lied mit Blanks.wav,0:02\r\n"
                           "2,\"Er sagt \"\"Hallo\"\"; ja\",\"@MUSIC@Er sagt \"\"Hallo\"\"; "
                           "ja.wav\",0:00\r\n";
    QTest::newRow("csv") << "fremd.csv" << csv << QList<int>{1, 3} << 0;
    const QByteArray notes = "Meine Lieblingslieder:\n"
                             "- Rock/\xc3\x84rger & Co.wav (aus dem Ordner)\n"
                             "- @MUSIC@\xc3\x9c"
                             "ber uns.wav, sehr gut\n"
                             "Ende.\n";
    // "Rock/..." starts with a folder name: it is taken from the root and not found.
    QTest::newRow("any text") << "notizen.txt" << notes << QList<int>{0} << 1;
}

void TestPlaylistFiles::foreignFiles() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QList<int>, expected);
    QFETCH(int, missing);
    Fixture f;
    content.replace("@MUSIC@", f.music.toUtf8());
    const QString path = f.playlist(name);
    QVERIFY(f.write(path, content));
    for (int i = 0; i < missing; ++i)
        f.prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false)); // "OK", go on
    QVERIFY(f.files.PlayList_Load_Import_Check(path, true, false, true));
    QStringList want;
    for (int i : expected)
        want << f.wav.at(i);
    QCOMPARE(f.rows(), want);
    QCOMPARE(f.prompter.shown.size(), missing);
    for (const auto &shown : f.prompter.shown)
        QVERIFY2(shown.text.contains("nicht gefunden"), qPrintable(shown.text));
    if (name.endsWith("pls"))
        QVERIFY(f.prompter.shown.first().text.contains("C:\\Musik\\Alt.mp3"));
}

void TestPlaylistFiles::importQuestionAndRecentList() {
    Fixture f;
    const QString path = f.playlist("frage.m3u");
    QVERIFY(f.write(path, (f.wav.at(0) + "\n" + f.wav.at(1) + "\n" + f.wav.at(0) + "\n").toUtf8()));
    f.prompter.yesNoAnswers.enqueue(false);
    QVERIFY(f.files.PlayList_Load_Import_Check(path, true, true, true));
    QCOMPARE(f.prompter.questions(), QStringList{"3 Dateien gefunden!\rJetzt hinzufügen?"});
    QCOMPARE(f.list.rowCount(), 0);
    QVERIFY(f.settings.lastOpenPlayLists.isEmpty());

    // Chosen with "Alle Dateien": imported, but no recent entry.
    f.files.setLastFilterIndex(TPlaylistFiles::allFilesFilter);
    QVERIFY(f.files.PlayList_Load_Import_Check(path, true, true, true));
    QCOMPARE(f.rows(), (QStringList{f.wav.at(0), f.wav.at(1)})); // the twin is not added
    QVERIFY(f.settings.lastOpenPlayLists.isEmpty());
    f.files.setLastFilterIndex(2);
    f.list.FileListClear();
    QVERIFY(f.files.PlayList_Load_Import_Check(path, true, false, true));
    QCOMPARE(f.settings.lastOpenPlayLists, QStringList{path});
}

void TestPlaylistFiles::indexLineSelects() {
    Fixture f;
    f.list.AddFilesToFileList(f.wav.mid(0, 3));
    f.list.unmarkAll();
    f.list.setMarked(0, true);
    const QString path = f.playlist("drei.zvt");
    QVERIFY(f.files.PlayListToSave(path));
    QVERIFY(QString::fromUtf8(AudioFixtures::readAll(path)).endsWith("\n1\n"));
    f.list.FileListClear();
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    QCOMPARE(f.list.markedRows(), QList<int>{1}); // index 1 of the file: the second row

    // Appended behind one row: the index counts from the rows already there.
    f.list.FileListClear();
    f.list.AddFilesToFileList({f.wav.at(3)});
    f.prompter.yesNoAnswers.enqueue(false); // keep the row
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    QCOMPARE(f.list.rowCount(), 4);
    QCOMPARE(f.list.markedRows(), QList<int>{2});

    // An index beyond the rows leaves the selection as it is.
    QVERIFY(f.write(path, (f.wav.at(0) + "\n99\n").toUtf8()));
    f.list.FileListClear();
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    QCOMPARE(f.list.markedRows(), QList<int>{0});
}

void TestPlaylistFiles::listQuestionBeforeLoad() {
    Fixture f;
    const QString path = f.playlist("zwei.zvt");
    QVERIFY(f.write(path, (f.wav.at(0) + "\n" + f.wav.at(1) + "\n1\n").toUtf8()));
    f.list.AddFilesToFileList({f.wav.at(0), f.wav.at(3)});
    const QString question = "Es sind schon Einträge in der Dateiliste vorhanden!\rSollen die "
                             "vorhanden Einträge entfernt werden?\r\r(Klicken Sie auf [Nein] um "
                             "die neuen Einträge hinzuzufügen.)";
    f.prompter.yesNoAnswers.enqueue(false);
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    QCOMPARE(f.prompter.questions(), QStringList{question});
    // Appended, the listed file not twice; the name is not the file's and carries "*".
    QCOMPARE(f.rows(), (QStringList{f.wav.at(0), f.wav.at(3), f.wav.at(1)}));
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt*"));
    QVERIFY(f.files.selectedPlaylist().isEmpty());

    f.prompter.yesNoAnswers.enqueue(true);
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    QCOMPARE(f.rows(), (QStringList{f.wav.at(0), f.wav.at(1)}));
    QCOMPARE(f.files.lastPlaylistName().name(), path);
    QCOMPARE(f.files.selectedPlaylist(), path);
}

void TestPlaylistFiles::handedOverFiles_data() {
    QTest::addColumn<QList<int>>("present"); // rows before, as indexes into the files
    QTest::addColumn<bool>("answer");        // to the list's question
    QTest::addColumn<QList<int>>("expected");

    QTest::newRow("empty list, no question") << QList<int>() << false << QList<int>{1, 2};
    QTest::newRow("rows stay") << QList<int>{0, 1} << false << QList<int>{0, 1, 2};
    QTest::newRow("rows go") << QList<int>{0, 3} << true << QList<int>{1, 2};
}

// The tag search hands its ticked files over: the list asks first, as a playlist load does.
void TestPlaylistFiles::handedOverFiles() {
    QFETCH(QList<int>, present);
    QFETCH(bool, answer);
    QFETCH(QList<int>, expected);

    Fixture f;
    QStringList before;
    for (const int i : present)
        before << f.wav.at(i);
    f.list.AddFilesToFileList(before);
    f.prompter.yesNoAnswers.enqueue(answer);
    f.files.addFilesAsked({f.wav.at(1), f.wav.at(2)});
    QCOMPARE(f.prompter.questions().size(), present.isEmpty() ? 0 : 1);
    QStringList rows;
    for (const int i : expected)
        rows << f.wav.at(i);
    QCOMPARE(f.rows(), rows);
    QVERIFY(f.files.lastPlaylistName().name().endsWith(QLatin1Char('*')));
}

void TestPlaylistFiles::badInput_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<quint32>>("answers"); // to the list's questions, in order
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("shown");   // beginnings of the messages, in order
    QTest::addColumn<QList<int>>("expected"); // rows, as indexes into the fixture's files

    QByteArray binary(4096, '\0');
    QRandomGenerator gen(7);
    for (char &c : binary)
        c = char(gen.bounded(256));
    binary[100] = '\0';
    const quint32 go = messageDlgPLResult(2, false);
    const quint32 stop = messageDlgPLResult(1, false);
    const QString notFound = "Datei \"";
    const QString empty = "Playliste enthält keine Daten!";

    QTest::newRow("empty zvt") << "leer.zvt" << QByteArray() << QList<quint32>{} << false
                               << QStringList{empty} << QList<int>{};
    QTest::newRow("only index line") << "index.zvt" << QByteArray("3\n") << QList<quint32>{}
                                     << false << QStringList{empty} << QList<int>{};
    QTest::newRow("empty m3u") << "leer.m3u" << QByteArray() << QList<quint32>{} << false
                               << QStringList{} << QList<int>{};
    QTest::newRow("binary zvt") << "binaer.zvt" << binary << QList<quint32>{stop} << true
                                << QStringList{notFound} << QList<int>{};
    QTest::newRow("binary pls") << "binaer.pls" << binary << QList<quint32>{} << false
                                << QStringList{} << QList<int>{};
    const QByteArray longLine = "/x/" + QByteArray(100 * 1024, 'a') + ".mp3\n";
    QTest::newRow("100 kB line zvt")
        << "lang.zvt" << QByteArray(longLine + "@0@\n1\n") << QList<quint32>{go} << true
        << QStringList{notFound} << QList<int>{0};
    QTest::newRow("100 kB line m3u")
        << "lang.m3u" << QByteArray("#EXTM3U\n" + longLine + "@0@\n") << QList<quint32>{go} << true
        << QStringList{notFound} << QList<int>{0};
    QTest::newRow("missing, twins and a folder")
        << "gemischt.zvt" << QByteArray("@0@\n/nirgends/weg.wav\n@0@\n@MUSIC@Rock\n@1@\n\n1\n")
        << QList<quint32>{go, go} << true
        << QStringList{notFound, "Fehler beim Öffnen des Soundfiles."} << QList<int>{0, 1};
    QTest::newRow("climbing above the root")
        << "hoch.zvt" << QByteArray(QByteArray("../").repeated(40) + "@0@" + "\n1\n")
        << QList<quint32>{} << true << QStringList{} << QList<int>{0};
    QTest::newRow("windows entries")
        << "windows.zvt" << QByteArray("C:\\Musik\\a.mp3\n..\\b.mp3\n@1@\n1\n")
        << QList<quint32>{go, go} << true << QStringList{notFound, notFound} << QList<int>{1};
}

void TestPlaylistFiles::badInput() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QList<quint32>, answers);
    QFETCH(bool, result);
    QFETCH(QStringList, shown);
    QFETCH(QList<int>, expected);
    Fixture f;
    content.replace("@MUSIC@", f.music.toUtf8());
    // "../" steps above the root: the file's path without its leading "/".
    content.replace("/@0@", f.wav.at(0).toUtf8());
    content.replace("@0@", f.wav.at(0).toUtf8());
    content.replace("@1@", f.wav.at(1).toUtf8());
    if (name == "hoch.zvt")
        content = QByteArray("../").repeated(40) + f.wav.at(0).mid(1).toUtf8() + "\n1\n";
    const QString path = f.playlist(name);
    QVERIFY(f.write(path, content));
    for (quint32 a : answers)
        f.prompter.messageDlgPLAnswers.enqueue(a);

    QCOMPARE(f.files.PlayList_Load_Import_Check(path, true, false, true), result);
    QStringList want;
    for (int i : expected)
        want << f.wav.at(i);
    QCOMPARE(f.rows(), want);
    QCOMPARE(f.prompter.shown.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i)
        QVERIFY2(f.prompter.shown.at(i).text.startsWith(shown.at(i)),
                 qPrintable(f.prompter.shown.at(i).text.left(200)));
    QVERIFY(f.prompter.messageDlgPLAnswers.isEmpty());
    // A failed load is no recent playlist, and the file is left as it was.
    QCOMPARE(f.settings.lastOpenPlayLists.contains(path), result);
    QCOMPARE(AudioFixtures::readAll(path), content);
}

void TestPlaylistFiles::missingPlaylist() {
    Fixture f;
    QVERIFY(!f.files.PlayList_Load_Import_Check(f.playlist("weg.m3u"), true, true, true));
    QCOMPARE(f.prompter.errors(),
             QStringList{"Datei \"" + f.playlist("weg.m3u") + "\" nicht gefunden!"});
    // The automatic list is absent on a first start: no message.
    QVERIFY(!f.files.PlayList_Load_Import_Check(f.files.autoListPath(), false, false, false));
    QCOMPARE(f.prompter.shown.size(), 1);
    // A folder is no playlist.
    QVERIFY(!f.files.PlayList_Load_Import_Check(f.music, true, true, true));
    QCOMPARE(f.prompter.errors().size(), 2);

    // A file far larger than any playlist is not read (sparse: no disk space used).
    const QString huge = f.playlist("riesig.m3u");
    QFile file(huge);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(MaxPlaylistBytes + 1));
    file.close();
    QVERIFY(!f.files.PlayList_Load_Import_Check(huge, true, true, true));
    QCOMPARE(f.prompter.errors().last(),
             "Datei \"" + huge + "\" ist zu groß für eine Playliste (mehr als 64 MB)!");
    QCOMPARE(f.list.rowCount(), 0);
    QVERIFY(f.settings.lastOpenPlayLists.isEmpty());
}

void TestPlaylistFiles::saveIntoProtectedFolder() {
    Fixture f;
    f.list.AddFilesToFileList({f.wav.at(0)});
    const QString path = f.playlist("alt.zvt");
    QVERIFY(f.write(path, "vorher\n"));
    FolderGuards::WriteProtectedFolder guard(f.folders.playlistFolder);
    if (!guard.ok())
        QSKIP("needs root to make a folder refuse writes");
    QVERIFY(!f.files.PlayListToSave(path));
    QCOMPARE(f.prompter.errors().size(), 1);
    QVERIFY2(f.prompter.errors().first().startsWith("Playliste kann nicht gespeichert werden!\r\"" +
                                                    path + "\"\r"),
             qPrintable(f.prompter.errors().first()));
    QCOMPARE(AudioFixtures::readAll(path), QByteArray("vorher\n"));
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt*"));
}

void TestPlaylistFiles::saveIntoMissingFolder() {
    Fixture f;
    f.list.AddFilesToFileList({f.wav.at(0)});
    const QString before = f.files.lastPlaylistName().name();
    const QString folder = f.dir.filePath("fehlt") + "/";
    QVERIFY(!f.files.PlayListToSave(folder + "x.m3u"));
    QCOMPARE(f.prompter.errors(),
             QStringList{"Playliste kann nicht gespeichert werden!\rOrdner \"" + folder +
                         "\" nicht gefunden."});
    QCOMPARE(f.files.lastPlaylistName().name(), before);
    QVERIFY(!QFile::exists(folder));
}

void TestPlaylistFiles::nameFollowsTheList() {
    Fixture f;
    const QString path = f.playlist("name.zvt");
    QVERIFY(f.write(path, (f.wav.at(0) + "\n/nirgends/x.wav\n1\n").toUtf8()));
    f.prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false));
    QVERIFY(f.files.PlayList_Load_Import_Check(path, false, false, true));
    // A missing entry: the list differs from the file.
    QCOMPARE(f.files.lastPlaylistName().name(), path + "*");
    QVERIFY(f.files.PlayListToSave(path));
    QCOMPARE(f.files.lastPlaylistName().name(), path);
    f.list.AddFilesToFileList({f.wav.at(1)});
    QCOMPARE(f.files.lastPlaylistName().name(), path + "*");
    f.list.FileListClear();
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt"));
    QVERIFY(f.files.selectedPlaylist().isEmpty());
}

void TestPlaylistFiles::newSaveAndErase() {
    Fixture f;
    int asked = 0;
    QString answer;
    const auto ask = [&] {
        ++asked;
        return answer;
    };
    f.list.AddFilesToFileList(f.wav.mid(0, 2));
    // Unnamed: Save goes to Save As; a cancelled dialog saves nothing.
    QVERIFY(!f.files.PlaylistSaveExecute(ask));
    QCOMPARE(asked, 1);
    answer = f.dir.filePath("Woanders/neu.pls");
    QDir().mkpath(f.dir.filePath("Woanders"));
    QVERIFY(f.files.PlaylistSaveExecute(ask));
    QCOMPARE(f.folders.lastPlaylistFolder, f.dir.filePath("Woanders") + "/");
    QCOMPARE(f.files.lastPlaylistName().name(), answer);
    QVERIFY(AudioFixtures::readAll(answer).startsWith("[playlist]\nPlaylistName=neu\n"));

    // Named and changed: Save writes the file without asking for a name.
    f.list.AddFilesToFileList({f.wav.at(2)});
    QVERIFY(f.files.lastPlaylistName().isChanged());
    QVERIFY(f.files.PlaylistSaveExecute(ask));
    QCOMPARE(asked, 2);
    QVERIFY(AudioFixtures::readAll(answer).contains("NumberOfEntries=3"));
    QVERIFY(!f.files.lastPlaylistName().isChanged());

    // New: the question comes only for a changed list; Yes whose save is cancelled keeps it.
    f.list.AddFilesToFileList({f.wav.at(3)});
    f.prompter.yesNoAnswers.enqueue(true);
    f.files.lastPlaylistName().LastPlaylistName_Add_and_Set(f.playlist("ohne Namen.zvt*"), 0);
    answer.clear();
    f.files.PlaylistNewExecute(ask);
    QCOMPARE(f.prompter.questions(), QStringList{"Aktuelle Playliste wurde geändert!\rSoll diese "
                                                 "nun noch gespeichert werden?"});
    QCOMPARE(f.list.rowCount(), 4);
    // A list that may not be emptied (the tag editor kept its edits) keeps its rows and
    // stays the changed playlist.
    f.list.setClearGuard([] { return false; });
    f.prompter.yesNoAnswers.enqueue(false);
    f.files.PlaylistNewExecute(ask);
    QCOMPARE(f.list.rowCount(), 4);
    QVERIFY(f.files.lastPlaylistName().isChanged());
    f.list.setClearGuard({});
    f.prompter.yesNoAnswers.enqueue(false);
    f.files.PlaylistNewExecute(ask);
    QCOMPARE(f.list.rowCount(), 0);
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt"));
    f.files.PlaylistNewExecute(ask); // unchanged: no question
    QCOMPARE(f.prompter.questions().size(), 3);

    // Erase deletes the selected playlist after the question.
    const QString pls = f.dir.filePath("Woanders/neu.pls");
    QVERIFY(f.files.PlayList_Load_Import_Check(pls, false, false, true));
    QCOMPARE(f.files.selectedPlaylist(), pls);
    f.prompter.yesNoAnswers.enqueue(false);
    QVERIFY(!f.files.PlaylistEraseExecute());
    QCOMPARE(f.prompter.questions().last(), QString("Playliste \"neu.pls\" wirklich löschen?"));
    QVERIFY(QFile::exists(pls));
    f.prompter.yesNoAnswers.enqueue(true);
    QVERIFY(f.files.PlaylistEraseExecute());
    QVERIFY(!QFile::exists(pls));
    QVERIFY(f.files.selectedPlaylist().isEmpty());
    QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt"));
    QCOMPARE(f.list.rowCount(), 3);           // the rows stay
    QVERIFY(!f.files.PlaylistEraseExecute()); // nothing selected: no question
    QCOMPARE(f.prompter.questions().size(), 5);
}

void TestPlaylistFiles::recentClickDropsFailures() {
    Fixture f;
    const QString good = f.playlist("gut.zvt");
    const QString gone = f.playlist("weg.zvt");
    const QString empty = f.playlist("leer.zvt");
    QVERIFY(f.write(good, (f.wav.at(0) + "\n1\n").toUtf8()));
    QVERIFY(f.write(empty, QByteArray()));
    f.settings.lastOpenPlayLists = {gone, empty, good};
    QVERIFY(!f.files.PlayList_MRUClick(gone));
    QVERIFY(!f.files.PlayList_MRUClick(empty));
    QVERIFY(f.files.PlayList_MRUClick(good));
    QCOMPARE(f.settings.lastOpenPlayLists, QStringList{good}); // not moved, not twice
    QCOMPARE(f.prompter.errors().size(), 1);
    QCOMPARE(f.prompter.infos(), QStringList{"Playliste enthält keine Daten!"});
}

void TestPlaylistFiles::autoList() {
    Fixture f;
    f.list.AddFilesToFileList(f.wav);
    f.list.unmarkAll();
    f.list.setMarked(3, true);
    f.settings.options.savePlaylistwithRelativePath = true;
    const QString autoPath = f.folders.playlistFolder + "Zelvanore.zvt";
    QCOMPARE(f.files.autoListPath(), autoPath);

    // In CD mode the list of the last run is kept.
    f.flags.cdMode = true;
    QVERIFY(f.write(autoPath, "alt\n"));
    f.files.saveAutoList();
    QCOMPARE(AudioFixtures::readAll(autoPath), QByteArray("alt\n"));
    QVERIFY(!f.settings.options.savePlaylistwithRelativePath);

    f.settings.options.savePlaylistwithRelativePath = true;
    f.flags.cdMode = false;
    f.files.saveAutoList();
    QVERIFY(!f.settings.options.savePlaylistwithRelativePath);
    QCOMPARE(AudioFixtures::readAll(autoPath), ((f.wav.join('\n') + "\n3\n").toUtf8()));

    Fixture next; // the next run, on the same folders
    next.folders.playlistFolder = f.folders.playlistFolder;
    next.settings.options.fileListonRunLoad = false;
    next.files.loadAutoListAtStart();
    QCOMPARE(next.list.rowCount(), 0);
    next.settings.options.fileListonRunLoad = true;
    next.files.loadAutoListAtStart();
    QCOMPARE(next.rows(), f.wav);
    QCOMPARE(next.list.markedRows(), QList<int>{3});
    QVERIFY(next.settings.lastOpenPlayLists.isEmpty());
    QVERIFY(next.prompter.shown.isEmpty());

    // An empty list at close gives a file that loads silently into nothing.
    next.list.FileListClear();
    next.files.saveAutoList();
    next.list.FileListClear();
    next.files.loadAutoListAtStart();
    QCOMPARE(next.list.rowCount(), 0);
    QVERIFY(next.prompter.shown.isEmpty());
}

void TestPlaylistFiles::commandLine() {
    {
        Fixture f;
        // Two sound files, one given relative to the folder the program starts in.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(f.music);
        const bool loaded = f.files.openCommandLine({f.wav.at(1), "Rock/../Rock/Ärger & Co.wav"});
        QDir::setCurrent(cwd);
        QVERIFY(loaded);
        QCOMPARE(f.rows(), (QStringList{f.wav.at(1), f.wav.at(2)}));
        QVERIFY(!QFile::exists(f.files.commandLineListPath()));
        QCOMPARE(f.files.commandLineListPath(), f.folders.playlistFolder + "Temp Playlist.zvt");
        QCOMPARE(f.files.lastPlaylistName().name(), f.playlist("ohne Namen.zvt*"));
        QVERIFY(f.prompter.shown.isEmpty());
    }
    {
        Fixture f;
        const QString m3u = f.playlist("start.m3u");
        QVERIFY(f.write(m3u, (f.wav.at(0) + "\n").toUtf8()));
        QVERIFY(f.files.openCommandLine({m3u, f.wav.at(1)}));
        QCOMPARE(f.rows(), QStringList{f.wav.at(0)});
        QCOMPARE(f.files.lastPlaylistName().name(), m3u);
    }
    {
        Fixture f;
        QVERIFY(f.write(f.files.autoListPath(), (f.wav.at(3) + "\n1\n").toUtf8()));
        QVERIFY(!f.files.openCommandLine({}));
        QCOMPARE(f.rows(), QStringList{f.wav.at(3)});
    }
}

QTEST_GUILESS_MAIN(TestPlaylistFiles)
#include "tst_playlistfiles.moc"
