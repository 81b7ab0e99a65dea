#include "core/filewriteerror.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/tageditor.h"
#include "support/audiofixtures.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

// The tag editor's rules: write modes on real MP3 files, the copy buttons, renaming and
// the ID3v1 counters.
class TestTagEditor : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;

    // The bytes between the ID3v2 tag and the ID3v1 record: the audio.
    static QByteArray audioOf(const QString &path) {
        QByteArray b = readAll(path);
        b.remove(0, tagSizeOf(b));
        if (b.size() >= 128 && b.right(128).startsWith("TAG"))
            b.chop(128);
        return b;
    }

    // A copy of the fixture with the tags the row asks for: "1" an ID3v1 tag, "2" an ID3v2.3
    // tag with a cover picture and a user text frame.
    QString prepared(const QString &folder, const QString &tags) {
        const QString path = copyInto(m_mp3, folder, QStringLiteral("song.mp3"));
        if (path.isEmpty())
            return {};
        if (tags.contains(QLatin1Char('2'))) {
            if (!mutagenWrite(path, 3, 0, QStringLiteral("Old V2"), QStringLiteral("Artist V2"),
                              QStringLiteral("Album V2"), QStringLiteral("7"),
                              QStringLiteral("1999"), QStringLiteral("Rock"),
                              QStringLiteral("Comment V2")))
                return {};
            if (!mutagenDo(path, QStringLiteral("t.add(APIC(encoding=0, mime='image/png', "
                                                "type=3, desc='', data=b'\\x89PNG' * 700))\n"
                                                "t.add(TXXX(encoding=0, desc='Mood', "
                                                "text=['calm']))\n"
                                                "t.save(v2_version=3)\n")))
                return {};
        }
        if (tags.contains(QLatin1Char('1'))) {
            TID3v1 v1;
            v1.setTitle(QStringLiteral("Old V1"));
            v1.setArtist(QStringLiteral("Artist V1"));
            v1.setTrack(3);
            v1.setGenreID(17);
            if (!v1.SaveToFile(path))
                return {};
        }
        return path;
    }

    static TTagChanges editorChanges(const QString &title, const QString &genre) {
        TTagChanges c;
        c.title = title;
        c.artist = QStringLiteral("Neuer Interpret");
        c.album = QStringLiteral("Neues Album");
        c.track = QStringLiteral("12");
        c.year = QStringLiteral("2024");
        c.genre = genre;
        c.comment = QStringLiteral("  Kommentar  ");
        return c;
    }

private Q_SLOTS:
    void initTestCase() {
        m_mp3 = makeMp3(m_master.path(), QStringLiteral("base.mp3"), 1.5);
        QVERIFY(!m_mp3.isEmpty());
    }

    void writeModes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("version");
        const QString v1 = QStringLiteral("ID3-Tag V1 gespeichert. ");
        const QString v2 = QStringLiteral("ID3-Tag V2 gespeichert. ");
        const QString v1del = QStringLiteral("ID3-Tag V1 gelöscht.");
        const QString v2del = QStringLiteral("ID3-Tag V2 gelöscht.");
        struct Start {
            const char *name;
            QString tags;
        };
        const Start starts[] = {{"no tag", QString()},
                                {"v1 only", QStringLiteral("1")},
                                {"v2 only", QStringLiteral("2")},
                                {"both", QStringLiteral("12")}};
        // Tags after the save, by mode and start (none, v1, v2, both).
        const QString after[6][4] = {{"1", "1", "12", "12"},   {"1", "1", "1", "1"},
                                     {"2", "12", "2", "12"},   {"2", "2", "2", "2"},
                                     {"12", "12", "12", "12"}, {"1", "1", "2", "12"}};
        // The version text names what the mode wrote, not all the file holds.
        const char *const versions[6][4] = {{"1", "1", "1", "1"},
                                            {"1", "1", "1", "1"},
                                            {"2", "2", "2", "2"},
                                            {"2", "2", "2", "2"},
                                            {"1 + 2", "1 + 2", "1 + 2", "1 + 2"},
                                            {"1", "1", "2", "1 + 2"}};
        for (int mode = 0; mode <= 5; ++mode) {
            for (int s = 0; s < 4; ++s) {
                const QString a = after[mode][s];
                QString status;
                if (mode == 0 || mode == 1 || mode == 4 || (mode == 5 && s < 2) ||
                    (mode == 5 && s == 3))
                    status += v1;
                if (mode == 1)
                    status += v2del;
                if (mode >= 2 && !(mode == 5 && s < 2))
                    status += v2;
                if (mode == 3)
                    status += v1del;
                QTest::addRow("mode %d, %s", mode, starts[s].name)
                    << mode << starts[s].tags << a << status
                    << QString::fromUtf8(versions[mode][s]);
            }
        }
    }
    void writeModes() {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, status);
        QFETCH(QString, version);

        QTemporaryDir dir;
        const QString path = prepared(dir.path(), before);
        QVERIFY(!path.isEmpty());
        const QByteArray audio = audioOf(path);
        const QJsonObject old = mutagenRead(path);
        QCOMPARE(audioOf(m_mp3), audio);

        TID3v1 v1;
        TID3v2 v2;
        const TTagWriteResult r = WriteTagFields(
            path, editorChanges(QStringLiteral("Neuer Titel"), QStringLiteral("Jazz")), mode, v1,
            v2);
        QVERIFY(r.ok);
        QCOMPARE(r.statusText, status);
        QCOMPARE(EditorVersionTextAfterSave(mode, r.kindBefore), version);

        QCOMPARE(audioOf(path), audio);
        TID3v1 check1;
        QVERIFY(check1.ReadFromFile(path));
        QCOMPARE(check1.exists(), after.contains(QLatin1Char('1')));
        const QJsonObject t = mutagenRead(path);
        QCOMPARE(readAll(path).startsWith("ID3"), after.contains(QLatin1Char('2')));

        if (check1.exists()) {
            const bool written = status.contains(QStringLiteral("V1 gespeichert"));
            QCOMPARE(check1.title(),
                     written ? QStringLiteral("Neuer Titel") : QStringLiteral("Old V1"));
            if (written) {
                QCOMPARE(check1.artist(), QStringLiteral("Neuer Interpret"));
                QCOMPARE(check1.track(), quint8(12));
                QCOMPARE(check1.year(), QStringLiteral("2024"));
                QCOMPARE(check1.genreID(), quint8(GenreIndexOf(QStringLiteral("Jazz"))));
                QCOMPARE(check1.comment(), QStringLiteral("Kommentar"));
            }
        }
        if (after.contains(QLatin1Char('2'))) {
            const bool written = status.contains(QStringLiteral("V2 gespeichert"));
            QCOMPARE(t.value(QStringLiteral("TIT2")).toString(),
                     written ? QStringLiteral("Neuer Titel") : QStringLiteral("Old V2"));
            if (written) {
                QCOMPARE(t.value(QStringLiteral("TPE1")).toString(),
                         QStringLiteral("Neuer Interpret"));
                QCOMPARE(t.value(QStringLiteral("TRCK")).toString(), QStringLiteral("12"));
                QCOMPARE(t.value(QStringLiteral("TCON")).toString(), QStringLiteral("Jazz"));
                QCOMPARE(t.value(QStringLiteral("COMM")).toString(), QStringLiteral("Kommentar"));
            }
            if (before.contains(QLatin1Char('2'))) {
                // The picture and the frame the editor does not know survive.
                QCOMPARE(t.value(QStringLiteral("APIC")).toArray(),
                         old.value(QStringLiteral("APIC")).toArray());
                QVERIFY(t.value(QStringLiteral("frames"))
                            .toArray()
                            .contains(QStringLiteral("TXXX:Mood")));
            }
        }
    }

    // Fields not given keep their values; a new ID3v1 tag starts from the ID3v2 values.
    void singleFieldKeepsOthers() {
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QStringLiteral("2"));
        QVERIFY(!path.isEmpty());
        TTagChanges c;
        c.composer = QStringLiteral("Komponist");
        c.title = QStringLiteral("Nur Titel");
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(WriteTagFields(path, c, EditorWritesV1AndV2, v1, v2).ok);
        const QJsonObject t = mutagenRead(path);
        QCOMPARE(t.value(QStringLiteral("TIT2")).toString(), QStringLiteral("Nur Titel"));
        QCOMPARE(t.value(QStringLiteral("TPE1")).toString(), QStringLiteral("Artist V2"));
        QCOMPARE(t.value(QStringLiteral("TRCK")).toString(), QStringLiteral("7"));
        QCOMPARE(t.value(QStringLiteral("TCOM")).toString(), QStringLiteral("Komponist"));
        TID3v1 check;
        QVERIFY(check.ReadFromFile(path));
        QCOMPARE(check.title(), QStringLiteral("Nur Titel"));
        QCOMPARE(check.artist(), QStringLiteral("Artist V2"));
        QCOMPARE(check.track(), quint8(7));
        QCOMPARE(check.genreID(), quint8(17));
    }

    void trackField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("v1Track");
        QTest::addColumn<QString>("v2Track");
        QTest::newRow("number") << QStringLiteral("9") << 9 << QStringLiteral("9");
        QTest::newRow("empty keeps") << QString() << 3 << QStringLiteral("7");
        QTest::newRow("no number") << QStringLiteral("abc") << 1 << QStringLiteral("1");
        QTest::newRow("too big for v1") << QStringLiteral("300") << 1 << QStringLiteral("300");
        QTest::newRow("too big for v2") << QStringLiteral("9999999") << 1 << QStringLiteral("1");
    }
    void trackField() {
        QFETCH(QString, field);
        QFETCH(int, v1Track);
        QFETCH(QString, v2Track);
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QStringLiteral("12"));
        QVERIFY(!path.isEmpty());
        TTagChanges c;
        c.track = field;
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(WriteTagFields(path, c, EditorWritesV1AndV2, v1, v2).ok);
        TID3v1 check;
        QVERIFY(check.ReadFromFile(path));
        QCOMPARE(int(check.track()), v1Track);
        QCOMPARE(mutagenRead(path).value(QStringLiteral("TRCK")).toString(), v2Track);
    }

    // A genre outside the standard list is number 255 in ID3v1 and text in ID3v2.
    void userGenre() {
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QString());
        QVERIFY(!path.isEmpty());
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(WriteTagFields(path, editorChanges(QStringLiteral("T"), QStringLiteral("Krautpop")),
                               EditorWritesV1AndV2, v1, v2)
                    .ok);
        TID3v1 check;
        QVERIFY(check.ReadFromFile(path));
        QCOMPARE(check.genreID(), quint8(255));
        QCOMPARE(mutagenRead(path).value(QStringLiteral("TCON")).toString(),
                 QStringLiteral("Krautpop"));
    }

    // 10,000-character fields: ID3v1 takes 30, ID3v2 all of it; a long field the save does
    // not touch stays whole.
    void longFields() {
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QStringLiteral("2"));
        QVERIFY(!path.isEmpty());
        const QString longComment(10000, QLatin1Char('k'));
        QVERIFY(mutagenDo(path, QStringLiteral("from mutagen.id3 import COMM\nt.delall('COMM')\n"
                                               "t.add(COMM(encoding=0, lang='eng', desc='', "
                                               "text='%1'))\nt.save(v2_version=3)\n")
                                    .arg(longComment)));
        const QByteArray audio = audioOf(path);
        const QString longTitle = QString(9999, QLatin1Char('t')) + QLatin1Char('!');
        TTagChanges c;
        c.title = longTitle;
        TID3v1 v1;
        TID3v2 v2;
        QVERIFY(WriteTagFields(path, c, EditorWritesV1AndV2, v1, v2).ok);
        const QJsonObject t = mutagenRead(path);
        QCOMPARE(t.value(QStringLiteral("TIT2")).toString(), longTitle);
        QCOMPARE(t.value(QStringLiteral("COMM")).toString(), longComment);
        TID3v1 check;
        QVERIFY(check.ReadFromFile(path));
        QVERIFY(check.exists());
        QCOMPARE(check.title().left(30), longTitle.left(30));
        QCOMPARE(audioOf(path), audio);
    }

    void notWritten() {
        QTemporaryDir dir;
        TID3v1 v1;
        TID3v2 v2;
        const QString wav = dir.filePath(QStringLiteral("a.wav"));
        QVERIFY(writeSineWav(wav, 0.2));
        const QByteArray wavBytes = readAll(wav);
        TTagWriteResult r = WriteTagFields(wav, editorChanges(QStringLiteral("T"), QString()),
                                           EditorWritesV1AndV2, v1, v2);
        QVERIFY(!r.ok);
        QCOMPARE(int(r.kindBefore), 255);
        QCOMPARE(readAll(wav), wavBytes);
        r = WriteTagFields(dir.filePath(QStringLiteral("missing.mp3")), TTagChanges{},
                           EditorWritesV2, v1, v2);
        QVERIFY(!r.ok);
        QVERIFY(r.errorText.startsWith(QStringLiteral("Es ist ein Fehler beim lesen der Datei")));
    }

    // A write the system refuses names the reason; the file stays as it was. The process's
    // file size limit makes the system refuse the new file (EFBIG) even for root.
    void saveFailureSaysWhy_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("ID3v1") << int(EditorWritesV1);
        QTest::newRow("ID3v2") << int(EditorWritesV2);
    }

    void saveFailureSaysWhy() {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = copyInto(m_mp3, dir.path(), QStringLiteral("lied.mp3"));
        const QByteArray before = readAll(path);
        QVERIFY(before.size() > 8192);
        TID3v1 v1;
        TID3v2 v2;
        struct rlimit saved {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 4096;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const TTagWriteResult r =
            WriteTagFields(path, editorChanges(QStringLiteral("Neu"), QString()), mode, v1, v2);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(!r.ok);
        QCOMPARE(r.errorText, EditorTagSaveErrorText(path, FileWriteErrorText(EFBIG, path)));
        QCOMPARE(readAll(path), before);
    }

    void copyToFileName_data() {
        QTest::addColumn<int>("copyAs");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("expected");
        const QString s = QStringLiteral(" - ");
        QTest::newRow("0 title") << 0 << s << QStringLiteral("Titel.mp3");
        QTest::newRow("1 title artist") << 1 << s << QStringLiteral("Titel - Band.mp3");
        QTest::newRow("2 title artist album")
            << 2 << s << QStringLiteral("Titel - Band - Platte.mp3");
        QTest::newRow("3 artist title") << 3 << s << QStringLiteral("Band - Titel.mp3");
        QTest::newRow("4 album artist title")
            << 4 << s << QStringLiteral("Platte - Band - Titel.mp3");
        QTest::newRow("own separator")
            << 3 << QStringLiteral("_") << QStringLiteral("Band_Titel.mp3");
        QTest::newRow("separator cut at 10")
            << 1 << QStringLiteral("<1234567890>") << QStringLiteral("Titel-123456789Band.mp3");
    }
    void copyToFileName() {
        QFETCH(int, copyAs);
        QFETCH(QString, separator);
        QFETCH(QString, expected);
        TEditorFields f;
        f.title = QStringLiteral("Titel");
        f.artist = QStringLiteral("Band");
        f.album = QStringLiteral("Platte");
        QCOMPARE(EditorCopyToFileName(copyAs, separator, f, QStringLiteral("old.name.mp3")),
                 expected);
    }

    void copyToFileNameCleans() {
        TEditorFields f;
        f.title = QStringLiteral("/AC/DC: Who? *Live* \"1\" <a|b>");
        QCOMPARE(EditorCopyToFileName(0, QStringLiteral(" - "), f, QStringLiteral("x.mp3")),
                 QStringLiteral("-AC-DC- Who- -Live- -1- -a-b-.mp3"));
    }

    void fileNameToTitle_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cut");
        QTest::newRow("mode 0 cuts") << 0 << 0 << true;
        QTest::newRow("mode 1 cuts") << 1 << 0 << true;
        QTest::newRow("mode 2 keeps") << 2 << 1 << false;
        QTest::newRow("mode 3 keeps") << 3 << 3 << false;
        QTest::newRow("mode 4 cuts") << 4 << 2 << true;
        QTest::newRow("mode 5, file with v1, cuts") << 5 << 1 << true;
        QTest::newRow("mode 5, file with both, cuts") << 5 << 3 << true;
        QTest::newRow("mode 5, v2 only, keeps") << 5 << 2 << false;
        QTest::newRow("mode 5, no tag, keeps") << 5 << 0 << false;
    }
    void fileNameToTitle() {
        QFETCH(int, mode);
        QFETCH(int, kind);
        QFETCH(bool, cut);
        const QString base = QStringLiteral("A Song with a rather long name.1");
        QCOMPARE(base.size(), 32);
        bool wasCut = !cut;
        const QString title = EditorFileNameToTitle(
            base + QStringLiteral(".mp3"), EditorEffectiveMode(mode, quint8(kind)), &wasCut);
        QCOMPARE(wasCut, cut);
        QCOMPARE(title, cut ? base.left(30) : base);
        QCOMPARE(EditorFileNameToTitle(QStringLiteral("Kurz.mp3"), 0, &wasCut),
                 QStringLiteral("Kurz"));
        QVERIFY(!wasCut);
    }

    void charsLeft_data() {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("status");
        using S = TEditorCharsLeft::Status;
        QTest::newRow("empty") << 0 << QStringLiteral("(30)") << int(S::Keep);
        QTest::newRow("29") << 29 << QStringLiteral("(1)") << int(S::Keep);
        QTest::newRow("30") << 30 << QStringLiteral("(0)") << int(S::Clear);
        QTest::newRow("31") << 31 << QStringLiteral("(0)") << int(S::Warn);
        QTest::newRow("10000") << 10000 << QStringLiteral("(0)") << int(S::Warn);
    }
    void charsLeft() {
        QFETCH(int, length);
        QFETCH(QString, label);
        QFETCH(int, status);
        const TEditorCharsLeft c = EditorCharsLeft(length);
        QCOMPARE(c.label, label);
        QCOMPARE(int(c.status), status);
    }

    void captions() {
        const QStringList expected = {"Save [V1]",    "Save [v1Lv2]", "Save [V2]",
                                      "Save [v2Lv1]", "Save [V1+V2]", "Save [Auto]"};
        for (int mode = 0; mode <= 5; ++mode) {
            QCOMPARE(EditorSaveCaption(mode), expected.at(mode));
            QCOMPARE(EditorShowsCharCounters(mode), mode != 2 && mode != 3);
        }
    }

    void renameTarget_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target");
        QTest::newRow("plain") << QStringLiteral("Neu") << QStringLiteral("Neu.mp3");
        QTest::newRow("other extension") << QStringLiteral("Neu.wav") << QStringLiteral("Neu.mp3");
        QTest::newRow("slash") << QStringLiteral("a/b") << QStringLiteral("a-b.mp3");
        QTest::newRow("path") << QStringLiteral("/etc/passwd") << QStringLiteral("-etc-passwd.mp3");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("blanks") << QStringLiteral("   ") << QString();
        QTest::newRow("extension only") << QStringLiteral(".mp3") << QString();
    }
    void renameTarget() {
        QFETCH(QString, field);
        QFETCH(QString, target);
        QCOMPARE(EditorRenameTarget(QStringLiteral("Alt.mp3"), field), target);
    }

    // Saving through the editor: a refused rename shows the message, overwrites nothing
    // and leaves the row; a good one renames and keeps the extension.
    void editorRename_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expectedName");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exists") << QStringLiteral("other.mp3") << QStringLiteral("song.mp3")
                                << true;
        QTest::newRow("empty") << QString() << QStringLiteral("song.mp3") << true;
        QTest::newRow("slash") << QStringLiteral("a/b.wav") << QStringLiteral("a-b.mp3") << false;
        QTest::newRow("unchanged")
            << QStringLiteral("song.mp3") << QStringLiteral("song.mp3") << false;
    }
    void editorRename() {
        QFETCH(QString, field);
        QFETCH(QString, expectedName);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QStringLiteral("2"));
        QVERIFY(!path.isEmpty());
        const QString other = dir.filePath(QStringLiteral("other.mp3"));
        QVERIFY(writeAll(other, "keep me"));

        RecordingPrompter prompter;
        TSettingsRecord settings;
        TFileList list(prompter, settings.options);
        QCOMPARE(list.AddFilesToFileList({path}), 0);
        QSignalSpy changed(&list, &TFileList::playlistChanged);
        TID3v1 v1;
        TID3v2 v2;
        TUserGenres genres;
        TTagEditor editor(list, v1, v2, genres, prompter);

        TEditorFields f = editor.show(0).fields;
        QCOMPARE(f.fileName, QStringLiteral("song.mp3"));
        f.fileName = field;
        f.title = QStringLiteral("Gespeichert");
        f.genre = QStringLiteral("Eigenes Genre");
        const TTagEditor::SaveResult r = editor.save(0, f, EditorWritesV2);
        QVERIFY(r.tagWritten);
        QCOMPARE(mutagenRead(list.fullPath(0)).value(QStringLiteral("TIT2")).toString(),
                 QStringLiteral("Gespeichert"));
        QCOMPARE(prompter.errors(),
                 refused ? QStringList{QStringLiteral("Fehler beim umbennenen der Datei!")}
                         : QStringList{});
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.columnText(0, ColFile), expectedName);
        QVERIFY(QFileInfo::exists(dir.filePath(expectedName)));
        QCOMPARE(readAll(other), QByteArray("keep me"));
        QCOMPARE(r.renamed, expectedName != QLatin1String("song.mp3"));
        QCOMPARE(changed.count(), r.renamed ? 1 : 0);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

        // The user genre joins the list once, however often it is saved.
        QVERIFY(r.userGenreAdded);
        QVERIFY(!editor.save(0, f, EditorWritesV2).userGenreAdded);
        QCOMPARE(genres.list(), QStringList{QStringLiteral("Eigenes Genre")});
    }

    void showKinds() {
        QTemporaryDir dir;
        const QString mp3 = prepared(dir.path(), QString());
        const QString wav = dir.filePath(QStringLiteral("a.wav"));
        QVERIFY(writeSineWav(wav, 0.2));
        TID3v1 v1;
        TID3v2 v2;
        TEditorLoad l = LoadEditorTag(wav, v1, v2);
        QCOMPARE(l.versionText, QStringLiteral("<Kein MP3-File>"));
        QVERIFY(!l.fieldsEnabled);
        QCOMPARE(l.fields.fileName, QStringLiteral("a.wav"));
        l = LoadEditorTag(mp3, v1, v2);
        QCOMPARE(l.versionText, QStringLiteral("<Kein ID3-Tag>"));
        QVERIFY(l.fieldsEnabled);
        QVERIFY(!l.previewEnabled);
        QVERIFY(prepared(dir.path(), QStringLiteral("12")) == mp3);
        l = LoadEditorTag(mp3, v1, v2);
        QCOMPARE(l.versionText, QStringLiteral("1 + 2"));
        QVERIFY(l.previewEnabled);
        QCOMPARE(l.fields.title, QStringLiteral("Old V2"));
        QCOMPARE(l.fields.track, QStringLiteral("7"));
        QCOMPARE(l.fields.genre, QStringLiteral("Rock"));
        l = LoadEditorTag(dir.filePath(QStringLiteral("gone.mp3")), v1, v2);
        QVERIFY(l.readError);
        QVERIFY(!l.errorText.isEmpty());
    }

    void fixFields() {
        TEditorFields shown;
        shown.artist = QStringLiteral("Fest");
        shown.comment = QStringLiteral("Bleibt");
        TEditorFields loaded;
        loaded.fileName = QStringLiteral("b.mp3");
        loaded.title = QStringLiteral("B");
        loaded.artist = QStringLiteral("Anders");
        loaded.comment = QStringLiteral("Neu");
        TEditorFields fixed = shown;
        EditorApplyLoaded(fixed, loaded, true);
        QCOMPARE(fixed.title, QStringLiteral("B"));
        QCOMPARE(fixed.fileName, QStringLiteral("b.mp3"));
        QCOMPARE(fixed.artist, QStringLiteral("Fest"));
        QCOMPARE(fixed.comment, QStringLiteral("Bleibt"));
        EditorApplyLoaded(shown, loaded, false);
        QCOMPARE(shown.artist, QStringLiteral("Anders"));
        QCOMPARE(shown.comment, QStringLiteral("Neu"));
    }
    // What counts as an unsaved edit, and what each answer to the question does.
    void leaveRow_data() {
        QTest::addColumn<QString>("edit"); // the field changed, empty for none
        QTest::addColumn<bool>("fixFields");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("proceeds");
        QTest::addColumn<QString>("titleInFile");
        const QString old = QStringLiteral("Old V2");
        const QString edited = QStringLiteral("Bearbeitet");
        QTest::newRow("nothing edited") << QString() << false << 3 << false << true << old;
        QTest::newRow("title, Ja") << "title" << false << 1 << true << true << edited;
        QTest::newRow("title, Nein") << "title" << false << 2 << true << true << old;
        QTest::newRow("title, Abbrechen") << "title" << false << 3 << true << false << old;
        QTest::newRow("name, Nein") << "fileName" << false << 2 << true << true << old;
        QTest::newRow("artist, Nein") << "artist" << false << 2 << true << true << old;
        // Fixed fields go along to the next row: nothing is lost, nothing asked.
        QTest::newRow("fixed artist") << "artist" << true << 3 << false << true << old;
        QTest::newRow("track beside fixed fields, Ja")
            << "track" << true << 1 << true << true << old;
    }
    void leaveRow() {
        QFETCH(QString, edit);
        QFETCH(bool, fixFields);
        QFETCH(int, button);
        QFETCH(bool, asked);
        QFETCH(bool, proceeds);
        QFETCH(QString, titleInFile);
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), QStringLiteral("2"));
        QVERIFY(!path.isEmpty());
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TFileList list(prompter, settings.options);
        QCOMPARE(list.AddFilesToFileList({path}), 0);
        TID3v1 v1;
        TID3v2 v2;
        TUserGenres genres;
        TTagEditor editor(list, v1, v2, genres, prompter);
        const TEditorFields shown = editor.show(0).fields;
        editor.setShownFields(shown);

        TEditorFields current = shown;
        if (edit == QLatin1String("title"))
            current.title = QStringLiteral("Bearbeitet");
        else if (edit == QLatin1String("fileName"))
            current.fileName = QStringLiteral("anders.mp3");
        else if (edit == QLatin1String("artist"))
            current.artist = QStringLiteral("Jemand");
        else if (edit == QLatin1String("track"))
            current.track = QStringLiteral("9");
        prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(button, false));
        QCOMPARE(editor.hasUnsavedEdits(current, fixFields), asked);

        const TTagEditor::LeaveResult r = editor.leaveRow(0, current, fixFields, EditorWritesV2);
        QCOMPARE(r.proceed, proceeds);
        QCOMPARE(prompter.texts(RecordingPrompter::Kind::MessageDlgPL),
                 asked ? QStringList{QStringLiteral(
                             "Die Änderungen am ID3-Tag von \"song.mp3\" speichern?")}
                       : QStringList{});
        QCOMPARE(r.saved.has_value(), asked && button == 1);
        QCOMPARE(mutagenRead(path).value(QStringLiteral("TIT2")).toString(), titleInFile);
        if (r.saved && edit == QLatin1String("track"))
            QCOMPARE(mutagenRead(path).value(QStringLiteral("TRCK")).toString(),
                     QStringLiteral("9"));
        // Once answered with Ja or Nein the edits no longer count; Abbrechen keeps them.
        QCOMPARE(editor.hasUnsavedEdits(current, fixFields), !proceeds);
    }

    void copySeparator_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("default") << " - "
                                 << " - ";
        QTest::newRow("slash and colon") << "a/b:c"
                                         << "a-b-c";
        QTest::newRow("forbidden characters") << "*?<>|\"\\"
                                              << "-------";
        QTest::newRow("eleven characters") << "12345678901"
                                           << "1234567890";
    }
    void copySeparator() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QCOMPARE(EditorCopySeparator(typed), stored);
        QCOMPARE(EditorCopySeparatorHint(stored),
                 QStringLiteral("Trennzeichen beim kopieren: \"") + stored + QLatin1Char('"'));
    }
};

QTEST_GUILESS_MAIN(TestTagEditor)
#include "tst_tageditor.moc"
