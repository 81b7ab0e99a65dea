#pragma once

#include "core/settingsrecord.h"
#include "encoding/ui/fieldbinder.h"

#include <QObject>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSlider;
class QLineEdit;
class QListWidget;
class QSpinBox;
class Prompter;
class StatusLine;
class TCDDBConnect;
class TOption;
struct TOrdnerVerwaltung;

// The options page "FreeDB": the server list with its refresh from the server, the random
// server, the e-mail address of the hello, the cache, the automatic lookup, the proxy with
// its look-up in the system, and the local database (switch, folder, layout, automatic
// lookup, accuracy of the intensive search), and the order of the sources of disc texts
// (CD-Text, cache, MusicBrainz, FreeDB). Every change is written into the settings at
// once.
class TFreeDBOptionPage : public QObject {
    Q_OBJECT
public:
    TFreeDBOptionPage(TOption &window, TSettingsRecord &settings, TOrdnerVerwaltung &folders,
                      TCDDBConnect &cddb, Prompter &prompter, StatusLine &status);

    // The folder dialog of the local database's "..." button; returns the chosen folder or
    // nothing.
    void setFolderChooser(std::function<QString(const QString &start)> chooser) {
        m_chooseFolder = std::move(chooser);
    }

    void refresh();
    // "Aktualisieren" (FreeDBAktualClick): the server list from the chosen server.
    void FreeDBAktualClick();
    // "System" (SearchProxyInfoButtonClick): proxy host and port from the desktop.
    void SearchProxyInfoButtonClick();
    // "..." beside the local folder: the chosen folder becomes the path, its layout is
    // detected.
    void FreeDBLocalPathSearchSpeedButtonClick();
    // The local database switched on or off: its group is usable exactly when on, the
    // online group and the cache exactly when off; switching on clears the cache option.
    void FreeDBLocalUseCheckBoxClick(bool on);

Q_SIGNALS:
    // The local folder changed (the index menu entry is usable exactly when it is set).
    void localFolderChanged(const QString &folder);

private:
    QWidget *createPage();
    void showServers();
    void takeServerText();
    QGroupBox *createLocalGroup(QWidget *page);
    QGroupBox *createSourceGroup(QWidget *page);
    void showSources();
    // Moves the selected source one place up (-1) or down (1).
    void moveSource(int step);
    void FreeDBLocalPathEditChange(const QString &path);
    void showLocal();

    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    TCDDBConnect &m_connect;
    Prompter &m_prompter;
    StatusLine &m_status;
    bool m_refreshing = false;
    TFieldBinder<TSettingsRecord::FreeDB> m_freeDB;
    TFieldBinder<TSettingsRecord::Proxy> m_proxy;
    QComboBox *m_servers = nullptr;
    QLineEdit *m_proxyHost = nullptr;
    QSpinBox *m_proxyPort = nullptr;
    QGroupBox *m_onlineGroup = nullptr;
    QCheckBox *m_cacheBox = nullptr;
    QCheckBox *m_localUse = nullptr;
    QGroupBox *m_localGroup = nullptr;
    QLineEdit *m_localPath = nullptr;
    QRadioButton *m_windowsLayout = nullptr;
    QRadioButton *m_unixLayout = nullptr;
    QSlider *m_intensive = nullptr;
    QListWidget *m_sources = nullptr;
    std::function<QString(const QString &)> m_chooseFolder;
};
