/*
 * Checks which ID3 tags TFreeDBTagWriter leaves in an MP3 for each write mode, and how it renames
 * files by a template. One base MP3 is made at the start; a test copies it into its own temporary
 * folder, gives the copy the old tags its row asks for, pairs the path with a title in a
 * TFreeDBAssignment and calls write(). The result is then read by other means than the writer's
 * own: the ID3v1 record from the raw bytes, the ID3v2 tag through mutagen. A recording prompter
 * takes the place of the user, so messages are compared as text.
 */
#include "cd/freedbtagwriter.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "support/audiofixtures.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

namespace {

const QString longTitle = QStringLiteral("A very long title of more than thirty characters");

// The ID3v1 record at the end of the file, read field by field: title, track, genre;
// empty when there is none.
QStringList id3v1Of(const QString &path) {
    // The size is asked first because right(128) of a shorter file would simply return the whole
    // file.
    const QByteArray b = readAll(path);
    if (b.size() < 128 || !b.right(128).startsWith("TAG"))
        return {};
    const QByteArray r = b.right(128);
    const auto text = [&r](int from, int length) {
        QByteArray t = r.mid(from, length);
        // Fields are filled up with zero bytes, so the text ends at the first one; a value that
        // uses all 30 bytes has none and is taken whole.
        const qsizetype nul = t.indexOf('\0');
        return QString::fromLatin1(nul < 0 ? t : t.left(nul)).trimmed();
    };
    // ID3v1.1 keeps the track in the last comment byte, and only if the byte before it is zero;
    // otherwise both bytes belong to the comment and 0 is reported.
    const int track = r.at(125) == 0 ? quint8(r.at(126)) : 0;
    return {text(3, 30), text(33, 30), QString::number(track), QString::number(quint8(r.at(127)))};
}

QByteArray id3v1Record(const QString &title) {
    QByteArray r("TAG");
    r += title.toLatin1().leftJustified(30, '\0');
    // Artist, album, year and comment stay empty: 3 + 30 + 94 + 1 bytes make up the 128 that
    // prepared() checks for.
    r += QByteArray(30 + 30 + 4 + 30, '\0');
    r += char(0); // genre Blues
    return r;
}

} // namespace

class TestFreeDBTagWriter : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;

    // A copy of the lame-made file with the tags of `tags`: "1" an ID3v1 record, "2" an
    // ID3v2.3 tag that also holds a composer.
    QString prepared(const QString &folder, const QString &name, const QString &tags) {
        const QString path = copyInto(m_mp3, folder, name);
        if (path.isEmpty())
            return {};
        if (tags.contains(QLatin1Char('2')) &&
            (!mutagenWrite(path, 3, 0, "Old V2", "Old Artist", "Old Album", "9", "1980", "Pop",
                           "old") ||
             !mutagenDo(path, "from mutagen.id3 import TCOM\n"
                              "t.add(TCOM(encoding=0, text=['Komponist']))\n"
                              "t.update_to_v23()\nt.save(v2_version=3)\n")))
            return {};
        // Appended after the ID3v2 work, because an ID3v1 record has to be the last 128 bytes of
        // the file. An empty path tells the caller that one of the steps failed.
        if (tags.contains(QLatin1Char('1'))) {
            QFile file(path);
            if (!file.open(QIODevice::Append) || file.write(id3v1Record("Old V1")) != 128)
                return {};
        }
        return path;
    }

    // Given in the order artist, album, year, genre, comment, which is how modes() finds them
    // again in the tags.
    static TFreeDBTagFields disc() {
        return {"Die Band", "Das Album", "2003", "Rock", "Kommentar"};
    }

private Q_SLOTS:
    void initTestCase() {
        // Made once for all rows; they work on copies, so no row sees the tags of another. If this
        // fails, Qt Test runs none of the tests.
        m_mp3 = makeMp3(m_master.path(), QStringLiteral("base.mp3"), 1.0);
        QVERIFY(!m_mp3.isEmpty());
    }

    void modes_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("v1Title"); // empty: no ID3v1 afterwards
        QTest::addColumn<QString>("v2Title"); // empty: no ID3v2 afterwards
        // An ID3v1 title holds 30 characters, here "A very long title of more than". The cut falls
        // right behind a word, so trimmed() in id3v1Of() takes nothing off.
        const QString cut = longTitle.left(30);
        QTest::newRow("0 both on a bare file") << 0 << ""
                                               << "5" << cut << longTitle;
        QTest::newRow("1 v1, keeps v2") << 1 << "2"
                                        << "5" << cut << "Old V2";
        QTest::newRow("2 v1, removes v2") << 2 << "2"
                                          << "5" << cut << "";
        QTest::newRow("3 v2, keeps v1") << 3 << "1"
                                        << "5"
                                        << "Old V1" << longTitle;
        QTest::newRow("4 v2, removes v1") << 4 << "1"
                                          << "5"
                                          << "" << longTitle;
        // Mode 5 goes by what the file already has: without tags it writes ID3v1 alone, an ID3v2
        // tag is renewed without adding ID3v1, and both are renewed together.
        QTest::newRow("5 bare file: v1") << 5 << ""
                                         << "5" << cut << "";
        QTest::newRow("5 v2 only: v2") << 5 << "2"
                                       << "5"
                                       << "" << longTitle;
        QTest::newRow("5 both: both") << 5 << "12"
                                      << "5" << cut << longTitle;
        QTest::newRow("track not a number: 1") << 0 << ""
                                               << "x" << cut << longTitle;
    }
    void modes() {
        QFETCH(int, mode);
        QFETCH(QString, before);
        QFETCH(QString, track);
        QFETCH(QString, v1Title);
        QFETCH(QString, v2Title);
        QTemporaryDir dir;
        const QString path = prepared(dir.path(), "song.mp3", before);
        QVERIFY(!path.isEmpty());

        TFreeDBAssignment a;
        a.setFiles({path});
        a.setTitles({"[" + track + "] " + longTitle});
        QVERIFY(a.autoAssign());
        // Sets title and track of the pair as plain text, so the last row can hand over "x" where
        // a number belongs.
        a.edit(0, longTitle, track);
        RecordingPrompter prompter;
        TID3v1 v1;
        TID3v2 v2;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        // The last argument switches renaming; with false, run.renames has to stay empty while
        // done still counts the tagged file.
        const TFreeDBTagRun run =
            TFreeDBTagWriter(v1, v2, prompter, settings, folders).write(a, disc(), mode, false);
        QCOMPARE(prompter.errors(), QStringList{});
        QCOMPARE(prompter.infos(), QStringList{"Es wurden 1 Dateien geschrieben bzw. umbenannt."});
        QCOMPARE(run.done, 1);
        QVERIFY(run.renames.isEmpty());

        const QString number = track == "x" ? "1" : track;
        const QStringList tag1 = id3v1Of(path);
        // An empty v1Title asks for no record at all, "Old V1" for the one prepared() wrote, and
        // any other text for a new record whose four fields are all compared.
        if (v1Title.isEmpty()) {
            QCOMPARE(tag1, QStringList{});
        } else if (v1Title == "Old V1") {
            QCOMPARE(tag1.first(), v1Title);
        } else {
            QCOMPARE(tag1, (QStringList{v1Title, "Die Band", number,
                                        QString::number(GenreIndexOf("Rock"))}));
        }
        const QJsonObject t = mutagenRead(path);
        if (v2Title.isEmpty()) {
            QVERIFY(!readAll(path).startsWith("ID3"));
        } else if (v2Title == "Old V2") {
            QCOMPARE(t.value("TIT2").toString(), v2Title);
            // A rewritten tag loses its composer, as the last branch checks, so finding it here
            // shows that the old tag was left alone.
            QCOMPARE(t.value("TCOM").toString(), QStringLiteral("Komponist"));
        } else {
            QCOMPARE(t.value("TIT2").toString(), v2Title);
            QCOMPARE(t.value("TPE1").toString(), QStringLiteral("Die Band"));
            QCOMPARE(t.value("TALB").toString(), QStringLiteral("Das Album"));
            QCOMPARE(t.value("TRCK").toString(), number);
            QCOMPARE(t.value("TDRC").toString(), QStringLiteral("2003"));
            QCOMPARE(t.value("TCON").toString(), QStringLiteral("Rock"));
            QCOMPARE(t.value("COMM").toString(), QStringLiteral("Kommentar"));
            // The other text fields are emptied.
            QVERIFY(!t.contains("TCOM"));
        }
    }

    void editorModeMapsToWindowMode() {
        QList<int> windowModes;
        for (int editor = 0; editor <= 5; ++editor)
            windowModes << FreeDBWriteModeFromEditor(editor);
        // Editor modes 0 to 3 are one lower than the window's, 4 is the window's 0, and 5 is the
        // same in both. The loop below checks that the two functions undo each other.
        QCOMPARE(windowModes, (QList<int>{1, 2, 3, 4, 0, 5}));
        for (int mode = 0; mode <= 5; ++mode)
            QCOMPARE(FreeDBWriteModeFromEditor(FreeDBWriteModeToEditor(mode)), mode);
    }

    // Renaming by the track template; a name that is taken is never overwritten; a file
    // that is gone is told and passed over.
    void renames() {
        QTemporaryDir dir;
        const QString first = prepared(dir.path(), "a.mp3", "");
        const QString second = prepared(dir.path(), "b.mp3", "");
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        // This is the very name the template gives to the second file, already held by other
        // content.
        const QString taken = dir.filePath("02 - Zwei.mp3");
        QVERIFY(writeAll(taken, "keep me"));
        const QString gone = dir.filePath("gone.mp3");

        TFreeDBAssignment a;
        a.setFiles({first, second, gone});
        a.setTitles({"[1] Eins / Teil", "[2] Zwei", "[3] Drei"});
        QVERIFY(a.autoAssign());
        RecordingPrompter prompter;
        TID3v1 v1;
        TID3v2 v2;
        TSettingsRecord settings;
        // %N is the track, padded to two digits by the next setting, and %T the title. Track 1
        // gives "01 - Eins - Teil.mp3": the slash cannot stand in a file name and becomes a
        // hyphen.
        settings.freeDB.createSongName = "%N - %T";
        settings.freeDB.swichtNwithZero = true;
        TOrdnerVerwaltung folders;
        const TFreeDBTagRun run =
            TFreeDBTagWriter(v1, v2, prompter, settings, folders).write(a, disc(), 0, true);

        const QString renamed = dir.filePath("01 - Eins - Teil.mp3");
        QCOMPARE(run.renames, (QList<TFreeDBRename>{{first, renamed}}));
        // The second file does not count as done, although its tag was written before its renaming
        // failed.
        QCOMPARE(run.done, 1);
        // The pair has to follow the rename, or a further write() with the same assignment would
        // look for a path that is gone.
        QCOMPARE(a.pairs().at(0).path, renamed);
        QCOMPARE(a.pairs().at(1).path, second);
        QVERIFY(!QFile::exists(first));
        QCOMPARE(mutagenRead(renamed).value("TIT2").toString(), QStringLiteral("Eins / Teil"));
        // The second file was tagged but kept its name; the taken name kept its bytes.
        QCOMPARE(mutagenRead(second).value("TIT2").toString(), QStringLiteral("Zwei"));
        QCOMPARE(readAll(taken), QByteArray("keep me"));
        QCOMPARE(prompter.errors(), (QStringList{"Konnte Datei nicht umbenennen!\r" + second,
                                                 "Datei existiert nicht: " + gone}));
        QCOMPARE(prompter.infos(), QStringList{"Es wurden 1 Dateien geschrieben bzw. umbenannt."});
    }
};

QTEST_GUILESS_MAIN(TestFreeDBTagWriter)
#include "tst_freedbtagwriter.moc"
