#pragma once

#include "core/settingsrecord.h"
#include "encoding/job.h"
#include "encoding/jobstart.h"

#include <QString>
#include <QStringList>

struct TLameInstallation;
struct TOrdnerVerwaltung;
struct TProfil;

// The eight conversions of Ogg Vorbis, WMA, MP4/M4A and AAC files (job kinds 0..7) into WAV
// or MP3: the texts that tell them apart and what they take of the options.

// Whether `kind` is one of the eight conversions; the action name's kind, or -1.
bool IsConversionKind(JobKind kind);
int ConversionKindForAction(const QString &actionName);

bool ConversionMakesMp3(JobKind kind);

// The texts of one conversion.
struct TConversionTexts {
    QString sourceWord;    // "OGG", "WMA", "MP4, M4A" or "AAC": questions and status line
    QString targetWord;    // "WAV" or "MP3"
    QString windowClass;   // TOGGToWAVMain ... TM4AToMP3Main
    QString caption;       // "OGG Vorbis zu WAV Konverter" ...
    QString inputLine;     // "Eingabe OGG Datei \"%1\"."
    QString outputLine;    // "Ausgabe WAV Datei \"%1\"."
    QString logFileName;   // "Zelvanore OGG zu WAV LogFile"
    QString deletionNote;  // "Alle OGG Dateien wurden gelöscht!"
    QString errorKeepNote; // why the sources stay after errors
    bool oggVorbisOnly = false;
};
TConversionTexts ConversionTexts(JobKind kind);

// "Jetzt alle OGG-Dateien aus der Dateiliste in das WAV-Format Konvertieren? ...", with the
// sub-folder box when the outputs go to the encode folder.
TJobQuestion ConversionJobQuestion(JobKind kind, bool besideSource, const QString &encodeFolder);
// The question when the encode folder is missing (buttons "Abbrechen", "Ordner wählen",
// "Ordner angelegt").
QString ConversionFolderMissingText(const QString &encodeFolder);
QString ConversionFolderNotCreatedText();

// The status line after the job: "OGG zu WAV Konvertierung beendet." or "... wurde abgebrochen.".
QString ConversionStatusText(JobKind kind, bool cancelled);

// What a conversion job takes of the options, the folders and the profile at its start.
struct TConversionSettings {
    JobKind kind = JobOggToWav;
    QString lamePath;
    QString switches;          // lame's switches of the WAV encode job
    QStringList switchSummary; // their summary lines, the head of an MP3 job's log
    bool besideSource = false; // UseEAOrdner
    bool subFolder = false;    // cb_EncodeCreateSubordner
    QString encodeFolder;
    bool eraseAfter = false;  // FileEraseAfterEncodeCheckBox
    bool eraseList = false;   // cbx_PSwitchAfterEncodeEraseList
    bool loadOutputs = false; // EnCodeFileladenCheckBox
    bool protokoll = false;   // ProtokollCheck
    QString logFolder;
    int encoderCount = 1; // files converted at once (1..32)
};

TConversionSettings ConversionSettingsFor(JobKind kind, const TProfil &profil,
                                          const TLameInstallation &lame,
                                          const TSettingsRecord::Options &options, bool subFolder,
                                          const TOrdnerVerwaltung &folders);
