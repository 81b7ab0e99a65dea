/*
 * Runs the desktop-entry writer, the mimeapps.list editor and the file-association chooser against
 * throwaway XDG folders, so the user's own settings stay out of reach. initTestCase() redirects
 * the environment once, and init() then empties those folders and builds a new chooser before each
 * test. The first tests feed plain strings and bytes to the writer and the editor. The later ones
 * call choose() and compare three things with each other: what xdg-mime answers, what
 * mimeapps.list contains and which previous handler the value store holds.
 */
#include "outside/desktopentry.h"
#include "outside/fileassociations.h"
#include "outside/uservaluestore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A missing or unreadable file gives an empty array, so a comparison with expected text fails,
// while a check that something is absent passes.
QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, because init() removes the whole data and config trees. A
// failing check here marks the running test as failed but returns only from this helper, not from
// its caller.
void writeFile(const QString &path, const QByteArray &bytes) {
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The desktop's own answer, asked without our reading of it.
QString xdgMimeDefault(const QString &type) {
    QProcess p;
    p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    // The text returned on a timeout can equal no desktop id, so the caller's comparison fails and
    // shows the cause.
    if (!p.waitForFinished(10000))
        return QStringLiteral("<timeout>");
    // The tool ends its answer with a newline, which would spoil an exact comparison with an id.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Looks a kind up by its extension label, spelt exactly as in the table, for example "MP3" or
// "OGG".
const AssociationKind &kindOf(const QString &extension) {
    for (const AssociationKind &kind : associationKinds())
        if (kind.extension == extension)
            return kind;
    // qFatal() ends the program, so an unknown label stops the whole run and no return value is
    // needed after the loop.
    qFatal("no kind %s", qPrintable(extension));
}

} // namespace

// The slots share the temporary root and the environment, but each starts from empty data and
// config folders. Slots ending in _data supply the rows for the slot of the same name.
class TestFileAssociations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void execQuoting_data();
    void execQuoting();
    void entryFile();
    void editList_data();
    void editList();
    void chooseOursThenNone();
    void previousHandlerComesBack();
    void failingCommandChangesNothing();
    void playlistType();

private:
    QTemporaryDir m_root;
    QString m_data;
    QString m_config;
    // Members are destroyed in reverse order of declaration, so m_associations goes before the
    // defaults and the store it was built from. Keep it declared after both.
    std::unique_ptr<UserValueStore> m_store;
    std::unique_ptr<XdgMimeDefaults> m_defaults;
    std::unique_ptr<FileAssociations> m_associations;
    // When not empty, the callback given to m_associations returns this text instead of writing
    // the desktop entry. That lets a test make this step fail.
    QString m_ensureError;
};

void TestFileAssociations::initTestCase() {
    m_data = m_root.filePath(QStringLiteral("data"));
    m_config = m_root.filePath(QStringLiteral("config"));
    // Set in the process environment, so both the code under test and the xdg-mime processes
    // started from here see the same folders.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config));
    // The generic freedesktop rules, not those of whatever desktop runs the tests.
    qunsetenv("XDG_CURRENT_DESKTOP");
    qunsetenv("DE");
    qunsetenv("KDE_FULL_SESSION");
    qunsetenv("GNOME_DESKTOP_SESSION_ID");
    // Points to a folder that these tests never fill, so programs installed on the machine cannot
    // turn up as handlers.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_root.filePath(QStringLiteral("system"))));
    m_store = std::make_unique<UserValueStore>();
}

void TestFileAssociations::init() {
    QDir(m_data).removeRecursively();
    QDir(m_config).removeRecursively();
    // The store is not under the folders removed above as far as this test relies on it, so each
    // kind's backup is deleted by key. A handler remembered by one test would otherwise show up as
    // entry 2 in the next.
    for (const AssociationKind &kind : associationKinds())
        m_store->remove(FileAssociations::backupKey(kind.extension));
    m_defaults = std::make_unique<XdgMimeDefaults>(m_config);
    m_ensureError.clear();
    // The callback reads m_ensureError when it is called, not when it is created, so a test may
    // set the text after init() has run.
    m_associations = std::make_unique<FileAssociations>(*m_defaults, *m_store, [this] {
        if (!m_ensureError.isEmpty())
            return m_ensureError;
        // xdg-mime passes over a default whose program does not exist.
        DesktopEntry entry{QCoreApplication::applicationFilePath(), associationMimeTypes()};
        return writeDesktopEntry(DesktopFolders::fromSystem().applicationsEntry(), entry, false);
    });
}

void TestFileAssociations::execQuoting_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec"); // as it stands in the file
    QTest::newRow("plain") << "/usr/bin/zelvanore"
                           << "/usr/bin/zelvanore";
    QTest::newRow("space") << "/opt/Mein Programm/zelvanore"
                           << "\"/opt/Mein Programm/zelvanore\"";
    // Two layers of escaping meet here. Quoting the argument turns the quote into backslash-quote,
    // and the desktop file's own string escaping then doubles that backslash, so two backslashes
    // stand before the quote in the file.
    QTest::newRow("space and quote") << "/tmp/a b\"c/zelvanore"
                                     << "\"/tmp/a b\\\\\"c/zelvanore\"";
    // By the same two layers one backslash in the path becomes two and then four, while the dollar
    // sign and the backtick each get two backslashes in front.
    QTest::newRow("dollar backtick backslash") << "/tmp/$x`y`\\z/zelvanore"
                                               << "\"/tmp/\\\\$x\\\\`y\\\\`\\\\\\\\z/zelvanore\"";
    // A percent sign starts a field code such as %F in an Exec line, so it is doubled. It needs no
    // quotes around the path.
    QTest::newRow("percent") << "/tmp/100%/zelvanore"
                             << "/tmp/100%%/zelvanore";
    // The apostrophe forces the quotes but is not escaped itself, and the umlaut stays as it is.
    QTest::newRow("apostrophe and umlaut") << "/home/jö/it's/zelvanore"
                                           << "\"/home/jö/it's/zelvanore\"";
}

// The Exec line carries the program path as one argument however it is spelt.
void TestFileAssociations::execQuoting() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(desktopExecArgument(path), exec);
    // The text is split into lines so that the whole Exec line must match, including the %F after
    // the program.
    const QString text = QString::fromUtf8(desktopEntryText(DesktopEntry{path, {}}));
    QVERIFY(text.split(QLatin1Char('\n'))
                .contains(QStringLiteral("Exec=") + exec + QStringLiteral(" %F")));
}

void TestFileAssociations::entryFile() {
    // The folder does not exist yet, so writeDesktopEntry() has to create it.
    const QString file = m_root.filePath(QStringLiteral("Schreibtisch/Zelvanore.desktop"));
    DesktopEntry entry{QStringLiteral("/tmp/a b\"c/zelvanore"),
                       {QStringLiteral("audio/mpeg"), QStringLiteral("audio/x-wav")}};
    QCOMPARE(writeDesktopEntry(file, entry, true), QString());
    // The entry was written with true as its last argument, and the file must then carry the
    // execute permission.
    QVERIFY(QFileInfo(file).isExecutable());
    const QByteArray expected = "[Desktop Entry]\n"
                                "Type=Application\n"
                                "Name=Zelvanore\n"
                                "Comment=Encodieren, Rippen, Normalisieren, Konvertieren, "
                                "Abspielen u.v.a.m\n"
                                "Exec=\"/tmp/a b\\\\\"c/zelvanore\" %F\n"
                                "Icon=zelvanore\n"
                                "MimeType=audio/mpeg;audio/x-wav;\n"
                                "Categories=AudioVideo;Audio;\n"
                                "Terminal=false\n";
    // Compared byte for byte, so the order of the keys, the semicolon closing each list and the
    // final newline all count.
    QCOMPARE(readAll(file), expected);
    const QString validator =
        QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    QVERIFY2(!validator.isEmpty(), "desktop-file-validate (desktop-file-utils) is missing");
    QProcess check;
    check.start(validator, {file});
    QVERIFY(check.waitForFinished(30000));
    const QByteArray said = check.readAllStandardOutput() + check.readAllStandardError();
    // The exit code and the text are both checked. A mere warning passes, and on failure the
    // validator's output becomes the test's message.
    QVERIFY2(check.exitCode() == 0 && !said.contains("error"), said.constData());
    // Written again over the old one, nothing else is left in the folder.
    QCOMPARE(writeDesktopEntry(file, entry, true), QString());
    // Hidden files are listed too, so that a temporary file with a leading dot would be noticed.
    QCOMPARE(QDir(QFileInfo(file).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Zelvanore.desktop")});
}

void TestFileAssociations::editList_data() {
    // The row holds the file before, the types whose default is dropped, the types for which our
    // id is added to or taken from the removed list, and the file after.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("dropDefaults");
    QTest::addColumn<QStringList>("removedAdd");
    QTest::addColumn<QStringList>("removedDrop");
    QTest::addColumn<QByteArray>("after");
    const QStringList mp3{QStringLiteral("audio/mpeg")};
    // Only the line in the default section goes. The same key under the added associations stays,
    // and so does the CR LF ending of the image/png line.
    QTest::newRow("drop default, others stay byte for byte")
        << QByteArray("# mine\n[Default Applications]\nimage/png=eog.desktop\r\n"
                      "audio/mpeg=zelvanore.desktop\n\n[Added Associations]\n"
                      "audio/mpeg=vlc.desktop;\n")
        << mp3 << QStringList{} << QStringList{}
        << QByteArray("# mine\n[Default Applications]\nimage/png=eog.desktop\r\n\n"
                      "[Added Associations]\naudio/mpeg=vlc.desktop;\n");
    // The input lacks a final newline and its last line is the one dropped. The new section must
    // still begin on a line of its own.
    QTest::newRow("removed section created at the end")
        << QByteArray("[Default Applications]\naudio/mpeg=zelvanore.desktop") << mp3 << mp3
        << QStringList{}
        << QByteArray("[Default Applications]\n[Removed Associations]\n"
                      "audio/mpeg=zelvanore.desktop;\n");
    // Our id is appended behind vlc.desktop in the existing line. A type without a line gets a new
    // one at the end of the section's entries, before the blank line that separates the next
    // section.
    QTest::newRow("added to an existing list and section")
        << QByteArray("[Removed Associations]\naudio/mpeg=vlc.desktop;\ntext/csv=x.desktop;\n\n"
                      "[Other]\nk=v\n")
        << QStringList{} << QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("audio/aac")}
        << QStringList{}
        << QByteArray("[Removed Associations]\naudio/mpeg=vlc.desktop;zelvanore.desktop;\n"
                      "text/csv=x.desktop;\naudio/aac=zelvanore.desktop;\n\n[Other]\nk=v\n");
    // audio/mpeg listed only our id, so its line disappears, whereas audio/aac keeps vlc.desktop.
    QTest::newRow("taken away, empty line dropped, other ids stay")
        << QByteArray("[Removed Associations]\naudio/mpeg=zelvanore.desktop;\n"
                      "audio/aac=vlc.desktop;zelvanore.desktop;\n")
        << QStringList{} << QStringList{}
        << QStringList{QStringLiteral("audio/mpeg"), QStringLiteral("audio/aac")}
        << QByteArray("[Removed Associations]\naudio/aac=vlc.desktop;\n");
    // The bytes ff fe are not valid UTF-8. They survive only if the editor works on bytes and does
    // not decode and re-encode the file.
    QTest::newRow("nothing to do keeps every byte")
        << QByteArray("[Default Applications]\n  audio/ogg = a.desktop\n\xff\xfe junk\n") << mp3
        << QStringList{} << mp3
        << QByteArray("[Default Applications]\n  audio/ogg = a.desktop\n\xff\xfe junk\n");
}

void TestFileAssociations::editList() {
    QFETCH(QByteArray, before);
    QFETCH(QStringList, dropDefaults);
    QFETCH(QStringList, removedAdd);
    QFETCH(QStringList, removedDrop);
    QFETCH(QByteArray, after);
    QCOMPARE(editMimeAppsList(before, dropDefaults, QStringLiteral("zelvanore.desktop"), removedAdd,
                              removedDrop),
             after);
}

// "mit Zelvanore" makes the program the desktop's default; "keine" takes it away again,
// though its entry still lists the type.
void TestFileAssociations::chooseOursThenNone() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QSKIP("xdg-mime (xdg-utils) is not installed");
    const AssociationKind &mp3 = kindOf(QStringLiteral("MP3"));
    AssociationChoice choice;
    QString error;
    QVERIFY(m_associations->choice(mp3, choice, error));
    // In these tests 0 stands for "keine", 1 for our program and 2 for another program.
    QCOMPARE(choice.selected, 0);

    QCOMPARE(m_associations->choose(mp3, 1), QString());
    QCOMPARE(xdgMimeDefault(QStringLiteral("audio/mpeg")), QStringLiteral("zelvanore.desktop"));
    QVERIFY(QFile::exists(m_data + QStringLiteral("/applications/zelvanore.desktop")));
    QVERIFY(m_associations->choice(mp3, choice, error));
    QCOMPARE(choice.selected, 1);
    QCOMPARE(choice.otherName, QString());

    QCOMPARE(m_associations->choose(mp3, 0), QString());
    QVERIFY(m_associations->choice(mp3, choice, error));
    QCOMPARE(choice.selected, 0);
    // The newline in the pattern matters. A line in the removed section ends in a semicolon, as
    // "audio/mpeg=zelvanore.desktop;", and is allowed to be there, while a default line has none.
    QVERIFY(!readAll(m_config + QStringLiteral("/mimeapps.list"))
                 .contains("audio/mpeg=zelvanore.desktop\n"));
    // Our own program is never kept as the previous one.
    QVERIFY(!m_store->value(FileAssociations::backupKey(QStringLiteral("MP3"))).isValid());
}

// Another program was the default: it is kept when ours takes over and when "keine" is
// chosen, and comes back as entry 2; the user's other lines stay.
void TestFileAssociations::previousHandlerComesBack() {
    if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty())
        QSKIP("xdg-mime (xdg-utils) is not installed");
    // The Exec program is "true", which exists on the search path, so xdg-mime does not pass over
    // this entry.
    writeFile(m_data + QStringLiteral("/applications/other.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=true %F\n"
              "MimeType=audio/ogg;audio/x-vorbis+ogg;\n");
    const QByteArray unrelated = "# kept\n[Added Associations]\ntext/plain=vim.desktop;\n\n"
                                 "[Default Applications]\nimage/png=eog.desktop\n";
    writeFile(m_config + QStringLiteral("/mimeapps.list"), unrelated);
    // Both types of the OGG kind are given to the other program, so the kind as a whole has one
    // previous handler.
    QCOMPARE(QProcess::execute(QStringLiteral("xdg-mime"),
                               {QStringLiteral("default"), QStringLiteral("other.desktop"),
                                QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg")}),
             0);
    const AssociationKind &ogg = kindOf(QStringLiteral("OGG"));
    AssociationChoice choice;
    QString error;
    QVERIFY(m_associations->choice(ogg, choice, error));
    QCOMPARE(choice.selected, 2);
    QCOMPARE(choice.otherName, QStringLiteral("Other"));

    QCOMPARE(m_associations->choose(ogg, 1), QString());
    QCOMPARE(xdgMimeDefault(QStringLiteral("audio/ogg")), QStringLiteral("zelvanore.desktop"));
    QCOMPARE(xdgMimeDefault(QStringLiteral("audio/x-vorbis+ogg")),
             QStringLiteral("zelvanore.desktop"));
    // The key is written out here instead of taken from backupKey(), which pins the name under
    // which the value is stored.
    QCOMPARE(m_store->value(QStringLiteral("ZELVANORE_OGG.BAK")).toString(),
             QStringLiteral("other.desktop"));
    QVERIFY(m_associations->choice(ogg, choice, error));
    QCOMPARE(choice.selected, 1);
    // Our program is now the default, so the other one's name can only come from the backup.
    QCOMPARE(choice.otherName, QStringLiteral("Other"));

    QCOMPARE(m_associations->choose(ogg, 0), QString());
    const QByteArray afterNone = readAll(m_config + QStringLiteral("/mimeapps.list"));
    QVERIFY(!afterNone.contains("audio/ogg=zelvanore.desktop\n"));
    QVERIFY(!afterNone.contains("audio/ogg=other"));
    // Our entry still lists the type; the desktop must not fall back to it.
    QVERIFY(afterNone.endsWith("[Removed Associations]\naudio/ogg=zelvanore.desktop;\n"
                               "audio/x-vorbis+ogg=zelvanore.desktop;\n"));
    QCOMPARE(m_store->value(QStringLiteral("ZELVANORE_OGG.BAK")).toString(),
             QStringLiteral("other.desktop"));

    // Asked again because choose() needs the other program's id for entry 2, and choice.otherId
    // delivers it.
    QVERIFY(m_associations->choice(ogg, choice, error));
    QCOMPARE(m_associations->choose(ogg, 2, choice.otherId), QString());
    QCOMPARE(xdgMimeDefault(QStringLiteral("audio/ogg")), QStringLiteral("other.desktop"));
    QCOMPARE(xdgMimeDefault(QStringLiteral("audio/x-vorbis+ogg")), QStringLiteral("other.desktop"));
    QVERIFY(m_associations->choice(ogg, choice, error));
    QCOMPARE(choice.selected, 2);

    const QByteArray last = readAll(m_config + QStringLiteral("/mimeapps.list"));
    // The user's original lines must still open the file unchanged, with the new defaults placed
    // behind them.
    QVERIFY2(last.startsWith("# kept\n[Added Associations]\ntext/plain=vim.desktop;\n\n"
                             "[Default Applications]\nimage/png=eog.desktop\n"),
             last.constData());
    // Our id must also be gone from the removed section that "keine" had filled.
    QVERIFY2(!last.contains("zelvanore.desktop"), last.constData());
}

// An xdg-mime that fails leaves the table, the backup and the user's file as they were.
void TestFileAssociations::failingCommandChangesNothing() {
    QTemporaryDir bin;
    const QString fake = bin.filePath(QStringLiteral("xdg-mime"));
    // The script names other.desktop for every query and ends with code 4 for anything else, so
    // reading the current handler works and setting a new one fails.
    writeFile(fake, "#!/bin/sh\n[ \"$1\" = query ] && { echo other.desktop; exit 0; }\nexit 4\n");
    QVERIFY(QFile::setPermissions(fake, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const QByteArray list = "[Default Applications]\naudio/mpeg=other.desktop\n";
    writeFile(m_config + QStringLiteral("/mimeapps.list"), list);
    const QByteArray oldPath = qgetenv("PATH");
    // The fake's folder comes first so that it is found before the real xdg-mime.
    qputenv("PATH", QFile::encodeName(bin.path()) + ":/usr/bin:/bin");
    const AssociationKind &mp3 = kindOf(QStringLiteral("MP3"));
    // Results are only collected while PATH is changed. A failing check returns at once and would
    // leave the changed PATH to the tests that follow.
    const QString error = m_associations->choose(mp3, 1);
    m_ensureError = QStringLiteral("kein Eintrag");
    // The command would fail here as well, but the callback's text is what must come back.
    const QString ensureError = m_associations->choose(mp3, 1);
    qputenv("PATH", oldPath);
    QCOMPARE(error, QStringLiteral("Der Befehl \"xdg-mime default zelvanore.desktop audio/mpeg\" "
                                   "ist fehlgeschlagen. Die Verknüpfung wurde nicht geändert."));
    QCOMPARE(ensureError, QStringLiteral("kein Eintrag"));
    // The query did name a previous handler, yet it must not be stored when the change itself
    // fails.
    QVERIFY(!m_store->value(QStringLiteral("ZELVANORE_MP3.BAK")).isValid());
    QCOMPARE(readAll(m_config + QStringLiteral("/mimeapps.list")), list);
}

// The program's own playlists get a type of their own in the user's MIME database.
void TestFileAssociations::playlistType() {
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        QSKIP("update-mime-database (shared-mime-info) is not installed");
    const DesktopFolders folders = DesktopFolders::fromSystem();
    // Checked before anything is installed, so that the MIME database being changed is the one in
    // the test folder.
    QCOMPARE(folders.dataHome, m_data);
    QCOMPARE(installPlaylistMimeType(folders), QString());
    const QByteArray globs = readAll(m_data + QStringLiteral("/mime/globs2"));
    // Lines in globs2 begin with a weight, so the pattern is searched for as a part of the line,
    // from the type onwards.
    QVERIFY2(globs.contains("application/x-zelvanore-playlist:*.zvt"), globs.constData());
}

// Creates a QCoreApplication, which applicationFilePath() needs, and requires no display. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestFileAssociations)
#include "tst_fileassociations.moc"
