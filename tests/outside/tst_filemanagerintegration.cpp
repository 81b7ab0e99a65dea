// The action files, service menus and scripts that make file managers offer Tandrel's
// commands.
#include "outside/filemanagerintegration.h"
#include "support/audiofixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A stand-in for tandrel that writes each argument on a line of its own, and a line "--"
// after each run.
bool writeStandIn(const QString &path, const QString &record) {
    // The record's path stands in single quotes in the script, so it must not contain one itself.
    // Output is appended, which keeps the arguments of several runs in order: two runs with one
    // file each give "a", "--", "b", "--".
    const QByteArray script = "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" +
                              record.toUtf8() + "'; done\necho -- >> '" + record.toUtf8() + "'\n";
    // Adds the owner's execute permission to those the file already has, since the scripts start
    // it as a program.
    return AudioFixtures::writeAll(path, script) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

} // namespace

// Every test works in a new temporary folder and builds its own FileManagerIntegration from
// m_dataHome and m_tandrel. Only the script test puts a program at m_tandrel; the others install
// entries for a path where no file lies.
class TestFileManagerIntegration : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void entriesNameTheirCommands();
    void neverTheOpenerOfAType_data();
    void neverTheOpenerOfAType();
    void installAndRemove();
    void nautilusScriptPassesNamesAsTheyAre_data();
    void nautilusScriptPassesNamesAsTheyAre();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_dataHome;
    QString m_tandrel; // a path with a blank, a quote and a dollar sign
};

void TestFileManagerIntegration::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_dataHome = m_dir->filePath(QStringLiteral("share"));
    // The blank splits an unquoted word, the apostrophe ends a single-quoted one, and $HOME would
    // be expanded by a shell. A mistake in quoting therefore changes the path and shows up in the
    // tests.
    const QString bin = m_dir->filePath(QStringLiteral("Programme mit 'Quote' $HOME"));
    QVERIFY(QDir().mkpath(bin));
    m_tandrel = bin + QStringLiteral("/tandrel");
}

void TestFileManagerIntegration::entriesNameTheirCommands() {
    const FileManagerIntegration integration(m_dataHome, m_tandrel);
    QCOMPARE(integration.install(), QString());
    // desktop-file-validate knows only applications, links and folders; the action files
    // (Type=Action) and KDE's service menus (Type=Service) are checked by their keys.
    QCOMPARE(integration.actionPaths().size(), 4);
    // The order of the paths is the order of the commands: encoding, decoding, playlist, playlist
    // with sub-folders. The checks below pick their files by this position.
    const QString encode =
        QString::fromUtf8(AudioFixtures::readAll(integration.actionPaths().first()));
    QVERIFY(encode.startsWith(QStringLiteral("[Desktop Entry]\nType=Action\n"
                                             "Name=Mit Zelvanore nach MP3 encodieren\n")));
    QVERIFY(encode.contains(QStringLiteral("\nProfiles=main;\n\n[X-Action-Profile main]\n")));
    // The Exec line quotes the program: the file manager reads it back as one word.
    QVERIFY(encode.contains(QStringLiteral("Exec=\"") + QString(m_tandrel).replace('$', "\\\\$") +
                            QStringLiteral("\" %f\n")));
    QVERIFY(encode.contains(QStringLiteral("audio/x-wav;")));
    // Encoding to MP3 is not offered for files that are MP3 already.
    QVERIFY(!encode.contains(QStringLiteral("audio/mpeg")));
    const QString decode = QString::fromUtf8(AudioFixtures::readAll(integration.actionPaths()[1]));
    QVERIFY(decode.contains(QStringLiteral("\nMimeTypes=audio/mpeg;\n")));
    QVERIFY(decode.contains(QStringLiteral("\nName=Nach WAV decodieren\n")));
    const QString playlist =
        QString::fromUtf8(AudioFixtures::readAll(integration.actionPaths().last()));
    QVERIFY(playlist.contains(QStringLiteral("\nMimeTypes=inode/directory;\n")));
    QVERIFY(playlist.contains(QStringLiteral(" -ZVTSubDir %f\n")));
    // The last service menu holds both folder commands as two actions in one file, whereas the
    // action files hold one command each.
    const QString folders =
        QString::fromUtf8(AudioFixtures::readAll(integration.serviceMenuPaths().last()));
    QVERIFY(folders.startsWith(QStringLiteral("[Desktop Entry]\nType=Service\n"
                                              "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n")));
    QVERIFY(folders.contains(QStringLiteral("MimeType=inode/directory;\n")));
    QVERIFY(folders.contains(QStringLiteral("Actions=playlist;playlistSubDirs;\n")));
    QVERIFY(folders.contains(QStringLiteral("\n[Desktop Action playlistSubDirs]\n")));
    QVERIFY(folders.contains(QStringLiteral(" -ZVTSubDir %f\n")));
    QVERIFY(folders.contains(QStringLiteral("Name=Playliste für diesen Ordner erzeugen\n")));
}

// Installed commands never become what opens a sound file or a folder on a double click,
// not even where no other program is there for the type.
void TestFileManagerIntegration::neverTheOpenerOfAType_data() {
    QTest::addColumn<QString>("mimeType");
    QTest::newRow("WAV") << "audio/x-wav";
    QTest::newRow("MP3") << "audio/mpeg";
    QTest::newRow("Ogg") << "audio/ogg";
    QTest::newRow("folder") << "inode/directory";
}

void TestFileManagerIntegration::neverTheOpenerOfAType() {
    QFETCH(QString, mimeType);
    const FileManagerIntegration integration(m_dataHome, m_tandrel);
    QCOMPARE(integration.install(), QString());
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    QVERIFY2(!xdgMime.isEmpty(), "xdg-mime (xdg-utils) is missing");
    QProcess p;
    // The folders are redirected only for the child process. The test's own environment stays as
    // it is, and the integration gets its folder through the constructor.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_dir->path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_dataHome);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir->filePath(QStringLiteral("config")));
    p.setProcessEnvironment(env);
    p.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    QVERIFY(p.waitForFinished(30000));
    // An empty answer passes too, because only our program must not be named.
    QVERIFY2(!p.readAllStandardOutput().contains("tandrel"), qPrintable(mimeType));
}

void TestFileManagerIntegration::installAndRemove() {
    const FileManagerIntegration integration(m_dataHome, m_tandrel);
    QVERIFY(!integration.installed());
    QCOMPARE(integration.install(), QString());
    QVERIFY(integration.installed());
    QCOMPARE(integration.nautilusScriptPaths().first(),
             m_dataHome + QStringLiteral("/nautilus/scripts/Mit Zelvanore nach MP3 encodieren"));
    // The action files are left out of this check, which covers the service menus and the scripts.
    for (const QString &path : integration.serviceMenuPaths() + integration.nautilusScriptPaths())
        QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));
    QCOMPARE(integration.remove(), QString());
    QVERIFY(!integration.installed());
    // Each path is looked at by itself, since installed() alone would not tell which file had
    // stayed behind.
    for (const QString &path : integration.allPaths())
        QVERIFY(!QFileInfo::exists(path));

    // A folder that takes no file: nothing of the attempt is left.
    const QString other = m_dir->filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(other));
    // A plain file takes the place of a folder that install() needs, so creating anything below
    // "kio" fails.
    QVERIFY(AudioFixtures::writeAll(other + QStringLiteral("/kio"), "a file, not a folder"));
    const FileManagerIntegration blocked(other, m_tandrel);
    QVERIFY(!blocked.install().isEmpty());
    // Files written before the failing step must have been taken back as well.
    for (const QString &path : blocked.allPaths())
        QVERIFY(!QFileInfo::exists(path));
}

void TestFileManagerIntegration::nautilusScriptPassesNamesAsTheyAre_data() {
    QTest::addColumn<int>("command"); // index into fileManagerCommands()
    QTest::addColumn<QStringList>("expected");
    // If a shell evaluated this name, the touch in it would create the file ERTAPPT. The same text
    // is built again in the test function, and both must stay equal.
    const QString hostile = QStringLiteral("Lied; $(touch ERTAPPT) 'a' \"b\" `c`");
    // Encoding starts the program once for each file. The MP3 file, the folder and the missing
    // file of the selection are left out.
    QTest::newRow("encode") << 0 << QStringList{hostile + ".wav", "--", "b.ogg", "--"};
    // The upper-case extension must be recognised, and the other files are passed over.
    QTest::newRow("decode") << 1 << QStringList{"c.MP3", "--"};
    // The playlist commands take only the folder from the selection and put their option before
    // it.
    QTest::newRow("playlist") << 2 << QStringList{"-ZVT", hostile, "--"};
    QTest::newRow("playlist with sub-folders") << 3 << QStringList{"-ZVTSubDir", hostile, "--"};
}

void TestFileManagerIntegration::nautilusScriptPassesNamesAsTheyAre() {
    QFETCH(int, command);
    QFETCH(QStringList, expected);
    const QString record = m_dir->filePath(QStringLiteral("argv.txt"));
    QVERIFY(writeStandIn(m_tandrel, record));
    const FileManagerIntegration integration(m_dataHome, m_tandrel);
    QCOMPARE(integration.install(), QString());

    const QString files = m_dir->filePath(QStringLiteral("Auswahl"));
    const QString hostile = QStringLiteral("Lied; $(touch ERTAPPT) 'a' \"b\" `c`");
    QVERIFY(QDir().mkpath(files + '/' + hostile));
    QStringList selected;
    for (const QString &name : {hostile + ".wav", QStringLiteral("b.ogg"), QStringLiteral("c.MP3"),
                                hostile, QStringLiteral("fehlt.wav")}) {
        // "fehlt.wav" is never created but is still selected, and the folder with the hostile name
        // was made above.
        if (name != QLatin1String("fehlt.wav") && name != hostile)
            QVERIFY(AudioFixtures::writeAll(files + '/' + name, "x"));
        selected << files + '/' + name;
    }
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nautilus hands over the selected paths in this variable, one to a line, with a newline after
    // the last.
    env.insert(QStringLiteral("NAUTILUS_SCRIPT_SELECTED_FILE_PATHS"), selected.join('\n') + '\n');
    p.setProcessEnvironment(env);
    // A relative touch would create its file in this folder, which is where it is looked for at
    // the end.
    p.setWorkingDirectory(m_dir->path());
    p.start(integration.nautilusScriptPaths()[command], {});
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);

    QStringList got =
        QString::fromUtf8(AudioFixtures::readAll(record)).split('\n', Qt::SkipEmptyParts);
    // Takes the folder off each path, so "<files>/b.ogg" is compared as "b.ogg". Options and the
    // "--" lines do not contain it and stay unchanged.
    for (QString &line : got)
        line.remove(files + '/');
    QCOMPARE(got, expected);
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("ERTAPPT"))));
    QVERIFY(!QFileInfo::exists(files + QStringLiteral("/ERTAPPT")));
}

QTEST_GUILESS_MAIN(TestFileManagerIntegration)
#include "tst_filemanagerintegration.moc"
