#include "encoding/profile.h"

#include "core/inifile.h"
#include "core/inikeys.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString kTab1 = QStringLiteral("TAB1");
const QString kTab2 = QStringLiteral("TAB2");
const QString kTab3 = QStringLiteral("TAB3");
const QString kTab4 = QStringLiteral("TAB4");

// A choice box cannot show an index outside its list: such a value reads as the default.
template <class Io>
void choice(Io &io, const QString &key, int &field, int defaultValue, const QStringList &items) {
    io(key, field, defaultValue);
    io.whenReading([&] {
        if (field < 0 || field >= items.size())
            field = defaultValue;
    });
}

// Sets the bitrate mode: through the dialog's rules, or just the value as stored.
void applyMode(TLameSettings &s, LameBitrateMode mode, bool dialogRules) {
    if (dialogRules)
        s.setBitrateMode(mode);
    else
        s.mode = mode;
}

// A mode switch and the slider value that belongs to it. The value is stored only in its
// mode (a stale one from an earlier save is removed) and read only when the switch is on.
template <class Io>
void modeKeys(Io &io, TLameSettings &s, bool dialogRules, LameBitrateMode mode,
              const QString &switchKey, const QString &valueKey, int &value, int defaultValue,
              int low, int high) {
    bool on = s.mode == mode;
    io(switchKey, on, false);
    if (!on) {
        io.remove(valueKey);
        return;
    }
    io.whenReading([&] { applyMode(s, mode, dialogRules); });
    io(valueKey, value, defaultValue);
    io.whenReading([&] { value = std::clamp(value, low, high); });
}

// The keys of a profile, each named once with the default a missing key reads as, in
// file order. Reading with the dialog's rules runs them at the keys that set them off, as
// if the user set each control in turn; without them the values stay as stored.
template <class Io> void visitProfil(Io &io, TProfil &profile, LameRules rules) {
    TLameSettings &s = profile.lame;
    const bool dialogRules = rules == LameRules::Dialog;

    io.section(kTab1);
    bool constant = s.mode == LameBitrateMode::Constant;
    io(QStringLiteral("ConstBit"), constant, true);
    io.whenReading([&] {
        if (constant)
            applyMode(s, LameBitrateMode::Constant, dialogRules);
    });
    io(QStringLiteral("MinBit"), s.MinTrackBar, 10);
    io.whenReading([&] {
        if (dialogRules)
            s.setMinTrackBar(s.MinTrackBar);
    });
    io(QStringLiteral("MaxBit"), s.MaxTrackBar, 18);
    io.whenReading([&] {
        if (dialogRules)
            s.setMaxTrackBar(s.MaxTrackBar);
        // Outside the slider's range a value has no bitrate of its own.
        s.MinTrackBar = std::clamp(s.MinTrackBar, 1, 18);
        s.MaxTrackBar = std::clamp(s.MaxTrackBar, 1, 18);
    });
    choice(io, QStringLiteral("Mode"), s.cbx_KlangMode, 2, lameChannelModeTexts());
    choice(io, QStringLiteral("Quali"), s.cbx_LameQual, 2, lameQualityTexts());
    // The preset list depends on the mode, which the keys below may still change.
    int preset = s.cbx_Presets;
    io(QStringLiteral("UsePreset"), preset, 0);
    modeKeys(io, s, dialogRules, LameBitrateMode::Variable, QStringLiteral("VBR"),
             QStringLiteral("VBRV"), s.vbrQuality, 4, 0, 9);
    modeKeys(io, s, dialogRules, LameBitrateMode::Average, QStringLiteral("ABR"),
             QStringLiteral("ABRV"), s.abrBitrate, 168, 8, 320);
    io.whenReading([&] {
        if (dialogRules)
            s.setPreset(preset);
        else
            s.cbx_Presets = std::clamp(preset, 0, int(lamePresetTexts(s.mode).size()) - 1);
    });
    io(QStringLiteral("VBRRoutine"), s.NewVBRRoutineCheckBox, false);
    io(QStringLiteral("StarkMinBitrate"), s.MinBitrateIgnore, false);
    io(QStringLiteral("CBRFreeFormat"), s.FreeFormat, false);
    io(QStringLiteral("LAMECommandLineEnabled"), s.ExpertLAMEGroupBox, false);
    io(QStringLiteral("LAMECommandLine"), s.ExpertLAMEEdit, QString());
    // The preset rules run once more after the first section, as the dialog does when
    // it is filled, so the sliders always match the chosen preset.
    io.whenReading([&] {
        if (dialogRules)
            s.setPreset(s.cbx_Presets);
    });

    io.section(kTab2);
    choice(io, QStringLiteral("Ausgabefrequenz"), s.cbx_ResampeFRQ, 0, lameResampleTexts());
    io(QStringLiteral("HPF"), s.cbx_HighPassFilter, false);
    io(QStringLiteral("HPF_Value"), s.highPassFrequency, 0);
    io(QStringLiteral("HPFW"), s.cbx_HighPassWFilter, false);
    io(QStringLiteral("HPFW_Value"), s.highPassWidth, 0);
    io(QStringLiteral("LPF"), s.cbx_LowPassFilter, false);
    io(QStringLiteral("LPF_Value"), s.lowPassFrequency, 0);
    io(QStringLiteral("LPFW"), s.cbx_LowPassWFilter, false);
    io(QStringLiteral("LPFW_Value"), s.lowPassWidth, 0);
    io(QStringLiteral("FilterOFF"), s.cbx_AlleFilterAus, false);
    io.whenReading([&] {
        if (dialogRules)
            s.setAllFiltersOff(s.cbx_AlleFilterAus);
    });
    io(QStringLiteral("NoShortBlock"), s.cbx_MP3SwitchShortblocks, false);
    io(QStringLiteral("BITRes"), s.cbx_MP3SwitchBitSave, false);
    choice(io, QStringLiteral("SwitchX"), s.cbx_SwitchX, 0, lameSwitchXTexts());
    io(QStringLiteral("SwitchY"), s.SchalterY, false);
    io(QStringLiteral("SwitchZ"), s.SchalterZ, false);
    // The companion program's key; the main program never writes it.
    if constexpr (Io::reads)
        io(QStringLiteral("ATH"), profile.ATH, 0);

    io.section(kTab3);
    io(QStringLiteral("Coypright"), s.cbx_MP3SwitchCopyrigth, false);
    io(QStringLiteral("CRC"), s.cbx_MP3SwitchCRC, false);
    io(QStringLiteral("MPGISO"), s.cbx_MP3SwitchISO, false);
    io(QStringLiteral("IsCopy"), s.cbx_MP3SwitchisCopy, false);
    io(QStringLiteral("HeaderInfo"), s.chk_MP3NoHeaderWrite, false);
    io(QStringLiteral("SwapBytes"), s.SwapByteCheckBox, false);

    TNormalizeSettings &n = profile.norm;
    io(QStringLiteral("Normalisieren"), n.cbx_Norm, false);
    io(QStringLiteral("NormProzent"), n.NormProzent, 98);
    io(QStringLiteral("NormUeber"), n.LautstaerkeUeber, false);
    io(QStringLiteral("NormUeberProzent"), n.NormUeberProzent, 98);
    io(QStringLiteral("UseMp3Gain"), n.UseMp3Gain, false);
    io(QStringLiteral("Gain_NormNormal"), n.Gain_NormNormal, false);
    io(QStringLiteral("Gain_NormTrack"), n.Gain_NormTrack, true);
    io(QStringLiteral("Gain_NormAlbum"), n.Gain_NormAlbum, false);
    io(QStringLiteral("Gain_NormNormalKonst"), n.Gain_NormNormalKonst, 0);
    io(QStringLiteral("Gain_ManualValue"), n.Gain_ManualValue, 89.0);
    io(QStringLiteral("GainTimeDate"), n.GainTimeDate, false);
    io(QStringLiteral("GainNoCliping"), n.GainNoCliping, false);
    io(QStringLiteral("GainWriteTemp"), n.GainWriteTemp, false);
    io(QStringLiteral("GainTagNoSave"), n.GainTagNoSave, false);
    io(QStringLiteral("GainTagNoCalc"), n.GainTagNoCalc, false);
    io(QStringLiteral("OverWrite"), n.NormCheckBoxUerbschr, false);
    io(QStringLiteral("OverWriteName"), n.OverWriteName, QStringLiteral("_Normalisiert"));

    TCutSettings &c = profile.cut;
    io(QStringLiteral("EnabledBeginCut"), c.EnabledBeginCut, false);
    io(QStringLiteral("BeginCutSek"), c.BeginCutSek, 1);
    io(QStringLiteral("EnabledEndCut"), c.EnabledEndCut, false);
    io(QStringLiteral("EndCutSek"), c.EndCutSek, 1);

    choice(io, QStringLiteral("AMS_Optimize"), s.cbx_noams, 0, lameCpuExtensionTexts());
    choice(io, QStringLiteral("ReplayGain"), s.cbx_replaygain, 0, lameReplayGainTexts());
    io(QStringLiteral("TempMask"), s.chk_TempMask, false);

    io.section(kTab4);
    io(QStringLiteral("EraseFilesAfterEncode"), profile.eraseFilesAfterEncode, false);
}

} // namespace

void readProfil(const IniFile &ini, TProfil &profile, bool mp3GainInstalled, LameRules rules) {
    IniKeyReader reader(ini);
    visitProfil(reader, profile, rules);
    profile.norm.UseMp3Gain = profile.norm.UseMp3Gain && mp3GainInstalled;
}

void writeProfil(IniFile &ini, const TProfil &profile) {
    IniKeyWriter writer(ini);
    TProfil stored = profile;
    visitProfil(writer, stored, LameRules::Dialog);
}

QString profileLabelText(const QString &path) {
    return QFileInfo(path).fileName();
}

namespace {

// Empty when the file was read; otherwise the error to show.
QString loadFailure(IniFile &ini, const QString &path) {
    const IniFile::LoadStatus status = ini.load(path);
    if (status != IniFile::LoadStatus::Unreadable && status != IniFile::LoadStatus::TooLarge)
        return {};
    QFile file(path);
    QString reason = status == IniFile::LoadStatus::TooLarge
                         ? QStringLiteral("Die Datei ist zu groß für ein Profil")
                     : file.open(QIODevice::ReadOnly) ? QString()
                                                      : file.errorString();
    if (reason.isEmpty())
        reason = QStringLiteral("Zugriff verweigert");
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, reason);
}

} // namespace

bool LoadProfil(const QString &path, TProfil &profile, bool mp3GainInstalled, Prompter &prompter,
                LameRules rules) {
    IniFile ini;
    // A missing file reads like an empty one: every key takes its default.
    if (const QString failure = loadFailure(ini, path); !failure.isEmpty()) {
        prompter.showError(failure);
        return false;
    }
    readProfil(ini, profile, mp3GainInstalled, rules);
    return true;
}

bool SaveProfil(const QString &path, const TProfil &profile, Prompter &prompter) {
    IniFile ini;
    // The existing file is read first so that what this program does not know survives.
    if (const QString failure = loadFailure(ini, path); !failure.isEmpty()) {
        prompter.showError(failure);
        return false;
    }
    writeProfil(ini, profile);
    QString error;
    if (!ini.save(path, &error)) {
        prompter.showError(
            QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2").arg(path, error));
        return false;
    }
    return true;
}

void rememberProfileFolder(TOrdnerVerwaltung &folders, const QString &chosenFile) {
    folders.lastProfileFolder = withTrailingSlash(QFileInfo(chosenFile).absolutePath());
}

QString loadAutoProfile(const TOrdnerVerwaltung &folders, bool &autoProfilOption, TProfil &profile,
                        bool mp3GainInstalled, Prompter &prompter) {
    if (!autoProfilOption)
        return QString();
    const QString path = folders.autoProfile;
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        prompter.showError(QStringLiteral("Fehler beim laden des Profils \"") + path +
                           QStringLiteral("\"\rEs werden die Standardwerte eingesetzt. "
                                          "Ordnerangabe überprüfen!\r\rDie Einstellung "
                                          "\"automatisch Profil laden\" wird jetzt deaktiviert!"));
        autoProfilOption = false;
        return QString();
    }
    if (!LoadProfil(path, profile, mp3GainInstalled, prompter))
        return QString();
    return QStringLiteral("Profil \"") + path + QStringLiteral("\" wurde geladen.");
}
