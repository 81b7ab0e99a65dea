/*
 * Runs whole rip jobs against CD images written to disk and compares the resulting WAV or MP3
 * files, the job's result lists and the messages shown. CdImageFixtures makes the image and also
 * supplies the bytes that each track must deliver, so expectations come from the same disc
 * description. A test opens an image, builds rows and settings, starts the job through run(),
 * which spins the event loop until the job ends, and then examines the files. HookedDisc wraps the
 * disc where a test has to act at a fixed point in the middle of a track, and gatedLame() holds
 * encoders back until a file appears.
 */
#include "cd/ripjob.h"
#include "encoding/lameinstallation.h"
#include "metadata/id3v2.h"
#include "metadata/mpeginfo.h"
#include "outside/cddisc.h"

#include "support/audiofixtures.h"
#include "support/cdimagefixtures.h"
#include "support/childprocesses.h"
#include "support/folderguards.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <functional>

using namespace CdImageFixtures;

namespace {

// CD audio has 75 sectors a second, so 300 sectors are 4 s and 262 are about 3.49 s.
constexpr qint64 T0 = 300 * CdSectorBytes;    // 4 s exactly
constexpr qint64 T1 = 262 * CdSectorBytes;    // 3.49 s: a short last block
constexpr qint64 Pause2 = 75 * CdSectorBytes; // the pause in front of track 3
constexpr qint64 T2 = 150 * CdSectorBytes;    // 2 s
constexpr qint64 Second = CdBytesPerSecond;

// Three tracks of different tones; the third has a one-second pause in front, which a
// drive reads as the end of the second.
Disc threeTracks() {
    Disc d;
    d.performer = QStringLiteral("Band");
    d.title = QStringLiteral("Platte");
    // The first number is the length in sectors, matching T0, T1 and T2, and the fourth is the
    // pause in front of the track. The tones differ so that audio taken from the wrong track
    // cannot compare equal.
    d.tracks = {{300, 440, true, 0, QStringLiteral("Eins"), {}},
                {262, 550, true, 0, QStringLiteral("Zwei"), {}},
                {150, 660, true, 75, QStringLiteral("Drei"), {}}};
    return d;
}

// The three tracks and a fourth.
Disc fourTracks() {
    Disc d = threeTracks();
    d.tracks << Track{150, 770, true, 0, QStringLiteral("Vier"), {}};
    return d;
}

TDiscTags discTags() {
    TDiscTags t;
    t.Artist = QStringLiteral("Band");
    t.Album = QStringLiteral("Platte");
    t.Year = QStringLiteral("1999");
    t.Genre = QStringLiteral("Rock");
    // The lists are used from 1, with an empty entry 0. They have four tracks even for the disc of
    // three, so comparisons with the job's tags look at the front part or at single entries.
    t.Titles = {QString(), QStringLiteral("Eins"), QStringLiteral("Zwei"), QStringLiteral("Drei"),
                QStringLiteral("Vier")};
    t.TrackNumbers = {QString(), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                      QStringLiteral("4")};
    t.Comments = {QString(), QStringLiteral("k1"), QStringLiteral("k2"), QStringLiteral("k3"),
                  QStringLiteral("k4")};
    return t;
}

// `row` counts from 0 and must stay below 4, the size of the title array; row 2 gives "Band - [03]
// - Drei.wav". The leading zero is fixed text.
QString cellName(int row) {
    static const char *titles[] = {"Eins", "Zwei", "Drei", "Vier"};
    return QStringLiteral("Band - [0%1] - %2.wav").arg(row + 1).arg(QLatin1String(titles[row]));
}

// The track list's rows, ticked after `mask` ("101": the first and the third).
QList<TRipRow> rowsOf(const CdDisc &disc, const QString &mask) {
    QList<TRipRow> rows;
    const QList<CdTocEntry> toc = disc.toc();
    // The size is in thousands of bytes: 300 sectors of 2352 bytes give 705. The last field is the
    // track's index in the table of contents, and a mask shorter than the disc leaves the
    // remaining rows unticked.
    for (int i = 0; i < toc.size(); ++i)
        rows << TRipRow{cellName(i), qint64(toc.at(i).sectors) * CdSectorBytes / 1000,
                        mask.mid(i, 1) == QLatin1String("1"), i};
    return rows;
}

// Reads four bytes without a bounds check, so `at` + 4 must lie within the array; verifyWav()
// compares the file's size before it calls this.
quint32 u32(const QByteArray &b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}
quint16 u16(const QByteArray &b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}

// A WAV of CD audio holding exactly `pcm`, with every header field right.
void verifyWav(const QString &path, const QByteArray &pcm) {
    const QByteArray f = AudioFixtures::readAll(path);
    // Must come first: it proves that the 44 header bytes read below exist. A failed QCOMPARE
    // returns from this helper only, so callers have to ask QTest::currentTestFailed() afterwards.
    QCOMPARE(f.size(), pcm.size() + 44);
    QCOMPARE(f.left(4), QByteArray("RIFF"));
    // The RIFF size leaves out the first 8 bytes, the tag and the size field itself.
    QCOMPARE(u32(f, 4), quint32(f.size() - 8));
    QCOMPARE(f.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u32(f, 16), 16u);
    QCOMPARE(u16(f, 20), quint16(1));
    QCOMPARE(u16(f, 22), quint16(2));
    QCOMPARE(u32(f, 24), 44100u);
    // 44100 frames a second of 4 bytes each, two channels of 16 bits, make 176400 bytes a second.
    QCOMPARE(u32(f, 28), 176400u);
    QCOMPARE(u16(f, 32), quint16(4));
    QCOMPARE(u16(f, 34), quint16(16));
    QCOMPARE(f.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(f, 40), quint32(pcm.size()));
    QVERIFY(f.mid(44) == pcm);
}

// Every file in the folder, hidden ones (left-over temporary files) included.
QStringList filesIn(const QString &folder) {
    // A folder that does not exist gives an empty list, the same as an empty folder.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// A disc that hands out its real readers with a hook run after a given read of one
// track: lets a test act at a known point in the middle of a track.
class HookedDisc final : public CdDisc {
public:
    // `track` counts from 0 and `afterRead` from 1. The inner disc is held by reference and must
    // outlive this one.
    HookedDisc(CdDisc &inner, int track, int afterRead, std::function<void()> hook)
        : m_inner(inner), m_track(track), m_afterRead(afterRead), m_hook(std::move(hook)) {}
    CdDriveInfo driveInfo() const override { return m_inner.driveInfo(); }
    bool reload() override { return m_inner.reload(); }
    bool isReady() const override { return m_inner.isReady(); }
    QList<CdTocEntry> toc() const override { return m_inner.toc(); }
    qint32 leadoutLba() const override { return m_inner.leadoutLba(); }
    QStringList cdText() const override { return m_inner.cdText(); }
    bool door(Door action) override { return m_inner.door(action); }
    bool doorIsOpen() const override { return m_inner.doorIsOpen(); }
    bool doorIsLocked() const override { return m_inner.doorIsLocked(); }
    std::unique_ptr<CdTrackReader> openTrack(int index, const CdReadOptions &options,
                                             int *error) override {
        auto reader = m_inner.openTrack(index, options, error);
        // A failed opening is passed on as null, with the error as the inner disc reported it;
        // tracks other than the chosen one get their real reader, without a hook.
        if (!reader || index != m_track)
            return reader;
        // Every opening of the track gets a reader with a read count of its own, so the hook would
        // run again if the track were opened a second time.
        return std::make_unique<Reader>(std::move(reader), m_afterRead, m_hook);
    }

private:
    class Reader final : public CdTrackReader {
    public:
        // The base class is initialised before the members, so the length is taken from `inner`
        // while it still owns the reader; the move into m_inner comes after that.
        Reader(std::unique_ptr<CdTrackReader> inner, int afterRead, std::function<void()> hook)
            : CdTrackReader(qint32(inner->lengthBytes() / CdSectorBytes)),
              m_inner(std::move(inner)), m_afterRead(afterRead), m_hook(std::move(hook)) {}
        qint64 read(char *buffer, qint64 maxBytes) override {
            const qint64 got = m_inner->read(buffer, maxBytes);
            // Equality with a rising count makes the hook run once per reader. It runs on the
            // thread that reads, before the block is handed back, so the caller waits until the
            // hook has finished.
            if (++m_reads == m_afterRead)
                m_hook();
            return got;
        }

    protected:
        // Not used by read() above, which passes requests to the inner reader's own read().
        qint32 readSectors(qint32, qint32, char *) override { return 0; }

    private:
        std::unique_ptr<CdTrackReader> m_inner;
        int m_reads = 0;
        int m_afterRead;
        std::function<void()> m_hook;
    };

    // Not owned: the test keeps the real disc alive.
    CdDisc &m_inner;
    int m_track;
    int m_afterRead;
    std::function<void()> m_hook;
};

} // namespace

// Qt Test calls init() before every test function and every data row, so each rip starts with a
// folder of its own.
class TestRipJob : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileNames_data();
    void fileNames();
    void caption_data();
    void caption();
    void wavRip_data();
    void wavRip();
    void oneFile();
    void readOffset_data();
    void readOffset();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void cancel_data();
    void cancel();
    void readErrorFailsOnlyThatTrack();
    void ripFolderNotWritable_data();
    void ripFolderNotWritable();
    void fullDiskFailsTheTrack();
    void directMp3();
    void lameFails_data();
    void lameFails();
    void severalLamesSameMp3s();
    void cancelStopsEveryLame();

private:
    std::unique_ptr<CdDisc> openImage(const Disc &d);
    // The real lame behind a gate: it starts encoding once the file `gate` exists, so a
    // test can see several lames waiting at once.
    QString gatedLame(const QString &gate) const;
    TRipSettings directSettings(const QString &lame, int encoders, const QString &folder) const;
    TRipSettings settings() const;
    // Runs the job to its end; false when it did not end in time.
    bool run(TRipJob &job);
    QString ripped(int row) const { return m_rips + cellName(row); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Ends in a slash, because file names are simply appended to it. init() does not create the
    // folder: tests that need files in it beforehand make it themselves, and otherwise the job
    // does.
    QString m_rips;
};

// Assigning the new folder object destroys the one of the previous row, which removes that row's
// image and ripped files.
void TestRipJob::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    m_rips = m_dir->filePath(QStringLiteral("rips")) + QLatin1Char('/');
}

// Gives null when the image could not be written or opened. The error number is dropped, so
// callers have to check the pointer before using it.
std::unique_ptr<CdDisc> TestRipJob::openImage(const Disc &d) {
    const QString cue =
        writeImage(m_dir->filePath(QStringLiteral("image")), QStringLiteral("cd"), d);
    int error = 0;
    return cue.isEmpty() ? nullptr : CdDisc::open(cue, &error);
}

TRipSettings TestRipJob::settings() const {
    TRipSettings s;
    // With this kind the result's tags are renumbered to follow the ripped files, which several
    // tests check.
    s.kind = RipToMp3;
    s.ripFolder = m_rips;
    return s;
}

// Returns an empty string when lame is not installed or the script cannot be written, and the
// callers then skip their test.
QString TestRipJob::gatedLame(const QString &gate) const {
    const TLameInstallation lame = TLameInstallation::find(QString());
    if (!lame.installed())
        return {};
    const QString script = m_dir->filePath(QStringLiteral("gated-lame"));
    // The shell polls for the gate about every 0.02 s. `exec` then replaces the shell by lame in
    // the same process, so a track's encoder stays one child of the job, both to be counted and to
    // be stopped, and "$@" hands on the arguments unchanged.
    const QString text = QStringLiteral("#!/bin/sh\nwhile [ ! -e '%1' ]; do sleep 0.02; done\n"
                                        "exec '%2' \"$@\"\n")
                             .arg(gate, lame.path);
    // Without the right to execute, the job could not start the script in place of lame.
    if (!AudioFixtures::writeAll(script, text.toUtf8()) ||
        !QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return {};
    return script;
}

TRipSettings TestRipJob::directSettings(const QString &lame, int encoders,
                                        const QString &folder) const {
    TRipSettings s = settings();
    s.direct = true;
    s.lamePath = lame;
    // 128 kbit/s, with lame's histogram display turned off.
    s.switches = QStringLiteral("-b 128 --nohist");
    s.encoderCount = encoders;
    s.ripFolder = folder;
    return s;
}

bool TestRipJob::run(TRipJob &job) {
    // The spy is made before start(), so a job that ends quickly is not missed. wait() runs the
    // event loop for up to two minutes; hooks that call back into this thread depend on that loop.
    QSignalSpy finished(&job, &BackgroundJob::finished);
    return job.start() && finished.wait(120000);
}

void TestRipJob::fileNames_data() {
    QTest::addColumn<bool>("oneFile");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("expected");
    QTest::newRow("cell") << false << false << false << "Band - [01] - Lied.wav"
                          << "Band - [01] - Lied.wav";
    QTest::newRow("underline") << false << false << true << "Band - [01] - Lied.wav"
                               << "Band_-_[01]_-_Lied.wav";
    // With direct encoding the extension of the cell is replaced by .mp3.
    QTest::newRow("direct") << false << true << false << "Band - Lied.wav"
                            << "Band - Lied.mp3";
    // Slash, colon and question mark each become a hyphen.
    QTest::newRow("cleaned") << false << false << false << "AC/DC: Wer?.wav"
                             << "AC-DC- Wer-.wav";
    // The dots stay, but without slashes the name is a single file inside the rip folder.
    QTest::newRow("no way up") << false << false << false << "../../etc/x.wav"
                               << "..-..-etc-x.wav";
    // The cell is ignored for one file; the name is made from the track count, here the 12 that
    // fileNames() passes.
    QTest::newRow("one file") << true << false << false << "Band - Lied.wav"
                              << "Komplett_Track 1 - Track 12.wav";
    QTest::newRow("one file underline, never direct") << true << true << true << "x.wav"
                                                      << "Komplett_Track_1_-_Track_12.wav";
}

void TestRipJob::fileNames() {
    QFETCH(bool, oneFile);
    QFETCH(bool, direct);
    QFETCH(bool, underline);
    QFETCH(QString, cell);
    QFETCH(QString, expected);
    TRipSettings s;
    s.oneFile = oneFile;
    s.direct = direct;
    s.underline = underline;
    QCOMPARE(RipFileName(s, cell, 12), expected);
}

void TestRipJob::caption_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("direct");
    QTest::addColumn<bool>("oneFile");
    QTest::addColumn<QString>("expected");
    // The trailing space belongs to the expected caption; the text for one file follows it
    // directly.
    QTest::newRow("rip only") << 0 << false << false << "Audio-CD <Nur Rippen> ";
    QTest::newRow("to list, one file")
        << 1 << false << true << "Audio-CD <Rippen zu Liste> als komplettes File!";
    QTest::newRow("direct") << 2 << true << false << "Audio-CD <Direct Rippen zu MP3> ";
}

void TestRipJob::caption() {
    QFETCH(int, kind);
    QFETCH(bool, direct);
    QFETCH(bool, oneFile);
    QFETCH(QString, expected);
    TRipSettings s;
    s.kind = kind;
    s.direct = direct;
    s.oneFile = oneFile;
    QCOMPARE(RipWindowCaption(s), expected);
}

// Rows: which tracks are ticked, the options, and per track the part of its bytes (as the
// drive delivers them, the next track's pause included) that must land in its WAV;
// -1 -1 for a track not ripped.
void TestRipJob::wavRip_data() {
    // One character per track: "101" rips the first and the third.
    QTest::addColumn<QString>("ticked");
    QTest::addColumn<bool>("noGap");
    QTest::addColumn<int>("beginCut"); // seconds, 0 = off
    QTest::addColumn<int>("endCut");
    QTest::addColumn<QList<qint64>>("ranges");
    // The second track as the drive delivers it: 262 + 75 = 337 sectors, about 4.49 s.
    const qint64 t1 = T1 + Pause2;
    QTest::newRow("whole tracks") << "111" << false << 0 << 0 << QList<qint64>{0, T0, 0, t1, 0, T2};
    QTest::newRow("some ticked") << "101" << false << 0 << 0 << QList<qint64>{0, T0, -1, -1, 0, T2};
    // Leaving out the pause ends track 2 at T1, 75 sectors earlier; track 3 loses nothing, because
    // its pause was never part of its own bytes.
    QTest::newRow("no gap leaves the pause out")
        << "011" << true << 0 << 0 << QList<qint64>{-1, -1, 0, T1, 0, T2};
    QTest::newRow("start cut 1") << "111" << false << 1 << 0
                                 << QList<qint64>{Second, T0, Second, t1, Second, T2};
    QTest::newRow("start cut 2") << "100" << false << 2 << 0
                                 << QList<qint64>{2 * Second, T0, -1, -1, -1, -1};
    // The end cut drops from the block that reaches into the last seconds on: the final
    // block, however short, for one second.
    QTest::newRow("end cut 1") << "111" << false << 0 << 1
                               << QList<qint64>{0, 3 * Second, 0, 4 * Second, 0, Second};
    // In blocks of one second, track 1 has four and loses the last two, ending at 2 s. Track 2 has
    // five, the last one short, and ends at 3 s. The start cut takes the first second from both.
    QTest::newRow("both cuts 1 and 2")
        << "110" << false << 1 << 2
        << QList<qint64>{Second, 2 * Second, Second, 3 * Second, -1, -1};
}

void TestRipJob::wavRip() {
    QFETCH(QString, ticked);
    QFETCH(bool, noGap);
    QFETCH(int, beginCut);
    QFETCH(int, endCut);
    QFETCH(QList<qint64>, ranges);
    const Disc d = threeTracks();
    auto disc = openImage(d);
    QVERIFY(disc);
    TRipSettings s = settings();
    s.noGap = noGap;
    // The switch and the number of seconds are separate settings; 0 in the table turns the switch
    // off.
    s.beginCut = beginCut > 0;
    s.beginCutSeconds = beginCut;
    s.endCut = endCut > 0;
    s.endCutSeconds = endCut;
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, ticked), s, discTags(), prompter);
    QList<TRipDisplay> shown;
    // With `this` as context the lambda runs on the test's thread, from the event loop in run(),
    // so the list is not touched by two threads at once.
    connect(&job, &TRipJob::displayChanged, this, [&](const TRipDisplay &v) { shown << v; });
    QVERIFY(run(job));

    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.errors().join(QLatin1Char('|'))));
    QStringList expectedFiles;
    // Begins with the empty entry 0 of the tag lists, so the titles appended below start at 1.
    QStringList expectedTitles{QString()};
    for (int t = 0; t < 3; ++t) {
        // Each track has two entries in the flat list: track 2, index 1, has its start at 2 and
        // its end at 3.
        const qint64 from = ranges.at(2 * t);
        const qint64 to = ranges.at(2 * t + 1);
        if (from < 0) {
            QVERIFY(!QFileInfo::exists(ripped(t)));
            continue;
        }
        verifyWav(ripped(t), trackBytes(d, t).mid(from, to - from));
        // A failure inside verifyWav() does not leave this function by itself; this stops the test
        // and names the file.
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(ripped(t)));
        expectedFiles << ripped(t);
        expectedTitles << discTags().Titles.at(t + 1);
    }
    QCOMPARE(job.result().rippedFiles, expectedFiles);
    QVERIFY(!job.result().cancelled);
    // Kind 2: entry k describes the k-th ripped file.
    QCOMPARE(job.result().discTags.Titles.mid(0, expectedTitles.size()), expectedTitles);
    // Tracks that are not ticked get no item at all, not even a skipped one.
    QCOMPARE(job.itemResults().size(), expectedFiles.size());
    for (const JobItemResult &r : job.itemResults())
        QCOMPARE(r.outcome, JobItemOutcome::Ok);
    // As many files as ripped tracks also means that no temporary file was left behind.
    QCOMPARE(filesIn(m_rips).size(), expectedFiles.size());
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.constLast().totalBar, 100);
    // Counts ripped tracks, not those of the disc: with "101" it ends at "2/2".
    QCOMPARE(shown.constLast().positionText, QStringLiteral("%1/%1").arg(expectedFiles.size()));
    QCOMPARE(shown.constLast().applicationTitle, QStringLiteral("100% - Zelvanore"));
}

void TestRipJob::readOffset_data() {
    QTest::addColumn<int>("offset"); // samples
    QTest::newRow("none") << 0;
    // A sector holds 588 samples, so 667 is one sector and 79 samples, and -1164 reaches back
    // nearly two sectors. No row but the first is a whole number of sectors.
    QTest::newRow("later") << 667;
    QTest::newRow("earlier") << -1164;
    QTest::newRow("not a whole sector") << 6;
}
// A drive's read offset moves every track's window over the disc's audio by that many
// samples: the samples beyond a track come from its neighbour, silence lies before the
// first and after the last; the checksums are those of the moved tracks.
void TestRipJob::readOffset() {
    QFETCH(int, offset);
    const Disc d = threeTracks();
    auto disc = openImage(d);
    QVERIFY(disc);
    TRipSettings s = settings();
    s.readOffset = offset;
    s.checksums = true;
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), s, discTags(), prompter);
    QVERIFY(run(job));
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.errors().join(QLatin1Char('|'))));
    // The audio as one stream with enough silence around it.
    const qint64 margin = 4 * TRipSettings::MaxReadOffset;
    const QByteArray audio = QByteArray(margin, '\0') + binBytes(d) + QByteArray(margin, '\0');
    qint64 start = margin;
    QCOMPARE(job.result().checksums.size(), 3);
    for (int t = 0; t < 3; ++t) {
        const qint64 length = trackBytes(d, t).size();
        // An offset of 667 starts 2668 bytes later and ends with as many bytes of the next track;
        // -1164 begins the first track with 4656 bytes of silence.
        const QByteArray expected = audio.mid(start + 4 * qint64(offset), length);
        verifyWav(ripped(t), expected);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(ripped(t)));
        // AccurateRip sums leave out samples at the very start and end of the disc, so the first
        // and the last track have to be marked.
        const auto sums = accurateRipSums(expected, t == 0, t == 2);
        QCOMPARE(job.result().checksums.at(t).v1, sums.first);
        QCOMPARE(job.result().checksums.at(t).v2, sums.second);
        // A track's bytes include the next one's pause, so the tracks adjoin without a gap in the
        // stream.
        start += length;
    }
}

void TestRipJob::oneFile() {
    const Disc d = threeTracks();
    auto disc = openImage(d);
    QVERIFY(disc);
    TRipSettings s = settings();
    s.oneFile = true;
    RecordingPrompter prompter;
    // One-file rips every track, ticked or not.
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("010")), s, discTags(), prompter);
    QVERIFY(run(job));
    const QString path = m_rips + QStringLiteral("Komplett_Track 1 - Track 3.wav");
    QCOMPARE(job.result().rippedFiles, QStringList{path});
    // The pause in front of track 3 is kept, as part of the second track's bytes.
    verifyWav(path, trackBytes(d, 0) + trackBytes(d, 1) + trackBytes(d, 2));
    QCOMPARE(filesIn(m_rips), QStringList{QFileInfo(path).fileName()});
    QVERIFY(prompter.shown.isEmpty());
}

// Every track's file exists before the rip (holding "alt"), except the one named by
// `removed`. The answers go to the questions in turn; `after` says per track whether its
// file holds the rip (R), still the old bytes (O), or is absent (-).
void TestRipJob::overwriteQuestion_data() {
    QTest::addColumn<QList<quint32>>("answers");
    // Index of the track whose file is missing, or -1 when all three exist.
    QTest::addColumn<int>("removed");
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("listed");
    QTest::addColumn<bool>("cancelled");
    // The first number is the button in the order of the choices checked below: 1 cancels, 2
    // overwrites, 3 skips. The flag is the tick for all files, so one answer covers three tracks.
    QTest::newRow("overwrite, for all")
        << QList<quint32>{messageDlgPLResult(2, true)} << -1 << 1 << "RRR" << 3 << false;
    // Without the tick each existing file brings a question of its own. The skipped track still
    // counts as listed, so three paths come back for two rips.
    QTest::newRow("skip, then overwrite")
        << QList<quint32>{messageDlgPLResult(3, false), messageDlgPLResult(2, false),
                          messageDlgPLResult(2, false)}
        << -1 << 3 << "ORR" << 3 << false;
    // No later track is ripped, even one whose file is not there; its path is listed.
    QTest::newRow("skip all on the second")
        << QList<quint32>{messageDlgPLResult(2, false), messageDlgPLResult(3, true)} << 2 << 2
        << "RO-" << 3 << false;
    QTest::newRow("cancel") << QList<quint32>{messageDlgPLResult(1, false)} << -1 << 1 << "OOO" << 0
                            << true;
}

void TestRipJob::overwriteQuestion() {
    QFETCH(QList<quint32>, answers);
    QFETCH(int, removed);
    QFETCH(int, questions);
    QFETCH(QString, after);
    QFETCH(int, listed);
    QFETCH(bool, cancelled);
    const Disc d = threeTracks();
    auto disc = openImage(d);
    QVERIFY(disc);
    // The job has not run yet, so the folder must be made before the old files can be written.
    QVERIFY(QDir().mkpath(m_rips));
    for (int t = 0; t < 3; ++t)
        if (t != removed)
            QVERIFY(AudioFixtures::writeAll(ripped(t), "alt"));
    RecordingPrompter prompter;
    for (quint32 a : answers)
        prompter.messageDlgPLAnswers.enqueue(a);
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), settings(), discTags(), prompter);
    QVERIFY(run(job));

    QCOMPARE(int(prompter.shown.size()), questions);
    // The question about the first track comes first; \r separates its two lines.
    QCOMPARE(prompter.shown.first().text,
             QStringLiteral("Datei \"%1\" ist schon vorhanden!\rWas möchten Sie mit der Datei tun?")
                 .arg(ripped(0)));
    // The empty fourth text is a button left unused, and the fifth is the caption of the tick box.
    QCOMPARE(prompter.shown.first().choices,
             (QStringList{QStringLiteral("Abbrechen"), QStringLiteral("Überschreiben"),
                          QStringLiteral("Überspringen"), QString(),
                          QStringLiteral("Antwort auf alle Dateien anwenden.")}));
    for (int t = 0; t < 3; ++t) {
        const QByteArray bytes = AudioFixtures::readAll(ripped(t));
        const QChar want = after.at(t);
        // The size alone tells a rip from the three bytes "alt": the track's bytes and the 44 of
        // the header.
        if (want == QLatin1Char('R'))
            QCOMPARE(bytes.size(), trackBytes(d, t).size() + 44);
        else if (want == QLatin1Char('O'))
            QCOMPARE(bytes, QByteArray("alt"));
        else
            QVERIFY(!QFileInfo::exists(ripped(t)));
    }
    QCOMPARE(job.result().rippedFiles,
             (QStringList{ripped(0), ripped(1), ripped(2)}.mid(0, listed)));
    QCOMPARE(job.result().cancelled, cancelled);
    QCOMPARE(int(job.itemResults().size()), listed);
    // An item's index is the track's place from 0, which is also its place in `after`. Both an old
    // file and an absent one stand for a skipped track.
    for (const JobItemResult &r : job.itemResults())
        QCOMPARE(r.outcome, after.at(r.index) == QLatin1Char('R') ? JobItemOutcome::Ok
                                                                  : JobItemOutcome::Skipped);
    QCOMPARE(int(filesIn(m_rips).size()),
             after.count(QLatin1Char('R')) + after.count(QLatin1Char('O')));
}

// The second track is under way (its old file is being overwritten) when the cancel
// comes: from the job directly, or through the window's question answered Yes or No.
void TestRipJob::cancel_data() {
    QTest::addColumn<int>("how"); // 0 cancel(), 1 asked and Yes, 2 asked and No
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("cancel") << 0 << true;
    QTest::newRow("asked, yes") << 1 << true;
    QTest::newRow("asked, no") << 2 << false;
}

void TestRipJob::cancel() {
    QFETCH(int, how);
    QFETCH(bool, cancelled);
    const Disc d = threeTracks();
    auto image = openImage(d);
    QVERIFY(image);
    QVERIFY(QDir().mkpath(m_rips));
    // Because this file exists, the job asks before track 2; the overwrite answer queued below
    // lets it go on to the reads where the hook waits.
    QVERIFY(AudioFixtures::writeAll(ripped(1), "alt"));
    RecordingPrompter prompter;
    prompter.messageDlgPLAnswers.enqueue(messageDlgPLResult(2, false));
    // Used just for the two rows that ask; cancel() itself puts no question.
    prompter.yesNoAnswers.enqueue(how == 1);
    // The job needs the disc and the disc's hook needs the job, so the pointer is filled in after
    // the job is built and before it starts.
    TRipJob *jobPointer = nullptr;
    // Runs on the worker after the second read of track 2; waits until the owner is done.
    HookedDisc disc(*image, 1, 2, [&] {
        // The call is carried out by the event loop that run() spins, on the thread that owns the
        // job, while the worker stands still. The cancel therefore falls exactly between two
        // reads. Running the hook on the job's own thread would block forever.
        QMetaObject::invokeMethod(
            jobPointer,
            [&] {
                if (how == 0)
                    jobPointer->cancel();
                else
                    jobPointer->requestCancel();
            },
            Qt::BlockingQueuedConnection);
    });
    TRipJob job(disc, rowsOf(*image, QStringLiteral("111")), settings(), discTags(), prompter);
    jobPointer = &job;
    // run() has a spy of its own that it does not give out; this one keeps the signal's argument,
    // which says whether the job was cancelled.
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(run(job));
    QCOMPARE(finished.first().first().toBool(), cancelled);
    QCOMPARE(job.result().cancelled, cancelled);
    QCOMPARE(prompter.questions(),
             how == 0 ? QStringList() : QStringList{QStringLiteral("CD-Rippen Abbrechen?")});
    verifyWav(ripped(0), trackBytes(d, 0));
    if (cancelled) {
        // The old file stays whole; nothing is left of the new one, nothing comes after it.
        QCOMPARE(AudioFixtures::readAll(ripped(1)), QByteArray("alt"));
        QVERIFY(!QFileInfo::exists(ripped(2)));
        QCOMPARE(job.result().rippedFiles, QStringList{ripped(0)});
        // Two names and no more: the unfinished new version of track 2 has been removed.
        QCOMPARE(filesIn(m_rips), QStringList{cellName(0)} << cellName(1));
    } else {
        verifyWav(ripped(1), trackBytes(d, 1));
        verifyWav(ripped(2), trackBytes(d, 2));
        QCOMPARE(int(job.result().rippedFiles.size()), 3);
    }
}

// A BIN cut off in the middle of the second track; the third track is in a file of its own.
void TestRipJob::readErrorFailsOnlyThatTrack() {
    Disc d = threeTracks();
    // With no pause, nothing of the third track lies in the first file, so the cut cannot touch
    // it.
    d.tracks[2].pregapSectors = 0;
    const QString folder = m_dir->filePath(QStringLiteral("image"));
    QVERIFY(QDir().mkpath(folder));
    const QByteArray all = binBytes(d);
    // Of track 2, sectors 0 to 99 are whole and sector 100 has just 100 bytes. The message must
    // name sector 100, which counts from the start of the track; from the start of the disc it
    // would be 400.
    QVERIFY(AudioFixtures::writeAll(folder + QStringLiteral("/cd.bin"),
                                    all.left(T0 + 100 * CdSectorBytes + 100)));
    QVERIFY(AudioFixtures::writeAll(folder + QStringLiteral("/tail.bin"), trackBytes(d, 2)));
    // 00:04:00 is 4 s, or 300 sectors, which is where track 1 ends.
    QVERIFY(AudioFixtures::writeAll(folder + QStringLiteral("/cd.cue"),
                                    "FILE \"cd.bin\" BINARY\n"
                                    "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                    "  TRACK 02 AUDIO\n    INDEX 01 00:04:00\n"
                                    "FILE \"tail.bin\" BINARY\n"
                                    "  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n"));
    int error = 0;
    auto disc = CdDisc::open(folder + QStringLiteral("/cd.cue"), &error);
    QVERIFY(disc);
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), settings(), discTags(), prompter);
    QVERIFY(run(job));

    QCOMPARE(int(prompter.errors().size()), 1);
    const QString message = prompter.errors().first();
    QVERIFY2(message.startsWith(QStringLiteral("Track 2 (\"%1\")").arg(cellName(1))),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Sektor 100")), qPrintable(message));
    verifyWav(ripped(0), trackBytes(d, 0));
    verifyWav(ripped(2), trackBytes(d, 2));
    // The part of track 2 that could be read is not kept.
    QCOMPARE(filesIn(m_rips), (QStringList{cellName(0), cellName(2)}));
    QCOMPARE(job.result().rippedFiles, (QStringList{ripped(0), ripped(2)}));
    QVERIFY(!job.result().cancelled);
    // The failed track has an item too, in its place between the good ones, although it is missing
    // from the ripped files.
    QCOMPARE(int(job.itemResults().size()), 3);
    QCOMPARE(job.itemResults().at(1).index, 1);
    QCOMPARE(job.itemResults().at(1).outcome, JobItemOutcome::Failed);
    // Kind 2: the second ripped file is the third track.
    QCOMPARE(job.result().discTags.Titles.at(2), QStringLiteral("Drei"));
}

void TestRipJob::ripFolderNotWritable_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("message");
    QTest::newRow("cannot be made") << false << "Verzeichnis \"%1\" konnte nicht erstellt werden!";
    QTest::newRow("cannot be written")
        << true
        << "Der Ordner \"%1\" ist schreibgeschützt bzw. Sie haben nicht genug User-Rechte um in "
           "diesen Ordner zu schreiben!";
}

void TestRipJob::ripFolderNotWritable() {
    QFETCH(bool, exists);
    QFETCH(QString, message);
    auto disc = openImage(threeTracks());
    QVERIFY(disc);
    const QString locked = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(locked + QStringLiteral("/rips")));
    // To stop the folder from being made, its parent is protected; to stop writing, the folder
    // itself is. The guard has to stay alive until the job has ended.
    FolderGuards::WriteProtectedFolder guard(exists ? locked + QStringLiteral("/rips") : locked);
    if (!guard.ok())
        QSKIP("needs root to protect a folder");
    TRipSettings s = settings();
    // The names must fit the guard: "rips" exists already, while "neu" would have to be created
    // inside the protected parent.
    s.ripFolder = locked + (exists ? QStringLiteral("/rips/") : QStringLiteral("/neu/"));
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), s, discTags(), prompter);
    QVERIFY(run(job));
    QCOMPARE(prompter.errors(), QStringList{message.arg(s.ripFolder)});
    QVERIFY(job.result().rippedFiles.isEmpty());
    // The folder is examined before the first track, so no track has an outcome.
    QVERIFY(job.itemResults().isEmpty());
    // Not cancelled: the after-work of the rip kind still runs, with nothing ripped.
    QVERIFY(!job.result().cancelled);
}

void TestRipJob::fullDiskFailsTheTrack() {
    auto disc = openImage(threeTracks());
    QVERIFY(disc);
    // 256 KiB are less than the roughly 700 000 bytes of the first track, so the disk fills up
    // while that track is written. The mount must outlive the job.
    FolderGuards::TmpfsMount small(m_rips, "size=256k");
    if (!small.ok())
        QSKIP("needs root to mount a small file system");
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), settings(), discTags(), prompter);
    QVERIFY(run(job));
    QCOMPARE(int(prompter.errors().size()), 1);
    QVERIFY2(prompter.errors().first().contains(
                 QStringLiteral("Auf dem Datenträger ist nicht genug Platz frei.")),
             qPrintable(prompter.errors().first()));
    QVERIFY(prompter.errors().first().contains(ripped(0)));
    // Unlike a read error, a full disk ends the whole rip: one message and no attempt at the later
    // tracks.
    QVERIFY(job.result().cancelled);
    QVERIFY(job.result().rippedFiles.isEmpty());
    QCOMPARE(filesIn(m_rips), QStringList());
}

void TestRipJob::directMp3() {
    const TLameInstallation lame = TLameInstallation::find(QString());
    if (!lame.installed())
        QSKIP("lame is not installed");
    const Disc d = threeTracks();
    auto disc = openImage(d);
    QVERIFY(disc);
    TRipSettings s = settings();
    s.direct = true;
    s.lamePath = lame.path;
    s.switches = QStringLiteral("-b 128 --nohist");
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("101")), s, discTags(), prompter);
    QVERIFY(run(job));
    QVERIFY2(prompter.shown.isEmpty(), qPrintable(prompter.errors().join(QLatin1Char('|'))));

    const QString first = m_rips + QStringLiteral("Band - [01] - Eins.mp3");
    const QString third = m_rips + QStringLiteral("Band - [03] - Drei.mp3");
    QCOMPARE(job.result().rippedFiles, (QStringList{first, third}));
    QCOMPARE(filesIn(m_rips),
             (QStringList{QFileInfo(first).fileName(), QFileInfo(third).fileName()}));
    struct Want {
        QString path, title, comment;
        // Has the type that the tag's Track() returns, since QCOMPARE wants the same type on both
        // sides.
        quint16 track;
        int seconds;
    };
    for (const Want &w : {Want{first, QStringLiteral("Eins"), QStringLiteral("k1"), 1, 4},
                          Want{third, QStringLiteral("Drei"), QStringLiteral("k3"), 3, 2}}) {
        TID3v2 tag;
        QVERIFY(tag.ReadFromFile(w.path));
        QVERIFY(tag.Exists);
        QCOMPARE(tag.Artist(), QStringLiteral("Band"));
        QCOMPARE(tag.Album(), QStringLiteral("Platte"));
        QCOMPARE(tag.Title(), w.title);
        QCOMPARE(tag.Track(), w.track);
        QCOMPARE(tag.Year(), QStringLiteral("1999"));
        QCOMPARE(tag.Genre(), QStringLiteral("Rock"));
        QCOMPARE(tag.Comment(), w.comment);
        // lame really encoded the track: its playing time in whole seconds.
        QFile mp3(w.path);
        // The tag stands in front of the audio, so reading starts behind it.
        QVERIFY(mp3.open(QIODevice::ReadOnly) && mp3.seek(tag.Size));
        TMpegInfo info;
        QCOMPARE(info.ReadFromStream(mp3), 0);
        // One second either way is allowed, because lame pads the audio to whole frames and the
        // duration is in whole seconds.
        QVERIFY2(qAbs(info.Duration - w.seconds) <= 1, qPrintable(QString::number(info.Duration)));
    }
    // The second ripped file is the third track, so its title moves up to entry 2.
    QCOMPARE(job.result().discTags.Titles.at(2), QStringLiteral("Drei"));
}

void TestRipJob::lameFails_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("encoders");
    QTest::newRow("none set") << QString() << 1;
    QTest::newRow("missing") << "/nicht/da/lame" << 1;
    // Starts and dies at once, without reading anything.
    const QString dies = QStandardPaths::findExecutable(QStringLiteral("false"));
    QVERIFY(!dies.isEmpty());
    QTest::newRow("dies") << dies << 1;
    // The later tracks' lames die too, but the rip has ended with the first: one message.
    QTest::newRow("dies, three at once") << dies << 3;
}

void TestRipJob::lameFails() {
    QFETCH(QString, program);
    QFETCH(int, encoders);
    auto disc = openImage(threeTracks());
    QVERIFY(disc);
    TRipSettings s = settings();
    s.direct = true;
    s.lamePath = program;
    s.encoderCount = encoders;
    s.switches = QStringLiteral("-b 128");
    RecordingPrompter prompter;
    TRipJob job(*disc, rowsOf(*disc, QStringLiteral("111")), s, discTags(), prompter);
    QVERIFY(run(job));
    // A missing program and a dying one give the same message, shown once although three tracks
    // were ticked.
    QCOMPARE(prompter.errors(),
             QStringList{QStringLiteral(
                 "Es ist ein fehler beim Rippen aufgetreten!\rProzess wird beendet.")});
    // A failing encoder ends the job as cancelled, where a read error just costs its own track.
    QVERIFY(job.result().cancelled);
    QVERIFY(job.result().rippedFiles.isEmpty());
    QCOMPARE(filesIn(m_rips), QStringList());
}

// A direct rip of four tracks with one lame and with three: the same MP3 files byte for
// byte (tags included), the same items and texts. With three, the disc is read on while the
// earlier tracks' lames still wait: three run at once when the third track is read.
void TestRipJob::severalLamesSameMp3s() {
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    const QString lame = gatedLame(gate);
    if (lame.isEmpty())
        QSKIP("lame is not installed");
    const Disc d = fourTracks();
    auto image = openImage(d);
    QVERIFY(image);

    struct Rip {
        QStringList ripped, items, titles, errors;
        QMap<QString, QByteArray> files;
        bool ran = false;
    };
    // Runs one rip into a folder of its own and copies out everything to be compared, since the
    // job and the prompter are gone when it returns.
    const auto ripWith = [&](CdDisc &disc, int encoders, const QString &name) {
        Rip rip;
        const QString folder = m_dir->filePath(name) + QLatin1Char('/');
        RecordingPrompter prompter;
        TRipJob job(disc, rowsOf(disc, QStringLiteral("1111")),
                    directSettings(lame, encoders, folder), discTags(), prompter);
        rip.ran = run(job);
        for (const QString &path : job.result().rippedFiles)
            rip.ripped << QFileInfo(path).fileName();
        for (const JobItemResult &item : job.itemResults())
            rip.items << QStringLiteral("%1 %2").arg(item.index).arg(int(item.outcome));
        rip.titles = job.result().discTags.Titles;
        rip.errors = prompter.errors();
        for (const QString &file : filesIn(folder))
            rip.files.insert(file, AudioFixtures::readAll(folder + file));
        return rip;
    };

    // The first rip has no hook to open the gate, so the gate must be there already; otherwise
    // lame would wait until run() gives up.
    QVERIFY(AudioFixtures::writeAll(gate, QByteArray()));
    const Rip one = ripWith(*image, 1, QStringLiteral("one"));
    // Closes the gate again, so the lames of the second rip all wait until the hook opens it.
    QVERIFY(QFile::remove(gate));
    QStringList waiting;
    // Fires after the first read of the third track. If the job waited for an earlier lame before
    // reading on, this point would not be reached and run() would time out.
    HookedDisc hooked(*image, 2, 1, [&] {
        waiting = ChildProcesses();
        AudioFixtures::writeAll(gate, QByteArray());
    });
    const Rip three = ripWith(hooked, 3, QStringLiteral("three"));

    QVERIFY(one.ran && three.ran);
    // The lames of tracks 1 and 2 still wait at the gate, and that of track 3 has been started by
    // the time its first block is read.
    QCOMPARE(waiting.size(), 3);
    QVERIFY2(one.errors.isEmpty() && three.errors.isEmpty(),
             qPrintable((one.errors + three.errors).join(QLatin1Char('|'))));
    QCOMPARE(one.files.size(), 4);
    // The map's keys are sorted by name and the names carry the track number, so this also checks
    // that the files are listed in track order.
    QCOMPARE(one.ripped, one.files.keys());
    QCOMPARE(three.files.keys(), one.files.keys());
    for (const QString &name : one.files.keys())
        QVERIFY2(three.files.value(name) == one.files.value(name), qPrintable(name));
    QCOMPARE(three.ripped, one.ripped);
    QCOMPARE(three.items, one.items);
    QCOMPARE(three.titles, one.titles);
    // All encoders have ended and have been collected by the time the job reports its end.
    QCOMPARE(ChildProcesses(), QStringList());
}

// A cancel while the third track is read and three lames run: every one of them stops, no
// track counts as ripped, no file (nor a temporary one) stays, no child is left.
void TestRipJob::cancelStopsEveryLame() {
    const QString gate = m_dir->filePath(QStringLiteral("gate"));
    const QString lame = gatedLame(gate);
    if (lame.isEmpty())
        QSKIP("lame is not installed");
    auto image = openImage(fourTracks());
    QVERIFY(image);
    RecordingPrompter prompter;
    TRipJob *jobPointer = nullptr;
    QStringList running;
    HookedDisc disc(*image, 2, 1, [&] {
        running = ChildProcesses();
        // Returns after cancel() has run on the job's own thread, so the gate below opens just
        // after the cancel. A lame that had not been stopped would then encode and leave a file to
        // be found.
        QMetaObject::invokeMethod(
            jobPointer, [&] { jobPointer->cancel(); }, Qt::BlockingQueuedConnection);
        AudioFixtures::writeAll(gate, QByteArray());
    });
    // The hook counts tracks from 0, so index 2 with three encoders means that tracks 1 to 3 have
    // a lame each when the cancel comes.
    TRipJob job(disc, rowsOf(disc, QStringLiteral("1111")), directSettings(lame, 3, m_rips),
                discTags(), prompter);
    jobPointer = &job;
    QVERIFY(run(job));

    QCOMPARE(running.size(), 3);
    QCOMPARE(ChildProcesses(), QStringList());
    QVERIFY(job.result().cancelled);
    QVERIFY(job.result().rippedFiles.isEmpty());
    // Tracks 1 and 2 had been read completely, but their encoders had not finished, so they leave
    // no item either.
    QVERIFY(job.itemResults().isEmpty());
    QCOMPARE(filesIn(m_rips), QStringList());
    // cancel() stops the job without the question that requestCancel() would ask.
    QVERIFY(prompter.shown.isEmpty());
}

// A core application is enough: the jobs need its event loop but no window.
QTEST_GUILESS_MAIN(TestRipJob)
#include "tst_ripjob.moc"
