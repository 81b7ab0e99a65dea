#include "encoding/jobstart.h"

#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "encoding/profile.h"

JobKind JobKindForAction(const QString &actionName) {
    if (actionName == QLatin1String("DecodeFile"))
        return JobDecode;
    if (actionName == QLatin1String("ReEncodeFile"))
        return JobReEncode;
    return JobEncode;
}

TJobQuestion EncodeJobQuestion(JobKind kind, bool besideSource, const QString &encodeFolder) {
    QString kindName = QStringLiteral("WAV");
    QString question = QStringLiteral("in MP3 Konvertieren?");
    if (kind == JobDecode) {
        kindName = QStringLiteral("MP3");
        question = QStringLiteral("in WAV Konvertieren?");
    } else if (kind == JobReEncode) {
        kindName = QStringLiteral("MP3");
        question = QStringLiteral("Re-Encoden?");
    }
    // A re-encode never writes beside its sources.
    const bool beside = besideSource && kind != JobReEncode;
    TJobQuestion q;
    q.message = QStringLiteral("Jetzt alle ") + kindName +
                QStringLiteral("-Dateien aus der Dateiliste ") + question +
                QStringLiteral("\r\rDateien werden gespeichert in:\r") +
                (beside ? QStringLiteral("Ordner der Quelldatei.") : encodeFolder);
    if (!beside)
        q.checkBoxText =
            QStringLiteral("Im Zielordner, Subordner aus dem Ordner der Quelldatei erzeugen.");
    return q;
}

bool ConfirmJobStart(Prompter &prompter, const std::function<TJobQuestion()> &question,
                     const std::function<void()> &changeFolder, bool &subFolder) {
    for (;;) {
        const TJobQuestion q = question();
        const quint32 answer = prompter.messageDlgPL(
            q.message, QStringLiteral("Abbrechen"), q.checkBoxText,
            QStringLiteral("Ordner wechseln"), QString(), QStringLiteral("Ja"));
        switch (messageDlgPLButton(answer)) {
        case 2:
            subFolder = !q.checkBoxText.isEmpty() && messageDlgPLChecked(answer);
            return true;
        case 4:
            if (changeFolder)
                changeFolder();
            continue;
        default:
            return false;
        }
    }
}

QString EncodeFolderMissingText(const QString &encodeFolder) {
    return QStringLiteral("\rDas Verzeichniss für [Datei Speichern in]:\r\r\"") + encodeFolder +
           QStringLiteral("\"\r\rwurde nicht gefunden! Was möchten Sie tun?");
}

QString EncodeFolderNotCreatedText(const QString &encodeFolder) {
    return QStringLiteral("Ordner \"%1\" konnte nicht angelegt werden!\rDer Vorgang wird "
                          "abgebrochen!")
        .arg(encodeFolder);
}

JobListSettings JobListSettingsFor(JobKind kind, const TLameSettings &lame, bool besideSource,
                                   bool subFolder, const QString &encodeFolder) {
    JobListSettings s;
    s.besideSource = besideSource && kind != JobReEncode;
    s.subFolder = subFolder;
    s.encodeFolder = encodeFolder;
    s.minSlider = lame.MinTrackBar;
    // In constant mode the hidden maximum slider adds no switch, so it must not refuse a
    // file the constant bitrate can encode.
    s.maxSlider = lame.mode == LameBitrateMode::Constant ? lame.MinTrackBar : lame.MaxTrackBar;
    s.expertOrPreset = lame.ExpertLAMEGroupBox || lame.cbx_Presets > 0;
    return s;
}

TEncodeJobSettings EncodeJobSettingsFor(JobKind kind, const TProfil &profil,
                                        const TLameInstallation &lame,
                                        const TSettingsRecord::Options &options, bool subFolder,
                                        const TOrdnerVerwaltung &folders) {
    TEncodeJobSettings s;
    s.kind = kind;
    s.lamePath = lame.path;
    s.switches = EncodeJobSwitches(kind, profil.lame, TLameVersion::from(lame), s.switchSummary);
    s.besideSource = options.toSaveNoUse && kind != JobReEncode;
    s.subFolder = subFolder;
    s.encodeFolder = folders.encodeFolder;
    s.noHeaderWrite = profil.lame.chk_MP3NoHeaderWrite;
    s.priority = options.lamePrio;
    s.encoderCount = ClampEncoderCount(options.encoderCount);
    s.eraseAfterEncode = options.eraseFilesAfterEncode;
    s.eraseList = options.eraseList;
    s.codeFilesLoad = options.codeFilesLoad;
    s.protokoll = options.protokoll;
    s.logFolder = folders.logFolder;
    return s;
}
