#include "cd/ui/freedboptionpage.h"

#include "cd/freedbservers.h"
#include "cd/ui/cddbwaitwindow.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "core/ui/optiondialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TFreeDBOptionPage::TFreeDBOptionPage(TOption &window, TSettingsRecord &settings, TCDDBConnect &cddb,
                                     Prompter &prompter, StatusLine &status)
    : QObject(&window), m_settings(settings), m_connect(cddb), m_prompter(prompter),
      m_status(status), m_freeDB(settings.freeDB, m_refreshing, [] {}),
      m_proxy(settings.proxy, m_refreshing, [] {}) {
    window.addPage(QStringLiteral("FreeDB"), createPage());
    connect(&window, &TOption::pagesRefresh, this, &TFreeDBOptionPage::refresh);
    refresh();
}

QWidget *TFreeDBOptionPage::createPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("FreeDBPage"));
    auto *layout = new QVBoxLayout(page);

    auto *online = new QGroupBox(QStringLiteral("Online FreeDB"), page);
    online->setObjectName(QStringLiteral("FreeDBOnlineGroup"));
    auto *form = new QFormLayout(online);
    auto *serverRow = new QHBoxLayout;
    m_servers = new QComboBox(online);
    m_servers->setObjectName(QStringLiteral("FreeDBServerComboBox"));
    m_servers->setEditable(true);
    m_servers->setInsertPolicy(QComboBox::NoInsert);
    connect(m_servers, &QComboBox::activated, this,
            [this](int index) { m_settings.freeDB.server = index; });
    connect(m_servers->lineEdit(), &QLineEdit::editingFinished, this,
            &TFreeDBOptionPage::takeServerText);
    auto *update = new QPushButton(QStringLiteral("Aktualisieren"), online);
    update->setObjectName(QStringLiteral("FreeDBAktual"));
    update->setToolTip(QStringLiteral("Holt die aktuelle FreeDB-Serverliste aus dem Internet"));
    connect(update, &QPushButton::clicked, this, &TFreeDBOptionPage::FreeDBAktualClick);
    serverRow->addWidget(m_servers, 1);
    serverRow->addWidget(update);
    form->addRow(QStringLiteral("Server:"), serverRow);
    form->addRow(m_freeDB.check(online, "RandomFreeDBServerCheckBox",
                                QStringLiteral("FreeDB-Server zufällig auswählen"),
                                &TSettingsRecord::FreeDB::randomFreeDBServer));
    auto *email = m_freeDB.text(online, "EditEmailAdresse", &TSettingsRecord::FreeDB::emailAddress);
    email->setToolTip(QStringLiteral("Es wird sich mit dieser E-Mail-Adresse am FreeDB Server "
                                     "angemeldet und somit ist hier ein Eintrag erforderlich!"));
    email->setPlaceholderText(QStringLiteral("bei gnudb.org registrierte Adresse"));
    form->addRow(QStringLiteral("E-Mail-Adresse:"), email);
    form->addRow(m_freeDB.check(online, "cbx_ReadAutoOnlineFreeDB",
                                QStringLiteral("Nach dem Einlesen einer CD ohne Texte automatisch "
                                               "online abfragen"),
                                &TSettingsRecord::FreeDB::autoReadOnlineFreeDB));
    auto *visit = new QLabel(
        QStringLiteral("<a href=\"https://gnudb.org/\">gnudb.org im Internet besuchen</a>"),
        online);
    visit->setObjectName(QStringLiteral("FreeDBImage"));
    visit->setToolTip(QStringLiteral("FreeDB im Internet besuchen."));
    visit->setOpenExternalLinks(true);
    form->addRow(visit);
    layout->addWidget(online);

    layout->addWidget(m_freeDB.check(page, "UseFreeDBCheckBox",
                                     QStringLiteral("FreeDB abfragen speichern/verwenden"),
                                     &TSettingsRecord::FreeDB::saveFreeDBCall));

    auto *proxy = new QGroupBox(QStringLiteral("Proxy"), page);
    auto *proxyForm = new QFormLayout(proxy);
    proxyForm->addRow(m_proxy.check(proxy, "ProxyCheckBox", QStringLiteral("Proxy verwenden"),
                                    &TSettingsRecord::Proxy::proxyEnabled));
    auto *hostRow = new QHBoxLayout;
    m_proxyHost = m_proxy.text(proxy, "ProxyServerEdit", &TSettingsRecord::Proxy::proxyServer);
    m_proxyPort =
        m_proxy.number(proxy, "ProxyPortEdit", 0, 9999, 1, &TSettingsRecord::Proxy::proxyPort);
    auto *system = new QPushButton(QStringLiteral("System"), proxy);
    system->setObjectName(QStringLiteral("SearchProxyInfoButton"));
    system->setToolTip(QStringLiteral("Proxy-Einstellungen des Systems übernehmen"));
    connect(system, &QPushButton::clicked, this, &TFreeDBOptionPage::SearchProxyInfoButtonClick);
    hostRow->addWidget(m_proxyHost, 1);
    hostRow->addWidget(new QLabel(QStringLiteral("Port:"), proxy));
    hostRow->addWidget(m_proxyPort);
    hostRow->addWidget(system);
    proxyForm->addRow(QStringLiteral("Server:"), hostRow);
    proxyForm->addRow(
        QStringLiteral("Benutzer:"),
        m_proxy.text(proxy, "ProxyUsernameEdit", &TSettingsRecord::Proxy::proxyUsername));
    auto *password = m_proxy.text(proxy, "ProxyPasswordEdit", &TSettingsRecord::Proxy::password);
    password->setEchoMode(QLineEdit::Password);
    proxyForm->addRow(QStringLiteral("Passwort:"), password);
    layout->addWidget(proxy);
    layout->addStretch(1);
    return page;
}

void TFreeDBOptionPage::refresh() {
    m_refreshing = true;
    m_freeDB.show();
    m_proxy.show();
    showServers();
    m_refreshing = false;
}

void TFreeDBOptionPage::showServers() {
    const bool was = m_refreshing;
    m_refreshing = true;
    m_servers->clear();
    m_servers->addItems(m_settings.freeDB.servers);
    m_servers->setCurrentIndex(m_settings.freeDB.server);
    m_refreshing = was;
}

// A typed address becomes the first entry of the list and the chosen one.
void TFreeDBOptionPage::takeServerText() {
    if (m_refreshing)
        return;
    const QString text = m_servers->currentText().trimmed();
    QStringList &servers = m_settings.freeDB.servers;
    if (text.isEmpty() || servers.value(m_settings.freeDB.server) == text)
        return;
    servers.removeAll(text);
    servers.prepend(text);
    while (servers.size() > TSettingsRecord::maxFreeDBServers)
        servers.removeLast();
    m_settings.freeDB.server = 0;
    showServers();
}

void TFreeDBOptionPage::FreeDBAktualClick() {
    takeServerText();
    TCddbWaitWindow wait(m_connect, m_servers->window());
    if (RefreshFreeDBServers(m_connect, m_settings, m_prompter, &m_status))
        showServers();
}

void TFreeDBOptionPage::SearchProxyInfoButtonClick() {
    QString host;
    int port = 80;
    if (!SystemHttpProxy(m_settings.freeDB.servers.value(m_settings.freeDB.server), host, port)) {
        m_status.ShowStatus(
            QStringLiteral("In den Systemeinstellungen ist kein Proxy eingestellt."));
        return;
    }
    m_settings.proxy.proxyServer = host;
    m_settings.proxy.proxyPort = qBound(0, port, 9999);
    refresh();
    m_status.ShowStatus(QStringLiteral("Proxy Informationen ermittelt: %1:%2").arg(host).arg(port));
}
