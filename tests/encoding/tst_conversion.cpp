/*
 * Runs the audio conversions on small generated files and checks what they leave behind: the
 * output files, their tags, the log and the result record. initTestCase() finds lame and makes the
 * fixtures once in a shared folder, so it has to succeed before the other tests mean anything. A
 * typical test copies fixtures into its own temporary folder, adapts the settings from
 * settingsFor(), lets run() wait for the job's end and then compares job.result(), job.log() and
 * the folder. One test calls TFileConversion directly to stop at an exact block, and one passes
 * Ogg comments straight to OggCommentTags().
 */
#include "core/basserrortext.h"
#include "encoding/conversion.h"
#include "encoding/conversionjob.h"
#include "encoding/fileconversion.h"
#include "encoding/lameinstallation.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "outside/audiodecoder.h"

#include "support/audiofixtures.h"
#include "support/childprocesses.h"
#include "support/folderguards.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/stat.h>

// QTest::addColumn and QFETCH need a type known to Qt's meta-type system. The macro has to stand
// outside any namespace and before the first use of the type as a column.
Q_DECLARE_METATYPE(JobKind)

namespace {

// FFmpeg arguments, added to those of the tagged fixtures. The "ü" in the artist shows whether
// text outside ASCII survives the way from the source into the MP3 tag.
const QStringList Tags{"-metadata", "artist=Künstlerin", "-metadata", "title=Der Titel",
                       "-metadata", "album=Das Album",   "-metadata", "genre=Jazz"};

// The fields of a WAV header the conversion writes.
struct WavHeader {
    bool canonical = false; // RIFF/WAVE, a 16-byte PCM fmt chunk, data at 44
    quint32 riffSize = 0, dataSize = 0, rate = 0, byteRate = 0;
    quint16 channels = 0, blockAlign = 0, bits = 0;
};

// Reads the fields at their fixed offsets. A file shorter than 44 bytes gives a header of zeros
// with canonical false, so verifyWav() stops at its first check instead of reading past the end.
WavHeader readHeader(const QString &path) {
    const QByteArray b = AudioFixtures::readAll(path);
    WavHeader h;
    if (b.size() < 44)
        return h;
    const auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    const auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    h.canonical = b.startsWith("RIFF") && b.mid(8, 8) == "WAVEfmt " && u32(16) == 16 &&
                  u16(20) == 1 && b.mid(36, 4) == "data";
    h.riffSize = u32(4);
    h.channels = u16(22);
    h.rate = u32(24);
    h.byteRate = u32(28);
    h.blockAlign = u16(32);
    h.bits = u16(34);
    h.dataSize = u32(40);
    return h;
}

// A header whose sizes fit the file and whose numbers fit each other.
void verifyWav(const QString &path, int channels, int rate, int bits) {
    // The test macros below return from this function only: a failed check here still fails the
    // test, but the caller goes on with its next line.
    const WavHeader h = readHeader(path);
    const qint64 size = QFileInfo(path).size();
    QVERIFY2(h.canonical, qPrintable(path));
    // The RIFF size leaves out its own first 8 bytes, the data size the whole 44-byte header. Two
    // seconds of 16-bit stereo at 44100 Hz are 352800 bytes of data, so the file has 352844 bytes
    // and the RIFF size is 352836.
    QCOMPARE(qint64(h.riffSize), size - 8);
    QCOMPARE(qint64(h.dataSize), size - 44);
    QCOMPARE(int(h.channels), channels);
    QCOMPARE(int(h.rate), rate);
    QCOMPARE(int(h.bits), bits);
    // Bytes in one sample frame: 2 channels of 16 bits give 4, and with 44100 frames a second the
    // byte rate is 176400.
    QCOMPARE(int(h.blockAlign), channels * bits / 8);
    QCOMPARE(h.byteRate, h.rate * h.blockAlign);
    // The data must end on a whole frame, also when a conversion was cancelled midway.
    QCOMPARE(qint64(h.dataSize) % h.blockAlign, qint64(0));
}

} // namespace

// The conversions of Ogg, WMA, MP4/M4A and AAC files into WAV and MP3, with real FFmpeg
// decoding, real lame, and the outputs read back by the decoder and the tag reader.
class TstConversion : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    // Set by initTestCase() and used for the lame path in the settings.
    TLameInstallation m_lame;

    QString fixture(const QString &name) const { return m_fixtures.filePath(name); }

    // The folder in out must end in "/", as the log folder is made by plain appending. Logs land
    // in a folder of their own below it, so the tests that list only the files in out do not see
    // them. Options for deleting, loading and sub-folders keep their defaults unless a test sets
    // them.
    TConversionSettings settingsFor(JobKind kind, const QString &out) const {
        TConversionSettings s;
        s.kind = kind;
        s.lamePath = m_lame.path;
        s.switches = QStringLiteral("--nohist -b 128");
        s.encodeFolder = out;
        s.logFolder = out + QStringLiteral("logs/");
        s.protokoll = true;
        return s;
    }

    // Runs the job to its end on this thread's event loop.
    static bool run(TConversionJob &job) {
        // The spy has to exist before start(), or a finished signal sent early would be missed and
        // the wait would run into its 120 seconds. The result is false both when the job does not
        // start and when it does not end in time.
        QSignalSpy finished(&job, &BackgroundJob::finished);
        return job.start() && finished.wait(120000);
    }

private Q_SLOTS:
    void initTestCase();
    void everyKind_data();
    void everyKind();
    void failedFilesKeepSources_data();
    void failedFilesKeepSources();
    void batchStops_data();
    void batchStops();
    void cancelledFileStaysValid_data();
    void cancelledFileStaysValid();
    void cancelledJobCountsNothing();
    void subFolderMirror();
    void oggCommentRules();
    void severalAtOnceSameAsOne_data();
    void severalAtOnceSameAsOne();
    void cancelStopsEveryRunningFile();
};

void TstConversion::initTestCase() {
    QVERIFY(m_fixtures.isValid());
    ::umask(022);
    m_lame = TLameInstallation::find(QString());
    // A skip in initTestCase() skips the whole class, the tests that only write WAV files
    // included.
    if (!m_lame.installed())
        QSKIP("lame is not installed");
    const QStringList stereo{"-ac", "2"};
    // A row that leaves out the last two values gets 2 seconds at 44100 Hz. everyKind() relies on
    // that length.
    struct F {
        const char *name;
        QStringList args;
        double seconds = 2.0;
        int rate = 44100;
    } fixtures[] = {
        {"tagged.ogg",
         stereo +
             QStringList{"-c:a", "libvorbis", "-metadata", "tracknumber=7", "-metadata",
                         "date=2003", "-metadata", "artistsort=Sortname"} +
             Tags},
        {"tagged.wma", stereo +
                           QStringList{"-c:a", "wmav2", "-metadata", "track=7", "-metadata",
                                       "WM/Year=2003", "-metadata", "composer=Komponist"} +
                           Tags},
        {"mono.m4a", QStringList{"-ac", "1", "-c:a", "aac"} + Tags, 2.0, 22050},
        {"stereo.mp4", stereo + QStringList{"-c:a", "aac"}},
        {"surround.mp4", {"-ac", "6", "-c:a", "aac"}},
        {"stereo.aac", stereo + QStringList{"-c:a", "aac", "-f", "adts"}},
        {"u8mono.mp4", {"-ac", "1", "-c:a", "pcm_u8", "-f", "mov"}, 2.0, 11025},
        {"opus.ogg", stereo + QStringList{"-c:a", "libopus"}, 2.0, 48000},
        {"long.ogg", stereo + QStringList{"-c:a", "libvorbis", "-q:a", "0"}, 60.0},
        {"whole.m4a", stereo + QStringList{"-c:a", "aac", "-movflags", "+faststart"}, 4.0},
    };
    for (const F &f : fixtures)
        QVERIFY2(AudioFixtures::makeSine(fixture(f.name), f.args, f.seconds, f.rate), f.name);
    // An MP4 whose data ends in the middle: its header promises twice what it holds.
    const QByteArray whole = AudioFixtures::readAll(fixture("whole.m4a"));
    // With +faststart the index stands before the sound data, so the first half of the file can
    // still be opened and the error comes only while decoding. With the index at the end, the cut
    // file would fail at opening, which is the case junk.ogg covers.
    QVERIFY(AudioFixtures::writeAll(fixture("cut.m4a"), whole.left(whole.size() / 2)));
    QVERIFY(AudioFixtures::writeAll(fixture("junk.ogg"), QByteArray(4096, 'x')));
}

// Every kind to its target: the output decodes to the source's format and length, a WAV
// has the program's 44-byte header with sizes that fit, an MP3 carries the tags the kind
// takes over (none from AAC/MP4), and the log names the files and sums them up.
void TstConversion::everyKind_data() {
    QTest::addColumn<JobKind>("kind");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("bits");
    // True only where an MP3 has to carry the source's tags. False has two meanings: an MP3 must
    // have no tag, while for a WAV the tags are not checked.
    QTest::addColumn<bool>("tagged");
    QTest::addColumn<QString>("inputLine");

    QTest::newRow("OGG to WAV") << JobOggToWav << "tagged.ogg" << 44100 << 2 << 16 << false
                                << "Eingabe OGG Datei";
    QTest::newRow("OGG to MP3") << JobOggToMp3 << "tagged.ogg" << 44100 << 2 << 16 << true
                                << "Eingabe OGG Datei";
    QTest::newRow("WMA to WAV") << JobWmaToWav << "tagged.wma" << 44100 << 2 << 16 << false
                                << "Eingabe WMA Datei";
    QTest::newRow("WMA to MP3") << JobWmaToMp3 << "tagged.wma" << 44100 << 2 << 16 << true
                                << "Eingabe WMA Datei";
    QTest::newRow("M4A mono to WAV")
        << JobMp4ToWav << "mono.m4a" << 22050 << 1 << 16 << false << "Eingabe AAC/MP4 Datei";
    QTest::newRow("M4A mono to MP3, untagged")
        << JobMp4ToMp3 << "mono.m4a" << 22050 << 1 << 16 << false << "Eingabe AAC/MP4 Datei";
    QTest::newRow("MP4 to WAV") << JobMp4ToWav << "stereo.mp4" << 44100 << 2 << 16 << false
                                << "Eingabe AAC/MP4 Datei";
    // More than two channels are mixed down: WAV and lame take mono or stereo.
    QTest::newRow("5.1 MP4 to WAV")
        << JobMp4ToWav << "surround.mp4" << 44100 << 2 << 16 << false << "Eingabe AAC/MP4 Datei";
    QTest::newRow("AAC to WAV") << JobAacToWav << "stereo.aac" << 44100 << 2 << 16 << false
                                << "Eingabe AAC/MP4 Datei";
    QTest::newRow("AAC to MP3") << JobAacToMp3 << "stereo.aac" << 44100 << 2 << 16 << false
                                << "Eingabe AAC/MP4 Datei";
    // 8-bit samples stay 8-bit: block align 1, byte rate = sample rate.
    QTest::newRow("8-bit mono to WAV")
        << JobMp4ToWav << "u8mono.mp4" << 11025 << 1 << 8 << false << "Eingabe AAC/MP4 Datei";
}

void TstConversion::everyKind() {
    QFETCH(JobKind, kind);
    QFETCH(QString, source);
    QFETCH(int, rate);
    QFETCH(int, channels);
    QFETCH(int, bits);
    QFETCH(bool, tagged);
    QFETCH(QString, inputLine);

    QTemporaryDir dir;
    const QString out = dir.path() + QLatin1Char('/');
    // The source lies in the same folder as the output, which works because the two differ in
    // their extension.
    const QString input = AudioFixtures::copyInto(fixture(source), out, source);
    QVERIFY(!input.isEmpty());
    RecordingPrompter prompter;
    TConversionJob job({input}, settingsFor(kind, out), prompter);
    QVERIFY(run(job));

    const TConversionResult &r = job.result();
    const QString output = OutputNameFor(input, kind, false, out);
    // QVERIFY2 instead of QCOMPARE, so that a failure prints the whole job log, which tells why
    // the conversion went wrong.
    QVERIFY2(r.outputs == QStringList{output}, qPrintable(job.log().join('\n')));
    QCOMPARE(r.converted, 1);
    QVERIFY(!r.errorFlag && !r.cancelled);
    QVERIFY(prompter.shown.isEmpty());

    int error = 0;
    const auto decoded = AudioDecoder::open(output, &error);
    QVERIFY2(decoded, qPrintable(BassErrorText(error)));
    QCOMPARE(decoded->info().freq, rate);
    QCOMPARE(decoded->info().chans, channels);
    // lame adds its padding; raw AAC keeps its encoder delay.
    const double tolerance = ConversionMakesMp3(kind) ? 0.1 : 0.05;
    // The 2.0 is the length of the sources named in everyKind_data(). A row with long.ogg or
    // whole.m4a would need its own expected length.
    QVERIFY2(qAbs(decoded->lengthSeconds() - 2.0) < tolerance,
             qPrintable(QString::number(decoded->lengthSeconds())));
    if (!ConversionMakesMp3(kind))
        verifyWav(output, channels, rate, bits);
    // A new file, made like any other: readable by all under the usual mask.
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(output).constData(), &st), 0);
    // 0644 is the usual 0666 for a new file less the mask 022 set in initTestCase(). Without that
    // fixed mask the result would depend on who runs the test.
    QCOMPARE(int(st.st_mode & 0777), 0644);

    TID3v1 v1;
    TID3v2 v2;
    // The output is read back from disk, so this covers the tag as written and not only the values
    // handed to the writer.
    const TTagRecord tags = ReadTags(output, false, v1, v2);
    if (tagged) {
        QCOMPARE(tags.V2Artist, QStringLiteral("Künstlerin"));
        QCOMPARE(tags.V2Title, QStringLiteral("Der Titel"));
        QCOMPARE(tags.V2Album, QStringLiteral("Das Album"));
        QCOMPARE(tags.V2Genre, QStringLiteral("Jazz"));
        QCOMPARE(tags.V2Track, QStringLiteral("7"));
        // The year comes from differently named source fields, "date" in the Ogg file and
        // "WM/Year" in the WMA file, and must end up in the same place.
        QCOMPARE(tags.V2Year, QStringLiteral("2003"));
    } else if (ConversionMakesMp3(kind)) {
        // The source mono.m4a does carry the test tags, so this shows that they are left out on
        // purpose for this kind and not just absent.
        QCOMPARE(int(tags.TagKind), 0);
    }

    const QStringList &log = job.log();
    QVERIFY(log.contains(QStringLiteral("%1 \"%2\".").arg(inputLine, input)));
    QVERIFY(log.contains(ConversionTexts(kind).outputLine.arg(output)));
    // An MP3 is measured in units of 1000 bytes, a WAV in units of 1024, both rounded down: a WAV
    // of 352844 bytes is logged as 344 kbytes.
    const qint64 size = QFileInfo(output).size() / (ConversionMakesMp3(kind) ? 1000 : 1024);
    QVERIFY(log.contains(QStringLiteral("Dateigröße     : %1 kbytes.").arg(size)));
    // The German locale groups the thousands, so 44100 is expected as "44.100".
    QVERIFY(log.contains(
        QStringLiteral("Samplingrate  : %1 Hz").arg(QLocale(QLocale::German).toString(rate))));
    QVERIFY(log.contains(QStringLiteral("Kanäle            : %1").arg(channels)));
    QVERIFY(log.contains(QStringLiteral("1 Dateien konvertiert.")));
    QVERIFY(!log.contains(QStringLiteral("Beim Decodieren sind Fehler aufgetreten!")));
    // The log file of the kind, with every line.
    QVERIFY(r.logSaved);
    // The 1 more comes from the newline after the last line: split() then gives an empty part at
    // the end, so 10 log lines make 11 parts.
    QVERIFY(QFileInfo(r.logFile).fileName().startsWith(ConversionTexts(kind).logFileName + '_'));
    QCOMPARE(QString::fromUtf8(AudioFixtures::readAll(r.logFile)).split('\n').size(),
             log.size() + 1);
}

// A file that fails is counted out, its output never passes for a result (an older file of
// that name stays as it was), the batch goes on, and the sources stay even with the delete
// option. A full disk stops lame or the WAV writer in the middle of the file.
void TstConversion::failedFilesKeepSources_data() {
    QTest::addColumn<JobKind>("kind");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<bool>("fullDisk");
    QTest::addColumn<int>("converted");
    // Searched for in the joined log. It may be just the end of a file name and the start of the
    // message after it, so that the changing temporary path need not be known.
    QTest::addColumn<QString>("logged");

    const QString broken = QStringLiteral("Die Datei ist beschädigt oder unvollständig.");
    QTest::newRow("source cannot be opened")
        << JobOggToWav << "junk.ogg" << false << 1
        << QStringLiteral("\". ") + BassErrorText(AudioError::FileForm);
    QTest::newRow("source ends early, to WAV") << JobMp4ToWav << "cut.m4a" << false << 1 << broken;
    QTest::newRow("source ends early, to MP3") << JobMp4ToMp3 << "cut.m4a" << false << 1 << broken;
    // Here the second file fails too, hence 0 converted: even its 2 seconds need about 352800
    // bytes as a WAV, far more than the 64 KB of the small disk.
    QTest::newRow("full disk, WAV") << JobOggToWav << "long.ogg" << true << 0 << "a_long.wav\". ";
    // The short second file fits once the first one's part is gone.
    QTest::newRow("full disk, lame")
        << JobOggToMp3 << "long.ogg" << true << 1 << "a_long.mp3\". lame wurde vorzeitig beendet.";
}

void TstConversion::failedFilesKeepSources() {
    QFETCH(JobKind, kind);
    QFETCH(QString, bad);
    QFETCH(bool, fullDisk);
    QFETCH(int, converted);
    QFETCH(QString, logged);

    QTemporaryDir dir;
    const QString in = dir.path() + QLatin1Char('/');
    const QString out = dir.filePath(QStringLiteral("out/"));
    // Declared after dir and before the job, so it is destroyed after the job has let go of its
    // files and before the temporary folder is removed.
    std::unique_ptr<FolderGuards::TmpfsMount> disk;
    if (fullDisk) {
        // At 128 kbit/s the 60 seconds of long.ogg need about 960000 bytes and cannot fit, while
        // the 2 seconds of the second file need about 32000 and do.
        disk = std::make_unique<FolderGuards::TmpfsMount>(out, "size=64k");
        if (!disk->ok())
            QSKIP("needs root to mount a small file system");
    }
    QVERIFY(QDir().mkpath(out));
    // The second file has to suit the kind, as an Ogg conversion ends the whole batch at a source
    // that is no Ogg Vorbis, and nothing could then be said about going on after an error.
    const QString good = kind == JobOggToWav || kind == JobOggToMp3 ? "tagged.ogg" : "mono.m4a";
    const QString first = AudioFixtures::copyInto(fixture(bad), in, QStringLiteral("a_") + bad);
    const QString second = AudioFixtures::copyInto(fixture(good), in, QStringLiteral("b_") + good);
    const QString failedOutput = OutputNameFor(first, kind, false, out);
    // Stands where the failing file's output would go, to be compared byte for byte after the run.
    // On the small disk it is written after mounting, so it lies on the same file system as the
    // conversion's output.
    QVERIFY(AudioFixtures::writeAll(failedOutput, "older file"));

    TConversionSettings s = settingsFor(kind, out);
    // The log goes beside the sources and not into the output folder, so it neither takes space on
    // the small disk nor fails because that disk is full.
    s.logFolder = in + QStringLiteral("logs/");
    // Both options are on so that the checks below mean something: with deletion off, an empty
    // toTrash would prove nothing.
    s.eraseAfter = true;
    s.loadOutputs = true;
    RecordingPrompter prompter;
    TConversionJob job({first, second}, s, prompter);
    QVERIFY(run(job));

    const TConversionResult &r = job.result();
    QCOMPARE(r.converted, converted);
    QVERIFY(r.errorFlag);
    // One failed file keeps every source of the batch, also the second one where it was converted
    // without an error.
    QVERIFY(r.toTrash.isEmpty());
    QCOMPARE(AudioFixtures::readAll(failedOutput), QByteArray("older file"));
    const QString secondOutput = OutputNameFor(second, kind, false, out);
    QCOMPARE(r.outputs, converted ? QStringList{secondOutput} : QStringList());
    QCOMPARE(r.toLoad, r.outputs);
    // Nothing half-written is left in the folder.
    QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
    // Only the older file is taken out of the list. Hidden files are listed as well, so a leftover
    // working file would show up here even under a hidden name.
    left.removeAll(QFileInfo(failedOutput).fileName());
    QCOMPARE(left, converted ? QStringList{QFileInfo(secondOutput).fileName()} : QStringList());

    const QString log = job.log().join('\n');
    QVERIFY2(log.contains(logged), qPrintable(log));
    QVERIFY(job.log().contains(QStringLiteral("%1 Dateien konvertiert.").arg(converted)));
    QVERIFY(job.log().contains(QStringLiteral("Beim Decodieren sind Fehler aufgetreten!")));
    QCOMPARE(job.log().last(), ConversionTexts(kind).errorKeepNote);
    QVERIFY(prompter.shown.isEmpty());
}

// A source that is no Ogg Vorbis stream in an Ogg conversion, and a lame that cannot be
// started, end the whole batch with their message; nothing is written.
void TstConversion::batchStops_data() {
    QTest::addColumn<JobKind>("kind");
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("lameMissing");
    QTest::addColumn<QString>("message");

    QTest::newRow("Opus in Ogg, to WAV")
        << JobOggToWav << "opus.ogg" << false << "Keine gültige OGG-Vorbis Datei.\rAbbruch!";
    QTest::newRow("Opus in Ogg, to MP3")
        << JobOggToMp3 << "opus.ogg" << false << "Keine gültige OGG-Vorbis Datei.\rAbbruch!";
    QTest::newRow("lame missing") << JobOggToMp3 << "tagged.ogg" << true
                                  << "Direktes Encodieren kann nicht gestartet werden!\rAbbruch!";
}

void TstConversion::batchStops() {
    QFETCH(JobKind, kind);
    QFETCH(QString, first);
    QFETCH(bool, lameMissing);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const QString out = dir.path() + QLatin1Char('/');
    const QString a = AudioFixtures::copyInto(fixture(first), out, QStringLiteral("a.ogg"));
    const QString b = AudioFixtures::copyInto(fixture("tagged.ogg"), out, QStringLiteral("b.ogg"));
    TConversionSettings s = settingsFor(kind, out);
    // Only the path is wrong while the source is valid, so the batch can only fail at starting the
    // encoder.
    if (lameMissing)
        s.lamePath = dir.filePath(QStringLiteral("nowhere/lame"));
    RecordingPrompter prompter;
    TConversionJob job({a, b}, s, prompter);
    QVERIFY(run(job));

    // A single message for the batch: the second file, which is valid, must not lead to another
    // one.
    QCOMPARE(prompter.errors(), QStringList{message});
    const TConversionResult &r = job.result();
    QCOMPARE(r.converted, 0);
    QVERIFY(r.errorFlag && !r.cancelled);
    QVERIFY(r.outputs.isEmpty());
    // Sources and outputs share this folder, so finding just the two sources shows that no output
    // and no partial file was left.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"a.ogg", "b.ogg"}));
}

// A cancel between two blocks: the part written stays, a WAV with sizes that fit its data,
// an MP3 that lame finished, and the file counts as cancelled, not converted.
void TstConversion::cancelledFileStaysValid_data() {
    QTest::addColumn<JobKind>("kind");
    QTest::newRow("WAV") << JobOggToWav;
    QTest::newRow("MP3") << JobOggToMp3;
}

void TstConversion::cancelledFileStaysValid() {
    QFETCH(JobKind, kind);
    QTemporaryDir dir;
    // Goes past the job and calls the conversion of a single file, because only its proceed
    // callback allows a stop after an exact number of blocks.
    TFileConversion::Request request;
    request.kind = kind;
    request.source = fixture("long.ogg");
    request.output = OutputNameFor(request.source, kind, false, dir.path());
    request.lamePath = m_lame.path;
    request.switches = QStringLiteral("--nohist -b 64");
    int blocks = 0;
    TFileConversion::Callbacks callbacks;
    // Says yes 20 times and no at the 21st call, so exactly 20 blocks are converted, as the WAV
    // size below confirms.
    callbacks.proceed = [&] { return ++blocks <= 20; };
    QStringList log;
    callbacks.log = [&](const QStringList &lines) { log += lines; };
    const TFileConversion::Report report = TFileConversion::run(request, callbacks);

    QCOMPARE(report.outcome, TFileConversion::Outcome::Cancelled);
    // The size line belongs to a finished file and must not appear for a cancelled one.
    QVERIFY(!log.join('\n').contains(QStringLiteral("Dateigröße")));
    int error = 0;
    const auto decoded = AudioDecoder::open(request.output, &error);
    QVERIFY2(decoded, qPrintable(BassErrorText(error)));
    // The length of 20 blocks: 16-bit stereo at 44100 Hz takes 44100 * 4 = 176400 bytes a second.
    // The wide tolerance of 0.2 seconds leaves room for lame's padding.
    const double seconds = 20.0 * TFileConversion::BlockBytes / (44100 * 4);
    QVERIFY2(qAbs(decoded->lengthSeconds() - seconds) < 0.2,
             qPrintable(QString::number(decoded->lengthSeconds())));
    if (kind == JobOggToWav) {
        verifyWav(request.output, 2, 44100, 16);
        // A WAV has no padding, so its size can be checked to the byte: the header and 20 full
        // blocks.
        QCOMPARE(QFileInfo(request.output).size(), 44 + 20 * TFileConversion::BlockBytes);
    }
}

// Cancelled through the window's question: the cancel lines are logged, nothing counts as
// converted, and none of the after-job actions is asked for.
void TstConversion::cancelledJobCountsNothing() {
    QTemporaryDir dir;
    const QString out = dir.path() + QLatin1Char('/');
    TConversionSettings s = settingsFor(JobOggToWav, out);
    // All three after-job actions are switched on, so that their absence in the result is due to
    // the cancel.
    s.eraseAfter = s.eraseList = s.loadOutputs = true;
    RecordingPrompter prompter;
    TConversionJob job({fixture("long.ogg"), fixture("tagged.ogg")}, s, prompter);
    QSignalSpy finished(&job, &BackgroundJob::finished);
    QVERIFY(job.start());
    // Asked right after the start, while the 60-second first file is still ahead. True means that
    // the question was answered with yes and the job will stop.
    QVERIFY(job.requestCancel());
    QVERIFY(finished.wait(60000));

    QCOMPARE(prompter.questions(), QStringList{"Wirklich Abbrechen?"});
    const TConversionResult &r = job.result();
    QVERIFY(r.cancelled);
    QCOMPARE(r.converted, 0);
    QVERIFY(r.toTrash.isEmpty() && r.toLoad.isEmpty() && !r.clearList);
    const QStringList &log = job.log();
    const qsizetype at = log.indexOf(QStringLiteral("--> Prozessabbruch angefordert!"));
    QVERIFY(at > 0);
    QCOMPARE(log.at(at + 1), QStringLiteral("--> Operationen werden beendet. "));
    QVERIFY(log.contains(QStringLiteral("0 Dateien konvertiert.")));
    // A cancel is not an error, so the line about decoding errors must not be there.
    QVERIFY(!log.contains(QStringLiteral("Beim Decodieren sind Fehler aufgetreten!")));
    // The second file was still waiting, so it must not have been started.
    QVERIFY(!QFileInfo::exists(OutputNameFor(fixture("tagged.ogg"), JobOggToWav, false, out)));
}

// With the sub-folder option the source's folder (without the root) is built under the
// encode folder.
void TstConversion::subFolderMirror() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("Musik/Rock/a.ogg"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    QVERIFY(QFile::copy(fixture("tagged.ogg"), source));
    const QString out = dir.filePath(QStringLiteral("Out/"));
    TConversionSettings s = settingsFor(JobOggToWav, out);
    s.subFolder = true;
    RecordingPrompter prompter;
    TConversionJob job({source}, s, prompter);
    QVERIFY(run(job));
    // Removing the first character drops the root "/", so a source in /tmp/x/Musik/Rock ends up in
    // Out/tmp/x/Musik/Rock/a.wav. The folders below Out do not exist before; the job has to create
    // them.
    const QString expected =
        out + QFileInfo(source).absolutePath().mid(1) + QStringLiteral("/a.wav");
    QCOMPARE(job.result().outputs, QStringList{expected});
    verifyWav(expected, 2, 44100, 16);
}

// The Ogg comments taken over: names without regard to case, only whole names (ARTISTSORT
// is not ARTIST), a track that is no number becomes 1, texts cut at 255 characters.
void TstConversion::oggCommentRules() {
    QCOMPARE(int(OggCommentTags({}).TagKind), 0);
    // ARTIST is given twice, and the later value replaces the earlier one. The title of 300
    // characters has to come back with 255.
    const TTagRecord t =
        OggCommentTags({"artist=Erste", "ARTISTSORT=Falsch", "Title=" + QByteArray(300, 't'),
                        "TRACKNUMBER=B2", "comment=Gut", "ARTIST=Zweite"});
    QCOMPARE(int(t.TagKind), 2);
    QCOMPARE(t.V2Artist, QStringLiteral("Zweite"));
    QCOMPARE(t.V2Title, QString(255, QLatin1Char('t')));
    QCOMPARE(t.V2Track, QStringLiteral("1"));
    QCOMPARE(t.V2Comment, QStringLiteral("Gut"));
}

// The same batch with one and with four encoders: byte-identical outputs (tags included),
// the same items and the same log lines in the same order (times and folders aside). A file
// that fails while others run beside it fails alone. With four, four files really ran at
// once, shown in job order.
void TstConversion::severalAtOnceSameAsOne_data() {
    QTest::addColumn<JobKind>("kind");
    QTest::addColumn<QStringList>("sources");
    // Counted from 0. It must lie among the first four entries, so that the file fails while
    // others run beside it.
    QTest::addColumn<int>("failed"); // the entry that fails

    QTest::newRow("OGG to MP3, one that cannot be opened")
        << JobOggToMp3
        << QStringList{"tagged.ogg", "long.ogg", "junk.ogg", "tagged.ogg", "tagged.ogg"} << 2;
    QTest::newRow("MP4 to WAV, one that ends early")
        << JobMp4ToWav
        << QStringList{"whole.m4a", "cut.m4a", "mono.m4a", "stereo.mp4", "surround.mp4"} << 1;
}

void TstConversion::severalAtOnceSameAsOne() {
    QFETCH(JobKind, kind);
    QFETCH(QStringList, sources);
    QFETCH(int, failed);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in/"));
    QVERIFY(QDir().mkpath(in));
    QStringList inputs;
    // The number in front keeps the names apart, as tagged.ogg occurs several times in one batch,
    // and makes the job order visible in the names.
    for (int n = 0; n < sources.size(); ++n)
        inputs << AudioFixtures::copyInto(fixture(sources.at(n)), in,
                                          QStringLiteral("%1_%2").arg(n).arg(sources.at(n)));
    QVERIFY(!inputs.contains(QString()));

    // What is compared between the two runs. Folders and times are replaced by fixed marks first,
    // because they differ from run to run.
    struct Run {
        QStringList log;
        QStringList items;
        QMap<QString, QByteArray> files;
        int mostRunning = 0;
        QStringList runningNames;
        bool ran = false;
    };
    // Runs the batch once in a folder of its own. Success is handed back in "ran" and checked by
    // the caller, because QVERIFY contains a plain return and cannot stand in a lambda that
    // returns a value.
    const auto runWith = [&](int encoders, const QString &name) {
        Run run;
        const QString out = dir.filePath(name) + QLatin1Char('/');
        QDir().mkpath(out);
        TConversionSettings s = settingsFor(kind, out);
        s.switchSummary = QStringList{QStringLiteral("Schalter: ") + s.switches};
        s.encoderCount = encoders;
        RecordingPrompter prompter;
        TConversionJob job(inputs, s, prompter);
        connect(&job, &TConversionJob::displayChanged, this, [&run](const TConversionDisplay &d) {
            // Keeps the names from the first moment at which a new highest number of files was
            // running; later displays with as many or fewer files change nothing.
            if (d.runningFiles.size() <= run.mostRunning)
                return;
            run.mostRunning = int(d.runningFiles.size());
            run.runningNames.clear();
            for (const TConversionRunningFile &file : d.runningFiles)
                run.runningNames << file.fileText;
        });
        // The class name is needed, as the local variable "run" hides the method.
        run.ran = TstConversion::run(job);
        const QRegularExpression time(QStringLiteral("\\d\\d:\\d\\d:\\d\\d"));
        // Takes a copy of each line, because replace() changes the string it is called on.
        for (QString line : job.log())
            run.log
                << line.replace(out, QStringLiteral("<out>/")).replace(time, QStringLiteral("<t>"));
        for (const JobItemResult &item : job.itemResults())
            run.items << QStringLiteral("%1 %2 %3")
                             .arg(item.index)
                             .arg(int(item.outcome))
                             .arg(QString(item.message).replace(out, QStringLiteral("<out>/")));
        const QStringList names = QDir(out).entryList(QDir::Files | QDir::Hidden);
        for (const QString &file : names)
            run.files.insert(file, AudioFixtures::readAll(out + file));
        return run;
    };
    const Run one = runWith(1, QStringLiteral("one"));
    const Run four = runWith(4, QStringLiteral("four"));
    QVERIFY(one.ran && four.ran);

    QCOMPARE(one.files.size(), sources.size() - 1);
    // The folder "/" is arbitrary: only the file name is used, to show that the failed file left
    // no output.
    QVERIFY(!one.files.contains(
        QFileInfo(OutputNameFor(inputs.at(failed), kind, false, "/")).fileName()));
    QCOMPARE(four.files.keys(), one.files.keys());
    for (const QString &name : one.files.keys())
        QVERIFY2(four.files.value(name) == one.files.value(name), qPrintable(name));
    // Five sources less the one that fails. Both rows need five entries for this number to hold.
    QVERIFY(one.log.contains(QStringLiteral("4 Dateien konvertiert.")));
    QCOMPARE(four.log, one.log);
    QCOMPARE(four.items, one.items);
    QCOMPARE(one.items.size(), sources.size());
    // One encoder must really work on one file at a time, or the comparison would say nothing
    // about running in parallel.
    QCOMPARE(one.mostRunning, 1);
    QCOMPARE(four.mostRunning, 4);
    QCOMPARE(four.runningNames, QStringList({"0_" + sources.at(0), "1_" + sources.at(1),
                                             "2_" + sources.at(2), "3_" + sources.at(3)}));
}

// A cancel with four files running ends all four after their block: none counts as
// converted, the fifth never starts, and no lame is left behind, running or unreaped.
void TstConversion::cancelStopsEveryRunningFile() {
    QTemporaryDir dir;
    const QString out = dir.path() + QLatin1Char('/');
    QStringList inputs;
    // One source more than there are encoders, so that one is still waiting when the cancel comes.
    for (int n = 0; n < 5; ++n)
        inputs << AudioFixtures::copyInto(fixture("long.ogg"), out,
                                          QStringLiteral("long%1.ogg").arg(n));
    TConversionSettings s = settingsFor(JobOggToMp3, out);
    s.encoderCount = 4;
    s.loadOutputs = true;
    RecordingPrompter prompter;
    TConversionJob job(inputs, s, prompter);
    QStringList childrenAtCancel;
    connect(&job, &TConversionJob::displayChanged, this, [&](const TConversionDisplay &d) {
        // Above 0 percent, a file has got past its start. all_of() is also true for an empty list,
        // which is why the number of files is checked as well.
        const bool allUnderWay =
            std::all_of(d.runningFiles.begin(), d.runningFiles.end(),
                        [](const TConversionRunningFile &file) { return file.percent > 0; });
        // The display goes on changing after the cancel; without the last condition the question
        // would be asked again and the list of processes overwritten.
        if (d.runningFiles.size() == 4 && allUnderWay && !job.cancelRequested()) {
            // Taken before the cancel, as proof that four encoders were there to be stopped.
            // Without it, the empty list at the end could also mean that none had been started.
            childrenAtCancel = ChildProcesses();
            job.requestCancel();
        }
    });
    QVERIFY(run(job));

    QCOMPARE(childrenAtCancel.filter(QStringLiteral(" lame ")).size(), 4);
    // Looked at after the job's end, when each encoder must have finished and been waited for.
    QCOMPARE(ChildProcesses(), QStringList());
    const TConversionResult &r = job.result();
    QVERIFY(r.cancelled);
    QCOMPARE(r.converted, 0);
    QVERIFY(r.outputs.isEmpty() && r.toLoad.isEmpty());
    QStringList expected;
    for (int n = 0; n < 4; ++n)
        expected << OutputNameFor(inputs.at(n), JobOggToMp3, false, out);
    // In job order, whichever of the four files stopped first.
    QCOMPARE(r.cancelledOutputs, expected);
    // The waiting fifth file gets no entry at all, while the four that were stopped count as
    // skipped and not as failed.
    QCOMPARE(job.itemResults().size(), 4);
    for (const JobItemResult &item : job.itemResults())
        QCOMPARE(item.outcome, JobItemOutcome::Skipped);
    QVERIFY(!QFileInfo::exists(OutputNameFor(inputs.at(4), JobOggToMp3, false, out)));
    QVERIFY(job.log().contains(QStringLiteral("0 Dateien konvertiert.")));
}

// Gives the tests a QCoreApplication, whose event loop run() waits on, and needs no display. The
// .moc include below is required because the class with Q_OBJECT is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstConversion)
#include "tst_conversion.moc"
