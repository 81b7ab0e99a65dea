#include "metadata/asfheader.h"
#include "metadata/soundinfo.h"
#include "metadata/wmatags.h"
#include "support/audiofixtures.h"
#include "support/recordingprompter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace AudioFixtures;

namespace {

const QString python = QStringLiteral("/usr/bin/python3");
const QString loadError = QStringLiteral("Sorry ,Could not load the WMA Tag");

// mutagen's reading of an ASF file: its tags (names in lower case, first value as text)
// and play length.
const char *const mutagenReadAsf = R"(
import sys, json
from mutagen.asf import ASF
f = ASF(sys.argv[1])
out = {k.lower(): str(v[0].value) for k, v in f.tags.items()}
out['#length_ms'] = round(f.info.length * 1000)
print(json.dumps(out))
)";

QByteArray le(quint64 v, int bytes) {
    QByteArray b;
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xff));
    return b;
}

// "75B22630-668E-11CF-A6D9-00AA0062CE6C" as ASF stores it.
QByteArray guid(const char *text) {
    const QByteArray hex = QByteArray(text).replace('-', "");
    const QByteArray raw = QByteArray::fromHex(hex);
    QByteArray g;
    for (int i : {3, 2, 1, 0, 5, 4, 7, 6})
        g.append(raw[i]);
    return g + raw.mid(8);
}

QByteArray utf16z(const QString &s) {
    QByteArray b;
    for (QChar c : s + QChar(0))
        b += le(c.unicode(), 2);
    return b;
}

QByteArray object(const char *id, const QByteArray &body) {
    return guid(id) + le(24 + body.size(), 8) + body;
}

QByteArray fileProperties(quint64 fileSize, quint64 playDuration, quint64 prerollMs,
                          quint32 bitrate) {
    QByteArray b = QByteArray(16, '\x11') + le(fileSize, 8) + le(0, 8) + le(1, 8) +
                   le(playDuration, 8) + le(playDuration, 8) + le(prerollMs, 8) + le(2, 4) +
                   le(3200, 4) + le(3200, 4) + le(bitrate, 4);
    return object("8CABDCA1-A947-11CF-8EE4-00C00C205365", b);
}

QByteArray contentDescription(const QStringList &five) {
    QByteArray lengths, texts;
    for (const QString &s : five) {
        const QByteArray t = s.isEmpty() ? QByteArray() : utf16z(s);
        lengths += le(t.size(), 2);
        texts += t;
    }
    return object("75B22633-668E-11CF-A6D9-00AA0062CE6C", lengths + texts);
}

struct Descriptor {
    QString name;
    int type;
    QByteArray value;
};

QByteArray extendedContent(const QList<Descriptor> &list) {
    QByteArray b = le(list.size(), 2);
    for (const Descriptor &d : list) {
        const QByteArray name = utf16z(d.name);
        b += le(name.size(), 2) + name + le(d.type, 2) + le(d.value.size(), 2) + d.value;
    }
    return object("D2D0A440-E307-11D2-97F0-00A0C95EA850", b);
}

QByteArray headerExtension(const QList<QByteArray> &objects) {
    QByteArray inner;
    for (const QByteArray &o : objects)
        inner += o;
    const QByteArray ext =
        guid("ABD3D211-A9BA-11cf-8EE3-00C00C205365") + le(6, 2) + le(inner.size(), 4) + inner;
    return object("5FBF03B5-A92E-11CF-8EE3-00C00C205365", ext);
}

QByteArray metadataLibraryObject(const QList<Descriptor> &list) {
    QByteArray b = le(list.size(), 2);
    for (const Descriptor &d : list) {
        const QByteArray name = utf16z(d.name);
        b += le(0, 2) + le(1, 2) + le(name.size(), 2) + le(d.type, 2) + le(d.value.size(), 4) +
             name + d.value;
    }
    return object("44231C94-9498-49D1-A141-1D134E457054", b);
}

QByteArray metadataLibrary(const QList<Descriptor> &list) {
    return headerExtension({metadataLibraryObject(list)});
}

// The leaky buckets of stream 1: `average` is the data bitrate, `peak` the alternate one.
QByteArray extendedStreamProperties(quint32 average, quint32 peak) {
    const QByteArray b = le(0, 8) + le(0, 8) + le(average, 4) + le(3000, 4) + le(3000, 4) +
                         le(peak, 4) + le(3000, 4) + le(3000, 4) + le(2230, 4) + le(2, 4) +
                         le(1, 2) + le(0, 2) + le(0, 8) + le(0, 2) + le(0, 2);
    return object("14E6A5CB-C672-4332-8399-A96952065B5A", b);
}

QByteArray header(const QList<QByteArray> &objects) {
    QByteArray body;
    for (const QByteArray &o : objects)
        body += o;
    return guid("75B22630-668E-11CF-A6D9-00AA0062CE6C") + le(30 + body.size(), 8) +
           le(objects.size(), 4) + "\x01\x02" + body;
}

QByteArray streamProperties(const char *mediaType, quint16 channels, quint32 rate,
                            quint32 bytesPerSecond) {
    const QByteArray format = le(0x161, 2) + le(channels, 2) + le(rate, 4) + le(bytesPerSecond, 4) +
                              le(2230, 2) + le(16, 2) + le(0, 2);
    const QByteArray b = guid(mediaType) + guid("20FB5700-5B55-11CF-A8FD-00805F5C442B") + le(0, 8) +
                         le(format.size(), 4) + le(0, 4) + le(1, 2) + le(0, 4) + format;
    return object("B7DC0791-A9B7-11CF-8EE6-00C00C205365", b);
}
const char *const audioMedia = "F8699E40-5B4D-11CF-A8FD-00805F5C442B";
const char *const videoMedia = "BC19EFC0-5B4D-11CF-A8FD-00805F5C442B";

// A data object with no packets, so the file ends where an ASF file may end.
QByteArray emptyData() {
    return guid("75B22636-668E-11CF-A6D9-00AA0062CE6C") + le(50, 8) + QByteArray(16, '\x11') +
           le(0, 8) + "\x01\x01";
}

bool mutagenAvailable() {
    return run(python, {QStringLiteral("-c"), QStringLiteral("import mutagen")}).ok;
}

QJsonObject mutagenRead(const QString &path) {
    const ProcessResult m =
        run(python, {QStringLiteral("-c"), QString::fromUtf8(mutagenReadAsf), path});
    return m.ok ? QJsonDocument::fromJson(m.out).object() : QJsonObject();
}

} // namespace

class TestWmaTags : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_files = 0;

    QString fileWith(const QByteArray &bytes) {
        const QString path = m_dir.filePath(QStringLiteral("f%1.wma").arg(++m_files));
        return writeAll(path, bytes) ? path : QString();
    }

    // A header with every kind of attribute this reader takes, and some it must not.
    QByteArray typedHeader() {
        const QString longLyrics(400, QLatin1Char('l'));
        const QString longComposer(300, QLatin1Char('k'));
        return header(
            {fileProperties(123456, 1800000000ULL + 30000000ULL, 3000, 128000),
             contentDescription({QString(), QStringLiteral("Autor"), QStringLiteral("(c) Ich"),
                                 QStringLiteral("Beschreibung"), QString()}),
             extendedContent({
                 {QStringLiteral("Title"), 3, le(5, 4)}, // a title that is a number: ignored
                 {QStringLiteral("wm/genre"), 0, utf16z(QStringLiteral("Jazz"))},
                 {QStringLiteral("WM/AlbumTitle"), 0, utf16z(QStringLiteral("Älbum"))},
                 {QStringLiteral("WM/Year"), 0, utf16z(QStringLiteral("1987"))},
                 {QStringLiteral("WM/TrackNumber"), 3, le(7, 4)},
                 {QStringLiteral("IsVBR"), 2, le(1, 4)},
                 {QStringLiteral("WM/Composer"), 0, utf16z(longComposer)},
                 {QStringLiteral("WM/EncodedBy"), 0, utf16z(QStringLiteral("Enc"))},
                 {QStringLiteral("WMFSDKVersion"), 0, utf16z(QStringLiteral("12.0"))},
                 {QStringLiteral("WM/URL"), 1, QByteArray("binary")}, // wrong type
             }),
             metadataLibrary({{QStringLiteral("WM/Lyrics"), 0, utf16z(longLyrics)}})});
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void fileMadeByFfmpeg() {
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QSKIP("ffmpeg not installed");
        const QString path = m_dir.filePath(QStringLiteral("ffmpeg.wma"));
        const ProcessResult f = run(QStringLiteral("ffmpeg"), {QStringLiteral("-v"),
                                                               QStringLiteral("error"),
                                                               QStringLiteral("-y"),
                                                               QStringLiteral("-f"),
                                                               QStringLiteral("lavfi"),
                                                               QStringLiteral("-i"),
                                                               QStringLiteral("sine=d=2"),
                                                               QStringLiteral("-c:a"),
                                                               QStringLiteral("wmav2"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("title=Der Titel"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("artist=Künstlerin"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("album=Das Album"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("WM/Year=2003"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("track=11"),
                                                               QStringLiteral("-metadata"),
                                                               QStringLiteral("genre=Rock"),
                                                               path});
        QVERIFY2(f.ok, f.err.constData());

        RecordingPrompter prompter;
        TTagsData tags;
        QVERIFY(ReadWmaTags(path, tags, prompter));
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(tags.title, QStringLiteral("Der Titel"));
        QCOMPARE(tags.author, QStringLiteral("Künstlerin"));
        QCOMPARE(tags.album, QStringLiteral("Das Album"));
        QCOMPARE(tags.year, QStringLiteral("2003"));
        QCOMPARE(tags.trackNumber, QStringLiteral("11"));
        QCOMPARE(tags.genre, QStringLiteral("Rock"));
        QCOMPARE(tags.fileSize, QFileInfo(path).size());
        QVERIFY(tags.bitrate > 0);

        if (!mutagenAvailable())
            QSKIP("python3-mutagen not available");
        const QJsonObject m = mutagenRead(path);
        QVERIFY(!m.isEmpty());
        QCOMPARE(tags.title, m.value(QLatin1String("title")).toString());
        QCOMPARE(tags.author, m.value(QLatin1String("author")).toString());
        QCOMPARE(tags.album, m.value(QLatin1String("wm/albumtitle")).toString());
        QCOMPARE(tags.year, m.value(QLatin1String("wm/year")).toString());
        QCOMPARE(tags.trackNumber, m.value(QLatin1String("wm/tracknumber")).toString());
        QCOMPARE(tags.genre, m.value(QLatin1String("wm/genre")).toString());
        QVERIFY(qAbs(tags.duration - m.value(QLatin1String("#length_ms")).toInteger()) <= 1);
    }

    void typedAttributes() {
        const QString path = fileWith(typedHeader() + emptyData());
        RecordingPrompter prompter;
        TTagsData tags;
        QVERIFY(ReadWmaTags(path, tags, prompter));
        QVERIFY(prompter.shown.isEmpty());
        QVERIFY(tags.title.isEmpty());
        QCOMPARE(tags.author, QStringLiteral("Autor"));
        QCOMPARE(tags.copyright, QStringLiteral("(c) Ich"));
        QCOMPARE(tags.description, QStringLiteral("Beschreibung"));
        QCOMPARE(tags.genre, QStringLiteral("Jazz"));
        QCOMPARE(tags.album, QStringLiteral("Älbum"));
        QCOMPARE(tags.year, QStringLiteral("1987"));
        QCOMPARE(tags.trackNumber, QStringLiteral("7"));
        QVERIFY(tags.isVBR);
        QCOMPARE(tags.composer, QString(255, QLatin1Char('k')));
        QCOMPARE(tags.lyrics, QString(400, QLatin1Char('l')));
        QCOMPARE(tags.encodedBy, QStringLiteral("Enc"));
        QCOMPARE(tags.sdkVersion, QStringLiteral("12.0"));
        QVERIFY(tags.url.isEmpty());
        QCOMPARE(tags.duration, qint64(180000)); // three minutes after the preroll
        QCOMPARE(tags.fileSize, qint64(123456));
        QCOMPARE(tags.bitrate, quint32(128000));

        // The hand-made header is one another reader takes the same way.
        if (!mutagenAvailable())
            QSKIP("python3-mutagen not available");
        const QJsonObject m = mutagenRead(path);
        QVERIFY(!m.isEmpty());
        QCOMPARE(m.value(QLatin1String("wm/genre")).toString(), tags.genre);
        QCOMPARE(m.value(QLatin1String("wm/lyrics")).toString(), tags.lyrics);
        QCOMPARE(m.value(QLatin1String("wm/tracknumber")).toString(), tags.trackNumber);
        QCOMPARE(m.value(QLatin1String("description")).toString(), tags.description);
        QCOMPARE(m.value(QLatin1String("#length_ms")).toInteger(), tags.duration);
    }

    void damagedHeaders_data() {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray good = typedHeader();
        const auto withSize = [&](qsizetype at, quint64 size, int bytes = 8) {
            QByteArray b = good;
            b.replace(at, bytes, le(size, bytes));
            return b;
        };
        const qsizetype firstChild = 30;
        const qsizetype content = firstChild + fileProperties(0, 0, 0, 0).size();
        const qsizetype extended =
            content + contentDescription({"", "Autor", "(c) Ich", "Beschreibung", ""}).size();
        QTest::newRow("header larger than the file") << withSize(16, good.size() + 1);
        QTest::newRow("header size below its own") << withSize(16, 29);
        QTest::newRow("header size huge") << withSize(16, ~quint64(0));
        QTest::newRow("object size below 24") << withSize(firstChild + 16, 23);
        QTest::newRow("object size zero") << withSize(firstChild + 16, 0);
        QTest::newRow("object past the header") << withSize(firstChild + 16, 1u << 30);
        QTest::newRow("text lengths past the object") << withSize(content + 24, 0xffff, 2);
        QTest::newRow("descriptor count past the object") << withSize(extended + 24, 0xffff, 2);
        QTest::newRow("descriptor name past the object") << withSize(extended + 26, 0xfff0, 2);
        QTest::newRow("cut in the middle") << good.left(good.size() / 2);
        QTest::newRow("only the start") << good.left(20);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("an MP3 file") << QByteArray("ID3\x03") + QByteArray(200, '\0');
    }

    void damagedHeaders() {
        QFETCH(QByteArray, bytes);
        const QString path = fileWith(bytes);
        RecordingPrompter prompter;
        TTagsData tags;
        tags.title = QStringLiteral("vorher");
        QVERIFY(!ReadWmaTags(path, tags, prompter));
        QCOMPARE(prompter.errors(), QStringList{loadError});
        QVERIFY(tags.title.isEmpty()); // cleared, never half-filled from a broken header
    }

    // What the info reader takes from the same walk: the file properties and the first
    // audio stream among the objects the header counts.
    void fileAndStreamProperties_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("tagsOk");
        QTest::addColumn<bool>("hasFile");
        QTest::addColumn<int>("channels"); // 0: no audio stream found

        const QByteArray file = fileProperties(5000, 62000000, 1500, 128000);
        const QByteArray stereo = streamProperties(audioMedia, 2, 44100, 16000);
        const QByteArray mono = streamProperties(audioMedia, 1, 22050, 4000);
        const QByteArray video = streamProperties(videoMedia, 2, 44100, 16000);
        const QByteArray brokenText =
            contentDescription({"Titel", "", "", "", ""}).replace(24, 2, le(0xffff, 2));
        const auto counted = [](QByteArray h, quint32 count) {
            return h.replace(24, 4, le(count, 4));
        };
        QTest::newRow("file and stream") << header({file, stereo}) << true << true << 2;
        QTest::newRow("first audio stream wins")
            << header({file, video, mono, stereo}) << true << true << 1;
        QTest::newRow("video only") << header({file, video}) << true << true << 0;
        QTest::newRow("stream too short")
            << header({file, stereo.left(60).replace(16, 8, le(60, 8))}) << true << true << 0;
        QTest::newRow("broken text object before the stream")
            << header({file, brokenText, stereo}) << false << true << 2;
        QTest::newRow("count ends before the stream")
            << counted(header({file, stereo}), 1) << true << true << 0;
        QTest::newRow("count zero") << counted(header({file, stereo}), 0) << true << false << 0;
        QTest::newRow("impossible size among the counted")
            << counted(header({file, stereo, file.left(24).replace(16, 8, le(1, 8))}), 3) << false
            << false << 0;
        QTest::newRow("impossible size behind the counted")
            << counted(header({file, stereo, file.left(24).replace(16, 8, le(1, 8))}), 2) << false
            << true << 2;
    }

    void fileAndStreamProperties() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, hasFile);
        QFETCH(int, channels);
        QFETCH(bool, tagsOk);
        TAsfHeader h;
        const TAsfHeader::Status status = h.read(fileWith(bytes + emptyData()));
        QCOMPARE(status == TAsfHeader::Status::Ok, tagsOk);
        QCOMPARE(h.fileProperties.has_value(), hasFile);
        if (hasFile) {
            QCOMPARE(h.fileProperties->playDuration, 62000000u);
            QCOMPARE(h.fileProperties->preroll, 1500u);
            QCOMPARE(h.fileProperties->flags, 2u);
            QCOMPARE(h.fileProperties->maxBitrate, 128000u);
        }
        QCOMPARE(h.audioStream.has_value(), channels != 0);
        if (channels != 0) {
            QCOMPARE(int(h.audioStream->channels), channels);
            QCOMPARE(h.audioStream->samplerate, channels == 2 ? 44100u : 22050u);
            QCOMPARE(h.audioStream->bytesPerSecond, channels == 2 ? 16000u : 4000u);
        }
    }

    // IsVBR as stored where the file has it (a boolean only); else from what a writer
    // leaves only for variable bit rates. Tags and file list info agree.
    void isVbr_data() {
        QTest::addColumn<QList<QByteArray>>("objects");
        QTest::addColumn<bool>("vbr");

        const QByteArray vbrTrue = extendedContent({{QStringLiteral("IsVBR"), 2, le(1, 4)}});
        const QByteArray vbrFalse = extendedContent({{QStringLiteral("IsVBR"), 2, le(0, 4)}});
        const QByteArray vbrNumber = extendedContent({{QStringLiteral("IsVBR"), 3, le(1, 4)}});
        const QByteArray peak = headerExtension({extendedStreamProperties(128000, 320000)});
        QTest::newRow("nothing said") << QList<QByteArray>{} << false;
        QTest::newRow("stored true") << QList<QByteArray>{vbrTrue} << true;
        QTest::newRow("stored false wins over a peak")
            << QList<QByteArray>{vbrFalse, peak} << false;
        QTest::newRow("stored as a number is not taken") << QList<QByteArray>{vbrNumber} << false;
        QTest::newRow("stored in the metadata library")
            << QList<QByteArray>{metadataLibrary({{QStringLiteral("isvbr"), 2, le(1, 2)}})} << true;
        QTest::newRow("peak above the average") << QList<QByteArray>{peak} << true;
        QTest::newRow("peak equal to the average")
            << QList<QByteArray>{headerExtension({extendedStreamProperties(128000, 128000)})}
            << false;
        QTest::newRow("no peak given")
            << QList<QByteArray>{headerExtension({extendedStreamProperties(128000, 0)})} << false;
        QTest::newRow("peak written for the stream")
            << QList<QByteArray>{metadataLibrary({{QStringLiteral("VBRPeak"), 3, le(250000, 4)}})}
            << true;
        QTest::newRow("leaky bucket pairs")
            << QList<QByteArray>{extendedContent(
                   {{QStringLiteral("ASFLeakyBucketPairs"), 1,
                     le(0, 2) + le(128000, 4) + le(3000, 4) + le(320000, 4) + le(1000, 4)}})}
            << true;
    }

    void isVbr() {
        QFETCH(QList<QByteArray>, objects);
        QFETCH(bool, vbr);
        const QString path =
            fileWith(header(QList<QByteArray>{fileProperties(5000, 62000000, 1500, 128000),
                                              streamProperties(audioMedia, 2, 44100, 16000)} +
                            objects) +
                     emptyData());
        RecordingPrompter prompter;
        TTagsData tags;
        QVERIFY(ReadWmaTags(path, tags, prompter));
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(tags.isVBR, vbr);
        TWMARecord info;
        ReadWmaInfo(path, info);
        QCOMPARE(info.Status, quint8(InfoMeasured));
        QCOMPARE(info.VBR, vbr);
        QCOMPARE(info.Bitrate, quint16(128)); // the stream's average, whatever its mode
    }

    void missingFileIsSilent() {
        RecordingPrompter prompter;
        TTagsData tags;
        QVERIFY(!ReadWmaTags(m_dir.filePath(QStringLiteral("fehlt.wma")), tags, prompter));
        QVERIFY(prompter.shown.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWmaTags)
#include "tst_wmatags.moc"
