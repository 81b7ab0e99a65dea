#pragma once

#include "core/settingsrecord.h"
#include "encoding/ui/fieldbinder.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QSpinBox;
class Prompter;
class StatusLine;
class TCDDBConnect;
class TOption;

// The options page "FreeDB": the server list with its refresh from the server, the random
// server, the e-mail address of the hello, the cache, the automatic lookup and the proxy
// with its look-up in the system. Every change is written into the settings at once.
class TFreeDBOptionPage : public QObject {
    Q_OBJECT
public:
    TFreeDBOptionPage(TOption &window, TSettingsRecord &settings, TCDDBConnect &cddb,
                      Prompter &prompter, StatusLine &status);

    void refresh();
    // "Aktualisieren" (FreeDBAktualClick): the server list from the chosen server.
    void FreeDBAktualClick();
    // "System" (SearchProxyInfoButtonClick): proxy host and port from the desktop.
    void SearchProxyInfoButtonClick();

private:
    QWidget *createPage();
    void showServers();
    void takeServerText();

    TSettingsRecord &m_settings;
    TCDDBConnect &m_connect;
    Prompter &m_prompter;
    StatusLine &m_status;
    bool m_refreshing = false;
    TFieldBinder<TSettingsRecord::FreeDB> m_freeDB;
    TFieldBinder<TSettingsRecord::Proxy> m_proxy;
    QComboBox *m_servers = nullptr;
    QLineEdit *m_proxyHost = nullptr;
    QSpinBox *m_proxyPort = nullptr;
};
