#include "encoding/conversion.h"

#include "core/ordnerverwaltung.h"
#include "encoding/encodejob.h"
#include "encoding/lameinstallation.h"
#include "encoding/profile.h"

#include <array>

namespace {
// The action of each kind, in kind order.
constexpr std::array<const char *, 8> ActionNames{"act_OGGtoWAV", "act_OGGtoMP3", "act_WMAtoWAV",
                                                  "act_WMAtoMP3", "act_M4AtoWAV", "act_M4AtoMP3",
                                                  "act_AACtoWAV", "act_AACtoMP3"};
} // namespace

bool IsConversionKind(JobKind kind) {
    return kind <= JobAacToMp3;
}

int ConversionKindForAction(const QString &actionName) {
    for (size_t k = 0; k < ActionNames.size(); ++k)
        if (actionName == QLatin1String(ActionNames[k]))
            return int(k);
    return -1;
}

bool ConversionMakesMp3(JobKind kind) {
    return IsConversionKind(kind) && (kind % 2) == 1;
}

TConversionTexts ConversionTexts(JobKind kind) {
    const bool mp3 = ConversionMakesMp3(kind);
    // The window's word: AAC files go through the AAC/MP4 windows.
    QString windowWord; // in the class name: OGG, WMA, M4A
    QString fileWord;   // input line and deletion note: OGG, WMA, AAC/MP4
    QString logWord;    // log file name and error note: OGG, WMA, MP4
    TConversionTexts t;
    switch (kind) {
    case JobOggToWav:
    case JobOggToMp3:
        t.sourceWord = windowWord = fileWord = logWord = QStringLiteral("OGG");
        t.caption = QStringLiteral("OGG Vorbis zu %1 Konverter");
        t.oggVorbisOnly = true;
        break;
    case JobWmaToWav:
    case JobWmaToMp3:
        t.sourceWord = windowWord = fileWord = logWord = QStringLiteral("WMA");
        t.caption = QStringLiteral("WMA zu %1 Konverter");
        break;
    case JobEncode:
    case JobDecode:
        // A single file through lame (the companion program): its log lines only.
        t.sourceWord = windowWord = fileWord = logWord =
            kind == JobDecode ? QStringLiteral("MP3") : QStringLiteral("Sound");
        t.caption = QStringLiteral("%1");
        break;
    default:
        t.sourceWord = kind == JobAacToWav || kind == JobAacToMp3 ? QStringLiteral("AAC")
                                                                  : QStringLiteral("MP4, M4A");
        windowWord = QStringLiteral("M4A");
        fileWord = QStringLiteral("AAC/MP4");
        logWord = QStringLiteral("MP4");
        t.caption = QStringLiteral("AAC/MP4 zu %1 Konverter");
        break;
    }
    t.targetWord = mp3 || kind == JobEncode ? QStringLiteral("MP3") : QStringLiteral("WAV");
    t.caption = t.caption.arg(t.targetWord);
    t.windowClass = QStringLiteral("T%1To%2Main").arg(windowWord, t.targetWord);
    t.inputLine = QStringLiteral("Eingabe %1 Datei \"%2\".").arg(fileWord, QStringLiteral("%1"));
    t.outputLine =
        QStringLiteral("Ausgabe %1 Datei \"%2\".").arg(t.targetWord, QStringLiteral("%1"));
    t.logFileName = QStringLiteral("Zelvanore %1 zu %2 LogFile").arg(logWord, t.targetWord);
    t.deletionNote = QStringLiteral("Alle %1 Dateien wurden gelöscht!").arg(fileWord);
    t.errorKeepNote =
        mp3 ? QStringLiteral("Es sind Fehler aufgetreten. Die %1-Dateien werden NICHT gelöscht!")
                  .arg(logWord)
            : QStringLiteral("Da Fehler aufgetreten sind, werden die %1 Dateien NICHT gelöscht!")
                  .arg(logWord);
    return t;
}

TJobQuestion ConversionJobQuestion(JobKind kind, bool besideSource, const QString &encodeFolder) {
    const TConversionTexts t = ConversionTexts(kind);
    TJobQuestion q;
    q.message = QStringLiteral("Jetzt alle ") + t.sourceWord +
                QStringLiteral("-Dateien aus der Dateiliste in das ") + t.targetWord +
                QStringLiteral("-Format Konvertieren?\r\r") + t.targetWord +
                QStringLiteral("-Dateien werden gespeichert in:\r") +
                (besideSource ? QStringLiteral("Ordner der Quelldatei.") : encodeFolder);
    if (!besideSource)
        q.checkBoxText =
            QStringLiteral("Im Zielordner, Subordner aus dem Ordner der Quelldatei erzeugen.");
    return q;
}

QString ConversionFolderMissingText(const QString &encodeFolder) {
    return QStringLiteral("Der Ordner für [Datei Speichern in]: \"") + encodeFolder +
           QStringLiteral("\"\rwurde nicht gefunden! Was möchten Sie nun tun?");
}

QString ConversionFolderNotCreatedText() {
    return QStringLiteral("Kann Verzeichnis nicht anlegen!");
}

QString ConversionStatusText(JobKind kind, bool cancelled) {
    const TConversionTexts t = ConversionTexts(kind);
    return t.sourceWord + QStringLiteral(" zu ") + t.targetWord +
           (cancelled ? QStringLiteral(" Konvertierung wurde abgebrochen.")
                      : QStringLiteral(" Konvertierung beendet."));
}

TConversionSettings ConversionSettingsFor(JobKind kind, const TProfil &profil,
                                          const TLameInstallation &lame,
                                          const TSettingsRecord::Options &options, bool subFolder,
                                          const TOrdnerVerwaltung &folders) {
    TConversionSettings s;
    s.kind = kind;
    if (ConversionMakesMp3(kind)) {
        // lame gets the switches of the WAV encode job.
        const TEncodeJobSettings encode =
            EncodeJobSettingsFor(JobEncode, profil, lame, options, subFolder, folders);
        s.lamePath = encode.lamePath;
        s.switches = encode.switches;
        s.switchSummary = encode.switchSummary;
    }
    s.besideSource = options.toSaveNoUse;
    s.subFolder = subFolder;
    s.encodeFolder = folders.encodeFolder;
    s.eraseAfter = options.eraseFilesAfterEncode;
    s.eraseList = options.eraseList;
    s.loadOutputs = options.codeFilesLoad;
    s.protokoll = options.protokoll;
    s.logFolder = folders.logFolder;
    s.encoderCount = ClampEncoderCount(options.encoderCount);
    return s;
}
