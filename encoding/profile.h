#pragma once

#include "encoding/lamesettings.h"

#include <QString>

class IniFile;
class Prompter;
struct TOrdnerVerwaltung;

// The normalising settings that travel with an encoding run, named after their
// controls; the normaliser reads them from here.
struct TNormalizeSettings {
    bool cbx_Norm = false;         // normalise with the job
    int NormProzent = 98;          // level in percent
    bool LautstaerkeUeber = false; // loudness boost on
    int NormUeberProzent = 98;
    bool UseMp3Gain = false; // MP3 files through MP3Gain
    bool Gain_NormNormal = false;
    bool Gain_NormTrack = true;
    bool Gain_NormAlbum = false;
    int Gain_NormNormalKonst = 0;
    double Gain_ManualValue = 89.0; // target in dB
    bool GainTimeDate = false;
    bool GainNoCliping = false;
    bool GainWriteTemp = false;
    bool GainTagNoSave = false;
    bool GainTagNoCalc = false;
    bool NormCheckBoxUerbschr = false; // keep a backup of the unchanged file
    QString OverWriteName = QStringLiteral("_Normalisiert");

    bool operator==(const TNormalizeSettings &) const = default;
};

// Cutting the start and end of the sources, in seconds.
struct TCutSettings {
    bool EnabledBeginCut = false;
    int BeginCutSek = 1;
    bool EnabledEndCut = false;
    int EndCutSek = 1;

    bool operator==(const TCutSettings &) const = default;
};

// Everything a ".zvs" profile file carries.
struct TProfil {
    TLameSettings lame;
    TNormalizeSettings norm;
    TCutSettings cut;
    bool eraseFilesAfterEncode = false; // options.eraseFilesAfterEncode of the settings
    // Read for the companion program only; the main program never writes it.
    int ATH = 0;

    bool operator==(const TProfil &) const = default;
};

// Reads the profile keys into `profile` as if the user set each control in key order:
// the mode keys run the mode rules, the preset is applied after the mode and once more
// after the first section. Missing keys give the key's default; VBRV and ABRV are read
// only in their mode, so otherwise the values held before stay. UseMp3Gain reads as
// false when MP3Gain is not installed. With LameRules::AsStored the dialog's rules do not
// run: every value stays as the file holds it (sliders clamped to their range).
void readProfil(const IniFile &ini, TProfil &profile, bool mp3GainInstalled,
                LameRules rules = LameRules::Dialog);

// Writes every key in file order; VBRV and ABRV only in their mode (a stale one left
// from an earlier save is removed). Other sections and keys of `ini` stay.
void writeProfil(IniFile &ini, const TProfil &profile);

// The text of the profile label (and its hint) after a load or save.
QString profileLabelText(const QString &path);

// Loads the file at `path` into `profile`. A missing file reads as an empty one; a file
// that cannot be read shows the error box and leaves `profile` as it was.
// Returns false after an error.
bool LoadProfil(const QString &path, TProfil &profile, bool mp3GainInstalled, Prompter &prompter,
                LameRules rules = LameRules::Dialog);

// Writes `profile` into the file at `path`, keeping what else the file holds, through an
// atomic replace. A failure shows the error box; returns false then.
bool SaveProfil(const QString &path, const TProfil &profile, Prompter &prompter);

// After a file was chosen in the open dialog and loaded: the next open dialog starts in
// its folder.
void rememberProfileFolder(TOrdnerVerwaltung &folders, const QString &chosenFile);

// The start-up load of the auto profile. Returns the status-line text after a load,
// or an empty text; a missing file shows the error box and switches the option off.
QString loadAutoProfile(const TOrdnerVerwaltung &folders, bool &autoProfilOption, TProfil &profile,
                        bool mp3GainInstalled, Prompter &prompter);

// The file dialogs: the save dialog opens in the profile folder, asks before overwriting
// and adds the default suffix; the open dialog opens in the last profile folder and
// accepts only an existing file.
inline QString profileSaveDialogTitle() {
    return QStringLiteral("Profil speichern...");
}
inline QString profileOpenDialogTitle() {
    return QStringLiteral("Profil laden...");
}
inline QString profileDialogFilter() {
    return QStringLiteral("Zelvanore Profil (*.zvs)");
}
inline QString profileDefaultSuffix() {
    return QStringLiteral("zvs");
}
