/*
 * Checks how profiles are saved to and loaded from INI files, and which LAME switch text a loaded
 * profile leads to. Two builders supply the data: one gives the result of loading an empty
 * profile, the other a profile with deliberately unusual values. Tests with files go through
 * SaveProfil and LoadProfil in a temporary folder and look at what a RecordingPrompter collected,
 * while tests of single values parse bytes in memory and call readProfil. Loading fills an
 * existing TProfil, so what it held beforehand matters: values that a file does not supply may
 * stay as they were. Saving likewise merges into an existing file, which is why some tests save
 * twice or remove the target first.
 */
#include "core/inifile.h"
#include "core/ordnerverwaltung.h"
#include "encoding/profile.h"
#include "support/inikeyroundtrip.h"
#include "support/recordingprompter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

// Lets TProfil be a column type in the data tables, as loadedValues_data needs. The macro has to
// stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(TProfil)

namespace {

// QVERIFY leaves only the function it stands in, so a failed open marks the test as failed but the
// caller carries on. The destructor of f closes the file, so the bytes are on disk before the
// caller loads it.
void writeFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// QVERIFY contains a plain return and cannot be used in a function with a result. A file that
// cannot be opened therefore reads as empty, and the startsWith check of the caller then fails.
QByteArray readFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What an empty profile gives when loaded over a freshly started dialog.
TProfil emptyProfileResult() {
    // The numbers are positions, not final values: slider 10 stands for 96 kbit/s and 18 for 320,
    // channel mode 2 is "Joint Stereo" and quality 2 is "Gute Qualität, Standard". emptyProfile
    // checks these translations.
    TProfil p;
    p.lame.mode = LameBitrateMode::Constant;
    p.lame.MinTrackBar = 10;
    p.lame.MaxTrackBar = 18;
    p.lame.cbx_Presets = 0;
    p.lame.cbx_KlangMode = 2;
    p.lame.cbx_LameQual = 2;
    // Written out so that 0 is expected for a missing filter value, whatever TLameSettings starts
    // with.
    p.lame.highPassFrequency = p.lame.highPassWidth = p.lame.lowPassFrequency =
        p.lame.lowPassWidth = 0;
    return p;
}

// Lets a data row name just what its file changes against the empty profile; everything else is
// then checked for being left alone. The change works on a fresh copy, so rows cannot influence
// one another.
TProfil emptyWith(const std::function<void(TProfil &)> &change) {
    TProfil p = emptyProfileResult();
    change(p);
    return p;
}

// Every field away from its default; the bitrate mode is chosen per case.
TProfil changedProfile(LameBitrateMode mode) {
    TProfil p;
    TLameSettings &s = p.lame;
    s.mode = mode;
    // Both sliders stay within 1..18 with the minimum below the maximum. Other values would be
    // corrected on loading and the round trip would no longer return what was saved.
    s.MinTrackBar = 7;
    s.MaxTrackBar = 16;
    // This and the average bitrate are set whatever the mode, though a save stores just the one
    // that belongs to the mode. roundTrip adjusts its expectation for the other.
    s.vbrQuality = 2;
    s.abrBitrate = 112;
    // Has to stay at "Kein Preset": a preset moves the sliders on loading, as UsePreset=3 does in
    // loadedValues_data, and 7 and 16 would not come back.
    s.cbx_Presets = 0;
    s.cbx_KlangMode = 3;
    s.cbx_LameQual = 4;
    s.NewVBRRoutineCheckBox = true;
    s.MinBitrateIgnore = true;
    s.FreeFormat = true;
    s.cbx_ResampeFRQ = 3;
    s.cbx_HighPassFilter = true;
    s.highPassFrequency = 120;
    s.cbx_HighPassWFilter = true;
    s.highPassWidth = 30;
    s.cbx_LowPassFilter = true;
    s.lowPassFrequency = 16000;
    s.cbx_LowPassWFilter = true;
    s.lowPassWidth = 900;
    s.cbx_AlleFilterAus = false; // on, it would switch the four filters off
    s.cbx_MP3SwitchShortblocks = true;
    s.cbx_MP3SwitchBitSave = true;
    s.cbx_SwitchX = 5;
    s.SchalterY = true;
    s.SchalterZ = true;
    s.cbx_MP3SwitchCopyrigth = true;
    s.cbx_MP3SwitchCRC = true;
    s.cbx_MP3SwitchISO = true;
    s.cbx_MP3SwitchisCopy = true;
    s.chk_MP3NoHeaderWrite = true;
    s.SwapByteCheckBox = true;
    s.cbx_noams = 2;
    s.cbx_replaygain = 1;
    s.chk_TempMask = true;
    s.ExpertLAMEGroupBox = true;
    // Inner quotes, spaces and umlauts test that the text gets through the INI format and its
    // character encoding unchanged.
    s.ExpertLAMEEdit = "--noreplaygain -k \"x y\" äöü";

    TNormalizeSettings &n = p.norm;
    n.cbx_Norm = true;
    n.NormProzent = 91;
    n.LautstaerkeUeber = true;
    n.NormUeberProzent = 120;
    n.UseMp3Gain = true;
    n.Gain_NormNormal = true;
    n.Gain_NormTrack = false;
    n.Gain_NormAlbum = true;
    // A negative number, so that the sign has to survive the file as well.
    n.Gain_NormNormalKonst = -3;
    // Needs a fractional part, since roundTrip checks the decimal separator in the file with it.
    n.Gain_ManualValue = 92.5;
    n.GainTimeDate = true;
    n.GainNoCliping = true;
    n.GainWriteTemp = true;
    n.GainTagNoSave = true;
    n.GainTagNoCalc = true;
    n.NormCheckBoxUerbschr = true;
    n.OverWriteName = "Sicherung";

    // Filled by position: switch and seconds for the first cut, then switch and seconds for the
    // second. The differing 4 and 7 reveal a mix-up of the two.
    p.cut = {true, 4, true, 7};
    p.eraseFilesAfterEncode = true;
    return p;
}

} // namespace

// Qt Test runs the private slots as tests; a slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row. A failed QVERIFY or QCOMPARE ends the
// current run of the slot, so checks with a more telling message stand before broader ones.
class TestProfile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void keysInFileOrder();
    void everyWrittenKeyIsReadBack_data();
    void everyWrittenKeyIsReadBack();
    void emptyProfile_data();
    void emptyProfile();
    void loadedValues_data();
    void loadedValues();
    void vbrAndAbrKeptOutsideTheirMode();
    void mp3GainNotInstalled_data();
    void mp3GainNotInstalled();
    void unknownContentKept();
    void staleModeValueRemoved();
    void switchText_data();
    void switchText();
    void unreadableFile();
    void unwritableFolder();
    void labelAndFolder();
    void autoProfile_data();
    void autoProfile();
};

// The mode travels as int, a type Qt's metatype system already knows, so the enum needs no
// declaration of its own. everyWrittenKeyIsReadBack uses the same rows.
void TestProfile::roundTrip_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("constant") << int(LameBitrateMode::Constant);
    QTest::newRow("variable") << int(LameBitrateMode::Variable);
    QTest::newRow("average") << int(LameBitrateMode::Average);
}

// Saves a profile, loads it into a fresh TProfil and compares the two, then opens the file itself
// to check what was stored. The second step is needed because a writer and a reader with the same
// mistake would still agree with each other.
void TestProfile::roundTrip() {
    QFETCH(int, mode);
    const auto m = LameBitrateMode(mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("runde.zvs");
    const TProfil saved = changedProfile(m);
    RecordingPrompter prompter;
    QVERIFY(SaveProfil(path, saved, prompter));

    // Starts from the defaults, so a field that the file does not supply shows up as its default
    // and not as the saved value.
    TProfil loaded;
    QVERIFY(LoadProfil(path, loaded, true, prompter));
    QVERIFY(prompter.shown.isEmpty());

    TProfil expected = saved;
    // The slider of the other modes is not stored; the dialog keeps what it held.
    if (m != LameBitrateMode::Variable)
        expected.lame.vbrQuality = TLameSettings{}.vbrQuality;
    // In constant mode both corrections apply, and the saved 2 and 112 give way to the defaults.
    // In average mode 112 stays and just the quality is put back; in variable mode it is the other
    // way round.
    if (m != LameBitrateMode::Average)
        expected.lame.abrBitrate = TLameSettings{}.abrBitrate;
    // QCOMPARE prints both values on failure, while QVERIFY on == reports merely that the
    // expression was false. The fields compared singly come first for that reason; the comparison
    // of the whole profile closes the gaps.
    QCOMPARE(loaded.lame.mode, expected.lame.mode);
    QCOMPARE(loaded.lame.ExpertLAMEEdit, expected.lame.ExpertLAMEEdit);
    QCOMPARE(loaded.norm.Gain_ManualValue, expected.norm.Gain_ManualValue);
    QVERIFY(loaded.lame == expected.lame);
    QVERIFY(loaded.norm == expected.norm);
    QVERIFY(loaded.cut == expected.cut);
    QVERIFY(loaded == expected);

    const IniFile ini = [&] {
        IniFile f;
        f.load(path);
        return f;
    }();
    // The key itself has to be absent outside its mode, not just hold some neutral value.
    QCOMPARE(ini.contains("TAB1", "VBRV"), m == LameBitrateMode::Variable);
    QCOMPARE(ini.contains("TAB1", "ABRV"), m == LameBitrateMode::Average);
    // Saving writes a decimal comma; loading takes a point too, as loadedValues_data shows.
    QCOMPARE(ini.readString("TAB3", "Gain_ManualValue"), QString("92,5"));
}

// Writes into an empty IniFile, so the order found is the one in which writeProfil sets its keys.
// Variable mode is the reason why VBRV is listed and ABRV is not.
void TestProfile::keysInFileOrder() {
    IniFile ini;
    writeProfil(ini, changedProfile(LameBitrateMode::Variable));
    QCOMPARE(ini.sections(), QStringList({"TAB1", "TAB2", "TAB3", "TAB4"}));
    QCOMPARE(ini.keys("TAB1"),
             QStringList({"ConstBit", "MinBit", "MaxBit", "Mode", "Quali", "UsePreset", "VBR",
                          "VBRV", "ABR", "VBRRoutine", "StarkMinBitrate", "CBRFreeFormat",
                          "LAMECommandLineEnabled", "LAMECommandLine"}));
    QCOMPARE(ini.keys("TAB2"),
             QStringList({"Ausgabefrequenz", "HPF", "HPF_Value", "HPFW", "HPFW_Value", "LPF",
                          "LPF_Value", "LPFW", "LPFW_Value", "FilterOFF", "NoShortBlock", "BITRes",
                          "SwitchX", "SwitchY", "SwitchZ"}));
    // The names are the file format and must match letter for letter, "Coypright" included; a
    // renamed key would no longer find the values in existing profiles. The sections do not follow
    // the structures: CRC and TempMask belong to p.lame, Gain_ManualValue to p.norm.
    QCOMPARE(ini.keys("TAB3"), QStringList({"Coypright",
                                            "CRC",
                                            "MPGISO",
                                            "IsCopy",
                                            "HeaderInfo",
                                            "SwapBytes",
                                            "Normalisieren",
                                            "NormProzent",
                                            "NormUeber",
                                            "NormUeberProzent",
                                            "UseMp3Gain",
                                            "Gain_NormNormal",
                                            "Gain_NormTrack",
                                            "Gain_NormAlbum",
                                            "Gain_NormNormalKonst",
                                            "Gain_ManualValue",
                                            "GainTimeDate",
                                            "GainNoCliping",
                                            "GainWriteTemp",
                                            "GainTagNoSave",
                                            "GainTagNoCalc",
                                            "OverWrite",
                                            "OverWriteName",
                                            "EnabledBeginCut",
                                            "BeginCutSek",
                                            "EnabledEndCut",
                                            "EndCutSek",
                                            "AMS_Optimize",
                                            "ReplayGain",
                                            "TempMask"}));
    QCOMPARE(ini.keys("TAB4"), QStringList({"EraseFilesAfterEncode"}));
}

void TestProfile::everyWrittenKeyIsReadBack_data() {
    roundTrip_data();
}

// The saved profile comes back unchanged through a load, and so does every key in it.
void TestProfile::everyWrittenKeyIsReadBack() {
    // Works in two stages: the untouched file must come back whole, then the shared helper
    // examines the keys one by one. The helper gets the load and save cycle as a function and
    // needs to know nothing about profiles.
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("basis.zvs");
    RecordingPrompter prompter;
    QVERIFY(SaveProfil(path, changedProfile(LameBitrateMode(mode)), prompter));
    IniFile written;
    QCOMPARE(written.load(path), IniFile::LoadStatus::Ok);

    const IniPassThrough passThrough = [&](const IniFile &file) {
        const QString from = dir.filePath("von.zvs");
        const QString to = dir.filePath("nach.zvs");
        // SaveProfil keeps foreign content of an existing file. Without the removal, a key left
        // from the previous pass could look as if it had been read and written back.
        QFile::remove(to);
        TProfil p;
        // Stays empty when one of the three steps fails, so a failure shows up as a difference in
        // the comparison.
        IniFile saved;
        if (file.save(from) && LoadProfil(from, p, true, prompter) && SaveProfil(to, p, prompter))
            saved.load(to);
        return saved;
    };
    // Compares the full text, so the order of sections and keys counts too.
    QCOMPARE(passThrough(written).serialize(), written.serialize());

    const auto skip = [](const QString &, const QString &key) {
        // The three mode switches name one mode together: one of them changed alone gives
        // a contradicting file. They came back unchanged above.
        return QStringList{"ConstBit", "VBR", "ABR"}.contains(key);
    };
    int checked = 0;
    checkEveryKeyComesBack(written, passThrough, skip, checked);
    // A failed check inside the helper returns just from the helper. Without this query the test
    // would go on and add misleading follow-up failures.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(prompter.shown.isEmpty());
    // Guards against a run that passes because hardly anything was checked. In variable mode
    // keysInFileOrder lists 14 + 15 + 30 + 1 = 60 keys; less the three skipped, 57 remain, just
    // above the limit.
    QVERIFY2(checked >= 55, qPrintable(QString::number(checked)));
}

void TestProfile::emptyProfile_data() {
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    // Content is empty both for the missing and for the empty file, so a column of its own has to
    // tell them apart.
    QTest::addColumn<bool>("create");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("empty file") << QByteArray() << true;
    // MinBit stands in the wrong section here; if the section were disregarded, the slider would
    // come out as 3 and not 10.
    QTest::newRow("only foreign sections") << QByteArray("[Anderes]\nMinBit=3\n") << true;
    QTest::newRow("empty sections") << QByteArray("[TAB1]\n[TAB2]\n[TAB3]\n[TAB4]\n") << true;
}

// A missing file counts as a successful load of an empty profile and shows no message. That
// differs from a path that exists but cannot be read, see unreadableFile.
void TestProfile::emptyProfile() {
    QFETCH(QByteArray, content);
    QFETCH(bool, create);
    QTemporaryDir dir;
    const QString path = dir.filePath("leer.zvs");
    if (create)
        writeFile(path, content);
    TProfil p;
    RecordingPrompter prompter;
    QVERIFY(LoadProfil(path, p, true, prompter));
    QVERIFY(prompter.shown.isEmpty());
    QCOMPARE(lameBitrate(p.lame.MinTrackBar), 96);
    QCOMPARE(lameBitrate(p.lame.MaxTrackBar), 320);
    QCOMPARE(lameChannelModeTexts().at(p.lame.cbx_KlangMode), QString("Joint Stereo"));
    QCOMPARE(lameQualityTexts().at(p.lame.cbx_LameQual), QString("Gute Qualität, Standard"));
    QCOMPARE(lamePresetTexts(p.lame.mode).at(p.lame.cbx_Presets), QString("Kein Preset"));
    QVERIFY(p == emptyProfileResult());
    // emptyProfileResult takes these two values from TProfil itself, so a changed default would
    // alter both sides of the comparison above unnoticed. The literals pin them down.
    QCOMPARE(p.norm.OverWriteName, QString("_Normalisiert"));
    QCOMPARE(p.norm.Gain_ManualValue, 89.0);
}

void TestProfile::loadedValues_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<TProfil>("expected");

    // A number has to be valid as a whole: "9x" does not count as 9, nor "1.5" as 1. MinBit=abc
    // gives slider 10, and the empty MaxBit gives 18, just as if the keys were missing.
    QTest::newRow("unparseable numbers read as defaults")
        << QByteArray("[TAB1]\nMinBit=abc\nMaxBit=\nMode=zwei\n[TAB3]\nNormProzent=9x\n"
                      "BeginCutSek=1.5\nGain_ManualValue=viel\n")
        << emptyProfileResult();
    QTest::newRow("unparseable flags read as defaults")
        << QByteArray("[TAB1]\nConstBit=ja\nVBR=nein\n[TAB3]\nGain_NormTrack=x\nCRC=\n")
        << emptyProfileResult();
    // An index outside its list is dropped in favour of the default, not moved to the nearest
    // entry: Mode=9 gives 2. The sliders behave differently and are clamped.
    QTest::newRow("indexes outside their lists read as defaults")
        << QByteArray("[TAB1]\nMode=9\nQuali=-1\n[TAB2]\nAusgabefrequenz=99\nSwitchX=8\n"
                      "[TAB3]\nAMS_Optimize=50\nReplayGain=-4\n")
        << emptyProfileResult();
    QTest::newRow("decimal comma and point")
        << QByteArray("[TAB3]\nGain_ManualValue=85,5\n")
        << emptyWith([](TProfil &p) { p.norm.Gain_ManualValue = 85.5; });
    QTest::newRow("decimal point")
        << QByteArray("[TAB3]\nGain_ManualValue=101.25\n")
        << emptyWith([](TProfil &p) { p.norm.Gain_ManualValue = 101.25; });
    // The test is for non-zero, not for 1: both -1 and 2 switch their flag on.
    QTest::newRow("any non-zero number is true")
        << QByteArray("[TAB3]\nCRC=-1\nTempMask=2\n[TAB4]\nEraseFilesAfterEncode=1\n")
        << emptyWith([](TProfil &p) {
               p.lame.cbx_MP3SwitchCRC = true;
               p.lame.chk_TempMask = true;
               p.eraseFilesAfterEncode = true;
           });
    QTest::newRow("keys and sections ignore letter case")
        << QByteArray("[tab1]\nminbit=5\nmaxbit=17\n") << emptyWith([](TProfil &p) {
               p.lame.MinTrackBar = 5;
               p.lame.MaxTrackBar = 17;
           });
    // MinBit=0 becomes 1 and MaxBit=40 becomes 18. The latter equals the value of the empty
    // profile, so just the minimum appears as a change.
    QTest::newRow("sliders outside 1..18 are clamped")
        << QByteArray("[TAB1]\nMinBit=0\nMaxBit=40\n")
        << emptyWith([](TProfil &p) { p.lame.MinTrackBar = 1; });
    // The maximum of 15 pulls the minimum down from 17 to 15, so the result depends on the order
    // in which the two sliders are set.
    QTest::newRow("minimum above maximum: the maximum set later wins")
        << QByteArray("[TAB1]\nMinBit=17\nMaxBit=15\n") << emptyWith([](TProfil &p) {
               p.lame.MinTrackBar = 15;
               p.lame.MaxTrackBar = 15;
           });
    QTest::newRow("variable mode with its quality")
        << QByteArray("[TAB1]\nConstBit=0\nMinBit=12\nVBR=1\nVBRV=7\nVBRRoutine=1\n")
        << emptyWith([](TProfil &p) {
               p.lame.mode = LameBitrateMode::Variable;
               p.lame.MinTrackBar = 12;
               p.lame.vbrQuality = 7;
               p.lame.NewVBRRoutineCheckBox = true;
           });
    QTest::newRow("variable quality is clamped to 0..9")
        << QByteArray("[TAB1]\nConstBit=0\nVBR=1\nVBRV=12\n") << emptyWith([](TProfil &p) {
               p.lame.mode = LameBitrateMode::Variable;
               p.lame.vbrQuality = 9;
           });
    QTest::newRow("average mode: missing average reads 168")
        << QByteArray("[TAB1]\nConstBit=0\nABR=1\n") << emptyWith([](TProfil &p) {
               p.lame.mode = LameBitrateMode::Average;
               p.lame.abrBitrate = 168;
           });
    // With the three switches on, ABR decides, being the last of ConstBit, VBR and ABR to be
    // evaluated. Another order of reading would choose another mode for the same file.
    QTest::newRow("the last mode key that is set wins")
        << QByteArray("[TAB1]\nConstBit=1\nVBR=1\nABR=1\nABRV=224\n") << emptyWith([](TProfil &p) {
               p.lame.mode = LameBitrateMode::Average;
               p.lame.abrBitrate = 224;
           });
    // The values 2, 4 and 1 from the file lose against the preset, which puts the sliders at 15
    // and 16 and the quality at 9. Applying the preset before the mode or reading the quality last
    // would change this result.
    QTest::newRow("preset applied after the mode sets its sliders")
        << QByteArray("[TAB1]\nConstBit=0\nMinBit=2\nMaxBit=4\nUsePreset=3\nVBR=1\nVBRV=1\n")
        << emptyWith([](TProfil &p) {
               p.lame.mode = LameBitrateMode::Variable;
               p.lame.cbx_Presets = 3;
               p.lame.MinTrackBar = 15;
               p.lame.MaxTrackBar = 16;
               p.lame.vbrQuality = 9; // the preset rules run again after the quality
           });
    // Position 5 turns into 1 in constant mode and not into 0, "Kein Preset"; the sliders keep
    // their values of 10 and 18.
    QTest::newRow("preset index beyond the mode's list")
        << QByteArray("[TAB1]\nUsePreset=5\n")
        << emptyWith([](TProfil &p) { p.lame.cbx_Presets = 1; });
    // HPF=1 and LPF=1 lose against FilterOFF=1, but the frequencies 80 and 17000 are still loaded.
    // The collective switch thus affects the check boxes and not the numbers.
    QTest::newRow("all filters off switches the filters off")
        << QByteArray("[TAB2]\nHPF=1\nHPF_Value=80\nLPF=1\nLPF_Value=17000\nFilterOFF=1\n")
        << emptyWith([](TProfil &p) {
               p.lame.highPassFrequency = 80;
               p.lame.lowPassFrequency = 17000;
               p.lame.cbx_AlleFilterAus = true;
           });
    QTest::newRow("switches read after the mode keep their values")
        << QByteArray("[TAB1]\nVBRRoutine=1\nCBRFreeFormat=1\n") << emptyWith([](TProfil &p) {
               p.lame.NewVBRRoutineCheckBox = true;
               p.lame.FreeFormat = true;
           });
    // changedProfile leaves ATH alone and keysInFileOrder lists no such key, so the round trips do
    // not cover it; this row does.
    QTest::newRow("companion's ATH is read")
        << QByteArray("[TAB2]\nATH=3\n") << emptyWith([](TProfil &p) { p.ATH = 3; });
    // The bytes fc, f6 and df are ü, ö and ß in Latin-1 and not valid UTF-8 in this place. The
    // literal is split before the "e" because that is a hex digit too and would otherwise become
    // part of the \xdf escape.
    QTest::newRow("Latin-1 file")
        << QByteArray("[TAB1]\nLAMECommandLine=--ta \"M\xfcller\"\n[TAB3]\nOverWriteName=Gr\xf6\xdf"
                      "e\n")
        << emptyWith([](TProfil &p) {
               p.lame.ExpertLAMEEdit = QString::fromUtf8("--ta \"Müller\"");
               p.norm.OverWriteName = QString::fromUtf8("Größe");
           });
}

// Parses the bytes in memory, so no file is involved. The single fields come first because a
// failure then names the value; the comparisons of whole structures catch side effects on fields
// that a row does not mention.
void TestProfile::loadedValues() {
    QFETCH(QByteArray, content);
    QFETCH(TProfil, expected);
    TProfil p;
    readProfil(IniFile::parse(content), p, true);
    QCOMPARE(int(p.lame.mode), int(expected.lame.mode));
    QCOMPARE(p.lame.MinTrackBar, expected.lame.MinTrackBar);
    QCOMPARE(p.lame.MaxTrackBar, expected.lame.MaxTrackBar);
    QCOMPARE(p.lame.cbx_Presets, expected.lame.cbx_Presets);
    QCOMPARE(p.lame.vbrQuality, expected.lame.vbrQuality);
    QCOMPARE(p.lame.abrBitrate, expected.lame.abrBitrate);
    QCOMPARE(p.lame.ExpertLAMEEdit, expected.lame.ExpertLAMEEdit);
    QCOMPARE(p.norm.Gain_ManualValue, expected.norm.Gain_ManualValue);
    QCOMPARE(p.norm.OverWriteName, expected.norm.OverWriteName);
    QVERIFY(p.lame == expected.lame);
    QVERIFY(p.norm == expected.norm);
    QVERIFY(p == expected);
}

// Starts with 7 and 200 so that three outcomes can be told apart: values kept, values taken from
// the file (1 and 64), or a reset to the defaults. Only the first is right in constant mode.
void TestProfile::vbrAndAbrKeptOutsideTheirMode() {
    TProfil p;
    p.lame.vbrQuality = 7;
    p.lame.abrBitrate = 200;
    // A constant profile, with values of the other modes that must not be read.
    readProfil(IniFile::parse("[TAB1]\nConstBit=1\nVBR=0\nVBRV=1\nABR=0\nABRV=64\n"), p, true);
    QCOMPARE(int(p.lame.mode), int(LameBitrateMode::Constant));
    QCOMPARE(p.lame.vbrQuality, 7);
    QCOMPARE(p.lame.abrBitrate, 200);
}

void TestProfile::mp3GainNotInstalled_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("expected");
    QTest::newRow("installed, on") << QByteArray("[TAB3]\nUseMp3Gain=1\n") << true << true;
    // The profile asks for Mp3Gain, but without the program the setting has to end up off.
    QTest::newRow("not installed, on") << QByteArray("[TAB3]\nUseMp3Gain=1\n") << false << false;
    QTest::newRow("installed, off") << QByteArray("[TAB3]\nUseMp3Gain=0\n") << true << false;
}

void TestProfile::mp3GainNotInstalled() {
    QFETCH(QByteArray, content);
    QFETCH(bool, installed);
    QFETCH(bool, expected);
    TProfil p;
    // Starts switched on, so the rows expecting false prove that loading actively clears the flag.
    p.norm.UseMp3Gain = true;
    readProfil(IniFile::parse(content), p, installed);
    QCOMPARE(p.norm.UseMp3Gain, expected);
}

// Saves over a file that already has content: the known MinBit changes from 3 to 7, while the
// unknown key, the foreign section and the comment survive.
void TestProfile::unknownContentKept() {
    QTemporaryDir dir;
    const QString path = dir.filePath("alt.zvs");
    writeFile(path, "; Kommentar\n[TAB1]\nMinBit=3\nEigenerSchluessel=wert\n[Fremd]\nA=1\n");
    RecordingPrompter prompter;
    QVERIFY(SaveProfil(path, changedProfile(LameBitrateMode::Constant), prompter));
    QVERIFY(prompter.shown.isEmpty());
    IniFile ini;
    QCOMPARE(ini.load(path), IniFile::LoadStatus::Ok);
    QCOMPARE(ini.readString("TAB1", "EigenerSchluessel"), QString("wert"));
    QCOMPARE(ini.readString("Fremd", "A"), QString("1"));
    QCOMPARE(ini.readInteger("TAB1", "MinBit", 0), 7);
    // Looks at the raw bytes, since the comment has to stay at the very beginning of the file and
    // reading keys would not show that.
    QVERIFY(readFile(path).startsWith("; Kommentar\n"));
    // Nothing but the profile itself is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"alt.zvs"});
}

// Because saving keeps what it does not know, VBRV from the first save would survive the change to
// constant mode unless it were removed deliberately. Both saves therefore use the same path.
void TestProfile::staleModeValueRemoved() {
    QTemporaryDir dir;
    const QString path = dir.filePath("modus.zvs");
    RecordingPrompter prompter;
    QVERIFY(SaveProfil(path, changedProfile(LameBitrateMode::Variable), prompter));
    QVERIFY(SaveProfil(path, changedProfile(LameBitrateMode::Constant), prompter));
    IniFile ini;
    ini.load(path);
    QVERIFY(!ini.contains("TAB1", "VBRV"));
    // The fallback is true, so a missing VBR key would fail here: the switch has to be in the file
    // and be off.
    QVERIFY(!ini.readBool("TAB1", "VBR", true));
}

void TestProfile::switchText_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("expected");
    // Slider 10 becomes -b 96, quality 2 becomes -q 5 and channel mode 2 becomes -m j. The space
    // at the end is part of the expected text.
    QTest::newRow("empty profile: 96 kbit/s constant")
        << QByteArray() << "-b 96 -q 5 -m j --nohist ";
    // Sliders 12 and 18 give the limits 128 and 320. The stored quality 4 comes out as -V 5, so
    // profile and command line do not count alike.
    QTest::newRow("variable") << QByteArray(
                                     "[TAB1]\nConstBit=0\nMinBit=12\nMaxBit=18\nVBR=1\nVBRV=4\n")
                              << "-v -V 5 -b 128 -B 320 -q 5 -m j --nohist ";
    // Unlike the variable quality, the average goes into the command line as stored: ABRV=200
    // becomes --abr 200.
    QTest::newRow("average") << QByteArray(
                                    "[TAB1]\nConstBit=0\nMinBit=12\nMaxBit=18\nABR=1\nABRV=200\n")
                             << "-v --abr 200 -b 128 -B 320 -q 5 -m j --nohist ";
    // The preset takes the place of the bitrate and quality switches; channel mode and --nohist
    // remain.
    QTest::newRow("variable preset standard")
        << QByteArray("[TAB1]\nConstBit=0\nUsePreset=3\nVBR=1\n")
        << "--preset standard -m j --nohist ";
}

// Runs the path from file content through readProfil to the finished command line. The summary is
// passed because the call takes it, but is not compared.
void TestProfile::switchText() {
    QFETCH(QByteArray, content);
    QFETCH(QString, expected);
    TProfil p;
    readProfil(IniFile::parse(content), p, true);
    QStringList summary;
    QCOMPARE(Get_LAME_Parameter(p.lame, TLameVersion{}, summary), expected);
}

void TestProfile::unreadableFile() {
    QTemporaryDir dir;
    // A folder where a file is expected cannot be opened for reading.
    const QString path = dir.filePath("ordner.zvs");
    QVERIFY(QDir(dir.path()).mkdir("ordner.zvs"));
    // Starts from unusual values so that a failed load which resets the profile to its defaults
    // would be noticed, not just one that fills it halfway.
    TProfil p = changedProfile(LameBitrateMode::Average);
    const TProfil before = p;
    RecordingPrompter prompter;
    QVERIFY(!LoadProfil(path, p, true, prompter));
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(prompter.errors().first().contains(path));
    QVERIFY(p == before);

    // Saving over it must not replace what cannot be read and kept.
    prompter.shown.clear();
    // The list was emptied just before, so the single error counted next stems from saving and not
    // from the failed load.
    QVERIFY(!SaveProfil(path, p, prompter));
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(QFileInfo(path).isDir());
}

void TestProfile::unwritableFolder() {
    QTemporaryDir dir;
    // The folder "fehlt" is not created, so saving has to fail with one message naming the path,
    // and must not create the folder silently.
    const QString path = dir.filePath("fehlt/profil.zvs");
    RecordingPrompter prompter;
    QVERIFY(!SaveProfil(path, TProfil{}, prompter));
    QCOMPARE(prompter.errors().size(), 1);
    QVERIFY(prompter.errors().first().contains(path));
    QVERIFY(!QFile::exists(path));
}

// The label keeps the file extension but drops the folder. The remembered folder keeps its
// trailing slash and replaces the earlier entry.
void TestProfile::labelAndFolder() {
    QCOMPARE(profileLabelText("/home/a/Profile/Radio 128.zvs"), QString("Radio 128.zvs"));
    TOrdnerVerwaltung folders;
    folders.lastProfileFolder = "/alt/";
    rememberProfileFolder(folders, "/home/a/Profile/Radio.zvs");
    QCOMPARE(folders.lastProfileFolder, QString("/home/a/Profile/"));
}

void TestProfile::autoProfile_data() {
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("exists");
    // The file exists here, which shows that the option alone decides whether it is loaded.
    QTest::newRow("option off") << false << true;
    QTest::newRow("file exists") << true << true;
    QTest::newRow("file missing") << true << false;
}

void TestProfile::autoProfile() {
    QFETCH(bool, option);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString path = dir.filePath("auto.zvs");
    if (exists)
        writeFile(path, "[TAB1]\nMinBit=14\n");
    TOrdnerVerwaltung folders;
    folders.autoProfile = path;
    // A separate variable, because loadAutoProfile may switch the option off; the fetched value is
    // still needed for the expectations below.
    bool autoOption = option;
    TProfil p;
    RecordingPrompter prompter;
    const QString status = loadAutoProfile(folders, autoOption, p, true, prompter);

    const bool loads = option && exists;
    // Without a load the slider has to stay as constructed, so an empty profile must not be loaded
    // in place of the missing file.
    QCOMPARE(p.lame.MinTrackBar, loads ? 14 : TLameSettings{}.MinTrackBar);
    QCOMPARE(status, loads ? "Profil \"" + path + "\" wurde geladen." : QString());
    // Stays on just when the load succeeded; a missing file turns it off, as the message
    // announces.
    QCOMPARE(autoOption, option && exists);
    if (option && !exists) {
        // LoadProfil accepts a missing file as an empty profile, so this error cannot come from a
        // failed load there: the automatic load has to treat the missing file as a case of its
        // own. The \r characters are part of the compared text.
        QCOMPARE(prompter.errors(),
                 QStringList{"Fehler beim laden des Profils \"" + path +
                             "\"\rEs werden die Standardwerte eingesetzt. Ordnerangabe "
                             "überprüfen!\r\rDie Einstellung \"automatisch Profil laden\" wird "
                             "jetzt deaktiviert!"});
    } else {
        QVERIFY(prompter.shown.isEmpty());
    }
}

// Creates a main with a QCoreApplication, so the tests run without a display. The .moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestProfile)
#include "tst_profile.moc"
