#include "cli/commands.h"

#include "cli/cliargs.h"
#include "cli/cliprompter.h"
#include "cli/clisettings.h"
#include "core/folderscan.h"
#include "core/orderedwork.h"
#include "core/ordnerverwaltung.h"
#include "encoding/encodejob.h"
#include "encoding/jobstart.h"
#include "encoding/profile.h"
#include "encoding/prozessvar.h"
#include "filelist/filelist.h"
#include "filelist/filemeasurejob.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundfile.h"
#include "metadata/tageditor.h"
#include "outside/unixsignalwatcher.h"
#include "playlists/playlistfiles.h"
#include "playlists/playlistformat.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {
const QString recursiveSwitch = QStringLiteral("-r");

QStringList allKindNames() {
    return SoundKindScanNames({SoundKinds.begin(), SoundKinds.end()});
}

QString fullPathOf(const QString &path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString notFoundText(const QString &path) {
    return QStringLiteral("Datei \"%1\" nicht gefunden.").arg(path);
}
} // namespace

int usageError(const QString &message) {
    printError(message);
    printNote(CliUsageText());
    return ExitUsage;
}

// --- info ---

int RunInfo(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {recursiveSwitch}, {}, args, error))
        return usageError(error);
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("info braucht mindestens einen Pfad."));

    QStringList header;
    for (int col = 0; col < FileListColumnCount; ++col)
        header << FileListCaption(col);
    header << QStringLiteral("Status") << QStringLiteral("VBR") << QStringLiteral("Erster Header");
    printRecord(header);

    CliPrompter prompter;
    bool failed = false;
    const QStringList files =
        ExpandFolders(args.paths, allKindNames(), args.has(recursiveSwitch), failed);
    int result = failed ? ExitFailed : ExitOk;
    // Several files are read side by side; their rows and messages come out in list order.
    QStringList fullPaths;
    for (const QString &path : files)
        fullPaths << fullPathOf(path);
    const auto measure = [&](int i) { return FileMeasurement::of(fullPaths.at(i)); };
    const auto print = [&](int i, FileMeasurement &&measured) {
        // The row as the file list makes it when the file is added.
        const QString &full = fullPaths.at(i);
        const QFileInfo info(full);
        measured.showMessages(prompter);
        const quint8 status = measured.status;
        TFileListRow &row = measured.row;
        row.folder = withTrailingSlash(info.absolutePath());
        row.fileName = info.fileName();
        // A file the reader rejects shows what was known before: folder, name, and the
        // size of a sound file.
        const auto known = [&](int col) {
            return status == InfoMeasured || col == ColOrdner || col == ColFile ||
                   (col == ColSize && row.kind != NoSoundFile);
        };
        QStringList fields;
        for (int col = 0; col < FileListColumnCount; ++col)
            fields << (known(col) ? FileListCellText(row, col) : QString());
        fields << QString::number(status);
        QString vbr, firstHeader;
        if (status == InfoMeasured && row.kind == Mp3File) {
            vbr = row.bitrateMode == BitrateMode::Vbr ? QStringLiteral("1") : QStringLiteral("0");
            firstHeader = QString::number(row.firstHeaderPosition);
        }
        fields << vbr << firstHeader;
        printRecord(fields);
        if (status != InfoMeasured) {
            printError(SoundInfoStatusText(status, full));
            result = ExitFailed;
        }
    };
    MapInOrder<FileMeasurement>(int(fullPaths.size()), HeaderReadingThreads(), 256, measure, print);
    return result;
}

// --- tags ---

namespace {
QStringList tagRecordFields(const TTagRecord &r) {
    return {QString::number(r.TagKind),
            r.V1Title,
            r.V1Artist,
            r.V1Album,
            r.V1Year,
            r.V1Comment,
            r.V1Track,
            QString::number(r.V1GenreID),
            r.V1Genre,
            r.V2Title,
            r.V2Artist,
            r.V2Album,
            r.V2Track,
            r.V2Year,
            r.V2Genre,
            r.V2Comment,
            r.V2Composer,
            r.V2Encoder,
            r.V2Copyright,
            r.V2Language,
            r.V2Link};
}

const QStringList tagRecordNames = {
    QStringLiteral("TagKind"),     QStringLiteral("V1Title"),    QStringLiteral("V1Artist"),
    QStringLiteral("V1Album"),     QStringLiteral("V1Year"),     QStringLiteral("V1Comment"),
    QStringLiteral("V1Track"),     QStringLiteral("V1GenreID"),  QStringLiteral("V1Genre"),
    QStringLiteral("V2Title"),     QStringLiteral("V2Artist"),   QStringLiteral("V2Album"),
    QStringLiteral("V2Track"),     QStringLiteral("V2Year"),     QStringLiteral("V2Genre"),
    QStringLiteral("V2Comment"),   QStringLiteral("V2Composer"), QStringLiteral("V2Encoder"),
    QStringLiteral("V2Copyright"), QStringLiteral("V2Language"), QStringLiteral("V2Link")};

int printTags(const QStringList &paths) {
    printRecord(QStringList{QStringLiteral("Pfad")} + tagRecordNames);
    TID3v1 v1;
    TID3v2 v2;
    int result = ExitOk;
    for (const QString &path : paths) {
        const QString full = fullPathOf(path);
        if (!QFileInfo(full).isFile()) {
            printError(notFoundText(full));
            result = ExitFailed;
            continue;
        }
        QString errorText;
        const TTagRecord tags = ReadTags(full, true, v1, v2, &errorText);
        printRecord(QStringList{full} + tagRecordFields(tags));
        if (tags.TagKind == 255) {
            printError(errorText);
            result = ExitFailed;
        }
    }
    return result;
}
} // namespace

namespace {
const QString setOption = QStringLiteral("--set");
const QString v1Switch = QStringLiteral("--v1");
const QString v2Switch = QStringLiteral("--v2");

// The field of `changes` a --set name stands for; null for a name the editor has not.
std::optional<QString> *changeField(TTagChanges &changes, const QString &name) {
    const std::pair<const char *, std::optional<QString> TTagChanges::*> fields[] = {
        {"title", &TTagChanges::title},       {"artist", &TTagChanges::artist},
        {"album", &TTagChanges::album},       {"track", &TTagChanges::track},
        {"year", &TTagChanges::year},         {"genre", &TTagChanges::genre},
        {"comment", &TTagChanges::comment},   {"composer", &TTagChanges::composer},
        {"encoder", &TTagChanges::encoder},   {"copyright", &TTagChanges::copyright},
        {"language", &TTagChanges::language}, {"link", &TTagChanges::link}};
    for (const auto &[fieldName, member] : fields)
        if (name == QLatin1String(fieldName))
            return &(changes.*member);
    return nullptr;
}

int writeTags(const QStringList &paths, const TTagChanges &changes, int writeMode) {
    TID3v1 v1;
    TID3v2 v2;
    int result = ExitOk;
    for (const QString &path : paths) {
        const QString full = fullPathOf(path);
        if (!QFileInfo(full).isFile()) {
            printError(notFoundText(full));
            result = ExitFailed;
            continue;
        }
        const TTagWriteResult written = WriteTagFields(full, changes, writeMode, v1, v2);
        if (written.ok)
            continue;
        result = ExitFailed;
        if (!written.errorText.isEmpty())
            printError(written.errorText);
        else
            printError(QStringLiteral("\"%1\": %2").arg(full, EditorVersionText(255)));
    }
    return result;
}
} // namespace

int RunTags(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {recursiveSwitch, v1Switch, v2Switch}, {setOption}, args,
                           error))
        return usageError(error);
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("tags braucht mindestens einen Pfad."));
    const bool writing = args.values.contains(setOption);
    if (!writing && (args.has(v1Switch) || args.has(v2Switch)))
        return usageError(QStringLiteral("--v1 und --v2 gelten nur mit --set."));

    TTagChanges changes;
    for (const QString &assignment : args.values.value(setOption)) {
        const qsizetype equals = assignment.indexOf(QLatin1Char('='));
        std::optional<QString> *field =
            equals > 0 ? changeField(changes, assignment.left(equals)) : nullptr;
        if (!field)
            return usageError(QStringLiteral("Unbekanntes Feld in --set %1.").arg(assignment));
        *field = assignment.mid(equals + 1);
    }
    const bool v1 = args.has(v1Switch);
    const bool v2 = args.has(v2Switch);
    const int mode = v1 && v2 ? EditorWritesV1AndV2
                     : v1     ? EditorWritesV1
                     : v2     ? EditorWritesV2
                              : EditorWritesAuto;
    bool failed = false;
    const QStringList paths =
        ExpandFolders(args.paths, SoundKindScanNames({Mp3File}), args.has(recursiveSwitch), failed);
    const int result = writing ? writeTags(paths, changes, mode) : printTags(paths);
    return failed ? ExitFailed : result;
}

// --- encode and decode ---

namespace {
const QString profileOption = QStringLiteral("--profile");
const QString outOption = QStringLiteral("--out");
const QString subFoldersSwitch = QStringLiteral("--subfolders");
const QString overwriteSwitch = QStringLiteral("--overwrite");

// Progress on standard error: a bar redrawn in place on a terminal, else one line a file.
class JobReporter {
public:
    explicit JobReporter(TEncodeJob &job) : m_job(job), m_terminal(isatty(STDERR_FILENO) == 1) {
        QObject::connect(&job, &TEncodeJob::fileStarted, &job,
                         [this](int number, int count, const QString &input, const QString &) {
                             m_number = number;
                             m_count = count;
                             m_name = QFileInfo(input).fileName();
                             if (!m_terminal)
                                 printNote(QStringLiteral("%1 %2/%3 %4")
                                               .arg(m_job.CodingCaption())
                                               .arg(number)
                                               .arg(count)
                                               .arg(input));
                         });
        if (m_terminal)
            QObject::connect(&job, &TEncodeJob::displayChanged, &job,
                             [this](const TLameDisplay &display) { drawBar(display); });
        QObject::connect(&job, &BackgroundJob::itemFinished, &job,
                         [this](const JobItemResult &item) { finished(item); });
    }

private:
    void drawBar(const TLameDisplay &display) {
        constexpr int width = 30;
        const int filled = qBound(0, display.fileBar, 100) * width / 100;
        const QString line =
            QStringLiteral("\r%1 %2/%3 [%4%5] %6 Gesamt %7 %8")
                .arg(m_job.CodingCaption())
                .arg(m_number)
                .arg(m_count)
                .arg(QString(filled, QLatin1Char('#')), QString(width - filled, QLatin1Char('-')),
                     display.filePercentText.rightJustified(4), display.totalPercentText, m_name);
        const QByteArray bytes = line.toUtf8() + "\x1b[K";
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
    }

    void finished(const JobItemResult &item) {
        // Files that are no input of the job never started: no bar line to end.
        if (item.outcome == JobItemOutcome::Skipped)
            return;
        if (m_terminal)
            std::fputs("\n", stderr);
        if (item.outcome == JobItemOutcome::Failed)
            printError(item.message);
    }

    TEncodeJob &m_job;
    const bool m_terminal;
    int m_number = 0;
    int m_count = 0;
    QString m_name;
};
} // namespace

bool LoadCliProfile(const QString &profile, ProgramSession &session, Prompter &prompter) {
    if (profile.isEmpty()) {
        session.loadAutoProfile();
        return true;
    }
    // A profile that is not there would read as an empty one: a typing error must not
    // encode with other settings than the user chose.
    if (!QFileInfo(profile).isFile()) {
        printError(QStringLiteral("Profil \"%1\" nicht gefunden.").arg(profile));
        return false;
    }
    return LoadProfil(profile, session.profil(), session.mp3GainInstalled(), prompter);
}

int RunEncode(const QStringList &arguments, bool decode) {
    CliArguments args;
    QString error;
    QStringList rest = arguments;
    int jobs = 0; // 0: the setting's number
    if (!takeJobsOption(rest, jobs, error))
        return usageError(error);
    if (!ParseCliArguments(rest, {subFoldersSwitch, overwriteSwitch, recursiveSwitch},
                           {profileOption, outOption}, args, error))
        return usageError(error);
    if (args.paths.isEmpty())
        return usageError(QStringLiteral("%1 braucht mindestens einen Pfad.")
                              .arg(decode ? QStringLiteral("decode") : QStringLiteral("encode")));

    const JobKind kind = decode ? JobDecode : JobEncode;
    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    if (!session.lame().installed()) {
        printError(lameMissingText());
        return ExitFailed;
    }

    TProfil &profil = session.profil();
    if (!LoadCliProfile(args.value(profileOption), session, prompter))
        return ExitFailed;

    bool besideSource = session.settings().options.toSaveNoUse;
    if (args.values.contains(outOption)) {
        session.folders().encodeFolder = withTrailingSlash(fullPathOf(args.value(outOption)));
        besideSource = false;
    }
    if (!besideSource && !QDir().mkpath(session.folders().encodeFolder)) {
        printError(EncodeFolderNotCreatedText(session.folders().encodeFolder));
        return ExitFailed;
    }
    session.settings().options.toSaveNoUse = besideSource;

    bool failed = false;
    const QStringList inputs =
        ExpandFolders(args.paths, SoundKindScanNames({decode ? Mp3File : WavFile}),
                      args.has(recursiveSwitch), failed);
    QStringList paths;
    int result = failed ? ExitFailed : ExitOk;
    for (const QString &input : inputs) {
        const QString full = fullPathOf(input);
        if (QFileInfo::exists(full) && !IsJobInput(kind, full)) {
            printError(QStringLiteral("\"%1\" ist keine %2-Datei.\rDatei wird übersprungen.")
                           .arg(full, decode ? QStringLiteral("MP3") : QStringLiteral("WAV")));
            result = ExitFailed;
            continue;
        }
        paths << full;
    }

    const bool subFolder = args.has(subFoldersSwitch);
    TJobList jobList;
    prompter.setAnswer(args.has(overwriteSwitch));
    const bool listed = Fill_With_Filter_To_WAVMP3List(
        kind, true, paths,
        JobListSettingsFor(kind, profil.lame, besideSource, subFolder,
                           session.folders().encodeFolder),
        prompter, jobList);
    prompter.setAnswer(false);
    if (!listed)
        return ExitFailed;
    if (jobList.paths.size() < paths.size())
        result = ExitFailed; // the list builder reported the files it left out

    TEncodeJobSettings settings = EncodeJobSettingsFor(
        kind, profil, session.lame(), session.settings().options, subFolder, session.folders());
    // Sources stay where they are: a script cannot see the window's box that would send them
    // to the trash.
    settings.eraseAfterEncode = false;
    if (jobs > 0)
        settings.encoderCount = jobs;
    TProzessVar state;
    TEncodeJob job(jobList, settings, state, prompter, session.id3v1(), session.id3v2());
    job.setTaskList(&session.tasks(), decode ? QStringLiteral("Decode") : QStringLiteral("Encode"));
    JobReporter reporter(job);
    QEventLoop loop;
    QObject::connect(&job, &TEncodeJob::jobFinished, &loop, &QEventLoop::quit);
    // Ctrl+C or a session's end cancels the way the window's button does: lame stops and
    // its partial output goes.
    UnixSignalWatcher signalWatcher({SIGINT, SIGTERM, SIGHUP});
    QObject::connect(&signalWatcher, &UnixSignalWatcher::signalReceived, &job, [&] {
        prompter.setAnswer(true);
        job.RequestCancel();
    });
    if (!job.start())
        return ExitFailed;
    loop.exec();

    const TEncodeJobResult &done = job.Result();
    for (const TEncodeFileResult &file : done.files)
        if (!file.ok)
            result = ExitFailed;
    if (done.cancelled)
        result = ExitFailed;
    if (!done.logFile.isEmpty())
        printNote(QStringLiteral("Protokoll: ") + done.logFile);
    for (const QString &output : done.produced)
        printRecord({output});
    return result;
}

// --- playlist ---

int RunPlaylist(const QStringList &arguments) {
    CliArguments args;
    QString error;
    if (!ParseCliArguments(arguments, {}, {}, args, error))
        return usageError(error);
    if (args.paths.size() != 2)
        return usageError(QStringLiteral("playlist braucht genau zwei Pfade: EIN und AUS."));
    const QString in = fullPathOf(args.paths.at(0));
    const QString out = fullPathOf(args.paths.at(1));
    // Any other extension would be written in the own format, over whatever file it names.
    if (!IsPlaylistKind(out))
        return usageError(
            QStringLiteral("\"%1\" nennt kein Playlist-Format (.zvt, .m3u, .pls, .csv).").arg(out));

    CliPrompter prompter;
    CliSession cli(prompter);
    ProgramSession &session = cli.session();
    // The entries keep the playlist's order: the file list must not sort them on loading.
    session.settings().options.fileListResort = false;
    // Every entry that cannot be taken is reported; the others are written.
    session.settings().options.openIgnoreNoFindFiles = false;
    prompter.setSkipEntries(true);
    TProgramFlags flags;
    TFileList list(prompter, session.settings().options);
    TPlaylistFiles playlists(list, session.settings(), session.folders(), flags, prompter);
    if (!playlists.PlayList_Load_Import_Check(in, false, false, true)) {
        printError(QStringLiteral("Aus \"%1\" wurde nichts geladen.").arg(in));
        return ExitFailed;
    }
    if (prompter.stopped()) {
        printError(QStringLiteral("\"%1\" wurde nicht geschrieben.").arg(out));
        return ExitFailed;
    }
    if (!playlists.PlayListToSave(out))
        return ExitFailed;
    if (prompter.skipped() == 0)
        return ExitOk;
    printError(QStringLiteral("%1 Einträge fehlen in \"%2\".").arg(prompter.skipped()).arg(out));
    return ExitFailed;
}

// --- help ---

QString CliUsageText() {
    return QStringLiteral(
        "Aufruf: zelvanore-cli info [-r] PFAD...\n"
        "        zelvanore-cli tags [-r] PFAD...\n"
        "        zelvanore-cli tags --set FELD=WERT... [--v1] [--v2] [-r] PFAD...\n"
        "        zelvanore-cli encode|decode [--profile DATEI] [--out ORDNER] [--subfolders]\n"
        "                      [--overwrite] [--jobs N] [-r] PFAD...\n"
        "        zelvanore-cli normalize [--backup] [--profile DATEI] [-r] PFAD...\n"
        "        zelvanore-cli convert --to wav|mp3 [--profile DATEI] [--out ORDNER]\n"
        "                      [--subfolders] [--overwrite] [--jobs N] [-r] PFAD...\n"
        "        zelvanore-cli rename --pattern MUSTER [--dry-run] [--counter-start N]\n"
        "                      [--counter-step N] [--counter-width N] [--x-offset N]\n"
        "                      [--y-offset N] [--replace-all] [--restart-counter] [-r] PFAD...\n"
        "        zelvanore-cli export --format csv|html|rtf --out DATEI [--fields F1,F2,...]\n"
        "                      [--full-path] [--skip-untagged] [--rtf-line] [--font NAME]\n"
        "                      [-r] PFAD...\n"
        "        zelvanore-cli playlist EIN AUS\n"
        "        zelvanore-cli cd drives\n"
        "        zelvanore-cli cd tracks [--device GERÄT | --image DATEI.cue] [--musicbrainz]\n"
        "        zelvanore-cli cd rip [--device GERÄT | --image DATEI.cue] [--tracks 1,3-5]\n"
        "                      [--mp3 | --one-file] [--out ORDNER] [--profile DATEI]\n"
        "                      [--overwrite] [--jobs N]\n"
        "        zelvanore-cli freedb query [--device GERÄT | --image DATEI.cue]\n"
        "                      [--server URL] [--email ADRESSE] [--pick N]\n"
        "        zelvanore-cli freedb query [--device GERÄT | --image DATEI.cue] --local ORDNER\n"
        "                      [--intensive] [--pick N]\n"
        "        zelvanore-cli freedb query [--device GERÄT | --image DATEI.cue] --musicbrainz\n"
        "                      [--server URL] [--pick N]\n"
        "        zelvanore-cli freedb index ORDNER\n"
        "        zelvanore-cli dupes --by name|size|tags|crc [--ignore-ext]\n"
        "                      [--size-tolerance N] [--types mp3,wav,...] PFAD...\n"
        "        zelvanore-cli --help");
}

QString CliHelpText() {
    return QStringLiteral(
               "zelvanore-cli - Zelvanore ohne Fenster\n"
               "\n"
               "%1\n"
               "\n"
               "Befehle:\n"
               "  info PFAD...\n"
               "      Eine Zeile je Sounddatei, Felder durch Tabulatoren getrennt, mit Kopfzeile:\n"
               "      die sieben Spalten der Dateiliste, der Status des Lesers (0 = gelesen) und\n"
               "      bei MP3 das VBR-Kennzeichen (1/0) und die Position des ersten Headers.\n"
               "      Ordner werden wie bei der Ordnersuche durchsucht, mit -r samt Unterordnern.\n"
               "  tags PFAD...\n"
               "      Eine Zeile je Datei: der volle Pfad, dann alle Felder des Tag-Datensatzes\n"
               "      (TagKind, V1Title ... V2Link). Ordner: nur MP3-Dateien, -r wie bei info.\n"
               "  tags --set FELD=WERT ... [--v1] [--v2] PFAD...\n"
               "      Schreibt Felder wie das Speichern im Tag-Editor: title, artist, album,\n"
               "      track, year, genre, comment, nur für ID3v2 auch composer, encoder,\n"
               "      copyright, language, link. --set darf mehrfach stehen; nicht genannte\n"
               "      Felder, Bilder und unbekannte Daten bleiben. --v1 schreibt ID3v1, --v2\n"
               "      ID3v2, beide zusammen beide Tags; ohne beide die Tags, die die Datei hat.\n"
               "  encode PFAD...\n"
               "      Codiert WAV-Dateien mit lame nach MP3 (Ordner: *.WAV).\n"
               "  decode PFAD...\n"
               "      Decodiert MP3-Dateien mit lame nach WAV (Ordner: *.MP3).\n"
               "      --profile DATEI  Profil (.zvs) statt des Auto-Profils der Einstellungen\n"
               "      --out ORDNER     Zielordner statt des Ordners der Einstellungen\n"
               "      --subfolders     die Ordner der Quellen unter dem Zielordner nachbilden\n"
               "      --overwrite      vorhandene Zieldateien überschreiben (sonst Fehler)\n"
               "      --jobs N         N Dateien zugleich codieren, 1 bis 32 (sonst die\n"
               "                       Einstellung \"Gleichzeitige Encoder\")\n"
               "      Einstellungen und Protokoll wie im Programm (Zelvanore.ini im Datenordner);\n"
               "      die Quelldateien werden nie in den Papierkorb verschoben. Am Ende stehen "
               "die\n"
               "      erzeugten Dateien auf der Standardausgabe.\n"
               "  normalize [--backup] [--profile DATEI] [-r] PFAD...\n"
               "      Normalisiert WAV-Dateien (8/16 bit PCM) auf den Pegel der Einstellungen\n"
               "      (NormProzent) und MP3-Dateien mit mp3gain nach den MP3Gain-Einstellungen.\n"
               "      Die neue WAV-Datei ersetzt das Original erst, wenn sie ganz geschrieben\n"
               "      ist. --backup legt vorher Sicherungskopien an (Ordner/Namenserweiterung\n"
               "      der Einstellungen). Am Ende die geänderten Dateien auf der Standardausgabe.\n"
               "  convert --to wav|mp3 PFAD...\n"
               "      Wandelt OGG-, WMA-, MP4-, M4A- und AAC-Dateien in WAV oder (mit lame und\n"
               "      den Schaltern des Profils) in MP3 um, wie die Umwandeln-Befehle im Menü;\n"
               "      MP3 aus OGG und WMA bekommt deren Tags. Ordner: die Dateien dieser Arten.\n"
               "      --profile, --out, --subfolders, --overwrite, --jobs und -r wie bei\n"
               "      encode. Eine beschädigte oder vorzeitig endende Quelle ergibt keine\n"
               "      Datei (Rückgabewert 1). Die Quelldateien bleiben; am Ende stehen die\n"
               "      erzeugten Dateien auf der Standardausgabe.\n"
               "  rename --pattern MUSTER PFAD...\n"
               "      Benennt die Dateien nach dem Muster um wie das Umbenennungstool (%T Titel,\n"
               "      %I Interpret, %A Album, %D alter Name, %X/%Y Teil des alten Namens,\n"
               "      %Ralt=neu, %N2 Track, %C Zähler, %M2 Anzahl, %J %G %K %L, %B %S %O %Z).\n"
               "      Ausgabe: je Datei eine Zeile \"alter Pfad<TAB>neuer Pfad\"; ein belegter\n"
               "      Name wird wie im Fenster zu Name_1, dann Name_1_2. Vorhandene Dateien\n"
               "      werden nie überschrieben; ist eine Umbenennung gescheitert, ist der\n"
               "      neue Pfad leer und der Rückgabewert 1.\n"
               "      --dry-run          nur anzeigen, nichts umbenennen\n"
               "      --counter-start N  Startwert von %C, 0 bis 999999 (1)\n"
               "      --counter-step N   Schrittweite, 1 bis 999999 (1)\n"
               "      --counter-width N  Anzahl Stellen, 1 bis 15 (2)\n"
               "      --restart-counter  bei Ordnerwechsel mit dem Startwert beginnen\n"
               "      --x-offset N, --y-offset N  Verschiebung bei %X und %Y, -10 bis 10 (0)\n"
               "      --replace-all      %R ersetzt alle Vorkommen (sonst nur das erste)\n"
               "      Ordner: alle Sounddateien darin, mit -r samt Unterordnern.\n"
               "  export --format csv|html|rtf --out DATEI [--fields F1,F2,...] PFAD...\n"
               "      Schreibt die ID3-Tags der MP3-Dateien in ein Dokument wie \"ID3-Tags\n"
               "      Export\" im Fenster ID3-Tag. --fields nennt die Spalten in ihrer\n"
               "      Reihenfolge (Titel, Interpret, Album, Track, Jahr, Genre, Kommentar,\n"
               "      Dateiname, Encoder, Komponist, Link, Sprache, Dateigröße, Bitrate,\n"
               "      Samplingrate, Mode, Dauer; Groß-/Kleinschreibung egal), sonst Titel bis\n"
               "      Dateiname. --full-path: Dateiname mit Ordner; --skip-untagged: Dateien\n"
               "      ohne ID3-Tag auslassen; --rtf-line: Trennlinie nach jeder Datei (RTF);\n"
               "      --font: Schriftart (sonst Arial). Ordner: nur MP3-Dateien, -r wie bei\n"
               "      info. CSV ist UTF-8 mit BOM, HTML ISO-8859-1. Am Ende der Pfad des\n"
               "      Dokuments auf der Standardausgabe.\n"
               "  playlist EIN AUS\n"
               "      Liest jede Playliste, die Zelvanore liest (.zvt genau, alle anderen mit dem\n"
               "      Import-Scanner), und schreibt sie im Format, das die Endung von AUS nennt\n"
               "      (.zvt, .m3u, .pls, .csv). Fehlende oder unlesbare Einträge werden gemeldet\n"
               "      und ausgelassen (Rückgabewert 1); Schreibschutz bleibt unverändert.\n"
               "  cd drives\n"
               "      Eine Zeile je CD-Laufwerk: Gerät, Beschreibung (Hersteller, Modell,\n"
               "      Version) und ob es Audio-CDs liest (Ja/Nein).\n"
               "  cd tracks [--device GERÄT | --image DATEI.cue] [--musicbrainz]\n"
               "      Liest die eingelegte CD (ohne Angabe im Laufwerk der Einstellungen) oder\n"
               "      ein CUE/BIN-Abbild: eine Zeile mit DiscId, Interpret, Album, Genre, Jahr,\n"
               "      dann je Audio-Track Nr, Titel, Länge und Dateiname nach der\n"
               "      Namensvorlage, je mit Kopfzeile. Die Texte kommen aus dem FreeDB-Cache\n"
               "      oder, ohne Rückfrage, aus dem CD-Text; mit --musicbrainz aus der ersten\n"
               "      passenden Veröffentlichung bei MusicBrainz (Adresse aus den\n"
               "      Einstellungen), die dann in den FreeDB-Cache kommt. Kein Laufwerk, keine\n"
               "      CD oder kein MusicBrainz-Eintrag: Rückgabewert 1.\n"
               "  cd rip [--device GERÄT | --image DATEI.cue] [--tracks 1,3-5] [--mp3 | "
               "--one-file]\n"
               "         [--out ORDNER] [--profile DATEI] [--overwrite] [--jobs N]\n"
               "      Rippt die Tracks (ohne --tracks alle) als WAV, mit --mp3 direkt über lame\n"
               "      nach MP3 samt Tags der CD, mit --one-file alle Tracks in eine WAV-Datei;\n"
               "      in den Rip-Ordner (--out oder der der Einstellungen) samt Unterordner-\n"
               "      und Namensvorlage. Eine vorhandene Datei beendet den Rip, außer mit\n"
               "      --overwrite. Ein Track mit Lesefehler wird nicht geschrieben\n"
               "      (Rückgabewert 1), die übrigen schon. Mit --mp3 liest der Rip einen Track\n"
               "      nach dem anderen, während bis zu N lame (--jobs N, sonst die Einstellung\n"
               "      \"Gleichzeitige Encoder\") die gelesenen codieren. Am Ende die\n"
               "      geschriebenen Dateien auf der Standardausgabe, danach je ganz gelesenem\n"
               "      Track das AccurateRip-Ergebnis auf der Fehlerausgabe (\"genau (Vertrauen\n"
               "      N)\", \"nicht in der Datenbank\", \"abweichend\"; Abschnitt AccurateRip der\n"
               "      Einstellungen: Verify, ReadOffset, Server).\n"
               "  freedb query [--device GERÄT | --image DATEI.cue] [--server URL]\n"
               "               [--email ADRESSE] [--pick N]\n"
               "      Fragt den FreeDB-Server (--server oder der der Einstellungen, z. B.\n"
               "      http://gnudb.gnudb.org/~cddb) nach der CD. Der Server antwortet nur mit\n"
               "      einer bei ihm registrierten E-Mail-Adresse (--email oder die der\n"
               "      Einstellungen). Ausgabe: je Treffer Nr, Kategorie, DiscId, Titel, dann\n"
               "      die Zeile der CD und je Track Nr, Titel, Länge, Dateiname wie bei\n"
               "      cd tracks, aus dem ersten Treffer oder dem mit --pick N. Der Eintrag\n"
               "      kommt in den FreeDB-Cache (mit \"FreeDB abfragen speichern/verwenden\").\n"
               "      Kein Treffer, Serverfehler oder falsche Titelanzahl: Rückgabewert 1.\n"
               "  freedb query [--device GERÄT | --image DATEI.cue] --local ORDNER [--intensive]\n"
               "               [--pick N]\n"
               "      Sucht die CD in der lokalen FreeDB in ORDNER (Windows- oder UNIX-Version,\n"
               "      am Ordner erkannt): je Treffer Nr, Kategorie, DiscId und Titel, dann die\n"
               "      Zeile der CD und je Track Nr, Titel, Länge und Dateiname aus dem ersten "
               "Treffer\n"
               "      (oder Nr. N). Mit --intensive wird ohne Treffer über die Indexdateien\n"
               "      gesucht (Genauigkeit aus den Einstellungen). Kein Treffer: Rückgabewert 1.\n"
               "  freedb query [--device GERÄT | --image DATEI.cue] --musicbrainz [--server URL]\n"
               "               [--pick N]\n"
               "      Fragt MusicBrainz (--server oder die Adresse der Einstellungen) nach der\n"
               "      Disc-ID der CD: je Veröffentlichung mit so vielen Titeln wie die CD\n"
               "      Audio-Tracks hat Nr, Kategorie, DiscId (MusicBrainz-ID), Titel, dann CD\n"
               "      und Tracks wie bei cd tracks aus der ersten oder der mit --pick N. Der\n"
               "      Eintrag kommt in den FreeDB-Cache, das Titelbild (Cover Art Archive) als\n"
               "      Folder.jpg in den Rip-Ordner. Unbekannte CD, Serverfehler oder keine\n"
               "      passende Veröffentlichung: Rückgabewert 1.\n"
               "  freedb index ORDNER\n"
               "      Erzeugt die Indexdateien der Intensivsuche (Kategorie + \".ndx\") in\n"
               "      ORDNER und gibt ihre Pfade aus. Ein abgebrochener oder gescheiterter Lauf\n"
               "      hinterlässt keine halben Indexdateien.\n"
               "  dupes --by name|size|tags|crc [--ignore-ext] [--size-tolerance N]\n"
               "        [--types mp3,wav,...] PFAD...\n"
               "      Sucht Dubletten wie die Dublettensuche: unter den genannten Dateien und\n"
               "      den Sounddateien in den Ordnern samt Unterordnern (--types: WAV, MP3, OGG,\n"
               "      WMA, AAC, MP4, M4A; sonst alle außer MP4). name: gleicher Dateiname;\n"
               "      size: gleiche Größe; tags: gleicher Titel, Interpret und Album (nur MP3);\n"
               "      crc: gleiche Größe und CRC-32. --ignore-ext vergleicht auch Dateien\n"
               "      verschiedener Endung (bei name: \"Song.wav\" und \"Song.mp3\").\n"
               "      --size-tolerance N (0 bis 100000 Byte): bei name müssen die Größen\n"
               "      zusätzlich um weniger als N Byte abweichen (0: gleich), bei size ebenso.\n"
               "      Ausgabe: je Datei einer Gruppe eine Zeile \"Gruppe<TAB>Pfad<TAB>Gründe\";\n"
               "      Gruppen ab 1, zuerst die Kopfdublette mit leerem Grund, dann ihre\n"
               "      Dubletten, Gründe durch \", \" getrennt. Rückgabewert 0 mit und ohne\n"
               "      Dubletten, 1 wenn ein Pfad fehlt.\n"
               "\n"
               "Tabulatoren, Zeilenumbrüche und \\ in Feldern erscheinen als \\t, \\n, \\r und "
               "\\\\.\n"
               "Fehler stehen auf der Standardfehlerausgabe.\n"
               "\n"
               "Rückgabewert: 0 alle Dateien bearbeitet, 1 einige fehlgeschlagen, 2 Aufruffehler.")
        .arg(CliUsageText());
}
