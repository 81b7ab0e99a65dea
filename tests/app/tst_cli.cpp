#include "core/settingsrecord.h"
#include "encoding/profile.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundinfo.h"
#include "support/audiofixtures.h"
#include "support/clirun.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace AudioFixtures;

using namespace CliRunner;

namespace {

// A VBR MP3 straight from lame.
QString makeVbrMp3(const QString &folder, const QString &name) {
    const QString wav = folder + QStringLiteral("/vbr-source.wav");
    const QString mp3 = folder + QLatin1Char('/') + name;
    if (!writeSineWav(wav, 1.0))
        return {};
    const bool made = run(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-V"),
                                                   QStringLiteral("5"), wav, mp3})
                          .ok;
    QFile::remove(wav);
    return made ? mp3 : QString();
}
} // namespace

class TestCli : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The columns are the file list's for the same files; folders are searched by the
    // folder-search rules, sub-folders only with -r; a file the reader rejects keeps its line.
    void infoShowsTheFileListColumns() {
        QTemporaryDir dir;
        const QString root = dir.path() + QStringLiteral("/Musik");
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Unter")));
        QVERIFY(writeSineWav(root + QStringLiteral("/mono.wav"), 1.5, 22050, 1));
        const QString cbr = makeMp3(root, QStringLiteral("cbr.mp3"), 2.0);
        QVERIFY(!cbr.isEmpty());
        const QString vbr = makeVbrMp3(root + QStringLiteral("/Unter"), QStringLiteral("vbr.mp3"));
        QVERIFY(!vbr.isEmpty());
        QVERIFY(makeSine(root + QStringLiteral("/ton.ogg"),
                         {QStringLiteral("-c:a"), QStringLiteral("libvorbis")}, 1.0));
        const QString broken = root + QStringLiteral("/kaputt.mp3");
        QVERIFY(writeAll(broken, QByteArray(4000, '\0')));
        QVERIFY(writeAll(root + QStringLiteral("/notiz.txt"), "kein Ton"));

        const CliRun r = runCli({QStringLiteral("info"), QStringLiteral("-r"), root});
        QCOMPARE(r.exitCode, 1); // the broken file failed
        QVERIFY2(r.err.contains(broken), qPrintable(r.err));
        const QList<QStringList> rows = records(r.out);
        QVERIFY(!rows.isEmpty());
        QStringList header;
        for (int col = 0; col < FileListColumnCount; ++col)
            header << FileListCaption(col);
        QCOMPARE(rows.first().mid(0, FileListColumnCount), header);
        QCOMPARE(rows.first().size(), FileListColumnCount + 3);

        QHash<QString, QStringList> byPath;
        for (const QStringList &row : rows.mid(1)) {
            QCOMPARE(row.size(), FileListColumnCount + 3);
            byPath.insert(row.at(ColOrdner) + row.at(ColFile), row);
        }
        QCOMPARE(byPath.size(), 5); // the text file is no sound file

        RecordingPrompter prompter;
        TSettingsRecord::Options options;
        options.openIgnoreNoFindFiles = true;
        TFileList list(prompter, options);
        const QStringList good = {root + QStringLiteral("/mono.wav"), cbr, vbr,
                                  root + QStringLiteral("/ton.ogg")};
        QCOMPARE(list.AddFilesToFileList(good), 0);
        QCOMPARE(list.rowCount(), good.size());
        for (int row = 0; row < list.rowCount(); ++row) {
            const QString path = list.fullPath(row);
            QVERIFY2(byPath.contains(path), qPrintable(path));
            const QStringList line = byPath.value(path);
            for (int col = 0; col < FileListColumnCount; ++col)
                QCOMPARE(
                    line.at(col),
                    list.model()->data(list.model()->index(row, col), Qt::DisplayRole).toString());
            QCOMPARE(line.at(FileListColumnCount), QStringLiteral("0"));
        }
        // VBR flag and first frame for MP3 only.
        QCOMPARE(byPath.value(cbr).at(FileListColumnCount + 1), QStringLiteral("0"));
        QCOMPARE(byPath.value(vbr).at(FileListColumnCount + 1), QStringLiteral("1"));
        QCOMPARE(byPath.value(cbr).at(FileListColumnCount + 2), QStringLiteral("0"));
        QCOMPARE(byPath.value(root + QStringLiteral("/mono.wav")).at(FileListColumnCount + 1),
                 QString());
        const QStringList bad = byPath.value(broken);
        QCOMPARE(bad.at(FileListColumnCount), QString::number(InfoNoValidHeader));
        QCOMPARE(bad.at(ColSize), QStringLiteral("4")); // read before the header
        QCOMPARE(bad.at(ColBitrate), QString());

        // Without -r the sub-folder stays out.
        const CliRun flat = runCli({QStringLiteral("info"), root});
        const QList<QStringList> flatRows = records(flat.out);
        QCOMPARE(flatRows.size(), 1 + 4);
        for (const QStringList &row : flatRows.mid(1))
            QCOMPARE(row.at(ColOrdner), root + QLatin1Char('/'));
    }

    // The folder search splits its start folders at ";": such a folder is refused, never
    // searched as two other folders.
    void infoRefusesAFolderWithSemicolon() {
        QTemporaryDir dir;
        const QString split = dir.path() + QStringLiteral("/a");
        const QString named = dir.path() + QStringLiteral("/a;b");
        QVERIFY(QDir().mkpath(split) && QDir().mkpath(named));
        QVERIFY(!makeMp3(split, QStringLiteral("falsch.mp3")).isEmpty());
        const CliRun r = runCli({QStringLiteral("info"), named});
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains(named), qPrintable(r.err));
        QCOMPARE(records(r.out).size(), 1); // the header only
    }

    // A tag behind the first frame moves the first header; the reader reports where.
    void infoFindsTheFirstHeaderBehindATag() {
        QTemporaryDir dir;
        const QString mp3 = makeMp3(dir.path(), QStringLiteral("tagged.mp3"));
        QVERIFY(!mp3.isEmpty());
        QVERIFY(Id3v2Fixtures::mutagenWrite(mp3, 3, 0, QStringLiteral("T"), QStringLiteral("A"),
                                            QStringLiteral("B"), QStringLiteral("1"),
                                            QStringLiteral("2001"), QStringLiteral("Rock"),
                                            QStringLiteral("K")));
        const qint64 tagSize = Id3v2Fixtures::tagSizeOf(readAll(mp3));
        QVERIFY(tagSize > 0);
        const CliRun r = runCli({QStringLiteral("info"), mp3});
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = records(r.out);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(1).at(FileListColumnCount + 2), QString::number(tagSize));
    }

    // Every record of the tag reader, one column each, in the record's order.
    void tagsListsEveryField() {
        QTemporaryDir dir;
        const QString mp3 = makeMp3(dir.path(), QStringLiteral("lied.mp3"));
        QVERIFY(!mp3.isEmpty());
        QVERIFY(Id3v2Fixtures::mutagenWrite(
            mp3, 4, 3, QString::fromUtf8("Grüße"), QStringLiteral("Künstler"),
            QStringLiteral("Album"), QStringLiteral("7"), QStringLiteral("1999"),
            QStringLiteral("Jazz"), QStringLiteral("Zeile 1\nZeile\t2")));
        const CliRun r = runCli({QStringLiteral("tags"), mp3});
        QCOMPARE(r.exitCode, 0);
        const QList<QStringList> rows = records(r.out);
        QCOMPARE(rows.size(), 2);
        const QStringList names = rows.at(0);
        QCOMPARE(names.first(), QStringLiteral("Pfad"));
        QCOMPARE(names.at(1), QStringLiteral("TagKind"));
        QCOMPARE(names.last(), QStringLiteral("V2Link"));
        QCOMPARE(rows.at(1).size(), names.size());
        const auto field = [&](const char *name) {
            return rows.at(1).at(names.indexOf(QLatin1String(name)));
        };
        QCOMPARE(field("Pfad"), mp3);
        QCOMPARE(field("TagKind"), QStringLiteral("2"));
        QCOMPARE(field("V2Title"), QString::fromUtf8("Grüße"));
        QCOMPARE(field("V2Track"), QStringLiteral("7"));
        QCOMPARE(field("V2Genre"), QStringLiteral("Jazz"));
        // Line breaks and tabs inside a field keep the record on one line.
        QCOMPARE(field("V2Comment"), QStringLiteral("Zeile 1\\nZeile\\t2"));
    }

    // Writing fields the way the editor saves: named fields change, the rest of the tag
    // and the cover stay; --v1 with --v2 writes both tags.
    void tagsSetKeepsTheCover() {
        QTemporaryDir dir;
        const QString mp3 = makeMp3(dir.path(), QStringLiteral("cover.mp3"));
        QVERIFY(!mp3.isEmpty());
        QVERIFY(Id3v2Fixtures::mutagenWrite(mp3, 3, 1, QStringLiteral("Alt"),
                                            QStringLiteral("Band"), QStringLiteral("Platte"),
                                            QStringLiteral("3"), QStringLiteral("1988"),
                                            QStringLiteral("Rock"), QStringLiteral("K")));
        QVERIFY(Id3v2Fixtures::mutagenDo(mp3, QStringLiteral(R"PY(
t.add(APIC(encoding=0, mime="image/png", type=3, desc="Cover", data=bytes(range(256))*40))
t.save(sys.argv[1], v2_version=3)
)PY")));
        const QJsonObject before = Id3v2Fixtures::mutagenRead(mp3);
        QCOMPARE(before.value("APIC").toArray().size(), 1);

        const CliRun set = runCli({QStringLiteral("tags"), QStringLiteral("--set"),
                                   QString::fromUtf8("title=Neu ✓"), QStringLiteral("--set"),
                                   QStringLiteral("composer=Komponistin"), QStringLiteral("--v1"),
                                   QStringLiteral("--v2"), mp3});
        QVERIFY2(set.exitCode == 0, qPrintable(set.err));

        const CliRun read = runCli({QStringLiteral("tags"), mp3});
        QCOMPARE(read.exitCode, 0);
        const QList<QStringList> rows = records(read.out);
        QCOMPARE(rows.size(), 2);
        const auto field = [&](const char *name) {
            return rows.at(1).at(rows.at(0).indexOf(QLatin1String(name)));
        };
        QCOMPARE(field("TagKind"), QStringLiteral("3"));
        QCOMPARE(field("V2Title"), QString::fromUtf8("Neu ✓"));
        QCOMPARE(field("V2Composer"), QStringLiteral("Komponistin"));
        QCOMPARE(field("V2Artist"), QStringLiteral("Band"));
        QCOMPARE(field("V2Track"), QStringLiteral("3"));
        QCOMPARE(field("V1Artist"), QStringLiteral("Band"));
        QCOMPARE(field("V1Year"), QStringLiteral("1988"));
        QVERIFY(field("V1Title").startsWith(QStringLiteral("Neu ")));
        const QJsonObject after = Id3v2Fixtures::mutagenRead(mp3);
        QCOMPARE(after.value("APIC"), before.value("APIC"));
        QCOMPARE(after.value("TCOM").toString(), QStringLiteral("Komponistin"));

        // A field the editor has not is a usage error and writes nothing.
        const QByteArray bytes = readAll(mp3);
        const CliRun wrong = runCli(
            {QStringLiteral("tags"), QStringLiteral("--set"), QStringLiteral("farbe=rot"), mp3});
        QCOMPARE(wrong.exitCode, 2);
        QCOMPARE(readAll(mp3), bytes);
        // A file that is no MP3 fails with its message.
        const QString wav = dir.path() + QStringLiteral("/ton.wav");
        QVERIFY(writeSineWav(wav, 0.2));
        const QByteArray wavBytes = readAll(wav);
        const CliRun notMp3 = runCli(
            {QStringLiteral("tags"), QStringLiteral("--set"), QStringLiteral("title=X"), wav});
        QCOMPARE(notMp3.exitCode, 1);
        QVERIFY2(notMp3.err.contains(wav), qPrintable(notMp3.err));
        QCOMPARE(readAll(wav), wavBytes);
    }

    // Two WAV files with a constant-bitrate profile into an output folder; outputs listed.
    void encodeRunsTheJobWithTheProfile() {
        QTemporaryDir dir;
        const QString in = dir.path() + QStringLiteral("/in");
        const QString out = dir.path() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(in));
        QVERIFY(writeSineWav(in + QStringLiteral("/eins.wav"), 1.0));
        QVERIFY(writeSineWav(in + QStringLiteral("/zwei.wav"), 1.0, 44100, 1));
        TProfil profil;
        profil.lame.setBitrateMode(LameBitrateMode::Constant);
        profil.lame.setPreset(0);
        profil.lame.setMinTrackBar(10); // 96 kbit/s
        RecordingPrompter prompter;
        const QString profile = dir.path() + QStringLiteral("/cbr96.zvs");
        QVERIFY(SaveProfil(profile, profil, prompter));

        // Two encoders at once: the outputs are still listed in the inputs' order.
        const QStringList args = {QStringLiteral("encode"),
                                  QStringLiteral("--jobs"),
                                  QStringLiteral("2"),
                                  QStringLiteral("--profile"),
                                  profile,
                                  QStringLiteral("--out"),
                                  out,
                                  in};
        const CliRun r = runCli(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QStringList expected = {out + QStringLiteral("/eins.mp3"),
                                      out + QStringLiteral("/zwei.mp3")};
        QStringList listed;
        for (const QStringList &row : records(r.out))
            listed << row.join(QLatin1Char('\t'));
        QCOMPARE(listed, expected);
        for (const QString &mp3 : expected) {
            MPEGRecord info;
            ReadMp3Info(mp3, info);
            QCOMPARE(info.Status, quint8(InfoMeasured));
            QCOMPARE(info.Bitrate, quint16(96));
            QVERIFY(!info.VBR);
        }

        // An output that is there already is an error and stays untouched...
        QVERIFY(writeAll(expected.first(), "alt"));
        const CliRun again = runCli(args);
        QCOMPARE(again.exitCode, 1);
        QVERIFY2(again.err.contains(QStringLiteral("schon vorhanden")), qPrintable(again.err));
        QCOMPARE(readAll(expected.first()), QByteArray("alt"));
        // ...unless the user asks to overwrite.
        const CliRun forced = runCli(args + QStringList{QStringLiteral("--overwrite")});
        QVERIFY2(forced.exitCode == 0, qPrintable(forced.err));
        QVERIFY(QFileInfo(expected.first()).size() > 1000);
    }

    // lame warns about the developer switch on every file yet encodes it: the output is
    // made, tagged and listed, and the command succeeds; the log names the warning.
    void encodeWithAWarningMakesTheOutput() {
        QTemporaryDir dir;
        const QString wav = dir.path() + QStringLiteral("/warnt.wav");
        QVERIFY(writeSineWav(wav, 0.5));
        TProfil profil;
        profil.lame.ExpertLAMEGroupBox = true;
        profil.lame.ExpertLAMEEdit = QStringLiteral("--nohist --temporal-masking 1 -b 128");
        RecordingPrompter prompter;
        const QString profile = dir.path() + QStringLiteral("/warnt.zvs");
        QVERIFY(SaveProfil(profile, profil, prompter));
        const QString out = dir.path() + QStringLiteral("/out");

        const CliRun r = runCli({QStringLiteral("encode"), QStringLiteral("--profile"), profile,
                                 QStringLiteral("--out"), out, wav});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString mp3 = out + QStringLiteral("/warnt.mp3");
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), mp3);
        QVERIFY2(!r.err.contains(QStringLiteral("wurde nicht erzeugt")), qPrintable(r.err));
        MPEGRecord info;
        ReadMp3Info(mp3, info);
        QCOMPARE(info.Status, quint8(InfoMeasured));
        QCOMPARE(info.Bitrate, quint16(128));
        TID3v1 v1;
        TID3v2 v2;
        QCOMPARE(ReadTags(mp3, true, v1, v2).V2Title, QStringLiteral("warnt"));
        // The saved log is named on standard error and holds lame's warning.
        const qsizetype at = r.err.indexOf(QStringLiteral("Protokoll: "));
        QVERIFY2(at >= 0, qPrintable(r.err));
        const QString log = r.err.mid(at + 11).section(QLatin1Char('\n'), 0, 0).trimmed();
        QVERIFY2(QString::fromUtf8(readAll(log)).contains(QStringLiteral("developer-only switch")),
                 qPrintable(log));
        // The log folder is the program's own, shared by the other encode tests.
        QVERIFY(QFile::remove(log));
    }

    // The program's own settings steer a job without --out: the encode folder and the job
    // log come from Zelvanore.ini, which the command line reads but never changes.
    void encodeFollowsTheSettingsFile() {
        const QString data = QDir::homePath() + QStringLiteral("/Documents/Zelvanore");
        QVERIFY(QDir().mkpath(data));
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/Ziel");
        QVERIFY(QDir().mkpath(target));
        const QString ini = data + QStringLiteral("/Zelvanore.ini");
        const QByteArray settings = QByteArray("[Ordner]\nToEncode=") + target.toUtf8() +
                                    "\n[Options]\nToSaveNoUse=0\nProtokoll=1\n"
                                    "[Proxy]\nProxyUsername=nutzer\nProxyPasswort=abc\n";
        QVERIFY(writeAll(ini, settings));
        const QString wav = dir.path() + QStringLiteral("/quelle.wav");
        QVERIFY(writeSineWav(wav, 0.5));

        const CliRun r = runCli({QStringLiteral("encode"), wav});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), target + QStringLiteral("/quelle.mp3"));
        QVERIFY(QFileInfo(target + QStringLiteral("/quelle.mp3")).size() > 0);
        const QStringList logs =
            QDir(data + QStringLiteral("/Logs")).entryList({QStringLiteral("*.log")}, QDir::Files);
        QCOMPARE(logs.size(), 1);
        QCOMPARE(readAll(ini), settings);
        QVERIFY(QFile::remove(ini));
    }

    // Decoding gives WAV files the file list reads; --subfolders mirrors the source's folder
    // below the output folder.
    void decodeMakesWavFiles_data() {
        QTest::addColumn<bool>("subFolders");
        QTest::newRow("flat") << false;
        QTest::newRow("mirrored") << true;
    }
    void decodeMakesWavFiles() {
        QFETCH(bool, subFolders);
        QTemporaryDir dir;
        const QString mp3 = makeMp3(dir.path(), QStringLiteral("lied.mp3"), 1.0);
        QVERIFY(!mp3.isEmpty());
        const QString out = dir.path() + QStringLiteral("/wav");
        QStringList args = {QStringLiteral("decode"), QStringLiteral("--out"), out, mp3};
        if (subFolders)
            args << QStringLiteral("--subfolders");
        const CliRun r = runCli(args);
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        const QString wav =
            out + (subFolders ? dir.path() : QString()) + QStringLiteral("/lied.wav");
        QCOMPARE(QString::fromUtf8(r.out).trimmed(), wav);
        RecordingPrompter prompter;
        TFileListRow row;
        QCOMPARE(FileListMeasure(wav, prompter, row), quint8(InfoMeasured));
        QCOMPARE(FileListCellText(row, ColSamplerate), QStringLiteral("44.100"));
    }

    // M3U in, PLS out: the entries in the playlist's order, as full paths, with the lengths
    // the file list measures.
    void playlistConvertsM3uToPls() {
        QTemporaryDir dir;
        const QString root = dir.path();
        QVERIFY(QDir().mkpath(root + QStringLiteral("/Unter")));
        const QString zulu = makeMp3(root, QStringLiteral("zulu.mp3"), 3.0);
        const QString alpha = makeMp3(root + QStringLiteral("/Unter"), QStringLiteral("alpha.mp3"));
        const QString wav = root + QStringLiteral("/mitte.wav");
        QVERIFY(!zulu.isEmpty() && !alpha.isEmpty());
        QVERIFY(writeSineWav(wav, 2.0));
        const QString m3u = root + QStringLiteral("/liste.m3u");
        // Neither by name nor by folder in order: a sorted list would show.
        QVERIFY(writeAll(m3u, QByteArray("#EXTM3U\n#EXTINF:1,Alpha\n./Unter/alpha.mp3\n"
                                         "#EXTINF:3,Zulu\n./zulu.mp3\n") +
                                  wav.toUtf8() + "\n"));

        const QString pls = root + QStringLiteral("/liste.pls");
        const CliRun r = runCli({QStringLiteral("playlist"), m3u, pls});
        QVERIFY2(r.exitCode == 0, qPrintable(r.err));
        QSettings written(pls, QSettings::IniFormat);
        written.beginGroup(QStringLiteral("playlist"));
        QCOMPARE(written.value(QStringLiteral("NumberOfEntries")).toInt(), 3);
        const QStringList order = {alpha, zulu, wav};
        RecordingPrompter prompter;
        for (int i = 0; i < order.size(); ++i) {
            const QString n = QString::number(i + 1);
            QCOMPARE(written.value(QStringLiteral("File") + n).toString(), order.at(i));
            TFileListRow row;
            QCOMPARE(FileListMeasure(order.at(i), prompter, row), quint8(InfoMeasured));
            QCOMPARE(written.value(QStringLiteral("Length") + n).toLongLong(), row.wholeSeconds());
        }

        // Entries that are gone or write-protected are reported and passed over (the
        // protection stays); the others are written and the exit status says some failed.
        const QString gone = root + QStringLiteral("/fehlt.m3u");
        QVERIFY(QFile::setPermissions(alpha, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(writeAll(gone, QByteArray("./zulu.mp3\n./weg.mp3\n./Unter/alpha.mp3\n") +
                                   wav.toUtf8() + "\n"));
        const QString partial = root + QStringLiteral("/fehlt.pls");
        const CliRun missing = runCli({QStringLiteral("playlist"), gone, partial});
        QCOMPARE(missing.exitCode, 1);
        QVERIFY2(missing.err.contains(QStringLiteral("weg.mp3")), qPrintable(missing.err));
        QVERIFY2(missing.err.contains(QStringLiteral("Schreibgeschützt")), qPrintable(missing.err));
        QVERIFY2(missing.err.contains(QStringLiteral("1 Einträge fehlen")),
                 qPrintable(missing.err));
        QVERIFY(!(QFileInfo(alpha).permissions() & QFileDevice::WriteOwner));
        QSettings rest(partial, QSettings::IniFormat);
        rest.beginGroup(QStringLiteral("playlist"));
        QCOMPARE(rest.value(QStringLiteral("NumberOfEntries")).toInt(), 3);
        QCOMPARE(rest.value(QStringLiteral("File1")).toString(), zulu);
        QCOMPARE(rest.value(QStringLiteral("File2")).toString(), alpha);
        QCOMPARE(rest.value(QStringLiteral("File3")).toString(), wav);
        // A target that names no playlist format is refused before anything is read.
        const CliRun wrong = runCli({QStringLiteral("playlist"), m3u, zulu});
        QCOMPARE(wrong.exitCode, 2);
        QVERIFY(QFileInfo(zulu).size() > 1000);
    }

    void exitStatus_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("/nirgends/fehlt.mp3");
        QTest::newRow("info missing file")
            << QStringList{QStringLiteral("info"), missing} << 1 << missing;
        QTest::newRow("tags missing file") << QStringList{QStringLiteral("tags"), missing} << 1
                                           << QStringLiteral("nicht gefunden");
        QTest::newRow("decode missing file")
            << QStringList{QStringLiteral("decode"), QStringLiteral("--out"),
                           QStringLiteral("/tmp"), missing}
            << 1 << QStringLiteral("Keine Dateien");
        QTest::newRow("encode missing profile")
            << QStringList{QStringLiteral("encode"), QStringLiteral("--profile"),
                           QStringLiteral("/nirgends/p.zvs"), missing}
            << 1 << QStringLiteral("Profil");
        QTest::newRow("no command") << QStringList{} << 2 << QStringLiteral("Aufruf:");
        QTest::newRow("unknown command")
            << QStringList{QStringLiteral("spielen")} << 2 << QStringLiteral("Unbekannter Befehl");
        QTest::newRow("unknown option")
            << QStringList{QStringLiteral("info"), QStringLiteral("--laut"), missing} << 2
            << QStringLiteral("Unbekannte Option");
        QTest::newRow("no path") << QStringList{QStringLiteral("tags")} << 2
                                 << QStringLiteral("Aufruf:");
        QTest::newRow("option without value")
            << QStringList{QStringLiteral("encode"), QStringLiteral("--out")} << 2
            << QStringLiteral("--out");
        QTest::newRow("no encoders")
            << QStringList{QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("0"),
                           missing}
            << 2 << QStringLiteral("1 bis 32");
        QTest::newRow("too many encoders")
            << QStringList{QStringLiteral("decode"), QStringLiteral("--jobs=33"), missing} << 2
            << QStringLiteral("1 bis 32");
        QTest::newRow("encoders no number")
            << QStringList{QStringLiteral("encode"), QStringLiteral("--jobs"), QStringLiteral("x"),
                           missing}
            << 2 << QStringLiteral("1 bis 32");
        QTest::newRow("encoders without value")
            << QStringList{QStringLiteral("encode"), QStringLiteral("--jobs")} << 2
            << QStringLiteral("--jobs");
    }
    void exitStatus() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        const CliRun r = runCli(arguments);
        QCOMPARE(r.exitCode, exitCode);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
    }

    // The help names every command and ends well.
    void helpExplainsTheCommands() {
        const CliRun r = runCli({QStringLiteral("--help")});
        QCOMPARE(r.exitCode, 0);
        const QString help = QString::fromUtf8(r.out);
        for (const char *command :
             {"info", "tags", "--set", "--v1", "--v2", "encode", "decode", "--profile", "--out",
              "--subfolders", "--overwrite", "--jobs", "-r", "playlist"})
            QVERIFY2(help.contains(QLatin1String(command)), command);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
