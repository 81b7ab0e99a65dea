#include "encoding/lamesettings.h"

#include "encoding/lameinstallation.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int, 18> kBitrates{8,  16,  24,  32,  40,  48,  56,  64,  80,
                                        96, 112, 128, 144, 160, 192, 224, 256, 320};

int clampIndex(int index, const QStringList &list) {
    return std::clamp(index, 0, int(list.size()) - 1);
}

QString entry(const QStringList &list, int index) {
    return list.value(clampIndex(index, list));
}

QString num(int n) {
    return QString::number(n);
}

} // namespace

TLameVersion TLameVersion::from(const TLameInstallation &lame) {
    TLameVersion v;
    v.major = lame.probe.major;
    v.minor = lame.probe.minor;
    v.release = lame.probe.release;
    v.versionText = lame.probe.versionText;
    v.newGeneration = lame.probe.newGeneration;
    v.multiThread = lame.multiThread;
    return v;
}

int lameBitrate(int trackBarIndex) {
    return kBitrates[std::size_t(std::clamp(trackBarIndex, 1, 18) - 1)];
}

QStringList lamePresetTexts(LameBitrateMode mode) {
    switch (mode) {
    case LameBitrateMode::Constant:
        return {"Kein Preset", "CBR + Bitrate"};
    case LameBitrateMode::Variable:
        return {"Kein Preset",      "Medium (ø 160 / 150 - 180 KBit)",
                "Medium schnell",   "Standard (ø 192 / 170 - 210 KBit)",
                "Standard schnell", "Extreme (ø 220 / 200 - 240 KBit)",
                "Extreme schnell",  "R3 Mix - veraltet"};
    case LameBitrateMode::Average:
        break;
    }
    return {"Kein Preset",
            "ABR mit ø Bitrate",
            "ABR-Phone 16 KBit (M)",
            "ABR-Phone+ 24 KBit (M)",
            "ABR-MW-US 40 KBit (M)",
            "ABR-Voice 56 KBit (M)",
            "ABR-Radio 112 KBit (S)",
            "ABR-HiFi 160 KBit (S)",
            "ABR-CD 192 KBit (S)",
            "ABR-Studio 256 KBit (S)"};
}

QStringList lameChannelModeTexts() {
    return {"Automatisch",           "Stereo",           "Joint Stereo",
            "Forced Mid/Sid Stereo", "Intensive Stereo", "Mono"};
}

QStringList lameQualityTexts() {
    return {"Sehr gute Qualität, Langsam", "Gute Qualität, Mittel", "Gute Qualität, Standard",
            "Qualität ist OK, Schnell", "Schlechte Qualität, Sehr schnell"};
}

QStringList lameResampleTexts() {
    return {"Kein Resample", "8 kz",  "11.025 kz", "12 kz",   "16 kz",
            "22.05 kz",      "24 kz", "32 kz",     "44.1 kz", "48 kz"};
}

QStringList lameCpuExtensionTexts() {
    return {"Optimierungen ein",    "Optimierungen aus", "Deaktiviere MMX",       "Deaktiviere SSE",
            "Deaktiviere MMX, SSE", "Deaktiviere 3DNow", "Deaktiviere MMX, 3DNow"};
}

QStringList lameReplayGainTexts() {
    return {"Standard ", "Genau", "Schnell", "Aus"};
}

QStringList lameSwitchXTexts() {
    return {"Standard", "-X1", "-X2", "-X3", "-X4", "-X5", "-X6", "-X7"};
}

void TLameSettings::setBitrateMode(LameBitrateMode newMode) {
    mode = newMode;
    cbx_Presets = 0;
    switch (mode) {
    case LameBitrateMode::Constant:
        NewVBRRoutineCheckBox = false;
        break;
    case LameBitrateMode::Variable:
        FreeFormat = false;
        break;
    case LameBitrateMode::Average:
        FreeFormat = false;
        NewVBRRoutineCheckBox = false;
        break;
    }
}

void TLameSettings::setMinTrackBar(int index) {
    MinTrackBar = std::clamp(index, 1, 18);
    if (MinTrackBar > MaxTrackBar)
        MaxTrackBar = MinTrackBar;
}

void TLameSettings::setMaxTrackBar(int index) {
    MaxTrackBar = std::clamp(index, 1, 18);
    if (MaxTrackBar < MinTrackBar) {
        MinTrackBar = MaxTrackBar;
        return;
    }
    // A maximum below the average would leave the average unreachable.
    const int maxRate = lameBitrate(MaxTrackBar);
    if (mode != LameBitrateMode::Variable && maxRate < abrBitrate)
        abrBitrate = std::clamp(maxRate / 2, 8, 320);
}

void TLameSettings::setPreset(int index) {
    cbx_Presets = clampIndex(index, lamePresetTexts(mode));
    if (cbx_Presets == 0)
        return;
    struct Slots {
        int min, max;
    };
    if (mode == LameBitrateMode::Variable) {
        static constexpr std::array<Slots, 8> table{
            {{0, 0}, {13, 15}, {13, 15}, {15, 16}, {15, 16}, {16, 17}, {16, 17}, {15, 16}}};
        MinTrackBar = table[std::size_t(cbx_Presets)].min;
        MaxTrackBar = table[std::size_t(cbx_Presets)].max;
        vbrQuality = 9;
    } else if (mode == LameBitrateMode::Average) {
        static constexpr std::array<Slots, 10> table{{{0, 0},
                                                      {12, 18},
                                                      {1, 4},
                                                      {1, 6},
                                                      {1, 9},
                                                      {1, 11},
                                                      {8, 16},
                                                      {12, 18},
                                                      {13, 18},
                                                      {14, 18}}};
        MinTrackBar = table[std::size_t(cbx_Presets)].min;
        MaxTrackBar = table[std::size_t(cbx_Presets)].max;
        if (cbx_Presets == 8)
            abrBitrate = 192;
        else if (cbx_Presets == 9)
            abrBitrate = 256;
    }
}

void TLameSettings::setAllFiltersOff(bool on) {
    cbx_AlleFilterAus = on;
    if (on) {
        cbx_HighPassFilter = false;
        cbx_HighPassWFilter = false;
        cbx_LowPassFilter = false;
        cbx_LowPassWFilter = false;
    }
}

void TLameSettings::applyLameVersion(const TLameVersion &version) {
    if (version.newGeneration) {
        cbx_MP3SwitchShortblocks = false;
        cbx_AlleFilterAus = false;
        SchalterZ = false;
        cbx_SwitchX = 0;
    }
    if (version.multiThread)
        cbx_MP3SwitchBitSave = false;
}

TLameControlState lameControlState(const TLameSettings &s, const TLameVersion &version) {
    TLameControlState c;
    const bool preset = s.cbx_Presets > 0;
    switch (s.mode) {
    case LameBitrateMode::Constant:
        c.maxTrackBarVisible = false;
        c.vbrAbrTrackBarVisible = false;
        c.NewVBRRoutineCheckBox = false;
        c.MinBitrateIgnore = false;
        c.cbx_LameQual = !preset;
        break;
    case LameBitrateMode::Variable:
        c.FreeFormat = false;
        c.vbrAbrMinimum = 0;
        c.vbrAbrMaximum = 9;
        c.vbrAbrCaption = num(s.vbrQuality) + " Qualität";
        if (preset) {
            c.MinTrackBar = c.MaxTrackBar = c.VBRABRTrackBar = false;
            c.cbx_LameQual = c.NewVBRRoutineCheckBox = false;
        }
        break;
    case LameBitrateMode::Average:
        c.FreeFormat = false;
        c.NewVBRRoutineCheckBox = false;
        c.vbrAbrMinimum = 8;
        c.vbrAbrMaximum = 320;
        c.vbrAbrCaption = "Ø " + num(s.abrBitrate) + " kbps";
        if (preset) {
            c.MinTrackBar = c.MaxTrackBar = c.cbx_LameQual = false;
            c.VBRABRTrackBar = s.cbx_Presets == 1;
        }
        break;
    }
    if (version.newGeneration) {
        c.cbx_MP3SwitchShortblocks = false;
        c.cbx_AlleFilterAus = false;
        c.SchalterZ = false;
        c.cbx_SwitchX = false;
    }
    const bool allOff = s.cbx_AlleFilterAus && c.cbx_AlleFilterAus;
    c.highPassGroup = c.lowPassGroup = !allOff;
    c.cbx_HighPassWFilter = c.highPassGroup && s.cbx_HighPassFilter;
    c.cbx_LowPassWFilter = c.lowPassGroup && s.cbx_LowPassFilter;
    c.cbx_MP3SwitchBitSave = !version.multiThread;
    return c;
}

QString Get_LAME_Parameter(const TLameSettings &s, const TLameVersion &version,
                           QStringList &summary, LameRules rules) {
    const bool dialog = rules == LameRules::Dialog;
    QString t;
    if (s.ExpertLAMEGroupBox) {
        // The user's own switches, taken over as they stand. The runner only ever splits
        // this text into an argument vector; it never reaches a shell, and paths are
        // added as separate arguments, never glued onto it.
        t = s.ExpertLAMEEdit.trimmed() + " ";
        summary << "Experteneingabefeld aktivt: " + s.ExpertLAMEEdit;
    } else {
        TLameControlState c;
        if (dialog)
            c = lameControlState(s, version);
        else
            c.cbx_MP3SwitchBitSave = !version.multiThread;
        const QString presetText = entry(lamePresetTexts(s.mode), s.cbx_Presets);
        const int minRate = lameBitrate(s.MinTrackBar);
        const int maxRate = lameBitrate(s.MaxTrackBar);
        if (s.cbx_Presets > 0) {
            switch (s.mode) {
            case LameBitrateMode::Constant:
                t += minRate == 320 ? QString("--preset insane ")
                                    : "--preset cbr " + num(minRate) + " ";
                summary << "Use CBR Preset:" + presetText;
                break;
            case LameBitrateMode::Variable: {
                static const QStringList sw{"",
                                            "--preset medium ",
                                            "--preset fast medium ",
                                            "--preset standard ",
                                            "--preset fast standard ",
                                            "--preset extreme ",
                                            "--preset fast extreme ",
                                            "--r3mix "};
                t += sw.value(s.cbx_Presets);
                summary << "Use VBR Preset: " + presetText;
                break;
            }
            case LameBitrateMode::Average: {
                static const QStringList sw{"",
                                            "",
                                            "--preset phone ",
                                            "--preset phon+ ",
                                            "--preset mw-us ",
                                            "--preset voice ",
                                            "--preset fm ",
                                            "--preset hifi ",
                                            "--preset cd ",
                                            "--preset studio "};
                t += s.cbx_Presets == 1 ? "--preset " + num(s.abrBitrate) + " "
                                        : sw.value(s.cbx_Presets);
                summary << "Use ABR Preset: " + presetText;
                break;
            }
            }
        } else {
            if (s.mode == LameBitrateMode::Constant) {
                t += "-b " + num(minRate) + " ";
                summary << "Konstante Bitrate: " + num(minRate);
            } else {
                t += "-v ";
                if (s.NewVBRRoutineCheckBox && c.NewVBRRoutineCheckBox)
                    t += "--vbr-new ";
                if (s.mode == LameBitrateMode::Variable)
                    t += "-V " + num(9 - std::clamp(s.vbrQuality, 0, 9)) + " ";
                else
                    t += "--abr " + num(s.abrBitrate) + " ";
                t += "-b " + num(minRate) + " -B " + num(maxRate) + " ";
                if (s.MinBitrateIgnore)
                    t += "-F ";
                summary << "Variable min. Bitrate: " + num(minRate)
                        << "Variable max. Bitrate: " + num(maxRate);
            }
            static const QStringList q{"-q 0 ", "-q 2 ", "-q 5 ", "-q 7 ", "-q 9 "};
            t += q.value(clampIndex(s.cbx_LameQual, q));
            summary << "Qualität: " + entry(lameQualityTexts(), s.cbx_LameQual);
        }

        const QString channel = entry(lameChannelModeTexts(), s.cbx_KlangMode);
        summary << "Klangmode: " + channel;
        t += "-m " + channel.left(1).toLower() + " ";

        static const QStringList noasm{"",
                                       "--noasm mmx --noasm 3dnow --noasm sse ",
                                       "--noasm mmx ",
                                       "--noasm sse ",
                                       "--noasm mmx --noasm sse ",
                                       "--noasm 3dnow ",
                                       "--noasm mmx --noasm 3dnow "};
        if (s.cbx_noams > 0 && s.cbx_noams < noasm.size()) {
            t += noasm[s.cbx_noams];
            summary << "Multimediaerweiterung: " + entry(lameCpuExtensionTexts(), s.cbx_noams);
        }
        static const QStringList gain{"", "--replaygain-accurate ", "--replaygain-fast ",
                                      "--noreplaygain "};
        if (s.cbx_replaygain > 0 && s.cbx_replaygain < gain.size()) {
            t += gain[s.cbx_replaygain];
            summary << "Replaygain: " + entry(lameReplayGainTexts(), s.cbx_replaygain);
        }
        if (s.cbx_SwitchX > 0 && s.cbx_SwitchX <= 7 && c.cbx_SwitchX)
            t += "-X" + num(s.cbx_SwitchX) + " ";
        if (s.chk_TempMask)
            t += dialog && version.newGeneration ? "--temporal-masking 0 " : "--notemp ";
        if (s.SchalterZ && c.SchalterZ)
            t += "-Z ";
        if (s.SchalterY)
            t += "-Y ";
        if (s.cbx_ResampeFRQ > 0) {
            const QString rate = entry(lameResampleTexts(), s.cbx_ResampeFRQ);
            t += "--resample " + rate.chopped(3) + " ";
            summary << "Resampel zu: " + rate;
        }
        if (c.highPassGroup && s.cbx_HighPassFilter)
            t += "--highpass " + num(s.highPassFrequency) + " ";
        if (c.cbx_HighPassWFilter && s.cbx_HighPassWFilter)
            t += "--highpass-width " + num(s.highPassWidth) + " ";
        if (c.lowPassGroup && s.cbx_LowPassFilter)
            t += "--lowpass " + num(s.lowPassFrequency) + " ";
        if (c.cbx_LowPassWFilter && s.cbx_LowPassWFilter)
            t += "--lowpass-width " + num(s.lowPassWidth) + " ";
        if (s.chk_MP3NoHeaderWrite)
            t += "-t ";
        if (s.cbx_MP3SwitchCopyrigth)
            t += "-c ";
        if (s.cbx_MP3SwitchCRC)
            t += "-p ";
        if (s.cbx_MP3SwitchISO)
            t += "--strictly-enforce-ISO ";
        if (s.cbx_MP3SwitchBitSave && c.cbx_MP3SwitchBitSave)
            t += "--nores ";
        if (s.cbx_MP3SwitchisCopy)
            t += "-o ";
        if (s.FreeFormat && c.FreeFormat)
            t += "--freeformat ";
        if (s.cbx_AlleFilterAus && c.cbx_AlleFilterAus)
            t += "-k ";
        if (s.cbx_MP3SwitchShortblocks && c.cbx_MP3SwitchShortblocks)
            t += "--noshort ";
    }
    if (version.multiThread) {
        t += "--nores --mt ";
        summary << "LAME Multi-Thread Version wurde gefunden und aktiviert.";
    }
    // The console progress display would flood the runner with redraws.
    if (!t.contains("--nohist"))
        t += "--nohist ";
    return t;
}

QString lameDecodeSwitches(const TLameSettings &s, const TLameVersion &version) {
    QString t;
    if (version.multiThread)
        t += "--nores --mt ";
    if (s.chk_MP3NoHeaderWrite)
        t += "-t "; // raw PCM, no WAV header
    if (s.SwapByteCheckBox)
        t += "-x ";
    return t + "--decode ";
}
