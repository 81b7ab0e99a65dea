#pragma once

#include "core/settingsrecord.h"
#include "encoding/lamesettings.h"
#include "encoding/ui/fieldbinder.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;

// The LAME pages "Encoder", "Filter" and "Schalter" of the options window, bound to one
// settings record. Every change goes through the record's rule functions; afterwards all
// controls are shown again from the record and from lameControlState, so the page never
// holds a state of its own.
class TLameOptions : public QObject {
    Q_OBJECT
public:
    // `expertStore` also keeps the expert field and its state (settings file); may be null.
    TLameOptions(TLameSettings &settings, const TLameVersion &version,
                 TSettingsRecord::LameCommandLine *expertStore, QObject *parent = nullptr);
    ~TLameOptions() override;

    // The pages; whoever shows them takes ownership (pages never shown are freed here).
    QWidget *encoderPage() const { return m_encoderPage; }
    QWidget *filterPage() const { return m_filterPage; }
    QWidget *schalterPage() const { return m_schalterPage; }

    // Shows the record again, after the encoder build's rules.
    void refresh();
    // A newly installed encoder build brings its own rules.
    void setLameVersion(const TLameVersion &version);
    // lbl_ProfilName and its hint.
    void setProfileName(const QString &path);

Q_SIGNALS:
    // The button that shows lame's own list of switches was pressed.
    void referenceRequested();

private:
    void createEncoderPage();
    void createFilterPage();
    void createSchalterPage();
    void toggleExpert();
    // Applies `change` to the record, then shows everything again.
    template <typename Change> void edit(Change change);
    QSpinBox *hzBox(QWidget *parent, const char *name, int TLameSettings::*field);

    TLameSettings &m_s;
    TLameVersion m_version;
    TSettingsRecord::LameCommandLine *m_expertStore;
    bool m_refreshing = false;
    TFieldBinder<TLameSettings> m_bind;

    QPointer<QWidget> m_encoderPage;
    QPointer<QWidget> m_filterPage;
    QPointer<QWidget> m_schalterPage;

    QGroupBox *m_bitrateGroup = nullptr;
    QGroupBox *m_extraGroup = nullptr;
    QGroupBox *m_expertGroup = nullptr;
    QRadioButton *m_cbr = nullptr;
    QRadioButton *m_vbr = nullptr;
    QRadioButton *m_abr = nullptr;
    QSlider *m_min = nullptr;
    QSlider *m_max = nullptr;
    QSlider *m_vbrAbr = nullptr;
    QLabel *m_minLabel = nullptr;
    QLabel *m_maxLabel = nullptr;
    QLabel *m_vbrAbrLabel = nullptr;
    QComboBox *m_presets = nullptr;
    QComboBox *m_quality = nullptr;
    QCheckBox *m_newVbr = nullptr;
    QCheckBox *m_minIgnore = nullptr;
    QCheckBox *m_freeFormat = nullptr;
    QPushButton *m_expertButton = nullptr;
    QLineEdit *m_expertEdit = nullptr;
    QLabel *m_profileName = nullptr;

    QCheckBox *m_highPass = nullptr;
    QSpinBox *m_highPassHz = nullptr;
    QCheckBox *m_highPassWidth = nullptr;
    QSpinBox *m_highPassWidthHz = nullptr;
    QCheckBox *m_lowPass = nullptr;
    QSpinBox *m_lowPassHz = nullptr;
    QCheckBox *m_lowPassWidth = nullptr;
    QSpinBox *m_lowPassWidthHz = nullptr;
    QCheckBox *m_allFiltersOff = nullptr;

    QCheckBox *m_shortBlocks = nullptr;
    QCheckBox *m_bitSave = nullptr;
    QComboBox *m_switchX = nullptr;
    QCheckBox *m_switchZ = nullptr;
};
