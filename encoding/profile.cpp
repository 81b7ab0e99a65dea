#include "encoding/profile.h"

#include "core/inifile.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString kTab1 = QStringLiteral("TAB1");
const QString kTab2 = QStringLiteral("TAB2");
const QString kTab3 = QStringLiteral("TAB3");
const QString kTab4 = QStringLiteral("TAB4");

// A choice box cannot show an index outside its list: such a value reads as the default.
int readIndex(const IniFile &ini, const QString &section, const QString &key, int defaultValue,
              const QStringList &items) {
    const int v = ini.readInteger(section, key, defaultValue);
    return v >= 0 && v < items.size() ? v : defaultValue;
}

// Decimal numbers are written the program's way ("89,5") and read in either notation.
double readFloat(const IniFile &ini, const QString &section, const QString &key,
                 double defaultValue) {
    QString text = ini.readString(section, key).trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? v : defaultValue;
}

void writeFloat(IniFile &ini, const QString &section, const QString &key, double value) {
    ini.writeString(section, key,
                    QString::number(value, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')));
}

} // namespace

void readProfil(const IniFile &ini, TProfil &profile, bool mp3GainInstalled) {
    TLameSettings &s = profile.lame;

    if (ini.readBool(kTab1, "ConstBit", true))
        s.setBitrateMode(LameBitrateMode::Constant);
    s.setMinTrackBar(ini.readInteger(kTab1, "MinBit", 10));
    s.setMaxTrackBar(ini.readInteger(kTab1, "MaxBit", 18));
    s.cbx_KlangMode = readIndex(ini, kTab1, "Mode", 2, lameChannelModeTexts());
    s.cbx_LameQual = readIndex(ini, kTab1, "Quali", 2, lameQualityTexts());
    // The preset list depends on the mode, which the keys below may still change.
    const int preset = ini.readInteger(kTab1, "UsePreset", 0);
    if (ini.readBool(kTab1, "VBR", false)) {
        s.setBitrateMode(LameBitrateMode::Variable);
        s.vbrQuality = std::clamp(ini.readInteger(kTab1, "VBRV", 4), 0, 9);
    }
    if (ini.readBool(kTab1, "ABR", false)) {
        s.setBitrateMode(LameBitrateMode::Average);
        s.abrBitrate = std::clamp(ini.readInteger(kTab1, "ABRV", 168), 8, 320);
    }
    s.setPreset(preset);
    s.NewVBRRoutineCheckBox = ini.readBool(kTab1, "VBRRoutine", false);
    s.MinBitrateIgnore = ini.readBool(kTab1, "StarkMinBitrate", false);
    s.FreeFormat = ini.readBool(kTab1, "CBRFreeFormat", false);
    s.ExpertLAMEGroupBox = ini.readBool(kTab1, "LAMECommandLineEnabled", false);
    s.ExpertLAMEEdit = ini.readString(kTab1, "LAMECommandLine");
    // The preset rules run once more after the first section, as the dialog does when
    // it is filled, so the sliders always match the chosen preset.
    s.setPreset(s.cbx_Presets);

    s.cbx_ResampeFRQ = readIndex(ini, kTab2, "Ausgabefrequenz", 0, lameResampleTexts());
    s.cbx_HighPassFilter = ini.readBool(kTab2, "HPF", false);
    s.Edit3 = ini.readInteger(kTab2, "HPF_Value", 0);
    s.cbx_HighPassWFilter = ini.readBool(kTab2, "HPFW", false);
    s.Edit4 = ini.readInteger(kTab2, "HPFW_Value", 0);
    s.cbx_LowPassFilter = ini.readBool(kTab2, "LPF", false);
    s.Edit5 = ini.readInteger(kTab2, "LPF_Value", 0);
    s.cbx_LowPassWFilter = ini.readBool(kTab2, "LPFW", false);
    s.Edit6 = ini.readInteger(kTab2, "LPFW_Value", 0);
    s.setAllFiltersOff(ini.readBool(kTab2, "FilterOFF", false));
    s.cbx_MP3SwitchBitSave = ini.readBool(kTab2, "BITRes", false);
    s.cbx_MP3SwitchShortblocks = ini.readBool(kTab2, "NoShortBlock", false);
    s.cbx_SwitchX = readIndex(ini, kTab2, "SwitchX", 0, lameSwitchXTexts());
    s.SchalterY = ini.readBool(kTab2, "SwitchY", false);
    s.SchalterZ = ini.readBool(kTab2, "SwitchZ", false);
    profile.ATH = ini.readInteger(kTab2, "ATH", 0);

    s.cbx_MP3SwitchCopyrigth = ini.readBool(kTab3, "Coypright", false);
    s.cbx_MP3SwitchCRC = ini.readBool(kTab3, "CRC", false);
    s.cbx_MP3SwitchISO = ini.readBool(kTab3, "MPGISO", false);
    s.cbx_MP3SwitchisCopy = ini.readBool(kTab3, "IsCopy", false);
    s.chk_MP3NoHeaderWrite = ini.readBool(kTab3, "HeaderInfo", false);
    s.SwapByteCheckBox = ini.readBool(kTab3, "SwapBytes", false);

    TNormalizeSettings &n = profile.norm;
    n.cbx_Norm = ini.readBool(kTab3, "Normalisieren", false);
    n.NormProzent = ini.readInteger(kTab3, "NormProzent", 98);
    n.LautstaerkeUeber = ini.readBool(kTab3, "NormUeber", false);
    n.NormUeberProzent = ini.readInteger(kTab3, "NormUeberProzent", 98);
    n.UseMp3Gain = mp3GainInstalled && ini.readBool(kTab3, "UseMp3Gain", false);
    n.Gain_NormNormal = ini.readBool(kTab3, "Gain_NormNormal", false);
    n.Gain_NormTrack = ini.readBool(kTab3, "Gain_NormTrack", true);
    n.Gain_NormAlbum = ini.readBool(kTab3, "Gain_NormAlbum", false);
    n.Gain_NormNormalKonst = ini.readInteger(kTab3, "Gain_NormNormalKonst", 0);
    n.Gain_ManualValue = readFloat(ini, kTab3, "Gain_ManualValue", 89.0);
    n.GainTimeDate = ini.readBool(kTab3, "GainTimeDate", false);
    n.GainNoCliping = ini.readBool(kTab3, "GainNoCliping", false);
    n.GainWriteTemp = ini.readBool(kTab3, "GainWriteTemp", false);
    n.GainTagNoSave = ini.readBool(kTab3, "GainTagNoSave", false);
    n.GainTagNoCalc = ini.readBool(kTab3, "GainTagNoCalc", false);
    n.NormCheckBoxUerbschr = ini.readBool(kTab3, "OverWrite", false);
    n.OverWriteName = ini.readString(kTab3, "OverWriteName", QStringLiteral("_Normalisiert"));

    TCutSettings &c = profile.cut;
    c.EnabledBeginCut = ini.readBool(kTab3, "EnabledBeginCut", false);
    c.BeginCutSek = ini.readInteger(kTab3, "BeginCutSek", 1);
    c.EnabledEndCut = ini.readBool(kTab3, "EnabledEndCut", false);
    c.EndCutSek = ini.readInteger(kTab3, "EndCutSek", 1);

    s.cbx_noams = readIndex(ini, kTab3, "AMS_Optimize", 0, lameCpuExtensionTexts());
    s.cbx_replaygain = readIndex(ini, kTab3, "ReplayGain", 0, lameReplayGainTexts());
    s.chk_TempMask = ini.readBool(kTab3, "TempMask", false);

    profile.eraseFilesAfterEncode = ini.readBool(kTab4, "EraseFilesAfterEncode", false);
}

void writeProfil(IniFile &ini, const TProfil &profile) {
    const TLameSettings &s = profile.lame;

    ini.writeBool(kTab1, "ConstBit", s.mode == LameBitrateMode::Constant);
    ini.writeInteger(kTab1, "MinBit", s.MinTrackBar);
    ini.writeInteger(kTab1, "MaxBit", s.MaxTrackBar);
    ini.writeInteger(kTab1, "Mode", s.cbx_KlangMode);
    ini.writeInteger(kTab1, "Quali", s.cbx_LameQual);
    ini.writeInteger(kTab1, "UsePreset", s.cbx_Presets);
    ini.writeBool(kTab1, "VBR", s.mode == LameBitrateMode::Variable);
    if (s.mode == LameBitrateMode::Variable)
        ini.writeInteger(kTab1, "VBRV", s.vbrQuality);
    else
        ini.deleteKey(kTab1, "VBRV");
    ini.writeBool(kTab1, "ABR", s.mode == LameBitrateMode::Average);
    if (s.mode == LameBitrateMode::Average)
        ini.writeInteger(kTab1, "ABRV", s.abrBitrate);
    else
        ini.deleteKey(kTab1, "ABRV");
    ini.writeBool(kTab1, "VBRRoutine", s.NewVBRRoutineCheckBox);
    ini.writeBool(kTab1, "StarkMinBitrate", s.MinBitrateIgnore);
    ini.writeBool(kTab1, "CBRFreeFormat", s.FreeFormat);
    ini.writeBool(kTab1, "LAMECommandLineEnabled", s.ExpertLAMEGroupBox);
    ini.writeString(kTab1, "LAMECommandLine", s.ExpertLAMEEdit);

    ini.writeInteger(kTab2, "Ausgabefrequenz", s.cbx_ResampeFRQ);
    ini.writeBool(kTab2, "HPF", s.cbx_HighPassFilter);
    ini.writeInteger(kTab2, "HPF_Value", s.Edit3);
    ini.writeBool(kTab2, "HPFW", s.cbx_HighPassWFilter);
    ini.writeInteger(kTab2, "HPFW_Value", s.Edit4);
    ini.writeBool(kTab2, "LPF", s.cbx_LowPassFilter);
    ini.writeInteger(kTab2, "LPF_Value", s.Edit5);
    ini.writeBool(kTab2, "LPFW", s.cbx_LowPassWFilter);
    ini.writeInteger(kTab2, "LPFW_Value", s.Edit6);
    ini.writeBool(kTab2, "FilterOFF", s.cbx_AlleFilterAus);
    ini.writeBool(kTab2, "NoShortBlock", s.cbx_MP3SwitchShortblocks);
    ini.writeBool(kTab2, "BITRes", s.cbx_MP3SwitchBitSave);
    ini.writeInteger(kTab2, "SwitchX", s.cbx_SwitchX);
    ini.writeBool(kTab2, "SwitchY", s.SchalterY);
    ini.writeBool(kTab2, "SwitchZ", s.SchalterZ);

    ini.writeBool(kTab3, "Coypright", s.cbx_MP3SwitchCopyrigth);
    ini.writeBool(kTab3, "CRC", s.cbx_MP3SwitchCRC);
    ini.writeBool(kTab3, "MPGISO", s.cbx_MP3SwitchISO);
    ini.writeBool(kTab3, "IsCopy", s.cbx_MP3SwitchisCopy);
    ini.writeBool(kTab3, "HeaderInfo", s.chk_MP3NoHeaderWrite);
    ini.writeBool(kTab3, "SwapBytes", s.SwapByteCheckBox);

    const TNormalizeSettings &n = profile.norm;
    ini.writeBool(kTab3, "Normalisieren", n.cbx_Norm);
    ini.writeInteger(kTab3, "NormProzent", n.NormProzent);
    ini.writeBool(kTab3, "NormUeber", n.LautstaerkeUeber);
    ini.writeInteger(kTab3, "NormUeberProzent", n.NormUeberProzent);
    ini.writeBool(kTab3, "UseMp3Gain", n.UseMp3Gain);
    ini.writeBool(kTab3, "Gain_NormNormal", n.Gain_NormNormal);
    ini.writeBool(kTab3, "Gain_NormTrack", n.Gain_NormTrack);
    ini.writeBool(kTab3, "Gain_NormAlbum", n.Gain_NormAlbum);
    ini.writeInteger(kTab3, "Gain_NormNormalKonst", n.Gain_NormNormalKonst);
    writeFloat(ini, kTab3, "Gain_ManualValue", n.Gain_ManualValue);
    ini.writeBool(kTab3, "GainTimeDate", n.GainTimeDate);
    ini.writeBool(kTab3, "GainNoCliping", n.GainNoCliping);
    ini.writeBool(kTab3, "GainWriteTemp", n.GainWriteTemp);
    ini.writeBool(kTab3, "GainTagNoSave", n.GainTagNoSave);
    ini.writeBool(kTab3, "GainTagNoCalc", n.GainTagNoCalc);
    ini.writeBool(kTab3, "OverWrite", n.NormCheckBoxUerbschr);
    ini.writeString(kTab3, "OverWriteName", n.OverWriteName);

    const TCutSettings &c = profile.cut;
    ini.writeBool(kTab3, "EnabledBeginCut", c.EnabledBeginCut);
    ini.writeInteger(kTab3, "BeginCutSek", c.BeginCutSek);
    ini.writeBool(kTab3, "EnabledEndCut", c.EnabledEndCut);
    ini.writeInteger(kTab3, "EndCutSek", c.EndCutSek);

    ini.writeInteger(kTab3, "AMS_Optimize", s.cbx_noams);
    ini.writeInteger(kTab3, "ReplayGain", s.cbx_replaygain);
    ini.writeBool(kTab3, "TempMask", s.chk_TempMask);

    ini.writeBool(kTab4, "EraseFilesAfterEncode", profile.eraseFilesAfterEncode);
}

QString profileLabelText(const QString &path) {
    return QFileInfo(path).fileName();
}

namespace {

QString unreadableText(const QString &path) {
    QFile file(path);
    QString reason = file.open(QIODevice::ReadOnly) ? QString() : file.errorString();
    if (reason.isEmpty())
        reason = QStringLiteral("Zugriff verweigert");
    return QStringLiteral("Die Datei \"%1\" kann nicht gelesen werden: %2").arg(path, reason);
}

} // namespace

bool LoadProfil(const QString &path, TProfil &profile, bool mp3GainInstalled, Prompter &prompter) {
    IniFile ini;
    // A missing file reads like an empty one: every key takes its default.
    if (ini.load(path) == IniFile::LoadStatus::Unreadable) {
        prompter.showError(unreadableText(path));
        return false;
    }
    readProfil(ini, profile, mp3GainInstalled);
    return true;
}

bool SaveProfil(const QString &path, const TProfil &profile, Prompter &prompter) {
    IniFile ini;
    // The existing file is read first so that what this program does not know survives.
    if (ini.load(path) == IniFile::LoadStatus::Unreadable) {
        prompter.showError(unreadableText(path));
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
