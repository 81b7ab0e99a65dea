/*
 * Builds three option pages (encoder, filters, switches) over one shared settings record and keeps
 * their controls in step with it. A user's change is written to the record, then refresh() shows
 * the whole record again, so a setting that affects others updates them at once. The refreshing
 * flag breaks the loop this would cause, because setting a control fires the same signals as a
 * user's click. Some controls are wired by hand here and the others are made through the field
 * binder, which is given the same flag and the same refresh callback.
 */
#include "encoding/ui/lameoptions.h"

#include "encoding/profile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <tuple>

namespace {

// The caption names what a click will do, not the present state, so expertOff is shown while
// expert mode is on.
const QString expertOn = QStringLiteral("Experten Eingabefeld aktivieren");
const QString expertOff = QStringLiteral("Experten Eingabefeld deaktivieren");

// Takes a slider position, not a bitrate; lameBitrate() does the translation.
QString kbit(int trackBarIndex) {
    return QString::number(lameBitrate(trackBarIndex)) + QStringLiteral(" kbit/s");
}

// The slider runs over table positions 1 to 18, which kbit() turns into the figure shown. Qt's
// default page step of 10 would jump over half the scale, so a page step is cut to one position.
QSlider *bitrateSlider(QWidget *parent, const char *name) {
    auto *slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setRange(1, 18);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    return slider;
}

QLabel *namedLabel(QWidget *parent, const char *name) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// The settings are held by reference and edited in place, so they must outlive this object.
// expertStore may be null; then the expert switch and text are kept in the settings alone. All
// three pages must exist before refresh() runs, since it sets widgets on each of them without null
// tests.
TLameOptions::TLameOptions(TLameSettings &settings, const TLameVersion &version,
                           TSettingsRecord::LameCommandLine *expertStore, QObject *parent)
    : QObject(parent), m_s(settings), m_version(version), m_expertStore(expertStore),
      m_bind(settings, m_refreshing, [this] { refresh(); }) {
    createEncoderPage();
    createFilterPage();
    createSchalterPage();
    refresh();
}

// The pages are created without a parent. Once one is placed in a window, its Qt parent owns and
// deletes it, so just the pages still without a parent are deleted here. The null test covers a
// page that is already gone.
TLameOptions::~TLameOptions() {
    for (QWidget *page : {m_encoderPage.data(), m_filterPage.data(), m_schalterPage.data()})
        if (page && !page->parent())
            delete page;
}

// Common path for the hand-wired controls: change the record, then show it all again. The change
// is passed as a callable so that it is skipped entirely while refresh() is moving the controls.
template <typename Change> void TLameOptions::edit(Change change) {
    // Showing the record moves the controls too; that is no edit.
    if (m_refreshing)
        return;
    change();
    refresh();
}

// The four frequency fields of the filter page share these limits, so a change here reaches all of
// them.
QSpinBox *TLameOptions::hzBox(QWidget *parent, const char *name, int TLameSettings::*field) {
    return m_bind.number(parent, name, 1, 44100, 1000, field);
}

void TLameOptions::createEncoderPage() {
    m_encoderPage = new QWidget;
    QWidget *page = m_encoderPage;
    page->setObjectName(QStringLiteral("LAMEPage"));
    auto *layout = new QVBoxLayout(page);

    m_bitrateGroup = new QGroupBox(QStringLiteral("Bitrate"), page);
    m_bitrateGroup->setObjectName(QStringLiteral("BitrateGroupBox"));
    auto *grid = new QGridLayout(m_bitrateGroup);
    m_cbr = new QRadioButton(QStringLiteral("CBR"), m_bitrateGroup);
    m_cbr->setObjectName(QStringLiteral("CBRMode"));
    m_vbr = new QRadioButton(QStringLiteral("VBR"), m_bitrateGroup);
    m_vbr->setObjectName(QStringLiteral("VBRMode"));
    m_abr = new QRadioButton(QStringLiteral("ABR"), m_bitrateGroup);
    m_abr->setObjectName(QStringLiteral("ABRMode"));
    const std::array<std::pair<QRadioButton *, LameBitrateMode>, 3> modes{
        {{m_cbr, LameBitrateMode::Constant},
         {m_vbr, LameBitrateMode::Variable},
         {m_abr, LameBitrateMode::Average}}};
    auto *modeRow = new QHBoxLayout;
    // Switching modes fires toggled twice, once for the button going off and once for the one
    // going on; testing "on" makes that a single edit. The mode is captured by copy because the
    // loop variable is gone when the signal arrives.
    for (const auto &[button, mode] : modes) {
        modeRow->addWidget(button);
        connect(button, &QRadioButton::toggled, this, [this, mode = mode](bool on) {
            if (on)
                edit([&] { m_s.setBitrateMode(mode); });
        });
    }
    grid->addLayout(modeRow, 0, 0, 1, 2);

    m_min = bitrateSlider(m_bitrateGroup, "MinTrackBar");
    m_minLabel = namedLabel(m_bitrateGroup, "lbl_MinTrackBar");
    m_max = bitrateSlider(m_bitrateGroup, "MaxTrackBar");
    m_maxLabel = namedLabel(m_bitrateGroup, "lbl_MaxTrackBar");
    m_vbrAbr = new QSlider(Qt::Horizontal, m_bitrateGroup);
    m_vbrAbr->setObjectName(QStringLiteral("VBRABRTrackBar"));
    m_vbrAbrLabel = namedLabel(m_bitrateGroup, "lbl_VBRABRTrackBar");
    // Both sliders go through setters of the record instead of writing the fields. refresh() then
    // reads both positions back, so whatever a setter adjusts on the other bound becomes visible.
    connect(m_min, &QSlider::valueChanged, this,
            [this](int v) { edit([&] { m_s.setMinTrackBar(v); }); });
    connect(m_max, &QSlider::valueChanged, this,
            [this](int v) { edit([&] { m_s.setMaxTrackBar(v); }); });
    // One slider serves two fields: the quality in VBR mode and the bitrate in ABR mode. In CBR
    // mode neither is written. The mode in the record decides, so it has to be set before the
    // slider's value means anything.
    connect(m_vbrAbr, &QSlider::valueChanged, this, [this](int v) {
        edit([&] {
            if (m_s.mode == LameBitrateMode::Variable)
                m_s.vbrQuality = v;
            else if (m_s.mode == LameBitrateMode::Average)
                m_s.abrBitrate = v;
        });
    });
    grid->addWidget(m_minLabel, 1, 0);
    grid->addWidget(m_min, 1, 1);
    grid->addWidget(m_maxLabel, 2, 0);
    grid->addWidget(m_max, 2, 1);
    grid->addWidget(m_vbrAbrLabel, 3, 0);
    grid->addWidget(m_vbrAbr, 3, 1);

    m_presets = new QComboBox(m_bitrateGroup);
    m_presets->setObjectName(QStringLiteral("cbx_Presets"));
    // A combo box reports index -1 when it is emptied, which is no preset.
    connect(m_presets, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            edit([&] { m_s.setPreset(index); });
    });
    grid->addWidget(new QLabel(QStringLiteral("Preset:"), m_bitrateGroup), 4, 0);
    grid->addWidget(m_presets, 4, 1);
    layout->addWidget(m_bitrateGroup);

    m_extraGroup = new QGroupBox(QStringLiteral("Zusätzlich"), page);
    m_extraGroup->setObjectName(QStringLiteral("ZusaetzlichGroupBox"));
    auto *form = new QFormLayout(m_extraGroup);
    auto *channelMode = m_bind.choice(m_extraGroup, "cbx_KlangMode", lameChannelModeTexts(),
                                      &TLameSettings::cbx_KlangMode);
    m_quality = m_bind.choice(m_extraGroup, "cbx_LameQual", lameQualityTexts(),
                              &TLameSettings::cbx_LameQual);
    form->addRow(QStringLiteral("Klangmodus:"), channelMode);
    form->addRow(QStringLiteral("Qualität:"), m_quality);
    m_newVbr = m_bind.check(m_extraGroup, "NewVBRRoutineCheckBox",
                            QStringLiteral("Neue VBR-Routine verwenden"),
                            &TLameSettings::NewVBRRoutineCheckBox);
    m_minIgnore =
        m_bind.check(m_extraGroup, "MinBitrateIgnore", QStringLiteral("Minimale Bitrate erzwingen"),
                     &TLameSettings::MinBitrateIgnore);
    m_freeFormat = m_bind.check(m_extraGroup, "FreeFormat", QStringLiteral("Free-Format Bitstream"),
                                &TLameSettings::FreeFormat);
    form->addRow(m_newVbr);
    form->addRow(m_minIgnore);
    form->addRow(m_freeFormat);
    layout->addWidget(m_extraGroup);

    m_expertGroup = new QGroupBox(QStringLiteral("LAME Experten Parametereingabe"), page);
    m_expertGroup->setObjectName(QStringLiteral("ExpertLAMEGroupBox"));
    auto *expertLayout = new QVBoxLayout(m_expertGroup);
    m_expertEdit = new QLineEdit(m_expertGroup);
    m_expertEdit->setObjectName(QStringLiteral("ExpertLAMEEdit"));
    // textEdited fires for typing but not for setText(), so this handler needs no refreshing
    // guard. It also skips refresh(), as no other control is set from this text. The store, if
    // there is one, is kept equal to the record with each edit.
    connect(m_expertEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_s.ExpertLAMEEdit = text;
        if (m_expertStore)
            m_expertStore->commandLine = text;
    });
    expertLayout->addWidget(m_expertEdit);
    layout->addWidget(m_expertGroup);

    auto *bottom = new QHBoxLayout;
    m_profileName = namedLabel(page, "lbl_ProfilName");
    m_expertButton = new QPushButton(page);
    m_expertButton->setObjectName(QStringLiteral("btn_ExpertLAME"));
    connect(m_expertButton, &QPushButton::clicked, this, &TLameOptions::toggleExpert);
    auto *reference = new QPushButton(QStringLiteral("LAME Schalter"), page);
    reference->setObjectName(QStringLiteral("btn_LameReference"));
    reference->setToolTip(QStringLiteral("Zeigt die original LAME Schalter/Parameter im Browser "
                                         "(lame --longhelp)"));
    // The click is merely passed on; opening the reference is left to whoever is connected.
    connect(reference, &QPushButton::clicked, this, &TLameOptions::referenceRequested);
    bottom->addWidget(m_profileName, 1);
    bottom->addWidget(reference);
    bottom->addWidget(m_expertButton);
    layout->addLayout(bottom);
    layout->addStretch(1);
}

void TLameOptions::createFilterPage() {
    m_filterPage = new QWidget;
    QWidget *page = m_filterPage;
    page->setObjectName(QStringLiteral("FilterPage"));
    auto *layout = new QGridLayout(page);
    auto *resample =
        m_bind.choice(page, "cbx_ResampeFRQ", lameResampleTexts(), &TLameSettings::cbx_ResampeFRQ);
    layout->addWidget(new QLabel(QStringLiteral("Resample:"), page), 0, 0);
    layout->addWidget(resample, 0, 1);

    m_highPass = m_bind.check(page, "cbx_HighPassFilter", QStringLiteral("Hochpass-Filter (Hz)"),
                              &TLameSettings::cbx_HighPassFilter);
    m_highPassHz = hzBox(page, "Edit3", &TLameSettings::highPassFrequency);
    m_highPassWidth =
        m_bind.check(page, "cbx_HighPassWFilter", QStringLiteral("Hochpass-Filterbreite (Hz)"),
                     &TLameSettings::cbx_HighPassWFilter);
    m_highPassWidthHz = hzBox(page, "Edit4", &TLameSettings::highPassWidth);
    m_lowPass = m_bind.check(page, "cbx_LowPassFilter", QStringLiteral("Tiefpass-Filter (Hz)"),
                             &TLameSettings::cbx_LowPassFilter);
    m_lowPassHz = hzBox(page, "Edit5", &TLameSettings::lowPassFrequency);
    m_lowPassWidth =
        m_bind.check(page, "cbx_LowPassWFilter", QStringLiteral("Tiefpass-Filterbreite (Hz)"),
                     &TLameSettings::cbx_LowPassWFilter);
    m_lowPassWidthHz = hzBox(page, "Edit6", &TLameSettings::lowPassWidth);
    // The pairs give the layout order: each check box sits beside its frequency field, from row 1
    // down, as row 0 holds the resample choice.
    const std::array<std::pair<QCheckBox *, QSpinBox *>, 4> rows{
        {{m_highPass, m_highPassHz},
         {m_highPassWidth, m_highPassWidthHz},
         {m_lowPass, m_lowPassHz},
         {m_lowPassWidth, m_lowPassWidthHz}}};
    int row = 1;
    for (const auto &[box, hz] : rows) {
        layout->addWidget(box, row, 0);
        layout->addWidget(hz, row, 1);
        ++row;
    }
    // Wired by hand because it goes through setAllFiltersOff() and not straight to a field. For
    // that reason refresh() has to set its check mark separately.
    m_allFiltersOff = new QCheckBox(QStringLiteral("Alle Filter deaktivieren"), page);
    m_allFiltersOff->setObjectName(QStringLiteral("cbx_AlleFilterAus"));
    connect(m_allFiltersOff, &QCheckBox::toggled, this,
            [this](bool on) { edit([&] { m_s.setAllFiltersOff(on); }); });
    // After four pairs row is 5, so this box spans both columns there and the empty row 6 takes up
    // the spare height.
    layout->addWidget(m_allFiltersOff, row, 0, 1, 2);
    layout->setRowStretch(row + 1, 1);
}

void TLameOptions::createSchalterPage() {
    m_schalterPage = new QWidget;
    QWidget *page = m_schalterPage;
    page->setObjectName(QStringLiteral("SchalterPage"));
    auto *layout = new QFormLayout(page);
    m_shortBlocks = m_bind.check(page, "cbx_MP3SwitchShortblocks",
                                 QStringLiteral("Keine Short-Blocks verwenden"),
                                 &TLameSettings::cbx_MP3SwitchShortblocks);
    m_bitSave = m_bind.check(page, "cbx_MP3SwitchBitSave", QStringLiteral("Kein Bit-Reservoir"),
                             &TLameSettings::cbx_MP3SwitchBitSave);
    m_switchX = m_bind.choice(page, "cbx_SwitchX", lameSwitchXTexts(), &TLameSettings::cbx_SwitchX);
    auto *switchY =
        m_bind.check(page, "SchalterY", QStringLiteral("Schalter -Y"), &TLameSettings::SchalterY);
    m_switchZ =
        m_bind.check(page, "SchalterZ", QStringLiteral("Schalter -Z"), &TLameSettings::SchalterZ);
    layout->addRow(m_shortBlocks);
    layout->addRow(m_bitSave);
    layout->addRow(QStringLiteral("Schalter -X:"), m_switchX);
    layout->addRow(switchY);
    layout->addRow(m_switchZ);
    // These boxes are never enabled or disabled individually by refresh(), so no member pointers
    // are kept for them. A switch that depends on the mode or the LAME version needs a member,
    // like those above.
    const std::array<std::tuple<const char *, const char *, bool TLameSettings::*>, 7> boxes{
        {{"cbx_MP3SwitchCopyrigth", "Copyright-Flag setzen",
          &TLameSettings::cbx_MP3SwitchCopyrigth},
         {"cbx_MP3SwitchCRC", "CRC-Fehlerschutz", &TLameSettings::cbx_MP3SwitchCRC},
         {"cbx_MP3SwitchISO", "Strikt ISO-konform", &TLameSettings::cbx_MP3SwitchISO},
         {"cbx_MP3SwitchisCopy", "Als Kopie markieren", &TLameSettings::cbx_MP3SwitchisCopy},
         {"chk_MP3NoHeaderWrite", "Kein Tag / kein WAV-Header schreiben",
          &TLameSettings::chk_MP3NoHeaderWrite},
         {"SwapByteCheckBox", "Bytes tauschen (nur beim Decodieren)",
          &TLameSettings::SwapByteCheckBox},
         {"chk_TempMask", "Keine temporale Maskierung", &TLameSettings::chk_TempMask}}};
    for (const auto &[name, caption, field] : boxes)
        layout->addRow(m_bind.check(page, name, QString::fromUtf8(caption), field));
    layout->addRow(
        QStringLiteral("Multimediaerweiterung:"),
        m_bind.choice(page, "cbx_noams", lameCpuExtensionTexts(), &TLameSettings::cbx_noams));
    layout->addRow(QStringLiteral("Replaygain:"),
                   m_bind.choice(page, "cbx_replaygain", lameReplayGainTexts(),
                                 &TLameSettings::cbx_replaygain));
}

// Flips the flag in the record and copies it to the store, if any; the refresh that follows swaps
// the visible groups and the button's caption.
void TLameOptions::toggleExpert() {
    edit([&] {
        m_s.ExpertLAMEGroupBox = !m_s.ExpertLAMEGroupBox;
        if (m_expertStore)
            m_expertStore->enabled = m_s.ExpertLAMEGroupBox;
    });
}

// A new version can change which controls are usable, so the record is adapted and everything is
// shown again.
void TLameOptions::setLameVersion(const TLameVersion &version) {
    m_version = version;
    refresh();
}

// The label is not part of refresh(): it stays empty until this is called and keeps its text until
// the next call.
void TLameOptions::setProfileName(const QString &path) {
    const QString text = profileLabelText(path);
    m_profileName->setText(text);
    m_profileName->setToolTip(text);
}

void TLameOptions::refresh() {
    // This acts on the record itself, so refresh() is more than a display step. It comes first so
    // that the control states below are worked out from the adapted settings.
    m_s.applyLameVersion(m_version);
    const TLameControlState c = lameControlState(m_s, m_version);
    // Must be set before the first control is touched. The rollback restores the earlier value on
    // leaving the function, however that happens.
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);

    // Qt ignores unchecking the checked button of an exclusive group. Going from CBR to VBR, the
    // first call therefore does nothing and the second one checks VBR, which releases CBR.
    m_cbr->setChecked(m_s.mode == LameBitrateMode::Constant);
    m_vbr->setChecked(m_s.mode == LameBitrateMode::Variable);
    m_abr->setChecked(m_s.mode == LameBitrateMode::Average);
    m_min->setValue(m_s.MinTrackBar);
    m_max->setValue(m_s.MaxTrackBar);
    // In CBR mode the minimum slider is the one bitrate control, hence the plain caption.
    m_minLabel->setText((m_s.mode == LameBitrateMode::Constant ? QStringLiteral("Bitrate: ")
                                                               : QStringLiteral("Min. Bitrate: ")) +
                        kbit(m_s.MinTrackBar));
    m_maxLabel->setText(QStringLiteral("Max. Bitrate: ") + kbit(m_s.MaxTrackBar));
    m_max->setVisible(c.maxTrackBarVisible);
    m_maxLabel->setVisible(c.maxTrackBarVisible);
    // The range must come before the value, since a slider clamps to its current range: with a
    // maximum of 9, a bitrate of 128 would end up as 9. Changing the range can itself move the
    // slider and emit valueChanged; without the guard that clamped number would be written to the
    // record.
    m_vbrAbr->setRange(c.vbrAbrMinimum, c.vbrAbrMaximum);
    m_vbrAbr->setValue(m_s.mode == LameBitrateMode::Average ? m_s.abrBitrate : m_s.vbrQuality);
    m_vbrAbr->setVisible(c.vbrAbrTrackBarVisible);
    m_vbrAbrLabel->setVisible(c.vbrAbrTrackBarVisible);
    m_vbrAbrLabel->setText(c.vbrAbrCaption);
    m_min->setEnabled(c.MinTrackBar);
    m_max->setEnabled(c.MaxTrackBar);
    m_vbrAbr->setEnabled(c.VBRABRTrackBar);

    // The list is refilled just when it differs, judged by its length and second entry, so the
    // lists of two modes must differ in one of these to be swapped. value(1) yields an empty text
    // for a short list instead of failing. Filling an empty box selects entry 0 and signals it,
    // which the guard keeps from being applied as a preset.
    const QStringList presets = lamePresetTexts(m_s.mode);
    if (m_presets->count() != presets.size() || m_presets->itemText(1) != presets.value(1)) {
        m_presets->clear();
        m_presets->addItems(presets);
    }
    m_presets->setCurrentIndex(m_s.cbx_Presets);

    // Stands for the controls made through the binder; their values are not set anywhere else in
    // this function.
    m_bind.show();
    m_allFiltersOff->setChecked(m_s.cbx_AlleFilterAus);

    m_quality->setEnabled(c.cbx_LameQual);
    m_newVbr->setEnabled(c.NewVBRRoutineCheckBox);
    m_minIgnore->setEnabled(c.MinBitrateIgnore);
    m_freeFormat->setEnabled(c.FreeFormat);
    m_highPass->setEnabled(c.highPassGroup);
    m_highPassHz->setEnabled(c.highPassGroup);
    m_highPassWidth->setEnabled(c.cbx_HighPassWFilter);
    m_highPassWidthHz->setEnabled(c.cbx_HighPassWFilter);
    m_lowPass->setEnabled(c.lowPassGroup);
    m_lowPassHz->setEnabled(c.lowPassGroup);
    m_lowPassWidth->setEnabled(c.cbx_LowPassWFilter);
    m_lowPassWidthHz->setEnabled(c.cbx_LowPassWFilter);
    m_allFiltersOff->setEnabled(c.cbx_AlleFilterAus);
    m_shortBlocks->setEnabled(c.cbx_MP3SwitchShortblocks);
    m_switchX->setEnabled(c.cbx_SwitchX);
    m_switchZ->setEnabled(c.SchalterZ);
    m_bitSave->setEnabled(c.cbx_MP3SwitchBitSave);

    // Expert mode replaces the two normal groups with the input line and greys out the other two
    // pages as a whole. Qt remembers each child's own enabled state under a disabled parent, so
    // the states set above take effect again once expert mode is left.
    const bool expert = m_s.ExpertLAMEGroupBox;
    m_expertGroup->setVisible(expert);
    m_bitrateGroup->setVisible(!expert);
    m_extraGroup->setVisible(!expert);
    m_filterPage->setEnabled(!expert);
    m_schalterPage->setEnabled(!expert);
    m_expertButton->setText(expert ? expertOff : expertOn);
    // setText() moves the cursor to the end and drops the undo history, so an unchanged text is
    // left alone.
    if (m_expertEdit->text() != m_s.ExpertLAMEEdit)
        m_expertEdit->setText(m_s.ExpertLAMEEdit);
}
