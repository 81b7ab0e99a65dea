// The rows the playlist manager shows for a playlist file, read from real files.
#include "playlists/playlistcontents.h"
#include "support/audiofixtures.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;
using namespace Id3v2Fixtures;

class TestPlaylistContents : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rowsOfRealFiles();
    void selectionLineIsNoRow_data();
    void selectionLineIsNoRow();
    void lengthText_data();
    void lengthText();

private:
    // Shared by the tests and deleted with this object; eigen.zvt in it is rewritten for each data
    // row.
    QTemporaryDir m_dir;
    // The clip without tags. Tests copy it or read its bytes, and do not alter it.
    QString m_mp3;
};

void TestPlaylistContents::initTestCase() {
    QVERIFY(m_dir.isValid());
    // The half second matters: the rows below expect 2, so the fraction is dropped and not rounded
    // up.
    m_mp3 = makeMp3(m_dir.path(), QStringLiteral("roh.mp3"), 2.5);
    QVERIFY(!m_mp3.isEmpty());
}

void TestPlaylistContents::rowsOfRealFiles() {
    const QString folder = m_dir.path() + QStringLiteral("/liste/");
    QVERIFY(QDir().mkpath(folder));
    // An ID3v2 title and an ID3v1 artist: the row takes each from where it is.
    const QString tagged = folder + QStringLiteral("getaggt.mp3");
    // An ID3v1 block is exactly 128 bytes: 3 for the mark, 30 for the title, 30 for the artist, 64
    // left blank for album, year and comment, and 1 for the genre, here 17, which the row shows as
    // Rock.
    const QByteArray v1 = QByteArray("TAG") + QByteArray("Alt").leftJustified(30, '\0') +
                          QByteArray("Kuenstler").leftJustified(30, '\0') +
                          QByteArray(30 + 4 + 30, '\0') + char(17);
    const QByteArray v2 = tag(3, 0, frame23("TIT2", latin1Text(QStringLiteral("Neuer Titel"))));
    // The ID3v2 tag belongs in front of the audio and the ID3v1 block at the very end. Both carry
    // a title, and the ID3v2 one has to win over "Alt".
    QVERIFY(writeAll(tagged, v2 + readAll(m_mp3) + v1));
    const QString untagged = copyInto(m_mp3, folder, QStringLiteral("ohne Tag.mp3"));
    QVERIFY(!untagged.isEmpty());
    const QString wav = folder + QStringLiteral("welle.wav");
    QVERIFY(writeSineWav(wav, 3.2));
    // Taken away only after the samples are written; the missing write permission is what turns
    // the row's readOnly text into "Ja".
    QVERIFY(QFile::setPermissions(wav, QFile::ReadOwner));
    const QString playlist = folder + QStringLiteral("Liste.m3u");
    // Four entries in different spellings: a bare name, a name with "./", an absolute path, and
    // one whose file does not exist. The #EXTM3U line gives no row.
    QVERIFY(writeAll(playlist,
                     "#EXTM3U\ngetaggt.mp3\n./ohne Tag.mp3\n" + wav.toUtf8() + "\n./fehlt.mp3\n"));

    RecordingPrompter prompter;
    const PlaylistContents contents = ReadPlaylistContents(playlist, true, prompter);
    QCOMPARE(contents.status, PlaylistText::Ok);
    QCOMPARE(contents.rows.size(), 4);
    const PlaylistContentRow &first = contents.rows.at(0);
    QCOMPARE(first.title, QStringLiteral("Neuer Titel"));
    QCOMPARE(first.artist, QStringLiteral("Kuenstler"));
    QCOMPARE(first.genre, QStringLiteral("Rock"));
    QCOMPARE(first.seconds, 2);
    QCOMPARE(first.readOnly, QStringLiteral("Nein"));
    QVERIFY(first.found);
    QCOMPARE(first.size, QFileInfo(tagged).size());
    // With the option on, an untagged file is titled by its name without the extension.
    QCOMPARE(contents.rows.at(1).title, QStringLiteral("ohne Tag"));
    QCOMPARE(contents.rows.at(2).seconds, 3);
    QCOMPARE(contents.rows.at(2).readOnly, QStringLiteral("Ja"));
    const PlaylistContentRow &missing = contents.rows.at(3);
    // A missing file keeps its row, with the message in place of the title and the path resolved
    // against the playlist's folder, "./" removed.
    QCOMPARE(missing.title, QStringLiteral("Datei nicht gefunden!"));
    QCOMPARE(missing.path, folder + QStringLiteral("fehlt.mp3"));
    QVERIFY(!missing.found);
    QVERIFY(missing.readOnly.isEmpty());
    // The total adds the whole seconds of the rows, giving 7, not the 8.2 of the unrounded
    // lengths. The missing file adds neither time nor bytes.
    QCOMPARE(contents.totalSeconds, 2 + 2 + 3);
    QCOMPARE(contents.totalBytes,
             QFileInfo(tagged).size() + QFileInfo(untagged).size() + QFileInfo(wav).size());
    QVERIFY(prompter.shown.isEmpty());

    // Without the file-name option a file without a title shows none.
    QVERIFY(ReadPlaylistContents(playlist, false, prompter).rows.at(1).title.isEmpty());
    QCOMPARE(ReadPlaylistContents(folder + QStringLiteral("weg.zvt"), true, prompter).status,
             PlaylistText::Missing);
}

void TestPlaylistContents::selectionLineIsNoRow_data() {
    QTest::addColumn<QByteArray>("lastLine");
    QTest::addColumn<int>("rows");
    QTest::newRow("selection index") << QByteArray("12") << 1;
    // As short as an index might be, yet it is a path, so it gets a row even though no such file
    // exists.
    QTest::newRow("path of six characters") << QByteArray("/a.mp3") << 2;
}

void TestPlaylistContents::selectionLineIsNoRow() {
    QFETCH(QByteArray, lastLine);
    QFETCH(int, rows);
    const QString playlist = m_dir.filePath(QStringLiteral("eigen.zvt"));
    // The clip's path always comes first, so row 0 is the same in both cases and only the last
    // line decides the count.
    QVERIFY(writeAll(playlist, m_mp3.toUtf8() + "\n" + lastLine + "\n"));
    RecordingPrompter prompter;
    const PlaylistContents contents = ReadPlaylistContents(playlist, true, prompter);
    QCOMPARE(contents.rows.size(), rows);
    QCOMPARE(contents.rows.at(0).path, m_mp3);
}

void TestPlaylistContents::lengthText_data() {
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "0:00";
    QTest::newRow("under a minute") << qint64(7) << "0:07";
    // Minutes do not roll over into hours: 3725 is 62 * 60 + 5. Seconds are padded to two digits.
    QTest::newRow("over an hour") << qint64(3725) << "62:05";
}

void TestPlaylistContents::lengthText() {
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(PlaylistLengthText(seconds), text);
}

QTEST_GUILESS_MAIN(TestPlaylistContents)
#include "tst_playlistcontents.moc"
