#pragma once

#include "encoding/profile.h"
#include "encoding/ui/fieldbinder.h"

#include <QGroupBox>
#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;

// The normalising settings an encoding run carries (profile section TAB3). The normaliser
// itself reads them from the record.
class TNormalizePage : public QWidget {
    Q_OBJECT
public:
    TNormalizePage(TNormalizeSettings &settings, bool mp3GainInstalled, QWidget *parent = nullptr);
    void refresh();
    // The direct rip to MP3 leaves no WAV to normalise: the switch rests and a red note
    // says why; a click on the note asks for the rip page.
    void setDirectRip(bool on);

Q_SIGNALS:
    void ripPageRequested();

private:
    void chooseGainMode(bool TNormalizeSettings::*mode);

    TNormalizeSettings &m_s;
    bool m_mp3GainInstalled;
    bool m_refreshing = false;
    TFieldBinder<TNormalizeSettings> m_bind;
    QLabel *m_percent = nullptr;
    QCheckBox *m_useMp3Gain = nullptr;
    QCheckBox *m_norm = nullptr;
    QLabel *m_directNote = nullptr;
    QList<std::pair<QRadioButton *, bool TNormalizeSettings::*>> m_gainModes;
};

// Seconds cut at the start and the end of ripped tracks.
class TCutGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TCutGroup(TCutSettings &settings, QWidget *parent = nullptr);
    void refresh();

private:
    bool m_refreshing = false;
    TFieldBinder<TCutSettings> m_bind;
};
