/*
 * Checks how a TLameSettings value and a TLameVersion turn into lame command-line switches,
 * summary lines, control states and decode switches. Most cases are rows in a data function: a row
 * starts from default settings, changes a few fields, and the matching slot compares the result
 * with literal expected output. Rows set fields directly where the text generator is under test,
 * and go through the setters where the coupling between fields is under test. The last two checks
 * use an installed lame, one to encode a generated tone and one to read its version, and both skip
 * when lame is absent.
 */
#include "encoding/lameinstallation.h"
#include "encoding/lamesettings.h"
#include "support/audiofixtures.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// addColumn, row streaming and QFETCH carry values through Qt's metatype system, so both structs
// have to be known to it before they can serve as column types.
Q_DECLARE_METATYPE(TLameSettings)
Q_DECLARE_METATYPE(TLameVersion)

namespace {

// Value-initialized, with neither newGeneration nor multiThread in effect. Rows using it therefore
// expect the older spellings, such as --notemp, -Z and -X3.
TLameVersion oldBuild() {
    return {};
}

// 3.100 meets the condition checked in versionFromInstalledLame: major is 3 and minor, 100, is
// above 97. The flag is set by hand here because no TLameVersion::from call computes it.
TLameVersion newBuild() {
    TLameVersion v;
    v.major = 3;
    v.minor = 100;
    v.newGeneration = true;
    return v;
}

// Builds on newBuild(), so rows with this version see the new-generation effects as well as those
// of multiThread.
TLameVersion multiThreadBuild() {
    TLameVersion v = newBuild();
    v.multiThread = true;
    return v;
}

// Starts from default settings and runs the change at once, before returning. A lambda passed here
// may therefore capture locals by reference, unlike one stored in a row as an action. Fields the
// lambda leaves alone keep their defaults, so many expected texts depend on those: variable mode,
// preset 3, joint stereo, average bitrate 160.
TLameSettings with(const std::function<void(TLameSettings &)> &change) {
    TLameSettings s;
    change(s);
    return s;
}

// Sets fields directly (as a loaded profile would), bypassing the dialog rules.
TLameSettings mode(LameBitrateMode m, int preset) {
    // Bitrate slots and qualities stay at their defaults, even where setPreset() would move them.
    // Going through setPreset() instead would change the -b and -B values that rows expect.
    return with([&](TLameSettings &s) {
        s.mode = m;
        s.cbx_Presets = preset;
    });
}

// Every switch of the "Zusätzlich", "Filter" and "Schalter" groups on.
TLameSettings everySwitch() {
    // Combines switches that applyLameVersion() would drop for newer builds, such as SchalterZ and
    // cbx_SwitchX. That lets the rows show that the text generator itself filters by version,
    // without the settings being adjusted first.
    return with([](TLameSettings &s) {
        s.mode = LameBitrateMode::Constant;
        s.cbx_Presets = 0;
        s.cbx_noams = 1;
        s.cbx_replaygain = 1;
        s.cbx_SwitchX = 3;
        s.chk_TempMask = true;
        s.SchalterZ = true;
        s.SchalterY = true;
        s.cbx_ResampeFRQ = 8;
        s.cbx_HighPassFilter = true;
        s.highPassFrequency = 1000;
        s.cbx_HighPassWFilter = true;
        s.highPassWidth = 2000;
        s.cbx_LowPassFilter = true;
        s.lowPassFrequency = 18000;
        s.cbx_LowPassWFilter = true;
        s.lowPassWidth = 1000;
        s.chk_MP3NoHeaderWrite = true;
        s.cbx_MP3SwitchCopyrigth = true;
        s.cbx_MP3SwitchCRC = true;
        s.cbx_MP3SwitchISO = true;
        s.cbx_MP3SwitchBitSave = true;
        s.cbx_MP3SwitchisCopy = true;
        s.FreeFormat = true;
        s.cbx_MP3SwitchShortblocks = true;
    });
}

// Covers the fields the rules act on, not the whole struct; cbx_LameQual and cbx_KlangMode, for
// instance, are absent. Equal descriptions therefore do not prove equal settings, which is why
// rules() also compares with operator==. A field newly touched by a rule should be added here so
// that a mismatch shows up in the failure message.
QString describe(const TLameSettings &s) {
    return QStringLiteral("mode=%1 min=%2 max=%3 vbr=%4 abr=%5 preset=%6 vbrnew=%7 ff=%8 F=%9 "
                          "allOff=%10 hp=%11/%12 lp=%13/%14 noshort=%15 X=%16 Z=%17 nores=%18")
        .arg(int(s.mode))
        .arg(s.MinTrackBar)
        .arg(s.MaxTrackBar)
        .arg(s.vbrQuality)
        .arg(s.abrBitrate)
        .arg(s.cbx_Presets)
        .arg(s.NewVBRRoutineCheckBox)
        .arg(s.FreeFormat)
        .arg(s.MinBitrateIgnore)
        .arg(s.cbx_AlleFilterAus)
        .arg(s.cbx_HighPassFilter)
        .arg(s.cbx_HighPassWFilter)
        .arg(s.cbx_LowPassFilter)
        .arg(s.cbx_LowPassWFilter)
        .arg(s.cbx_MP3SwitchShortblocks)
        .arg(s.cbx_SwitchX)
        .arg(s.SchalterZ)
        .arg(s.cbx_MP3SwitchBitSave);
}

// Names of the controls the state hides or disables, in a fixed order.
QStringList offControls(const TLameControlState &c) {
    // The first two entries report visibility, the rest whether a control is enabled; each
    // condition is negated so that true means off. The order of this table is part of the contract
    // with controlState_data(), because QStringList comparison is order-sensitive. A new entry has
    // to be placed in the same position in the expected lists.
    const std::pair<const char *, bool> flags[] = {
        {"max hidden", !c.maxTrackBarVisible},
        {"vbrabr hidden", !c.vbrAbrTrackBarVisible},
        {"MinTrackBar", !c.MinTrackBar},
        {"MaxTrackBar", !c.MaxTrackBar},
        {"VBRABRTrackBar", !c.VBRABRTrackBar},
        {"cbx_LameQual", !c.cbx_LameQual},
        {"NewVBRRoutineCheckBox", !c.NewVBRRoutineCheckBox},
        {"MinBitrateIgnore", !c.MinBitrateIgnore},
        {"FreeFormat", !c.FreeFormat},
        {"highPassGroup", !c.highPassGroup},
        {"cbx_HighPassWFilter", !c.cbx_HighPassWFilter},
        {"lowPassGroup", !c.lowPassGroup},
        {"cbx_LowPassWFilter", !c.cbx_LowPassWFilter},
        {"cbx_AlleFilterAus", !c.cbx_AlleFilterAus},
        {"cbx_MP3SwitchShortblocks", !c.cbx_MP3SwitchShortblocks},
        {"cbx_SwitchX", !c.cbx_SwitchX},
        {"SchalterZ", !c.SchalterZ},
        {"cbx_MP3SwitchBitSave", !c.cbx_MP3SwitchBitSave},
    };
    // Stays empty when everything is visible and enabled.
    QStringList off;
    for (const auto &[name, isOff] : flags)
        if (isOff)
            off << QString::fromLatin1(name);
    return off;
}

} // namespace

// QtTest runs the private slots in declaration order and pairs a slot with its _data function by
// name, so renaming one without the other loses the rows. versionFromInstalledLame has no partner
// and runs once.
class TestLameSettings : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void switchText_data();
    void switchText();
    void summary_data();
    void summary();
    void rules_data();
    void rules();
    void controlState_data();
    void controlState();
    void decodeSwitches_data();
    void decodeSwitches();
    void realLameAcceptsText_data();
    void realLameAcceptsText();
    void versionFromInstalledLame();
};

// Expected texts are compared exactly, so switch order and the single trailing space count. A row
// must stream its values in column order with matching types; a plain string literal is stored as
// a QString, which fits the last column.
void TestLameSettings::switchText_data() {
    QTest::addColumn<TLameSettings>("settings");
    QTest::addColumn<TLameVersion>("version");
    QTest::addColumn<QString>("expected");
    using M = LameBitrateMode;

    // The default preset is 3, which gives --preset standard. With a preset active, the text
    // carries no -b, -B, -V or -q.
    QTest::newRow("defaults") << TLameSettings{} << oldBuild()
                              << "--preset standard -m j --nohist ";
    QTest::newRow("defaults, new generation")
        << TLameSettings{} << newBuild() << "--preset standard -m j --nohist ";
    // A multi-thread build adds --nores --mt just before --nohist, although cbx_MP3SwitchBitSave
    // is off.
    QTest::newRow("defaults, multi-thread")
        << TLameSettings{} << multiThreadBuild() << "--preset standard -m j --nores --mt --nohist ";

    QTest::newRow("cbr") << mode(M::Constant, 0) << oldBuild() << "-b 128 -q 5 -m j --nohist ";
    // In constant mode preset 1 takes its number from MinTrackBar, which is a slot index and not a
    // bitrate: slot 15 stands for 192.
    QTest::newRow("cbr preset 192") << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.cbx_Presets = 1;
        s.MinTrackBar = 15;
    }) << oldBuild() << "--preset cbr 192 -m j --nohist ";
    // Slot 18 is 320, and with the preset active it is written as "insane" instead of "cbr 320".
    // The next row shows that the same slot without a preset gives a plain -b 320.
    QTest::newRow("cbr preset 320 is insane") << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.cbx_Presets = 1;
        s.MinTrackBar = 18;
    }) << oldBuild() << "--preset insane -m j --nohist ";
    QTest::newRow("cbr 320 without preset") << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.cbx_Presets = 0;
        s.MinTrackBar = 18;
    }) << oldBuild() << "-b 320 -q 5 -m j --nohist ";

    // Position in this array is the cbx_LameQual value, so index 3 gives -q 7. The mapping is not
    // linear, and the default index 2 gives the -q 5 seen in other rows.
    const char *qualities[] = {"-q 0 ", "-q 2 ", "-q 5 ", "-q 7 ", "-q 9 "};
    for (int i = 0; i < 5; ++i)
        QTest::addRow("cbr quality %d", i) << with([i](TLameSettings &s) {
            s.mode = M::Constant;
            s.cbx_Presets = 0;
            s.cbx_LameQual = i;
        }) << oldBuild() << QString("-b 128 ") + qualities[i] + "-m j --nohist ";

    // The scale is reversed: -V is 9 minus vbrQuality. Here 0 gives -V 9, the default 4 gives -V
    // 5, and 9 gives -V 0. Slots 1 and 18 supply the limits 8 and 320.
    QTest::newRow("vbr quality 0, 8..320") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.vbrQuality = 0;
        s.MinTrackBar = 1;
        s.MaxTrackBar = 18;
    }) << oldBuild() << "-v -V 9 -b 8 -B 320 -q 5 -m j --nohist ";
    // --vbr-new goes between -v and -V, while -F for the enforced minimum follows the -b and -B
    // limits.
    QTest::newRow("vbr new routine, enforced minimum") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.NewVBRRoutineCheckBox = true;
        s.MinBitrateIgnore = true;
        s.cbx_LameQual = 0;
    }) << oldBuild() << "-v --vbr-new -V 5 -b 128 -B 320 -F -q 0 -m j --nohist ";
    QTest::newRow("vbr best quality") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.vbrQuality = 9;
    }) << oldBuild() << "-v -V 0 -b 128 -B 320 -q 5 -m j --nohist ";

    // Entry i - 1 belongs to preset i, as preset 0 means no preset. Even numbers from 2 to 6 are
    // the fast variants of the preset before them, and preset 7 yields --r3mix without the word
    // --preset.
    const char *vbrPresets[] = {"--preset medium ",
                                "--preset fast medium ",
                                "--preset standard ",
                                "--preset fast standard ",
                                "--preset extreme ",
                                "--preset fast extreme ",
                                "--r3mix "};
    for (int i = 1; i <= 7; ++i)
        QTest::addRow("vbr preset %d", i)
            << mode(M::Variable, i) << oldBuild() << QString(vbrPresets[i - 1]) + "-m j --nohist ";

    // Average mode uses abrBitrate directly in kbit/s, here the default 160, whereas the -b and -B
    // limits still come from the slot indices.
    QTest::newRow("abr") << mode(M::Average, 0) << oldBuild()
                         << "-v --abr 160 -b 128 -B 320 -q 5 -m j --nohist ";
    // --vbr-new is tied to variable mode and is left out despite the set flag, but -F is written
    // in average mode too.
    QTest::newRow("abr new routine switched off stays out") << with([](TLameSettings &s) {
        s.mode = M::Average;
        s.cbx_Presets = 0;
        s.NewVBRRoutineCheckBox = true; // a profile may hold it; the page never offers it here
        s.MinBitrateIgnore = true;
        s.abrBitrate = 100;
    }) << oldBuild() << "-v --abr 100 -b 128 -B 320 -F -q 5 -m j --nohist ";
    // Preset 1 in average mode has no name of its own and passes abrBitrate as the number, so 200
    // gives --preset 200. The named presets begin at 2.
    QTest::newRow("abr preset 1") << with([](TLameSettings &s) {
        s.mode = M::Average;
        s.cbx_Presets = 1;
        s.abrBitrate = 200;
    }) << oldBuild() << "--preset 200 -m j --nohist ";
    // Named presets start at 2, hence the offset: preset 6 reads entry 4 and gives --preset fm.
    const char *abrPresets[] = {"--preset phone ", "--preset phon+ ", "--preset mw-us ",
                                "--preset voice ", "--preset fm ",    "--preset hifi ",
                                "--preset cd ",    "--preset studio "};
    for (int i = 2; i <= 9; ++i)
        QTest::addRow("abr preset %d", i)
            << mode(M::Average, i) << oldBuild() << QString(abrPresets[i - 2]) + "-m j --nohist ";

    // cbx_KlangMode indexes this string, so the default 1 selects j and 5 selects m. Its order has
    // to match the order of the choices in the settings.
    const char *letters = "asjfim";
    for (int i = 0; i < 6; ++i)
        QTest::addRow("channel mode %d", i)
            << with([i](TLameSettings &s) { s.cbx_KlangMode = i; }) << oldBuild()
            << QString("--preset standard -m %1 --nohist ").arg(QChar(letters[i]));

    // Value 1 turns off all three extensions, and 2 to 6 select single ones or pairs. Value 0
    // writes nothing, so entry i - 1 belongs to value i.
    const char *noasm[] = {"--noasm mmx --noasm 3dnow --noasm sse ",
                           "--noasm mmx ",
                           "--noasm sse ",
                           "--noasm mmx --noasm sse ",
                           "--noasm 3dnow ",
                           "--noasm mmx --noasm 3dnow "};
    for (int i = 1; i <= 6; ++i)
        QTest::addRow("cpu extensions %d", i)
            << with([i](TLameSettings &s) { s.cbx_noams = i; }) << oldBuild()
            << QString("--preset standard -m j ") + noasm[i - 1] + "--nohist ";
    // As with the CPU extensions, 0 writes nothing and the first entry belongs to value 1.
    const char *gain[] = {"--replaygain-accurate ", "--replaygain-fast ", "--noreplaygain "};
    for (int i = 1; i <= 3; ++i)
        QTest::addRow("replaygain %d", i)
            << with([i](TLameSettings &s) { s.cbx_replaygain = i; }) << oldBuild()
            << QString("--preset standard -m j ") + gain[i - 1] + "--nohist ";
    // cbx_ResampeFRQ is a list index, not a frequency: 1 gives 8 and 2 gives 11.025, while
    // everySwitch() uses 8 for 44.1. The unit is kHz, unlike the filter frequencies, which are
    // passed as they are stored.
    QTest::newRow("resample 8 kz") << with([](TLameSettings &s) { s.cbx_ResampeFRQ = 1; })
                                   << oldBuild() << "--preset standard -m j --resample 8 --nohist ";
    QTest::newRow("resample 11.025 kz")
        << with([](TLameSettings &s) { s.cbx_ResampeFRQ = 2; }) << oldBuild()
        << "--preset standard -m j --resample 11.025 --nohist ";

    // Fixes the relative order of all the optional switches for an old build. -X3, -Z and
    // --noshort appear here and in neither of the next two rows.
    QTest::newRow("every switch, old build")
        << everySwitch() << oldBuild()
        << "-b 128 -q 5 -m j --noasm mmx --noasm 3dnow --noasm sse --replaygain-accurate -X3 "
           "--notemp -Z -Y --resample 44.1 --highpass 1000 --highpass-width 2000 --lowpass 18000 "
           "--lowpass-width 1000 -t -c -p --strictly-enforce-ISO --nores -o --freeformat "
           "--noshort --nohist ";
    // The same settings lose -X3, -Z and --noshort, and --notemp becomes --temporal-masking 0. -Y
    // stays.
    QTest::newRow("every switch, new generation")
        << everySwitch() << newBuild()
        << "-b 128 -q 5 -m j --noasm mmx --noasm 3dnow --noasm sse --replaygain-accurate "
           "--temporal-masking 0 -Y --resample 44.1 --highpass 1000 --highpass-width 2000 "
           "--lowpass 18000 --lowpass-width 1000 -t -c -p --strictly-enforce-ISO --nores -o "
           "--freeformat --nohist ";
    // --nores moves from its place before -o to the end beside --mt, so it is written once even
    // though both the settings and the build ask for it.
    QTest::newRow("every switch, multi-thread")
        << everySwitch() << multiThreadBuild()
        << "-b 128 -q 5 -m j --noasm mmx --noasm 3dnow --noasm sse --replaygain-accurate "
           "--temporal-masking 0 -Y --resample 44.1 --highpass 1000 --highpass-width 2000 "
           "--lowpass 18000 --lowpass-width 1000 -t -c -p --strictly-enforce-ISO -o "
           "--freeformat --nores --mt --nohist ";
    QTest::newRow("free format only in constant mode")
        << with([](TLameSettings &s) { s.FreeFormat = true; }) << oldBuild()
        << "--preset standard -m j --nohist ";
    // -k replaces the filter switches. Both filters are on with nonzero frequencies, so their
    // absence comes from cbx_AlleFilterAus alone.
    QTest::newRow("all filters off suppresses the filters") << with([](TLameSettings &s) {
        s.cbx_AlleFilterAus = true;
        s.cbx_HighPassFilter = true;
        s.cbx_LowPassFilter = true;
        s.highPassFrequency = 100;
        s.lowPassFrequency = 100;
    }) << oldBuild() << "--preset standard -m j -k --nohist ";
    // A width needs its own filter to be on. The high-pass width is dropped because
    // cbx_HighPassFilter is off, and the low-pass filter is written without a width because
    // cbx_LowPassWFilter is off.
    QTest::newRow("width without its filter") << with([](TLameSettings &s) {
        s.cbx_HighPassWFilter = true;
        s.cbx_LowPassFilter = true;
        s.lowPassFrequency = 16000;
    }) << oldBuild() << "--preset standard -m j --lowpass 16000 --nohist ";

    // Expert text replaces everything the other fields would produce. It is trimmed, then --nohist
    // is appended, so "  -V2  " ends as "-V2 --nohist ".
    QTest::newRow("expert trimmed") << with([](TLameSettings &s) {
        s.ExpertLAMEGroupBox = true;
        s.ExpertLAMEEdit = "  -V2  ";
        s.cbx_KlangMode = 5; // ignored while the expert field is on
    }) << oldBuild() << "-V2 --nohist ";
    // --nohist is not added a second time when the expert text already contains it; the trailing
    // space still is.
    QTest::newRow("expert with its own nohist") << with([](TLameSettings &s) {
        s.ExpertLAMEGroupBox = true;
        s.ExpertLAMEEdit = "--nohist -b 64";
    }) << oldBuild() << "--nohist -b 64 ";
    // The additions for a multi-thread build apply to expert text as well, placed between it and
    // --nohist.
    QTest::newRow("expert, multi-thread") << with([](TLameSettings &s) {
        s.ExpertLAMEGroupBox = true;
        s.ExpertLAMEEdit = "-V2";
    }) << multiThreadBuild() << "-V2 --nores --mt --nohist ";
    QTest::newRow("expert text kept while off")
        << with([](TLameSettings &s) { s.ExpertLAMEEdit = "-V2"; }) << oldBuild()
        << "--preset standard -m j --nohist ";
}

void TestLameSettings::switchText() {
    QFETCH(TLameSettings, settings);
    QFETCH(TLameVersion, version);
    QFETCH(QString, expected);
    // Get_LAME_Parameter needs a list to write its summary to. The contents are ignored here and
    // checked in summary().
    QStringList summary;
    QCOMPARE(Get_LAME_Parameter(settings, version, summary), expected);
}

void TestLameSettings::summary_data() {
    QTest::addColumn<TLameSettings>("settings");
    QTest::addColumn<TLameVersion>("version");
    QTest::addColumn<QStringList>("expected");
    // With a preset active the summary names the preset and leaves out the bitrate and quality
    // lines that the rows without a preset contain.
    QTest::newRow("defaults") << TLameSettings{} << oldBuild()
                              << QStringList{"Use VBR Preset: Standard (ø 192 / 170 - 210 KBit)",
                                             "Klangmode: Joint Stereo"};
    QTest::newRow("cbr preset") << mode(LameBitrateMode::Constant, 1) << oldBuild()
                                << QStringList{"Use CBR Preset:CBR + Bitrate",
                                               "Klangmode: Joint Stereo"};
    QTest::newRow("abr preset") << mode(LameBitrateMode::Average, 6) << multiThreadBuild()
                                << QStringList{"Use ABR Preset: ABR-Radio 112 KBit (S)",
                                               "Klangmode: Joint Stereo",
                                               "LAME Multi-Thread Version wurde gefunden und "
                                               "aktiviert."};
    // Without a preset the summary gives the bitrate behind the slot, 128, then the quality and
    // channel mode as words, using the same indices as the switch text.
    QTest::newRow("cbr") << with([](TLameSettings &s) {
        s.mode = LameBitrateMode::Constant;
        s.cbx_Presets = 0;
        s.cbx_LameQual = 0;
        s.cbx_KlangMode = 5;
    }) << oldBuild()
                         << QStringList{"Konstante Bitrate: 128",
                                        "Qualität: Sehr gute Qualität, Langsam", "Klangmode: Mono"};
    // Slots 8 and 15 appear as 64 and 192. Optional settings add a line each after the channel
    // mode, and value 5 of the resample list reads 22.05.
    QTest::newRow("vbr with extras") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.MinTrackBar = 8;
        s.MaxTrackBar = 15;
        s.cbx_noams = 3;
        s.cbx_replaygain = 3;
        s.cbx_ResampeFRQ = 5;
    }) << oldBuild()
                                     << QStringList{"Variable min. Bitrate: 64",
                                                    "Variable max. Bitrate: 192",
                                                    "Qualität: Gute Qualität, Standard",
                                                    "Klangmode: Joint Stereo",
                                                    "Multimediaerweiterung: Deaktiviere SSE",
                                                    "Replaygain: Aus",
                                                    "Resampel zu: 22.05 kz"};
    // The summary keeps the expert text untrimmed, unlike the switch text. The double space after
    // the colon is one from the label and one from the text itself.
    QTest::newRow("expert") << with([](TLameSettings &s) {
        s.ExpertLAMEGroupBox = true;
        s.ExpertLAMEEdit = " -V2 ";
    }) << oldBuild() << QStringList{"Experteneingabefeld aktivt:  -V2 "};
}

void TestLameSettings::summary() {
    QFETCH(TLameSettings, settings);
    QFETCH(TLameVersion, version);
    QFETCH(QStringList, expected);
    // The list starts non-empty to pin down that Get_LAME_Parameter appends to it and leaves
    // existing lines in place.
    QStringList summary{"earlier line"};
    Get_LAME_Parameter(settings, version, summary);
    QCOMPARE(summary, QStringList{"earlier line"} + expected);
}

void TestLameSettings::rules_data() {
    QTest::addColumn<TLameSettings>("start");
    // The rule under test is stored in the row as a function and runs later, in rules(). Lambdas
    // have to be wrapped in Act, because the streamed type must match the column type.
    QTest::addColumn<std::function<void(TLameSettings &)>>("action");
    QTest::addColumn<TLameSettings>("expected");
    using M = LameBitrateMode;
    using Act = std::function<void(TLameSettings &)>;

    // Both mode-dependent flags are on at the start, so the three rows that follow show which of
    // them survives each mode: free format in constant, the new VBR routine in variable, neither
    // in average. Setting a mode also resets the preset to 0, even when the mode was already
    // active.
    const TLameSettings vbrOn = with([](TLameSettings &s) {
        s.NewVBRRoutineCheckBox = true;
        s.FreeFormat = true;
    });
    QTest::newRow("to constant") << vbrOn
                                 << Act([](TLameSettings &s) { s.setBitrateMode(M::Constant); })
                                 << with([](TLameSettings &s) {
                                        s.mode = M::Constant;
                                        s.cbx_Presets = 0;
                                        s.FreeFormat = true;
                                    });
    QTest::newRow("to variable") << vbrOn
                                 << Act([](TLameSettings &s) { s.setBitrateMode(M::Variable); })
                                 << with([](TLameSettings &s) {
                                        s.cbx_Presets = 0;
                                        s.NewVBRRoutineCheckBox = true;
                                    });
    QTest::newRow("to average") << vbrOn
                                << Act([](TLameSettings &s) { s.setBitrateMode(M::Average); })
                                << with([](TLameSettings &s) {
                                       s.mode = M::Average;
                                       s.cbx_Presets = 0;
                                   });

    // The minimum and maximum slots never end up crossed in these rows: the one just set wins and
    // the other follows it. Setting minimum 14 over maximum 10 gives 14 and 14.
    QTest::newRow("min above max raises max")
        << with([](TLameSettings &s) { s.MaxTrackBar = 10; })
        << Act([](TLameSettings &s) { s.setMinTrackBar(14); }) << with([](TLameSettings &s) {
               s.MinTrackBar = 14;
               s.MaxTrackBar = 14;
           });
    QTest::newRow("min below max")
        << TLameSettings{} << Act([](TLameSettings &s) { s.setMinTrackBar(3); })
        << with([](TLameSettings &s) { s.MinTrackBar = 3; });
    QTest::newRow("max below min lowers min, variable")
        << TLameSettings{} << Act([](TLameSettings &s) { s.setMaxTrackBar(10); })
        << with([](TLameSettings &s) {
               s.MinTrackBar = 10;
               s.MaxTrackBar = 10;
           });
    QTest::newRow("variable max below average leaves average")
        << with([](TLameSettings &s) { s.MinTrackBar = 5; })
        << Act([](TLameSettings &s) { s.setMaxTrackBar(10); }) << with([](TLameSettings &s) {
               s.MinTrackBar = 5;
               s.MaxTrackBar = 10;
           });
    // Slot 10 is 96, below the average of 160, so the average becomes half the new maximum, 48.
    // The row before shows that variable mode leaves the average alone.
    QTest::newRow("average max 96 halves average") << with([](TLameSettings &s) {
        s.mode = M::Average;
        s.MinTrackBar = 5;
    }) << Act([](TLameSettings &s) { s.setMaxTrackBar(10); })
                                                   << with([](TLameSettings &s) {
                                                          s.mode = M::Average;
                                                          s.MinTrackBar = 5;
                                                          s.MaxTrackBar = 10;
                                                          s.abrBitrate = 48;
                                                      });
    // Here the default minimum lies above slot 10 and is pulled down. In that case the average is
    // left at 160, so one call adjusts the minimum or the average, not both.
    QTest::newRow("average max 96 below min moves only min")
        << with([](TLameSettings &s) { s.mode = M::Average; })
        << Act([](TLameSettings &s) { s.setMaxTrackBar(10); }) << with([](TLameSettings &s) {
               s.mode = M::Average;
               s.MinTrackBar = 10;
               s.MaxTrackBar = 10;
           });
    // Slot 15 is 192, above the average of 160, so nothing except the maximum changes.
    QTest::newRow("average max above average") << with([](TLameSettings &s) {
        s.mode = M::Average;
        s.MinTrackBar = 5;
    }) << Act([](TLameSettings &s) { s.setMaxTrackBar(15); })
                                               << with([](TLameSettings &s) {
                                                      s.mode = M::Average;
                                                      s.MinTrackBar = 5;
                                                      s.MaxTrackBar = 15;
                                                  });
    // Half of 8 would be 4, below the lower limit of the average bitrate, so the result is held at
    // 8. The row also shows that the adjustment applies in constant mode.
    QTest::newRow("constant max 8 halves average, kept in range") << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.MinTrackBar = 1;
    }) << Act([](TLameSettings &s) { s.setMaxTrackBar(1); }) << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.MinTrackBar = 1;
        s.MaxTrackBar = 1;
        s.abrBitrate = 8;
    });

    // Minimum and maximum slots indexed by preset number; entry 0 is a filler since the loop
    // starts at 1. Preset 3 gives 15 and 16. Each of these presets also sets vbrQuality to 9.
    const int vbrSlots[8][2] = {{0, 0},   {13, 15}, {13, 15}, {15, 16},
                                {15, 16}, {16, 17}, {16, 17}, {15, 16}};
    // The start uses slots 2 and 3, which match no table entry, so a preset that failed to move
    // them would show. The action captures p by value because it runs after this loop has ended.
    for (int p = 1; p <= 7; ++p)
        QTest::addRow("vbr preset %d", p) << with([](TLameSettings &s) {
            s.cbx_Presets = 0;
            s.MinTrackBar = 2;
            s.MaxTrackBar = 3;
        }) << Act([p](TLameSettings &s) { s.setPreset(p); })
                                          << with([&](TLameSettings &s) {
                                                 s.cbx_Presets = p;
                                                 s.MinTrackBar = vbrSlots[p][0];
                                                 s.MaxTrackBar = vbrSlots[p][1];
                                                 s.vbrQuality = 9;
                                             });
    // Minimum slot, maximum slot and average bitrate by preset number, with entry 0 unused.
    // Presets 1 to 7 end at 160, the default, and 8 and 9 raise it to 192 and 256.
    const int abrSlots[10][3] = {{0, 0, 0},     {12, 18, 160}, {1, 4, 160},  {1, 6, 160},
                                 {1, 9, 160},   {1, 11, 160},  {8, 16, 160}, {12, 18, 160},
                                 {13, 18, 192}, {14, 18, 256}};
    for (int p = 1; p <= 9; ++p)
        QTest::addRow("abr preset %d", p) << with([](TLameSettings &s) {
            s.mode = M::Average;
            s.cbx_Presets = 0;
            s.MinTrackBar = 2;
            s.MaxTrackBar = 3;
        }) << Act([p](TLameSettings &s) { s.setPreset(p); })
                                          << with([&](TLameSettings &s) {
                                                 s.mode = M::Average;
                                                 s.cbx_Presets = p;
                                                 s.MinTrackBar = abrSlots[p][0];
                                                 s.MaxTrackBar = abrSlots[p][1];
                                                 s.abrBitrate = abrSlots[p][2];
                                             });
    // In constant mode the preset takes its bitrate from the minimum slot, so choosing it must
    // leave the user's slot where it is.
    QTest::newRow("cbr preset moves nothing") << with([](TLameSettings &s) {
        s.mode = M::Constant;
        s.cbx_Presets = 0;
        s.MinTrackBar = 4;
    }) << Act([](TLameSettings &s) { s.setPreset(1); })
                                              << with([](TLameSettings &s) {
                                                     s.mode = M::Constant;
                                                     s.cbx_Presets = 1;
                                                     s.MinTrackBar = 4;
                                                 });
    QTest::newRow("preset 0 moves nothing")
        << with([](TLameSettings &s) { s.MinTrackBar = 4; })
        << Act([](TLameSettings &s) { s.setPreset(0); }) << with([](TLameSettings &s) {
               s.cbx_Presets = 0;
               s.MinTrackBar = 4;
           });
    // The constant list ends at 1, so 5 becomes 1. The upper bound depends on the mode, as average
    // mode accepts values up to 9.
    QTest::newRow("preset beyond the list is clamped")
        << mode(M::Constant, 0) << Act([](TLameSettings &s) { s.setPreset(5); })
        << mode(M::Constant, 1);

    const TLameSettings filters = with([](TLameSettings &s) {
        s.cbx_HighPassFilter = s.cbx_HighPassWFilter = true;
        s.cbx_LowPassFilter = s.cbx_LowPassWFilter = true;
    });
    // Turning all filters off clears the four filter flags in the settings, not just their effect
    // on the text. Switching back therefore cannot restore them, as the next row shows.
    QTest::newRow("all filters off clears filters")
        << filters << Act([](TLameSettings &s) { s.setAllFiltersOff(true); })
        << with([](TLameSettings &s) { s.cbx_AlleFilterAus = true; });
    QTest::newRow("all filters back on keeps filters cleared")
        << with([](TLameSettings &s) { s.cbx_AlleFilterAus = true; })
        << Act([](TLameSettings &s) { s.setAllFiltersOff(false); }) << TLameSettings{};

    // Four switches that newer builds no longer offer, plus the bit reservoir switch, which is
    // dropped for multi-thread builds alone. The three rows below separate these cases.
    const TLameSettings oldSwitches = with([](TLameSettings &s) {
        s.cbx_MP3SwitchShortblocks = true;
        s.cbx_AlleFilterAus = true;
        s.SchalterZ = true;
        s.cbx_SwitchX = 4;
        s.cbx_MP3SwitchBitSave = true;
    });
    QTest::newRow("old build keeps switches")
        << oldSwitches << Act([](TLameSettings &s) { s.applyLameVersion(oldBuild()); })
        << oldSwitches;
    QTest::newRow("new generation drops old switches")
        << oldSwitches << Act([](TLameSettings &s) { s.applyLameVersion(newBuild()); })
        << with([](TLameSettings &s) { s.cbx_MP3SwitchBitSave = true; });
    QTest::newRow("multi-thread drops bit reservoir switch")
        << oldSwitches << Act([](TLameSettings &s) { s.applyLameVersion(multiThreadBuild()); })
        << TLameSettings{};
}

void TestLameSettings::rules() {
    QFETCH(TLameSettings, start);
    QFETCH(std::function<void(TLameSettings &)>, action);
    QFETCH(TLameSettings, expected);
    // QFETCH made a local copy of the start value, so the action changes that copy and leaves the
    // row data untouched.
    action(start);
    // Compared first because a text mismatch prints both field lists, while a failed operator==
    // says only that something differs.
    QCOMPARE(describe(start), describe(expected));
    QVERIFY(start == expected);
}

void TestLameSettings::controlState_data() {
    QTest::addColumn<TLameSettings>("settings");
    QTest::addColumn<TLameVersion>("version");
    QTest::addColumn<QStringList>("off");
    QTest::addColumn<QString>("caption");
    using M = LameBitrateMode;
    // A variable preset fixes both slots, the quality slider and the new-routine choice, so those
    // controls are off. MinBitrateIgnore stays available, and the width boxes are off because
    // their filters are.
    QTest::newRow("defaults: vbr preset")
        << TLameSettings{} << oldBuild()
        << QStringList{"MinTrackBar",         "MaxTrackBar",           "VBRABRTrackBar",
                       "cbx_LameQual",        "NewVBRRoutineCheckBox", "FreeFormat",
                       "cbx_HighPassWFilter", "cbx_LowPassWFilter"}
        << "4 Qualität";
    QTest::newRow("vbr no preset")
        << mode(M::Variable, 0) << oldBuild()
        << QStringList{"FreeFormat", "cbx_HighPassWFilter", "cbx_LowPassWFilter"} << "4 Qualität";
    QTest::newRow("cbr no preset")
        << mode(M::Constant, 0) << oldBuild()
        << QStringList{"max hidden",       "vbrabr hidden",       "NewVBRRoutineCheckBox",
                       "MinBitrateIgnore", "cbx_HighPassWFilter", "cbx_LowPassWFilter"}
        << "";
    // MinTrackBar stays enabled under the constant preset, since --preset cbr takes its number
    // from it. Average preset 1 keeps VBRABRTrackBar for the same reason, while named preset 2
    // disables it.
    QTest::newRow("cbr preset") << mode(M::Constant, 1) << oldBuild()
                                << QStringList{"max hidden",        "vbrabr hidden",
                                               "cbx_LameQual",      "NewVBRRoutineCheckBox",
                                               "MinBitrateIgnore",  "cbx_HighPassWFilter",
                                               "cbx_LowPassWFilter"}
                                << "";
    QTest::newRow("abr no preset") << mode(M::Average, 0) << oldBuild()
                                   << QStringList{"NewVBRRoutineCheckBox", "FreeFormat",
                                                  "cbx_HighPassWFilter", "cbx_LowPassWFilter"}
                                   << "Ø 160 kbps";
    QTest::newRow("abr preset 1") << mode(M::Average, 1) << oldBuild()
                                  << QStringList{"MinTrackBar",       "MaxTrackBar",
                                                 "cbx_LameQual",      "NewVBRRoutineCheckBox",
                                                 "FreeFormat",        "cbx_HighPassWFilter",
                                                 "cbx_LowPassWFilter"}
                                  << "Ø 160 kbps";
    QTest::newRow("abr preset 2") << mode(M::Average, 2) << oldBuild()
                                  << QStringList{"MinTrackBar",           "MaxTrackBar",
                                                 "VBRABRTrackBar",        "cbx_LameQual",
                                                 "NewVBRRoutineCheckBox", "FreeFormat",
                                                 "cbx_HighPassWFilter",   "cbx_LowPassWFilter"}
                                  << "Ø 160 kbps";
    QTest::newRow("filters on, widths available") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.cbx_HighPassFilter = s.cbx_LowPassFilter = true;
    }) << oldBuild() << QStringList{"FreeFormat"} << "4 Qualität";
    // cbx_AlleFilterAus disables both filter groups and also the high-pass width, although
    // cbx_HighPassFilter is set.
    QTest::newRow("all filters off") << with([](TLameSettings &s) {
        s.cbx_Presets = 0;
        s.cbx_AlleFilterAus = true;
        s.cbx_HighPassFilter = true;
    }) << oldBuild()
                                     << QStringList{"FreeFormat", "highPassGroup",
                                                    "cbx_HighPassWFilter", "lowPassGroup",
                                                    "cbx_LowPassWFilter"}
                                     << "4 Qualität";
    QTest::newRow("new generation")
        << with([](TLameSettings &s) {
               s.cbx_Presets = 0;
               s.cbx_AlleFilterAus = true; // not offered, so it holds the filters back no more
           })
        << newBuild()
        << QStringList{"FreeFormat",        "cbx_HighPassWFilter",      "cbx_LowPassWFilter",
                       "cbx_AlleFilterAus", "cbx_MP3SwitchShortblocks", "cbx_SwitchX",
                       "SchalterZ"}
        << "4 Qualität";
    QTest::newRow("multi-thread")
        << mode(M::Variable, 0) << multiThreadBuild()
        << QStringList{"FreeFormat",        "cbx_HighPassWFilter",      "cbx_LowPassWFilter",
                       "cbx_AlleFilterAus", "cbx_MP3SwitchShortblocks", "cbx_SwitchX",
                       "SchalterZ",         "cbx_MP3SwitchBitSave"}
        << "4 Qualität";
}

void TestLameSettings::controlState() {
    QFETCH(TLameSettings, settings);
    QFETCH(TLameVersion, version);
    QFETCH(QStringList, off);
    QFETCH(QString, caption);
    const TLameControlState c = lameControlState(settings, version);
    QCOMPARE(offControls(c), off);
    QCOMPARE(c.vbrAbrCaption, caption);
    // One slider serves two modes with different ranges: a bitrate from 8 to 320 in average mode
    // and a quality from 0 to 9 in variable mode. Constant mode hides it, so its range is not
    // checked there.
    if (settings.mode == LameBitrateMode::Average) {
        QCOMPARE(c.vbrAbrMinimum, 8);
        QCOMPARE(c.vbrAbrMaximum, 320);
    } else if (settings.mode == LameBitrateMode::Variable) {
        QCOMPARE(c.vbrAbrMinimum, 0);
        QCOMPARE(c.vbrAbrMaximum, 9);
    }
}

void TestLameSettings::decodeSwitches_data() {
    QTest::addColumn<TLameSettings>("settings");
    QTest::addColumn<TLameVersion>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << TLameSettings{} << oldBuild() << "--decode ";
    QTest::newRow("multi-thread") << TLameSettings{} << multiThreadBuild()
                                  << "--nores --mt --decode ";
    // Pins the order: the multi-thread switches, then -t, then -x, with --decode last.
    // chk_MP3NoHeaderWrite gives -t here just as it does for encoding.
    QTest::newRow("raw, swapped") << with([](TLameSettings &s) {
        s.chk_MP3NoHeaderWrite = true;
        s.SwapByteCheckBox = true;
    }) << multiThreadBuild() << "--nores --mt -t -x --decode ";
    QTest::newRow("swap only") << with([](TLameSettings &s) { s.SwapByteCheckBox = true; })
                               << oldBuild() << "-x --decode ";
}

void TestLameSettings::decodeSwitches() {
    QFETCH(TLameSettings, settings);
    QFETCH(TLameVersion, version);
    QFETCH(QString, expected);
    QCOMPARE(lameDecodeSwitches(settings, version), expected);
}

void TestLameSettings::realLameAcceptsText_data() {
    QTest::addColumn<TLameSettings>("settings");
    QTest::newRow("defaults") << TLameSettings{};
    // Uses the setters, so the rules apply. Switching to constant resets the preset to 0, and slot
    // 15 then leads to -b 192 instead of --preset cbr 192.
    QTest::newRow("cbr 192") << with([](TLameSettings &s) {
        s.setBitrateMode(LameBitrateMode::Constant);
        s.setMinTrackBar(15);
    });
    QTest::newRow("vbr no preset, extras") << with([](TLameSettings &s) {
        s.setPreset(0);
        s.cbx_replaygain = 2;
        s.cbx_ResampeFRQ = 8;
        s.cbx_MP3SwitchCRC = true;
    });
    QTest::newRow("abr preset phone") << with([](TLameSettings &s) {
        // The mode has to be set before the preset. Reversed, the mode switch would reset the
        // preset to 0 and the row would no longer exercise --preset phone.
        s.setBitrateMode(LameBitrateMode::Average);
        s.setPreset(2);
    });
}

void TestLameSettings::realLameAcceptsText() {
    QFETCH(TLameSettings, settings);
    const QString lame = QStringLiteral("/usr/bin/lame");
    // A missing lame skips the row, but a missing sox fails it, since the tone below is created
    // under QVERIFY.
    if (!QFileInfo(lame).isExecutable())
        QSKIP("lame is not installed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString in = dir.filePath("in.wav");
    const QString out = dir.filePath("out.mp3");
    QVERIFY(
        AudioFixtures::run("sox", {"-n", "-r", "44100", "-c", "2", in, "synth", "1", "sine", "440"})
            .ok);

    QStringList summary;
    // Built for a new-generation version whatever the installed lame is, so the encoder has to
    // accept that set of switches.
    const QString text = Get_LAME_Parameter(settings, newBuild(), summary);
    // splitCommand breaks the text at spaces and drops the trailing one, so no empty argument
    // reaches lame. The file names are added afterwards as separate items, which keeps a path with
    // spaces in one piece.
    const QStringList args = QProcess::splitCommand(text) + QStringList{in, out};
    const AudioFixtures::ProcessResult r = AudioFixtures::run(lame, args);
    QVERIFY2(r.ok, qPrintable(text + "\n" + QString::fromLocal8Bit(r.err)));
    // Complaints about options are searched for even after a successful exit. The first letter is
    // left out so that "Unknown" and "unknown" both match.
    QVERIFY2(!r.err.contains("nrecognized") && !r.err.contains("nknown"), r.err.constData());
    // Guards against an output file that exists but holds next to no audio. At 192 kbit/s, one
    // second comes to about 24,000 bytes.
    QVERIFY(QFileInfo(out).size() > 1000);
}

void TestLameSettings::versionFromInstalledLame() {
    QTemporaryDir plugins; // empty: the lame on PATH is found
    QVERIFY(plugins.isValid());
    // The trailing slash is added because QTemporaryDir::path() returns the directory without one.
    const TLameInstallation lame = TLameInstallation::find(plugins.path() + "/");
    if (!lame.installed())
        QSKIP("lame is not installed");
    const TLameVersion v = TLameVersion::from(lame);
    QCOMPARE(v.major, lame.probe.major);
    QCOMPARE(v.minor, lame.probe.minor);
    QCOMPARE(v.versionText, lame.probe.versionText);
    // Restates the rule for the flag: 3.98 and 3.100 count as new generation, 3.97 does not, and
    // neither does any other major version.
    QCOMPARE(v.newGeneration, v.major == 3 && v.minor > 97);
    QCOMPARE(v.multiThread, lame.multiThread);
    QVERIFY(!v.versionText.isEmpty());
}

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLameSettings)
#include "tst_lamesettings.moc"
