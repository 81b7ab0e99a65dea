#pragma once

#include <QString>
#include <QStringList>

struct TLameInstallation;

// What the encoder build allows. Older builds take switches that the newer generation
// (3.98 and later) dropped; the multi-threaded build always runs without bit reservoir.
struct TLameVersion {
    int major = 0;
    int minor = 0;
    int release = 0;
    QString versionText;
    bool newGeneration = false; // major 3 and minor above 97
    bool multiThread = false;

    static TLameVersion from(const TLameInstallation &lame);
};

enum class LameBitrateMode { Constant, Variable, Average };

// Bitrate of a slider position 1..18 in kbit/s (positions outside are clamped).
int lameBitrate(int trackBarIndex);

// The texts of the choice boxes, by index.
QStringList lamePresetTexts(LameBitrateMode mode); // entry 0 is "Kein Preset"
QStringList lameChannelModeTexts();                // cbx_KlangMode
QStringList lameQualityTexts();                    // cbx_LameQual
QStringList lameResampleTexts();                   // cbx_ResampeFRQ
QStringList lameCpuExtensionTexts();               // cbx_noams
QStringList lameReplayGainTexts();                 // cbx_replaygain
QStringList lameSwitchXTexts();                    // cbx_SwitchX

// Every setting of the LAME page, with the values a fresh start has before any profile
// is loaded. The options window only shows and edits this record; changes that touch
// other settings go through the member functions so the rules hold in one place.
struct TLameSettings {
    LameBitrateMode mode = LameBitrateMode::Variable; // CBRMode / VBRMode / ABRMode
    int MinTrackBar = 12;  // minimum (or constant) bitrate, table index 1..18
    int MaxTrackBar = 18;  // maximum bitrate, table index 1..18
    int vbrQuality = 4;    // VBRABRTrackBar in variable mode, 0..9, 9 = best
    int abrBitrate = 160;  // VBRABRTrackBar in average mode, 8..320 kbit/s
    int cbx_Presets = 3;   // index into lamePresetTexts(mode)
    int cbx_KlangMode = 2; // Joint Stereo
    int cbx_LameQual = 2;  // "Gute Qualität, Standard"

    bool NewVBRRoutineCheckBox = false;
    bool MinBitrateIgnore = false; // "-F": enforce the minimum bitrate
    bool FreeFormat = false;
    int cbx_ResampeFRQ = 0;

    // Filters; the numbers are Hz, 1..44100, shown in the controls Edit3 to Edit6.
    bool cbx_HighPassFilter = false;
    int highPassFrequency = 1;
    bool cbx_HighPassWFilter = false;
    int highPassWidth = 1;
    bool cbx_LowPassFilter = false;
    int lowPassFrequency = 1;
    bool cbx_LowPassWFilter = false;
    int lowPassWidth = 1;
    bool cbx_AlleFilterAus = false;

    bool cbx_MP3SwitchShortblocks = false; // no short blocks
    bool cbx_MP3SwitchBitSave = false;     // no bit reservoir
    int cbx_SwitchX = 0;                   // 0 standard, 1..7 "-X1".."-X7"
    bool SchalterY = false;
    bool SchalterZ = false;
    bool cbx_MP3SwitchCopyrigth = false;
    bool cbx_MP3SwitchCRC = false;
    bool cbx_MP3SwitchISO = false;
    bool cbx_MP3SwitchisCopy = false;
    bool chk_MP3NoHeaderWrite = false;
    bool SwapByteCheckBox = false; // decoding only
    int cbx_noams = 0;
    int cbx_replaygain = 0;
    bool chk_TempMask = false;

    bool ExpertLAMEGroupBox = false; // the expert field replaces every switch above
    QString ExpertLAMEEdit;

    // Dialog rules.
    void setBitrateMode(LameBitrateMode newMode);
    void setMinTrackBar(int index);
    void setMaxTrackBar(int index);
    void setPreset(int index);
    void setAllFiltersOff(bool on);
    void applyLameVersion(const TLameVersion &version);

    bool operator==(const TLameSettings &) const = default;
};

// Which controls the page offers for the current settings and encoder build. Derived,
// never stored: a disabled control keeps its value but adds no switch it cannot hold.
struct TLameControlState {
    bool maxTrackBarVisible = true;
    bool vbrAbrTrackBarVisible = true;
    int vbrAbrMinimum = 0;
    int vbrAbrMaximum = 9;
    QString vbrAbrCaption; // "4 Qualität" or "Ø 160 kbps"

    bool MinTrackBar = true;
    bool MaxTrackBar = true;
    bool VBRABRTrackBar = true;
    bool cbx_LameQual = true;
    bool NewVBRRoutineCheckBox = true;
    bool MinBitrateIgnore = true;
    bool FreeFormat = true;

    bool highPassGroup = true; // cbx_HighPassFilter + Edit3
    bool cbx_HighPassWFilter = true;
    bool lowPassGroup = true;
    bool cbx_LowPassWFilter = true;
    bool cbx_AlleFilterAus = true;
    bool cbx_MP3SwitchShortblocks = true;
    bool cbx_SwitchX = true;
    bool SchalterZ = true;
    bool cbx_MP3SwitchBitSave = true;
};

TLameControlState lameControlState(const TLameSettings &s, const TLameVersion &version);

// How a switch text treats the settings. Dialog: as the LAME page holds them, so a control
// the page disables for the settings or the encoder build adds no switch. AsStored: as a
// profile file holds them, read by a program without the page (the companion): every
// stored value gives its switch, and "no temporal masking" is always "--notemp "; only the
// multi-threaded build still drops "--nores " (it adds its own).
enum class LameRules { Dialog, AsStored };

// The switch text for an MP3 encoding; every switch ends with a blank. Summary lines
// for the job log are appended to `summary`. The caller adds the text to the job's
// switch field.
QString Get_LAME_Parameter(const TLameSettings &s, const TLameVersion &version,
                           QStringList &summary, LameRules rules = LameRules::Dialog);

// The switches for decoding an MP3 file, ending with "--decode ".
QString lameDecodeSwitches(const TLameSettings &s, const TLameVersion &version);
