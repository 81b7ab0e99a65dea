#include "encoding/ui/normalizepage.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <array>
#include <tuple>

TNormalizePage::TNormalizePage(TNormalizeSettings &settings, bool mp3GainInstalled, QWidget *parent)
    : QWidget(parent), m_s(settings), m_mp3GainInstalled(mp3GainInstalled),
      m_bind(settings, m_refreshing, [this] { refresh(); }) {
    setObjectName(QStringLiteral("NormalisierenPage"));
    auto *layout = new QVBoxLayout(this);
    // The page around it sets the margins and holds the cutting group below.
    layout->setContentsMargins(0, 0, 0, 0);

    auto *wav = new QGroupBox(QStringLiteral("Normalisieren"), this);
    auto *wavGrid = new QGridLayout(wav);
    m_norm = m_bind.check(wav, "cbx_Norm", QStringLiteral("&Normalisieren auf"),
                          &TNormalizeSettings::cbx_Norm);
    wavGrid->addWidget(m_norm, 0, 0);
    wavGrid->addWidget(m_bind.slider(wav, "NormTrackBar", 1, 100, &TNormalizeSettings::NormProzent),
                       0, 1);
    m_percent = new QLabel(wav);
    m_percent->setObjectName(QStringLiteral("lbl_NormProzent"));
    wavGrid->addWidget(m_percent, 0, 2);
    wavGrid->addWidget(m_bind.check(wav, "LautstaerkeUeber", QStringLiteral("Lautstärke anheben"),
                                    &TNormalizeSettings::LautstaerkeUeber),
                       1, 0);
    wavGrid->addWidget(
        m_bind.number(wav, "ed_NormUeberProzent", 1, 100, 1, &TNormalizeSettings::NormUeberProzent),
        1, 1);
    wavGrid->addWidget(
        m_bind.check(wav, "NormCheckBoxUerbschr",
                     QStringLiteral("&Sicherheitskopie vom Original anlegen. Speichern in Ordner "
                                    "bzw. Namenserweiterung"),
                     &TNormalizeSettings::NormCheckBoxUerbschr),
        2, 0, 1, 3);
    wavGrid->addWidget(m_bind.text(wav, "NormEdit", &TNormalizeSettings::OverWriteName), 3, 0, 1,
                       3);
    layout->addWidget(wav);

    auto *gain = new QGroupBox(QStringLiteral("MP3 Gain"), this);
    auto *gainGrid = new QGridLayout(gain);
    m_useMp3Gain = m_bind.check(gain, "cbx_UseMP3Gain",
                                QStringLiteral("\"MP3 Gain\" für MP3 Normalisierung verwenden"),
                                &TNormalizeSettings::UseMp3Gain);
    gainGrid->addWidget(m_useMp3Gain, 0, 0, 1, 2);
    const std::array<std::tuple<const char *, const char *, bool TNormalizeSettings::*>, 3> modes{
        {{"rb_Gain_NormNormal", "Konstante Anpassung", &TNormalizeSettings::Gain_NormNormal},
         {"rb_Gain_NormTrack", "Automatische Track-Anpassung", &TNormalizeSettings::Gain_NormTrack},
         {"rb_Gain_NormAlbum", "Automatische Album-Anpassung",
          &TNormalizeSettings::Gain_NormAlbum}}};
    int row = 1;
    for (const auto &[name, caption, field] : modes) {
        auto *button = new QRadioButton(QString::fromUtf8(caption), gain);
        button->setObjectName(QLatin1String(name));
        connect(button, &QRadioButton::toggled, this, [this, field = field](bool on) {
            if (on && !m_refreshing)
                chooseGainMode(field);
        });
        m_gainModes.append({button, field});
        gainGrid->addWidget(button, row++, 0);
    }
    gainGrid->addWidget(
        m_bind.number(gain, "ed_GainKonst", -12, 12, 1, &TNormalizeSettings::Gain_NormNormalKonst),
        1, 1);
    gainGrid->addWidget(
        m_bind.decimal(gain, "ed_Gain_Float", 75.0, 105.0, &TNormalizeSettings::Gain_ManualValue),
        2, 1);
    const std::array<std::tuple<const char *, const char *, bool TNormalizeSettings::*>, 5> boxes{
        {{"cbx_Mp3Gain_TimeDate", "Datum und Zeit der Original-Datei behalten",
          &TNormalizeSettings::GainTimeDate},
         {"cbx_MP3gainNoCliping", "Track, Albumanpassung Clipping vermeiden",
          &TNormalizeSettings::GainNoCliping},
         {"cbx_MP3gainWriteTemp", "In Temp-Datei schreiben (schneller/unsicher)",
          &TNormalizeSettings::GainWriteTemp},
         {"cbx_MP3GainTagNoSave", "Tag-Informationen nicht speichern",
          &TNormalizeSettings::GainTagNoSave},
         {"cbx_MP3GainTagNoCalc", "Tag-Informationen neu berechnen",
          &TNormalizeSettings::GainTagNoCalc}}};
    for (const auto &[name, caption, field] : boxes)
        gainGrid->addWidget(m_bind.check(gain, name, QString::fromUtf8(caption), field), row++, 0,
                            1, 2);
    layout->addWidget(gain);
    m_directNote =
        new QLabel(QStringLiteral("<a href=\"rip\" style=\"color:#c00000\">\"Direkt Rippen "
                                  "und Encode\" ist aktiv! In diesem Modus ist "
                                  "Normalisieren nicht möglich!</a>"),
                   this);
    m_directNote->setObjectName(QStringLiteral("lbl_DirectRipNote"));
    m_directNote->setWordWrap(true);
    m_directNote->setVisible(false);
    connect(m_directNote, &QLabel::linkActivated, this, &TNormalizePage::ripPageRequested);
    layout->addWidget(m_directNote);
    refresh();
}

void TNormalizePage::setDirectRip(bool on) {
    m_norm->setEnabled(!on);
    m_directNote->setVisible(on);
    refresh();
}

void TNormalizePage::chooseGainMode(bool TNormalizeSettings::*mode) {
    for (const auto &[button, field] : m_gainModes)
        m_s.*field = field == mode;
    refresh();
}

void TNormalizePage::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    // Without the tool there is nothing to normalise MP3 files with.
    if (!m_mp3GainInstalled)
        m_s.UseMp3Gain = false;
    m_bind.show();
    m_useMp3Gain->setEnabled(m_mp3GainInstalled);
    m_percent->setText(QString::number(m_s.NormProzent) + QLatin1Char('%'));
    for (const auto &[button, field] : m_gainModes)
        button->setChecked(m_s.*field);
}

TCutGroup::TCutGroup(TCutSettings &settings, QWidget *parent)
    : QGroupBox(QStringLiteral("Sekunden abschneiden"), parent),
      m_bind(settings, m_refreshing, [] {}) {
    setObjectName(QStringLiteral("CutGroupBox"));
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_bind.check(this, "chbx_StartCut", QStringLiteral("Am Anfang"),
                                 &TCutSettings::EnabledBeginCut),
                    0, 0);
    grid->addWidget(m_bind.number(this, "ed_StartCut", 1, 10, 1, &TCutSettings::BeginCutSek), 0, 1);
    grid->addWidget(
        m_bind.check(this, "chbx_EndeCut", QStringLiteral("Am Ende"), &TCutSettings::EnabledEndCut),
        1, 0);
    grid->addWidget(m_bind.number(this, "Ed_EndeCut", 1, 10, 1, &TCutSettings::EndCutSek), 1, 1);
    refresh();
}

void TCutGroup::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_bind.show();
}
