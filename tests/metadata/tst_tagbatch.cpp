#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/tagbatch.h"
#include "support/audiofixtures.h"
#include "support/folderguards.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

// The batch with its own tag objects, genres and a prompter that records every box.
struct BatchRig {
    TID3v1 v1;
    TID3v2 v2;
    TUserGenres genres;
    RecordingPrompter prompter;
    TTagBatch batch{v1, v2, genres, prompter};
};

// The batch tag dialog's work on real MP3 files made by lame.
class TestTagBatch : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_master;
    QString m_mp3;
    int m_copies = 0;

    // A checksum of the bytes between the ID3v2 tag and the ID3v1 record: the audio.
    static QByteArray audioSum(const QString &path) {
        QByteArray b = readAll(path);
        b.remove(0, tagSizeOf(b));
        if (b.size() >= 128 && b.right(128).startsWith("TAG"))
            b.chop(128);
        return QCryptographicHash::hash(b, QCryptographicHash::Sha1);
    }

    // A copy of the fixture named `name` in `folder`, with the tags in `tags`: "1" an
    // ID3v1 tag, "2" an ID3v2 tag; each with its own values so a test sees which one won.
    QString prepared(const QString &folder, const QString &name, const QString &tags) {
        const QString path = copyInto(m_mp3, folder, name);
        if (path.isEmpty())
            return {};
        if (tags.contains(u'2')) {
            TID3v2 v2;
            v2.SetTitle(QStringLiteral("Titel V2"));
            v2.SetArtist(QStringLiteral("Interpret V2"));
            v2.SetAlbum(QStringLiteral("Album V2"));
            v2.SetTrack(9);
            v2.SetYear(QStringLiteral("2002"));
            v2.SetGenre(QStringLiteral("Jazz"));
            v2.SetComment(QStringLiteral("Kommentar V2"));
            v2.SetComposer(QStringLiteral("Komponist V2"));
            if (!v2.SaveToFile(path))
                return {};
        }
        if (tags.contains(u'1')) {
            TID3v1 v1;
            v1.setTitle(QStringLiteral("Titel V1"));
            v1.setArtist(QStringLiteral("Interpret V1"));
            v1.setAlbum(QStringLiteral("Album V1"));
            v1.setYear(QStringLiteral("1991"));
            v1.setTrack(3);
            v1.setGenreID(17); // Rock
            v1.setComment(QStringLiteral("Kommentar V1"));
            if (!v1.SaveToFile(path))
                return {};
        }
        return path;
    }

    QString folder() {
        const QString f = m_master.filePath(QStringLiteral("f%1").arg(++m_copies));
        return QDir().mkpath(f) ? f : QString();
    }

    static TTagRecord tagsOf(const QString &path) {
        TID3v1 v1;
        TID3v2 v2;
        return ReadTags(path, true, v1, v2);
    }

    static TTagBatchOptions versions(bool v1, bool v2) {
        TTagBatchOptions o;
        o.saveV1 = v1;
        o.saveV2 = v2;
        return o;
    }

private Q_SLOTS:
    void initTestCase() {
        m_mp3 = makeMp3(m_master.path(), QStringLiteral("base.mp3"), 1.0);
        QVERIFY(!m_mp3.isEmpty());
    }

    // Nothing but "<nicht ändern>" and both versions: every value stays, a tag missing
    // on one side is made from the other, and the audio is untouched.
    void keepEverything_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("track");
        QTest::addColumn<QString>("genre");
        QTest::newRow("ID3v1 only") << "1"
                                    << "Titel V1"
                                    << "3"
                                    << "Rock";
        QTest::newRow("ID3v2 only") << "2"
                                    << "Titel V2"
                                    << "9"
                                    << "Jazz";
        QTest::newRow("both") << "12"
                              << "Titel V2"
                              << "9"
                              << "Jazz";
    }

    void keepEverything() {
        QFETCH(QString, tags);
        QFETCH(QString, title);
        QFETCH(QString, track);
        QFETCH(QString, genre);
        const QString path = prepared(folder(), QStringLiteral("a.mp3"), tags);
        QVERIFY(!path.isEmpty());
        const QByteArray audio = audioSum(path);
        BatchRig rig;
        rig.batch.setOptions(versions(true, true));
        const TTagBatch::BatchResult r = rig.batch.saveAll({path});
        QCOMPARE(r.done, 1);
        QCOMPARE(rig.prompter.errors(), QStringList());
        QCOMPARE(rig.prompter.infos(),
                 QStringList{QStringLiteral("Es wurden 1 von 1 Tags geschrieben.")});
        const TTagRecord after = tagsOf(path);
        QCOMPARE(after.TagKind, quint8(3));
        QCOMPARE(after.V2Title, title);
        QCOMPARE(after.V1Title, title);
        QCOMPARE(after.V2Track, track);
        QCOMPARE(after.V1Track, track);
        QCOMPARE(after.V2Genre, genre);
        QCOMPARE(after.V1Genre, genre);
        QCOMPARE(audioSum(path), audio);
        // An outside reader sees the same ID3v2 values.
        const QJsonObject outside = mutagenRead(path);
        QCOMPARE(outside.value(QStringLiteral("TIT2")).toString(), title);
        QCOMPARE(outside.value(QStringLiteral("TRCK")).toString(), track);
    }

    // The version boxes decide which tags the file has afterwards.
    void versionBoxes_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("v1");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("kind");
        QTest::newRow("v1 unticked removes ID3v1") << "12" << false << true << 2;
        QTest::newRow("v2 unticked removes ID3v2") << "12" << true << false << 1;
        QTest::newRow("v1 only into a bare file") << "" << true << false << 1;
        QTest::newRow("v2 only into an ID3v1 file") << "1" << false << true << 2;
    }

    void versionBoxes() {
        QFETCH(QString, tags);
        QFETCH(bool, v1);
        QFETCH(bool, v2);
        QFETCH(int, kind);
        const QString path = prepared(folder(), QStringLiteral("a.mp3"), tags);
        QVERIFY(!path.isEmpty());
        const QByteArray audio = audioSum(path);
        BatchRig rig;
        rig.batch.setOptions(versions(v1, v2));
        TTagBatchFields f;
        f.artist = QStringLiteral("Neu");
        rig.batch.setFields(f);
        QCOMPARE(rig.batch.saveAll({path}).done, 1);
        const TTagRecord after = tagsOf(path);
        QCOMPARE(int(after.TagKind), kind);
        QCOMPARE(v2 ? after.V2Artist : after.V1Artist, QStringLiteral("Neu"));
        QCOMPARE(audioSum(path), audio);
    }

    // Track and title from the options, over a list in order.
    void trackAndTitleRules_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("option"); // 0 none, 1 count, 2 number in the name
        QTest::addColumn<QString>("trackField");
        QTest::addColumn<QStringList>("tracks");
        QTest::newRow("counted") << QStringList{"c.mp3", "a.mp3", "b.mp3"} << 1 << QString()
                                 << QStringList{"1", "2", "3"};
        QTest::newRow("number in the name")
            << QStringList{"Track 12.mp3", "Intro.mp3", "07 - 2nd.mp3"} << 2 << QString()
            << QStringList{"12", "1", "72"};
        QTest::newRow("field") << QStringList{"x.mp3", "y.mp3"} << 0 << QStringLiteral("5")
                               << QStringList{"5", "5"};
        QTest::newRow("empty field gives 1")
            << QStringList{"x.mp3"} << 0 << QString() << QStringList{"1"};
        QTest::newRow("0 gives 1")
            << QStringList{"x.mp3"} << 0 << QStringLiteral("0") << QStringList{"1"};
    }

    void trackAndTitleRules() {
        QFETCH(QStringList, names);
        QFETCH(int, option);
        QFETCH(QString, trackField);
        QFETCH(QStringList, tracks);
        const QString dir = folder();
        QStringList paths;
        for (const QString &n : names) {
            paths << prepared(dir, n, QStringLiteral("2"));
            QVERIFY(!paths.last().isEmpty());
        }
        BatchRig rig;
        TTagBatchOptions o = versions(true, true);
        o.countTrack = option == 1;
        o.trackFromFileName = option == 2;
        rig.batch.setOptions(o);
        TTagBatchFields f;
        f.track = trackField;
        rig.batch.setFields(f);
        QCOMPARE(rig.batch.saveAll(paths).done, int(paths.size()));
        QCOMPARE(rig.prompter.errors(), QStringList());
        for (int i = 0; i < paths.size(); ++i) {
            const TTagRecord after = tagsOf(paths.at(i));
            QCOMPARE(after.V2Track, tracks.at(i));
            QCOMPARE(after.V1Track, tracks.at(i));
            QCOMPARE(after.V2Title, QStringLiteral("Titel V2")); // the title field was left
        }
    }

    void titleFromFileName_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::newRow("first letter up") << "my song.mp3"
                                         << "My song";
        QTest::newRow("dots inside") << "ä.b.mp3"
                                     << "Ä.b";
    }

    void titleFromFileName() {
        QFETCH(QString, name);
        QFETCH(QString, title);
        const QString path = prepared(folder(), name, QStringLiteral("12"));
        QVERIFY(!path.isEmpty());
        BatchRig rig;
        TTagBatchOptions o = versions(true, true);
        o.songTitleFromFileName = true;
        rig.batch.setOptions(o);
        TTagBatchFields f;
        f.title = QStringLiteral("ignored while the option is on");
        rig.batch.setFields(f);
        QCOMPARE(rig.batch.saveAll({path}).done, 1);
        const TTagRecord after = tagsOf(path);
        QCOMPARE(after.V2Title, title);
        QCOMPARE(after.V1Title, title);
        QCOMPARE(after.V2Artist, QStringLiteral("Interpret V2"));
    }

    // Long texts go whole into ID3v2 and cut into ID3v1; a genre that is no standard one
    // is number 255 in ID3v1, its text in ID3v2, and joins the user rig.genres.
    void longTitleAndUserGenre() {
        const QString path = prepared(folder(), QStringLiteral("a.mp3"), QStringLiteral("1"));
        QVERIFY(!path.isEmpty());
        const QString title = QStringLiteral("Vierzig Zeichen lang ist dieser Titel!!!");
        QCOMPARE(title.size(), 40);
        BatchRig rig;
        rig.batch.setOptions(versions(true, true));
        TTagBatchFields f;
        f.title = title;
        f.genre = QStringLiteral("Zelvanore Beat");
        rig.batch.setFields(f);
        QCOMPARE(rig.batch.saveAll({path}).done, 1);
        const TTagRecord after = tagsOf(path);
        QCOMPARE(after.V2Title, title);
        QCOMPARE(after.V1Title, title.left(30));
        QCOMPARE(after.V2Genre, QStringLiteral("Zelvanore Beat"));
        TID3v1 back;
        QVERIFY(back.ReadFromFile(path));
        QCOMPARE(back.genreID(), quint8(255));
        QVERIFY(!back.lyricsExists()); // the cut text is not kept in a Lyrics3 block
        QCOMPARE(rig.genres.list(), QStringList{QStringLiteral("Zelvanore Beat")});
    }

    // A missing file and a file in a folder that takes no new file are reported; the
    // batch goes on with the others and the refused file stays as it was.
    void failuresAreReportedAndTheBatchGoesOn() {
        const QString dir = folder();
        const QString first = prepared(dir, QStringLiteral("a.mp3"), QStringLiteral("2"));
        const QString last = prepared(dir, QStringLiteral("c.mp3"), QStringLiteral("2"));
        const QString lockedDir = folder();
        const QString locked = prepared(lockedDir, QStringLiteral("b.mp3"), QStringLiteral("2"));
        QVERIFY(!first.isEmpty() && !last.isEmpty() && !locked.isEmpty());
        const QString missing = QDir(dir).filePath(QStringLiteral("weg.mp3"));
        const QByteArray lockedBefore = readAll(locked);
        BatchRig rig;
        rig.batch.setOptions(versions(true, true));
        TTagBatchFields f;
        f.album = QStringLiteral("Neues Album");
        rig.batch.setFields(f);
        QList<int> progress;
        TTagBatch::BatchResult r;
        {
            FolderGuards::WriteProtectedFolder guard(lockedDir);
            if (!guard.ok())
                QSKIP("no way to make a folder unwritable here");
            r = rig.batch.saveAll({first, missing, locked, last}, [&progress](int done) {
                progress << done;
                return true;
            });
        }
        QCOMPARE(r.done, 2);
        QCOMPARE(r.changed, (QStringList{first, locked, last}));
        QCOMPARE(progress, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(rig.prompter.errors().size(), 2);
        QCOMPARE(rig.prompter.errors().at(0), QStringLiteral("Datei existiert nicht: ") + missing);
        QVERIFY2(rig.prompter.errors().at(1).startsWith(
                     QStringLiteral("Kann ID3-Tag nicht speichern. Datei: ") + locked),
                 qPrintable(rig.prompter.errors().at(1)));
        QCOMPARE(rig.prompter.infos(),
                 QStringList{QStringLiteral("Es wurden 2 von 4 Tags geschrieben.")});
        QCOMPARE(readAll(locked), lockedBefore);
        QCOMPARE(tagsOf(first).V2Album, QStringLiteral("Neues Album"));
        QCOMPARE(tagsOf(last).V2Album, QStringLiteral("Neues Album"));
    }

    // A progress answer of false stops the batch after that file.
    void progressStops() {
        const QString dir = folder();
        const QString a = prepared(dir, QStringLiteral("a.mp3"), QStringLiteral("2"));
        const QString b = prepared(dir, QStringLiteral("b.mp3"), QStringLiteral("2"));
        BatchRig rig;
        TTagBatchFields f;
        f.title = QStringLiteral("Neu");
        rig.batch.setFields(f);
        const TTagBatch::BatchResult r = rig.batch.saveAll({a, b}, [](int) { return false; });
        QVERIFY(r.stopped);
        QCOMPARE(r.done, 1);
        QCOMPARE(tagsOf(a).V2Title, QStringLiteral("Neu"));
        QCOMPARE(tagsOf(b).V2Title, QStringLiteral("Titel V2"));
    }

    void remove_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<bool>("v1");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("removed");
        QTest::newRow("both from both") << "12" << true << true << 0 << 1;
        QTest::newRow("version 1 from both") << "12" << true << false << 2 << 1;
        QTest::newRow("version 2 from both") << "12" << false << true << 1 << 1;
        QTest::newRow("version 2 from ID3v1 only") << "1" << false << true << 1 << 0;
        QTest::newRow("no tag") << "" << true << true << 0 << 0;
    }

    void remove() {
        QFETCH(QString, tags);
        QFETCH(bool, v1);
        QFETCH(bool, v2);
        QFETCH(int, kind);
        QFETCH(int, removed);
        const QString path = prepared(folder(), QStringLiteral("a.mp3"), tags);
        QVERIFY(!path.isEmpty());
        const QByteArray audio = audioSum(path);
        BatchRig rig;
        rig.batch.setOptions(versions(v1, v2));
        const TTagBatch::BatchResult r = rig.batch.removeAll({path});
        QCOMPARE(rig.prompter.questions(),
                 QStringList{QStringLiteral("ID3-Tags wirklich löschen?")});
        QCOMPARE(r.done, removed);
        QCOMPARE(rig.prompter.errors(), QStringList());
        QCOMPARE(rig.prompter.infos(),
                 QStringList{QStringLiteral("Es wurden %1 von 1 Tags gelöscht.").arg(removed)});
        QCOMPARE(int(tagsOf(path).TagKind), kind);
        QCOMPARE(audioSum(path), audio);
    }

    // "Nein" to the question leaves every file alone; a missing file has its own text.
    void removeAsksAndReportsMissing() {
        const QString dir = folder();
        const QString path = prepared(dir, QStringLiteral("a.mp3"), QStringLiteral("12"));
        const QString missing = QDir(dir).filePath(QStringLiteral("weg.mp3"));
        const QByteArray before = readAll(path);
        BatchRig rig;
        rig.batch.setOptions(versions(true, true));
        rig.prompter.yesNoAnswers.enqueue(false);
        QCOMPARE(rig.batch.removeAll({path}).done, 0);
        QCOMPARE(readAll(path), before);
        QCOMPARE(rig.prompter.infos(), QStringList());

        QCOMPARE(rig.batch.removeAll({missing, path}).done, 1);
        QCOMPARE(rig.prompter.errors(),
                 QStringList{QStringLiteral("Kann Datei \"%1\" nicht finden!").arg(missing)});
        QCOMPARE(tagsOf(path).TagKind, quint8(0));
    }

    void copyAndMove_data() {
        QTest::addColumn<QString>("tags");
        QTest::addColumn<int>("transfer");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("v1Title");
        QTest::addColumn<QString>("v2Title");
        QTest::addColumn<QString>("v2Genre");
        QTest::addColumn<int>("written");
        using T = TTagBatch::Transfer;
        QTest::newRow("copy V1 to V2") << "12" << int(T::CopyV1ToV2) << 3 << "Titel V1"
                                       << "Titel V1"
                                       << "Rock" << 1;
        QTest::newRow("copy V2 to V1") << "12" << int(T::CopyV2ToV1) << 3 << "Titel V2"
                                       << "Titel V2"
                                       << "Jazz" << 1;
        QTest::newRow("move V1 to V2") << "12" << int(T::MoveV1ToV2) << 2 << ""
                                       << "Titel V1"
                                       << "Rock" << 1;
        QTest::newRow("move V2 to V1") << "12" << int(T::MoveV2ToV1) << 1 << "Titel V2"
                                       << ""
                                       << "" << 1;
        QTest::newRow("copy V1 to V2 into a bare ID3v1 file")
            << "1" << int(T::CopyV1ToV2) << 3 << "Titel V1"
            << "Titel V1"
            << "Rock" << 1;
        QTest::newRow("no ID3v1 to copy: ID3v2 stays") << "2" << int(T::CopyV1ToV2) << 2 << ""
                                                       << "Titel V2"
                                                       << "Jazz" << 0;
    }

    void copyAndMove() {
        QFETCH(QString, tags);
        QFETCH(int, transfer);
        QFETCH(int, kind);
        QFETCH(QString, v1Title);
        QFETCH(QString, v2Title);
        QFETCH(QString, v2Genre);
        QFETCH(int, written);
        const QString path = prepared(folder(), QStringLiteral("a.mp3"), tags);
        QVERIFY(!path.isEmpty());
        const QByteArray audio = audioSum(path);
        BatchRig rig;
        const TTagBatch::BatchResult r =
            rig.batch.transferAll({path}, TTagBatch::Transfer(transfer));
        QCOMPARE(r.done, written);
        QCOMPARE(rig.prompter.errors(), QStringList());
        QCOMPARE(rig.prompter.infos(),
                 QStringList{QStringLiteral("Es wurden %1 von 1 Tags geschrieben.").arg(written)});
        const TTagRecord after = tagsOf(path);
        QCOMPARE(int(after.TagKind), kind);
        QCOMPARE(after.V1Title, v1Title);
        if (kind == 1)
            return; // the V2 side repeats the ID3v1 values then
        QCOMPARE(after.V2Title, v2Title);
        QCOMPARE(after.V2Genre, v2Genre);
        QCOMPARE(after.V2Composer,
                 tags.contains(u'2') ? QStringLiteral("Komponist V2") : QString());
        QCOMPARE(audioSum(path), audio);
    }

    void texts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("both") << TagBatchVersionText(true, true) << "Version 1 & 2";
        QTest::newRow("v1") << TagBatchVersionText(true, false) << "Version 1";
        QTest::newRow("v2") << TagBatchVersionText(false, true) << "Version 2";
        QTest::newRow("remove failed") << TagBatchRemoveFailedText("Version 1", "/m/a.mp3")
                                       << "Kann ID3-Tag \"Version 1\" von der Datei \"/m/a.mp3\" "
                                          "nicht entfernen!";
    }

    void texts() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void languageList() {
        const QStringList list = TagBatchLanguageList();
        QVERIFY(list.contains(QStringLiteral("Deutsch (Deutschland)")));
        QVERIFY(list.contains(QStringLiteral("Deutsch (Belgien)")));
        QVERIFY(list.size() > 100);
        QCOMPARE(QSet<QString>(list.begin(), list.end()).size(), list.size());
        for (int i = 1; i < list.size(); ++i)
            QVERIFY2(QString::localeAwareCompare(list.at(i - 1), list.at(i)) <= 0,
                     qPrintable(list.at(i - 1) + u'|' + list.at(i)));
    }
};

QTEST_GUILESS_MAIN(TestTagBatch)
#include "tst_tagbatch.moc"
