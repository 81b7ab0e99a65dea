#include "core/numberformat.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "metadata/soundfile.h"
#include "metadata/soundinfo.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sys/stat.h>

using AudioFixtures::run;

class TestFileList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void formats_data();
    void formats();
    void cellTexts_data();
    void cellTexts();
    void measuresRealFiles();
    void measureStatuses_data();
    void measureStatuses();
    void measureKeepsTheFirstFrame();
    void measuresLongMp3_data();
    void measuresLongMp3();
    void sortsByNumericValue();
    void sortsAndTotalsByNumbers_data();
    void sortsAndTotalsByNumbers();
    void filterRules_data();
    void filterRules();
    void filterHidesAndBringsBack();
    void duplicatesByCanonicalPath();
    void missingFileQuestion();
    void badFileQuestion();
    void readOnlyQuestion();
    void readerMessagesInTurn();
    void renameKeepsExtension_data();
    void renameKeepsExtension();
    void fileMovedElsewhere();
    void fileChangedIsMeasuredAgain();
    void summaryAndTotals();
    void markKindsAndRemove();
    void trashCopyMove();

private:
    QString mp3(const QString &name);
    QTemporaryDir m_dir;
    QString m_mp3; // shared source, only ever copied
};

void TestFileList::initTestCase() {
    NumberFormat::installProcessDefault();
    QVERIFY(m_dir.isValid());
    m_mp3 = AudioFixtures::makeMp3(m_dir.path(), "source.mp3", 2.0);
    QVERIFY(!m_mp3.isEmpty());
}

QString TestFileList::mp3(const QString &name) {
    return AudioFixtures::copyInto(m_mp3, m_dir.path(), name);
}

void TestFileList::formats_data() {
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("size") << FileListSizeText(1234567) << "1.234";
    QTest::newRow("size below 1000") << FileListSizeText(999) << "0";
    QTest::newRow("samplerate") << FileListSamplerateText(44100) << "44.100";
    QTest::newRow("samplerate 8000") << FileListSamplerateText(8000) << "8.000";
    QTest::newRow("75 minutes") << FileListLengthText(4500) << "75:00";
    QTest::newRow("3:05") << FileListLengthText(185.9) << "3:05";
    QTest::newRow("NaN") << FileListLengthText(qQNaN()) << "0:00";
    for (int c = 0; c < FileListColumnCount; ++c)
        QTest::addRow("caption %d", c)
            << FileListCaption(c)
            << QStringList{"Ordner", "File",       "Grösse (kByte)", "Bitrate", "Samplingrate (Hz)",
                           "Mode",   "Länge (min)"}
                   .at(c);
}

void TestFileList::formats() {
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

// A text set into a cell becomes the cell's number; the cell shows it formatted again and
// the quick filter compares its value.
void TestFileList::cellTexts_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("size") << 2 << "1.200" << qint64(1200) << "1.200";
    QTest::newRow("rate") << 4 << "44.100" << qint64(44100) << "44.100";
    QTest::newRow("bitrate") << 3 << "128 CBR" << qint64(128) << "128 CBR";
    QTest::newRow("resolution") << 3 << "16" << qint64(16) << "16";
    QTest::newRow("length") << 6 << "3:05" << qint64(305) << "3:05";
    QTest::newRow("length long") << 6 << "75:00" << qint64(7500) << "75:00";
    QTest::newRow("junk") << 2 << "abc" << qint64(0) << "0";
    QTest::newRow("negative") << 3 << "-5 CBR" << qint64(0) << "0 CBR";
    QTest::newRow("length without minutes") << 6 << "x:5" << qint64(0) << "0:00";
    QTest::newRow("text column") << 1 << "123" << qint64(0) << "123";
}

void TestFileList::cellTexts() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QFETCH(QString, shown);
    TFileListRow row;
    FileListSetCellText(row, column, text);
    QCOMPARE(FileListNumericValue(row, column), value);
    QCOMPARE(FileListCellText(row, column), shown);
}

void TestFileList::measuresRealFiles() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    const QString wav16 = m_dir.filePath("w16.wav"), wav24 = m_dir.filePath("w24.wav");
    QVERIFY(AudioFixtures::writeSineWav(wav16, 1.0, 44100, 1));
    QVERIFY(
        run("sox", {"-n", "-r", "48000", "-b", "24", "-c", "2", wav24, "synth", "2", "sine", "440"})
            .ok);
    QCOMPARE(list.AddFilesToFileList({wav16, wav24, m_mp3}), 0);
    QCOMPARE(list.rowCount(), 3);
    options.fileListResort = false;
    auto rowOf = [&](const QString &path) {
        for (int r = 0; r < list.rowCount(); ++r)
            if (list.fullPath(r) == path)
                return r;
        return -1;
    };
    const int r16 = rowOf(wav16), r24 = rowOf(wav24), rMp3 = rowOf(m_mp3);
    QVERIFY(r16 >= 0 && r24 >= 0 && rMp3 >= 0);
    QCOMPARE(list.columnText(r16, ColBitrate), QString("16"));
    QCOMPARE(list.columnText(r16, ColSamplerate), QString("44.100"));
    QCOMPARE(list.columnText(r16, ColMode), QString("Mono"));
    QCOMPARE(list.columnText(r16, ColLength), QString("0:01"));
    QCOMPARE(list.columnText(r24, ColBitrate), QString("16"));
    QCOMPARE(list.columnText(r24, ColSamplerate), QString("48.000"));
    QCOMPARE(list.columnText(rMp3, ColBitrate), QString("128 CBR"));
    QCOMPARE(list.columnText(rMp3, ColLength), QString("0:02"));
    QCOMPARE(list.folder(rMp3), QDir(m_dir.path()).absolutePath() + "/");
    QCOMPARE(list.kind(rMp3), Mp3File);
    QCOMPARE(list.kind(r24), WavFile);
    QCOMPARE(list.numericValue(r24, ColSamplerate), qint64(48000));
    QCOMPARE(list.lengthSeconds(rMp3), qint64(2));
    QVERIFY(prompter.shown.isEmpty());
}

// What a path that is no readable sound file gives: the status, and the kind and size only
// for a regular sound file. A pipe named like a sound file must not stall the list.
void TestFileList::measureStatuses_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("missing") << "fehlt.mp3" << int(InfoFileMissing) << int(NoSoundFile)
                             << qint64(0);
    QTest::newRow("below a file") << "text.txt/lied.mp3" << int(InfoFileMissing) << int(NoSoundFile)
                                  << qint64(0);
    QTest::newRow("missing, no sound name")
        << "fehlt.txt" << int(InfoFileMissing) << int(NoSoundFile) << qint64(0);
    QTest::newRow("no sound file")
        << "text.txt" << int(InfoNoValidHeader) << int(NoSoundFile) << qint64(0);
    QTest::newRow("folder") << "ordner.mp3" << int(InfoNoValidHeader) << int(NoSoundFile)
                            << qint64(0);
    QTest::newRow("pipe") << "rohr.ogg" << int(InfoNoValidHeader) << int(NoSoundFile) << qint64(0);
    QTest::newRow("empty MP3") << "leer.mp3" << int(InfoNoValidHeader) << int(Mp3File) << qint64(0);
    QTest::newRow("text as Ogg") << "text.ogg" << int(InfoNoValidHeader) << int(OggFile)
                                 << qint64(5);
    QTest::newRow("text as AAC") << "text.aac" << int(InfoNoValidHeader) << int(AacFile)
                                 << qint64(5);
    QTest::newRow("text as WMA") << "text.wma" << int(InfoNoValidHeader) << int(WmaFile)
                                 << qint64(5);
}

void TestFileList::measureStatuses() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(int, kind);
    QFETCH(qint64, bytes);
    QTemporaryDir dir;
    for (const char *text : {"text.txt", "text.ogg", "text.aac", "text.wma"})
        QVERIFY(AudioFixtures::writeAll(dir.filePath(text), "Hallo"));
    QVERIFY(AudioFixtures::writeAll(dir.filePath("leer.mp3"), QByteArray()));
    QVERIFY(QDir().mkpath(dir.filePath("ordner.mp3")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("rohr.ogg")).constData(), 0600), 0);
    RecordingPrompter prompter;
    TFileListRow row;
    QCOMPARE(int(FileListMeasure(dir.filePath(name), prompter, row)), status);
    QCOMPARE(int(row.kind), kind);
    QCOMPARE(row.bytes, bytes);
    QCOMPARE(row.firstHeaderPosition, qint64(-1));
    QVERIFY(prompter.shown.isEmpty());
}

// The row carries where the MP3 reader found the first frame, behind a leading tag, so
// that nobody reads the file a second time for it.
void TestFileList::measureKeepsTheFirstFrame() {
    const QString tagged = m_dir.filePath("tagged.mp3");
    QByteArray tag("ID3\x03\x00\x00\x00\x00\x01\x00", 10); // 128 bytes of body
    tag.append(QByteArray(128, '\0'));
    QVERIFY(AudioFixtures::writeAll(tagged, tag + AudioFixtures::readAll(m_mp3)));
    RecordingPrompter prompter;
    TFileListRow plain, withTag;
    QCOMPARE(FileListMeasure(m_mp3, prompter, plain), quint8(InfoMeasured));
    QCOMPARE(FileListMeasure(tagged, prompter, withTag), quint8(InfoMeasured));
    QCOMPARE(withTag.firstHeaderPosition, plain.firstHeaderPosition + 138);
    QCOMPARE(withTag.bytes, plain.bytes + 138);
    QCOMPARE(withTag.bitrate, plain.bitrate);
    QCOMPARE(withTag.bitrateMode, BitrateMode::Cbr);
}

// Audio books and mixes run for hours: the length column shows all of it in minutes, and
// the totals count it. Both ways an MP3 gives its length are covered: the Xing header's
// frame count, and without one the file size over the bitrate.
void TestFileList::measuresLongMp3_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("xingHeader");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("totalShown"); // with the 2-second MP3 beside it
    QTest::newRow("61:40 with Xing header") << 3700 << true << "61:40"
                                            << "01:01:42";
    QTest::newRow("61:40 without Xing header") << 3700 << false << "61:40"
                                               << "01:01:42";
    QTest::newRow("125:00 without Xing header") << 7500 << false << "125:00"
                                                << "02:05:02";
}

void TestFileList::measuresLongMp3() {
    QFETCH(int, seconds);
    QFETCH(bool, xingHeader);
    QFETCH(QString, shown);
    QFETCH(QString, totalShown);
    const QString longMp3 = m_dir.filePath("long.mp3");
    // Silence at 8 kHz and 8 kbit/s keeps an hour of MP3 small and quick to make.
    QVERIFY(run("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=8000:cl=mono",
                           "-t", QString::number(seconds), "-b:a", "8k", "-write_xing",
                           xingHeader ? "1" : "0", longMp3})
                .ok);
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    QCOMPARE(list.AddFilesToFileList({longMp3, mp3("beside.mp3")}), 0);
    QCOMPARE(list.rowCount(), 2);
    const int rLong = list.fullPath(0) == longMp3 ? 0 : 1;
    QCOMPARE(list.columnText(rLong, ColLength), shown);
    QCOMPARE(list.lengthSeconds(rLong), qint64(seconds));
    QCOMPARE(list.totals().seconds, qint64(seconds + 2));
    QCOMPARE(FileListTotalsTexts(list.totals())[2], totalShown);
}

void TestFileList::sortsByNumericValue() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    QCOMPARE(list.AddFilesToFileList({mp3("s1.mp3"), mp3("s2.mp3"), mp3("s3.mp3")}), 0);
    const QStringList sizes{"1.200", "900", "15"}, lengths{"3:05", "10:00", "0:59"};
    for (int r = 0; r < 3; ++r) {
        list.setColumnText(r, ColSize, sizes[r]);
        list.setColumnText(r, ColLength, lengths[r]);
    }
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < list.rowCount(); ++r)
            out << list.columnText(r, c);
        return out;
    };
    QVERIFY(list.headerClicked(ColSize));
    QVERIFY(options.fileListResort);
    QCOMPARE(column(ColSize), (QStringList{"15", "900", "1.200"}));
    QVERIFY(list.headerClicked(ColSize)); // same header: direction flips
    QCOMPARE(column(ColSize), (QStringList{"1.200", "900", "15"}));
    QVERIFY(list.headerClicked(ColLength));
    QCOMPARE(column(ColLength), (QStringList{"0:59", "3:05", "10:00"}));
    // The selection follows its row through a sort.
    list.unmarkAll();
    list.setMarked(2, true); // 10:00
    QVERIFY(list.headerClicked(ColLength));
    QCOMPARE(list.markedRows(), QList<int>{0});
    // A drag switches resorting off; CD mode refuses header sorting.
    QVERIFY(list.dragRows({0}, 3));
    QVERIFY(!options.fileListResort);
    QCOMPARE(column(ColLength), (QStringList{"3:05", "0:59", "10:00"}));
    list.setCdMode(true);
    QVERIFY(!list.headerClicked(ColSize));
    QCOMPARE(column(ColLength), (QStringList{"3:05", "0:59", "10:00"}));
}

// Sorting (both ways) and totals use the cells' numbers: the texts set here would order or
// add up differently as texts ("75:00" before "9:59"; "75:00" read without its colon as 7500).
void TestFileList::sortsAndTotalsByNumbers_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>("texts");     // set through setColumnText, one per row
    QTest::addColumn<QStringList>("ascending"); // the column after an ascending sort
    QTest::addColumn<qint64>("total");          // kilobytes or seconds; -1 for no total
    QTest::newRow("length") << int(ColLength) << QStringList{"75:00", "9:59", "10:00"}
                            << QStringList{"9:59", "10:00", "75:00"} << qint64(4500 + 599 + 600);
    QTest::newRow("length not parsed") << int(ColLength) << QStringList{"3:05", "junk", "1:00"}
                                       << QStringList{"0:00", "1:00", "3:05"} << qint64(245);
    QTest::newRow("size") << int(ColSize) << QStringList{"1.200", "900", "15"}
                          << QStringList{"15", "900", "1.200"} << qint64(2115);
    QTest::newRow("sampling rate") << int(ColSamplerate) << QStringList{"44.100", "8.000", "48.000"}
                                   << QStringList{"8.000", "44.100", "48.000"} << qint64(-1);
    // As texts these would order 105, 128, 16, 320, 45.
    QTest::newRow("bitrate") << int(ColBitrate)
                             << QStringList{"128 VBR", "16", "320 CBR", "45", "128 CBR", "105"}
                             << QStringList{"16", "45", "105", "128 CBR", "128 VBR", "320 CBR"}
                             << qint64(-1);
    QTest::newRow("bitrate, same number by text")
        << int(ColBitrate) << QStringList{"128 VBR", "96 CBR", "128 ABR", "128 CBR"}
        << QStringList{"96 CBR", "128 ABR", "128 CBR", "128 VBR"} << qint64(-1);
}

void TestFileList::sortsAndTotalsByNumbers() {
    QFETCH(int, column);
    QFETCH(QStringList, texts);
    QFETCH(QStringList, ascending);
    QFETCH(qint64, total);
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    QStringList files;
    for (int r = 0; r < texts.size(); ++r)
        files << mp3(QStringLiteral("n%1.mp3").arg(r));
    QCOMPARE(list.AddFilesToFileList(files), 0);
    for (int r = 0; r < texts.size(); ++r)
        list.setColumnText(r, column, texts[r]);
    QVERIFY(list.headerClicked(column));
    QStringList shown;
    for (int r = 0; r < list.rowCount(); ++r)
        shown << list.columnText(r, column);
    QCOMPARE(shown, ascending);
    QVERIFY(list.headerClicked(column)); // the same header again: descending
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    shown.clear();
    for (int r = 0; r < list.rowCount(); ++r)
        shown << list.columnText(r, column);
    QCOMPARE(shown, descending);
    if (column == ColLength)
        QCOMPARE(list.totals().seconds, total);
    if (column == ColSize)
        QCOMPARE(list.totals().kbytes, total);
}

void TestFileList::filterRules_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<bool>("passes");
    QTest::newRow(">128 keeps 128 CBR") << 3 << ">128"
                                        << "128 CBR" << true;
    QTest::newRow(">128 keeps 192 VBR") << 3 << ">128"
                                        << "192 VBR" << true;
    QTest::newRow(">128 hides 96 CBR") << 3 << ">128"
                                       << "96 CBR" << false;
    QTest::newRow("<44100 keeps 32.000") << 4 << "<44100"
                                         << "32.000" << true;
    QTest::newRow("<44100 hides 48.000") << 4 << "<44100"
                                         << "48.000" << false;
    QTest::newRow(">3:00 length") << 6 << ">3:00"
                                  << "2:59" << false;
    QTest::newRow("#LIVE hides live") << 1 << "#LIVE"
                                      << "My live Set.mp3" << false;
    QTest::newRow("#LIVE keeps other") << 1 << "#LIVE"
                                       << "Studio.mp3" << true;
    QTest::newRow("text keeps match") << 0 << "ROCK"
                                      << "/music/Rock/" << true;
    QTest::newRow("text hides other") << 0 << "ROCK"
                                      << "/music/Jazz/" << false;
    QTest::newRow("<0 is text") << 3 << "<0"
                                << "128 CBR" << false;
    QTest::newRow("numeric on text column") << 1 << ">5"
                                            << "abc.mp3" << false;
    QTest::newRow("empty") << 1 << ""
                           << "x" << true;
}

void TestFileList::filterRules() {
    QFETCH(int, column);
    QFETCH(QString, filter);
    QFETCH(QString, cell);
    QFETCH(bool, passes);
    TFileListRow row;
    FileListSetCellText(row, column, cell);
    QCOMPARE(FileListFilterPasses(row, column, filter), passes);
}

void TestFileList::filterHidesAndBringsBack() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    list.AddFilesToFileList({mp3("Live at Home.mp3"), mp3("Olaf.mp3"), mp3("Studio.mp3")});
    list.setColumnText(2, ColBitrate, "96 CBR");
    QCOMPARE(list.setFilterText(ColFile, "#live"), QString("#LIVE"));
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.hiddenCount(), 1);
    list.setFilterText(ColBitrate, ">128");
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.setFilterText(ColFile, "*"), QString()); // clears that column only
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.totals().count, 2);
    list.clearFilters();
    QCOMPARE(list.rowCount(), 3);
    QCOMPARE(list.hiddenCount(), 0);
    // A hidden row still counts as listed.
    list.setFilterText(ColFile, "STUDIO");
    QCOMPARE(list.AddFilesToFileList({m_dir.filePath("Olaf.mp3")}), 0);
    QCOMPARE(list.rowCount(), 1);
}

void TestFileList::duplicatesByCanonicalPath() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    QTemporaryDir dir;
    const QString sub = dir.filePath("sub");
    QVERIFY(QDir().mkpath(sub));
    const QString a = AudioFixtures::copyInto(m_mp3, sub, "a.mp3");
    const QString bigA = AudioFixtures::copyInto(m_mp3, sub, "A.mp3");
    QVERIFY(QFile::link(a, dir.filePath("link.mp3")));
    QCOMPARE(list.AddFilesToFileList({a, sub + "/../sub/a.mp3", dir.filePath("link.mp3")}), 0);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.AddFilesToFileList({a}), 0);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(list.AddFilesToFileList({bigA}), 0);
    QCOMPARE(list.rowCount(), 2);
    // After removing, the file can come back.
    list.markAll();
    list.removeMarked();
    QCOMPARE(list.rowCount(), 0);
    list.AddFilesToFileList({a});
    QCOMPARE(list.rowCount(), 1);
}

void TestFileList::missingFileQuestion() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    const QString missing = m_dir.filePath("nicht da.mp3");
    const QString good = mp3("good1.mp3");
    // "Abbrechen" stops: the good file after it is not added.
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(1, false));
    QCOMPARE(list.AddFilesToFileList({missing, good}), 1);
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown.first().text, "Datei \"" + missing + "\" nicht gefunden.");
    // "OK" with the check box ticked goes on and switches the question off.
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, true));
    QCOMPARE(list.AddFilesToFileList({missing, good}), 1);
    QCOMPARE(list.rowCount(), 1);
    QVERIFY(options.openIgnoreNoFindFiles);
    QCOMPARE(list.AddFilesToFileList({missing}), 1);
    QCOMPARE(prompter.shown.size(), 2);
}

void TestFileList::badFileQuestion() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    const QString junk = m_dir.filePath("junk.mp3"), empty = m_dir.filePath("leer.mp3"),
                  notSound = m_dir.filePath("text.txt");
    QVERIFY(AudioFixtures::writeAll(junk, QByteArray(4096, 'z')));
    QVERIFY(AudioFixtures::writeAll(empty, {}));
    QVERIFY(AudioFixtures::writeAll(notSound, "hello"));
    // Skip with "apply to all": no further question, the good file is added.
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, true));
    const int result = list.AddFilesToFileList({junk, empty, notSound, mp3("good2.mp3")});
    QVERIFY(result != 0);
    QCOMPARE(list.rowCount(), 1);
    QCOMPARE(prompter.shown.size(), 1);
    QCOMPARE(prompter.shown.first().text, "Fehler beim Öffnen des Soundfiles. \r" +
                                              SoundInfoStatusText(1, junk) +
                                              "\r\rWas möchten Sie jetzt tun?\r");
    // "Abbrechen" stops at the first bad file.
    list.FileListClear();
    prompter.shown.clear();
    QCOMPARE(list.AddFilesToFileList({notSound, m_dir.filePath("good2.mp3")}), 1);
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(prompter.shown.size(), 1);
}

void TestFileList::readOnlyQuestion() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    const QString ro1 = mp3("ro1.mp3"), ro2 = mp3("ro2.mp3"), ro3 = mp3("ro3.mp3");
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    for (const QString &p : {ro1, ro2, ro3})
        QVERIFY(QFile::setPermissions(p, readOnly));
    // "Abbrechen": the file is not added.
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(1, false));
    list.AddFilesToFileList({ro1});
    QCOMPARE(list.rowCount(), 0);
    QCOMPARE(prompter.shown.first().text,
             "Die Datei \"" + ro1 +
                 "\" ist Schreibgeschützt!\r\rWas möchten Sie mit dem Schreibschutz der Datei "
                 "tun?\r\rSchreibschutz entfernen?\rSchreibschutz nicht entfernen?\rDas Öffen "
                 "abbrechen?");
    // "Entfernen" for all: one question, both files writable and listed.
    prompter.shown.clear();
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, true));
    list.AddFilesToFileList({ro1, ro2});
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(prompter.shown.size(), 1);
    QVERIFY(QFile::permissions(ro1) & QFileDevice::WriteOwner);
    QVERIFY(QFile::permissions(ro2) & QFileDevice::WriteOwner);
    // "Nicht entfernen": listed, still read-only.
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(3, false));
    list.AddFilesToFileList({ro3});
    QCOMPARE(list.rowCount(), 3);
    QVERIFY(!(QFile::permissions(ro3) & QFileDevice::WriteOwner));
}

void TestFileList::readerMessagesInTurn() {
    // The files are measured on a worker; the engine's error boxes still come in the
    // file's turn: after its own question, before the next file's.
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    const QString broken1 = m_dir.filePath("kaputt1.wav"), broken2 = m_dir.filePath("kaputt2.wav"),
                  junk = m_dir.filePath("murks.mp3"), good = mp3("gut.mp3");
    for (const QString &p : {broken1, broken2})
        QVERIFY(AudioFixtures::writeAll(p, QByteArray("no sound in here\n").repeated(40)));
    QVERIFY(AudioFixtures::writeAll(junk, QByteArray(4096, 'z')));
    QVERIFY(QFile::setPermissions(broken1, QFileDevice::ReadOwner));
    RecordingPrompter reader;
    TWAVRecord record;
    ReadWavInfo(broken1, record, reader);
    QCOMPARE(reader.errors().size(), 1);
    const QString engineError = reader.errors().first();

    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(3, false)); // "Nicht entfernen"
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false)); // "Datei überspringen"
    list.AddFilesToFileList({broken1, good, broken2, junk});
    using Kind = RecordingPrompter::Kind;
    QList<std::pair<Kind, QString>> shown;
    for (const RecordingPrompter::Shown &s : prompter.shown)
        shown.append({s.kind, s.text});
    const QList<std::pair<Kind, QString>> expected{
        {Kind::MessageDlgPL,
         "Die Datei \"" + broken1 +
             "\" ist Schreibgeschützt!\r\rWas möchten Sie mit dem Schreibschutz der Datei "
             "tun?\r\rSchreibschutz entfernen?\rSchreibschutz nicht entfernen?\rDas Öffen "
             "abbrechen?"},
        {Kind::Error, engineError},
        {Kind::Error, engineError},
        {Kind::MessageDlgPL, "Fehler beim Öffnen des Soundfiles. \r" +
                                 SoundInfoStatusText(1, junk) +
                                 "\r\rWas möchten Sie jetzt tun?\r"}};
    QCOMPARE(shown, expected);
    QStringList listed = list.allPaths();
    listed.sort();
    QCOMPARE(listed, (QStringList{good, broken1, broken2}));
}

void TestFileList::renameKeepsExtension_data() {
    QTest::addColumn<QString>("entered");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("plain") << "Track"
                           << "Track.mp3" << true;
    QTest::newRow("other extension") << "Track.wav"
                                     << "Track.mp3" << true;
    QTest::newRow("umlauts and blanks") << "Über den Fluss"
                                        << "Über den Fluss.mp3" << true;
    QTest::newRow("folder refused") << "../Track"
                                    << "Song.mp3" << false;
}

void TestFileList::renameKeepsExtension() {
    QFETCH(QString, entered);
    QFETCH(QString, expected);
    QFETCH(bool, ok);
    QTemporaryDir dir;
    const QString song = AudioFixtures::copyInto(m_mp3, dir.path(), "Song.mp3");
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    list.AddFilesToFileList({song});
    list.renameMarked([&](const QString &current, QString &out) {
        out = entered;
        return current == "Song.mp3";
    });
    QCOMPARE(list.columnText(0, ColFile), expected);
    QVERIFY(QFile::exists(dir.filePath(expected)));
    QCOMPARE(prompter.errors(), ok ? QStringList() : QStringList{"Fehler beim Umbenannt..."});
    // The renamed file is still known: adding it again adds nothing.
    list.AddFilesToFileList({dir.filePath(expected)});
    QCOMPARE(list.rowCount(), 1);
}

// Another part renamed a row's file into a sub-folder: the row follows it and stays known.
void TestFileList::fileMovedElsewhere() {
    QTemporaryDir dir;
    const QString song = AudioFixtures::copyInto(m_mp3, dir.path(), "Song.mp3");
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    list.AddFilesToFileList({song});
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    const QString moved = dir.filePath("sub/01 - Lied.mp3");
    QVERIFY(QFile::rename(song, moved));
    QVERIFY(!list.fileMoved(dir.filePath("other.mp3"), moved));
    QVERIFY(list.fileMoved(song, moved));
    QCOMPARE(list.fullPath(0), moved);
    QCOMPARE(list.columnText(0, ColFile), QStringLiteral("01 - Lied.mp3"));
    list.AddFilesToFileList({moved});
    QCOMPARE(list.rowCount(), 1);
}

// Another part wrote a big tag into a row's file: the row's size follows, the rest stays.
void TestFileList::fileChangedIsMeasuredAgain() {
    QTemporaryDir dir;
    const QString song = AudioFixtures::copyInto(m_mp3, dir.path(), "Song.mp3");
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    TFileList list(prompter, options);
    QCOMPARE(list.AddFilesToFileList({song}), 0);
    const QString bitrate = list.columnText(0, ColBitrate);
    const QString length = list.columnText(0, ColLength);
    QByteArray bytes = AudioFixtures::readAll(song);
    // An ID3v2.3 tag of 200,000 zero-padded bytes in front of the audio.
    const quint32 body = 200000;
    QByteArray tag("ID3\x03\x00\x00", 6);
    for (int shift : {21, 14, 7, 0})
        tag += char((body >> shift) & 0x7F);
    tag += QByteArray(body, '\0');
    QVERIFY(AudioFixtures::writeAll(song, tag + bytes));
    QVERIFY(!list.fileChanged(dir.filePath("other.mp3")));
    QVERIFY(list.fileChanged(song));
    QCOMPARE(list.columnText(0, ColSize), FileListSizeText(bytes.size() + 200010));
    QCOMPARE(list.columnText(0, ColBitrate), bitrate);
    QCOMPARE(list.columnText(0, ColLength), length);
    QCOMPARE(list.columnText(0, ColFile), QStringLiteral("Song.mp3"));
    QVERIFY(QFile::remove(song));
    QVERIFY(!list.fileChanged(song));
    QCOMPARE(list.rowCount(), 1);
}

void TestFileList::summaryAndTotals() {
    QCOMPARE(FileListMarkedSummaryText({1, 5000, 100}), QString());
    QCOMPARE(FileListMarkedSummaryText({2, 2100, 785}),
             QString("Anzahl markierter Dateien: 2 | Speicher: 2.100 Kb | Spielzeit: 00:13:05"));
    const auto texts = FileListTotalsTexts({3, 1234567, 3661});
    QCOMPARE(texts[0], QString("3 Dateien"));
    QCOMPARE(texts[1], QString("1.234.567 Kb"));
    QCOMPARE(texts[2], QString("01:01:01"));

    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    list.AddFilesToFileList({mp3("t1.mp3"), mp3("t2.mp3"), mp3("t3.mp3")});
    const QStringList sizes{"1.200", "900", "5"}, lengths{"3:05", "70:00", "junk"};
    for (int r = 0; r < 3; ++r) {
        list.setColumnText(r, ColSize, sizes[r]);
        list.setColumnText(r, ColLength, lengths[r]);
    }
    list.unmarkAll();
    list.setMarked(0, true);
    QCOMPARE(list.markedSummary(), QString());
    list.setMarked(1, true);
    QCOMPARE(list.markedSummary(),
             QString("Anzahl markierter Dateien: 2 | Speicher: 2.100 Kb | Spielzeit: 01:13:05"));
    const FileListTotals all = list.totals();
    QCOMPARE(all.count, 3);
    QCOMPARE(all.kbytes, qint64(2105));
    QCOMPARE(all.seconds, qint64(185 + 4200));

    // Totals and sorting count what the cells show: whole kilobytes and whole seconds.
    TFileList exact(prompter, options);
    TFileListRow a, b;
    a.fileName = "a.mp3";
    a.bytes = 1999;
    a.seconds = 59.9;
    b.fileName = "b.mp3";
    b.bytes = 1001;
    b.seconds = 59.2;
    exact.model()->appendRows({a, b});
    QCOMPARE(exact.totals().kbytes, qint64(2));
    QCOMPARE(exact.totals().seconds, qint64(118));
    for (int column : {int(ColSize), int(ColLength)}) {
        QVERIFY(exact.headerClicked(column));
        QCOMPARE(exact.columnText(0, ColFile), QString("a.mp3")); // equal cells keep their order
    }
}

void TestFileList::markKindsAndRemove() {
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    const QString wav = m_dir.filePath("k.wav");
    QVERIFY(AudioFixtures::writeSineWav(wav));
    list.AddFilesToFileList({mp3("k1.mp3"), wav, mp3("k2.mp3")});
    QCOMPARE(list.markKinds({WavFile}), 1);
    QCOMPARE(list.markedRows(), QList<int>{1});
    QCOMPARE(list.markKinds({Mp4File, M4aFile}), 0);
    QVERIFY(list.markedRows().isEmpty());
    QCOMPARE(list.markKinds({Mp3File}), 2);
    list.invertMarks();
    QCOMPARE(list.markedRows(), QList<int>{1});
    list.removeMarked();
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.markedRows(), QList<int>{1}); // the row now at the old place
    QVERIFY(QFile::exists(wav));
    // CD mode marks by check box.
    list.setCdMode(true);
    QVERIFY(list.markedRows().isEmpty());
    list.markAll();
    QCOMPARE(list.markedRows(), (QList<int>{0, 1}));
    list.invertMarks();
    QVERIFY(list.markedRows().isEmpty());
}

void TestFileList::trashCopyMove() {
    QTemporaryDir dir(QDir::homePath() + "/list-XXXXXX");
    const QString src = dir.filePath("src"), dst = dir.filePath("dst");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst));
    const QString a = AudioFixtures::copyInto(m_mp3, src, "Song.mp3");
    const QString b = AudioFixtures::copyInto(m_mp3, src, "Zwei.mp3");
    AudioFixtures::copyInto(m_mp3, dst, "Song.mp3");
    RecordingPrompter prompter;
    TSettingsRecord::Options options;
    options.fileListResort = false;
    TFileList list(prompter, options);
    list.AddFilesToFileList({a, b});
    list.markAll();
    QVERIFY(list.copyOrMoveMarked(dst + "/", false));
    QVERIFY(QFile::exists(dst + "/Song (2).mp3") && QFile::exists(a));
    QCOMPARE(prompter.infos().last(), QString("2 Dateien wurden Kopiert..."));

    list.unmarkAll();
    list.setMarked(0, true);
    QVERIFY(list.copyOrMoveMarked(dst + "/", true));
    QCOMPARE(list.fullPath(0), dst + "/Song (3).mp3");
    QVERIFY(!QFile::exists(a));
    QCOMPARE(prompter.infos().last(), QString("1 Dateien wurden Verschoben..."));

    // Trash: "No" keeps everything, "Yes" moves the file and removes its row.
    prompter.yesNoAnswers.enqueue(false);
    prompter.yesNoAnswers.enqueue(true);
    list.unmarkAll();
    list.setMarked(1, true);
    QVERIFY(!list.trashMarked());
    QCOMPARE(list.rowCount(), 2);
    QVERIFY(list.trashMarked());
    QCOMPARE(prompter.questions().last(), QString("1 Dateien in den Papierkorb verschieben?"));
    QCOMPARE(list.rowCount(), 1);
    QVERIFY(!QFile::exists(b));
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    QVERIFY(QFile::exists(trash + "Zwei.mp3"));
}

QTEST_GUILESS_MAIN(TestFileList)
#include "tst_filelist.moc"
