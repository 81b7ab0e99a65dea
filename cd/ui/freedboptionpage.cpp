#include "cd/ui/freedboptionpage.h"

#include "cd/discsources.h"
#include "cd/freedbservers.h"
#include "cd/localfreedb.h"
#include "cd/ui/cddbwaitwindow.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "core/systemproxy.h"
#include "core/ui/optiondialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

TFreeDBOptionPage::TFreeDBOptionPage(TOption &window, TSettingsRecord &settings,
                                     TOrdnerVerwaltung &folders, TCDDBConnect &cddb,
                                     Prompter &prompter, StatusLine &status)
    : QObject(&window), m_settings(settings), m_folders(folders), m_connect(cddb),
      m_prompter(prompter), m_status(status), m_freeDB(settings.freeDB, m_refreshing, [] {}),
      m_proxy(settings.proxy, m_refreshing, [] {}) {
    window.addPage(QStringLiteral("FreeDB"), createPage());
    connect(&window, &TOption::pagesRefresh, this, &TFreeDBOptionPage::refresh);
    refresh();
}

QWidget *TFreeDBOptionPage::createPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("FreeDBPage"));
    auto *layout = new QVBoxLayout(page);

    m_localUse =
        new QCheckBox(QStringLiteral("Lokale FreeDB statt Online-Abfrage verwenden"), page);
    m_localUse->setObjectName(QStringLiteral("FreeDBLocalUseCheckBox"));
    connect(m_localUse, &QCheckBox::clicked, this, &TFreeDBOptionPage::FreeDBLocalUseCheckBoxClick);
    layout->addWidget(m_localUse);
    layout->addWidget(createLocalGroup(page));

    auto *online = new QGroupBox(QStringLiteral("Online FreeDB"), page);
    m_onlineGroup = online;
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

    m_cacheBox = m_freeDB.check(page, "UseFreeDBCheckBox",
                                QStringLiteral("FreeDB abfragen speichern/verwenden"),
                                &TSettingsRecord::FreeDB::saveFreeDBCall);
    layout->addWidget(m_cacheBox);
    layout->addWidget(createSourceGroup(page));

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

QGroupBox *TFreeDBOptionPage::createLocalGroup(QWidget *page) {
    m_localGroup = new QGroupBox(QStringLiteral("Lokale FreeDB"), page);
    m_localGroup->setObjectName(QStringLiteral("FreeDBLocalGroup"));
    auto *form = new QFormLayout(m_localGroup);
    auto *pathRow = new QHBoxLayout;
    m_localPath = new QLineEdit(m_localGroup);
    m_localPath->setObjectName(QStringLiteral("FreeDBLocalPathEdit"));
    connect(m_localPath, &QLineEdit::textChanged, this,
            &TFreeDBOptionPage::FreeDBLocalPathEditChange);
    auto *search = new QToolButton(m_localGroup);
    search->setObjectName(QStringLiteral("FreeDBLocalPathSearchSpeedButton"));
    search->setText(QStringLiteral("..."));
    search->setToolTip(QStringLiteral("Ordner der lokalen FreeDB wählen"));
    connect(search, &QToolButton::clicked, this,
            &TFreeDBOptionPage::FreeDBLocalPathSearchSpeedButtonClick);
    pathRow->addWidget(m_localPath, 1);
    pathRow->addWidget(search);
    form->addRow(QStringLiteral("Ordner:"), pathRow);

    const QString layoutHint =
        QStringLiteral("Wenn Sie einen Index für die Genres aktiviert haben und Sie wechseln den "
                       "\nDatenbanktyp. Sie müssen den Index neu erstellen!");
    m_windowsLayout =
        new QRadioButton(QStringLiteral("Installierte FreeDB Windows Version"), m_localGroup);
    m_windowsLayout->setObjectName(QStringLiteral("cbx_UseWinFreeDB"));
    m_unixLayout =
        new QRadioButton(QStringLiteral("Installierte FreeDB UNIX Version"), m_localGroup);
    m_unixLayout->setObjectName(QStringLiteral("cbx_UseUnixFreeDB"));
    for (QRadioButton *radio : {m_windowsLayout, m_unixLayout})
        radio->setToolTip(layoutHint);
    connect(m_windowsLayout, &QRadioButton::toggled, this, [this](bool windows) {
        if (m_refreshing)
            return;
        m_settings.freeDB.useWinFreeDB = windows;
        m_settings.freeDB.useUnixFreeDB = !windows;
    });
    form->addRow(m_windowsLayout);
    form->addRow(m_unixLayout);
    form->addRow(m_freeDB.check(m_localGroup, "cbx_ReadAutolokalFreeDB",
                                QStringLiteral("Automatisch lokale FreeDB abfragen"),
                                &TSettingsRecord::FreeDB::autoReadLokalFreeDB));

    // The user sees the positions 0 ... 4 as 1 ... 5.
    auto *accuracyRow = new QHBoxLayout;
    m_intensive = m_freeDB.slider(m_localGroup, "IntensivTrackBar", 0, 4,
                                  &TSettingsRecord::FreeDB::freeDBIntensivDiff);
    m_intensive->setPageStep(1);
    m_intensive->setTickPosition(QSlider::TicksBelow);
    m_intensive->setToolTip(QStringLiteral(
        "Treffsicherheit der Intensivsuche:\n\n1 - Sehr genau = sehr wenig Einträge\n2 - Genau = "
        "wenig Einträge\n3 - Standard \n4 - Ungenau = mehr Einträge\n5 - Ungenauer = sehr viele "
        "Einträge"));
    auto *shown = new QLabel(m_localGroup);
    shown->setObjectName(QStringLiteral("IntensivLabel"));
    connect(m_intensive, &QSlider::valueChanged, shown,
            [shown](int position) { shown->setText(QString::number(position + 1)); });
    accuracyRow->addWidget(m_intensive, 1);
    accuracyRow->addWidget(shown);
    form->addRow(QStringLiteral("Intensivsuche:"), accuracyRow);
    return m_localGroup;
}

QGroupBox *TFreeDBOptionPage::createSourceGroup(QWidget *page) {
    auto *group = new QGroupBox(QStringLiteral("Reihenfolge der Quellen"), page);
    auto *row = new QHBoxLayout(group);
    m_sources = new QListWidget(group);
    m_sources->setObjectName(QStringLiteral("lb_SourceOrder"));
    m_sources->setToolTip(QStringLiteral(
        "Woher die Namen einer CD kommen: die erste Quelle, die die CD kennt, benennt sie.\n"
        "CD-Text und FreeDB-Cache beim Einlesen, MusicBrainz und FreeDB bei der Online-Abfrage."));
    // Four short lines; the list needs no more room than they take.
    m_sources->setMaximumHeight(m_sources->fontMetrics().height() * 6);
    row->addWidget(m_sources, 1);
    auto *buttons = new QVBoxLayout;
    auto *up = new QPushButton(QStringLiteral("Nach oben"), group);
    up->setObjectName(QStringLiteral("btn_SourceUp"));
    connect(up, &QPushButton::clicked, this, [this] { moveSource(-1); });
    auto *down = new QPushButton(QStringLiteral("Nach unten"), group);
    down->setObjectName(QStringLiteral("btn_SourceDown"));
    connect(down, &QPushButton::clicked, this, [this] { moveSource(1); });
    buttons->addWidget(up);
    buttons->addWidget(down);
    buttons->addStretch(1);
    row->addLayout(buttons);
    return group;
}

void TFreeDBOptionPage::showSources() {
    m_sources->clear();
    for (const DiscSource source : DiscSourceOrder(m_settings.freeDB.sourceOrder))
        m_sources->addItem(DiscSourceCaption(source));
}

void TFreeDBOptionPage::moveSource(int step) {
    const int row = m_sources->currentRow();
    const QList<DiscSource> before = DiscSourceOrder(m_settings.freeDB.sourceOrder);
    const QList<DiscSource> after = DiscSourceMoved(before, row, step);
    if (after == before)
        return;
    m_settings.freeDB.sourceOrder = DiscSourceOrderText(after);
    showSources();
    m_sources->setCurrentRow(row + step);
}

void TFreeDBOptionPage::refresh() {
    m_refreshing = true;
    m_freeDB.show();
    m_proxy.show();
    showSources();
    showServers();
    showLocal();
    m_refreshing = false;
}

void TFreeDBOptionPage::showLocal() {
    const TSettingsRecord::FreeDB &freeDB = m_settings.freeDB;
    m_localUse->setChecked(freeDB.localFreeDBEnabled);
    if (m_localPath->text() != m_folders.localFreeDBFolder)
        m_localPath->setText(m_folders.localFreeDBFolder);
    const bool windows = FreeDBLayoutOf(freeDB) == FreeDBLayout::Windows;
    m_windowsLayout->setChecked(windows);
    m_unixLayout->setChecked(!windows);
    // The slider only matters once the index files exist.
    m_intensive->setEnabled(freeDB.freeDBIndexCreate);
    m_localGroup->setEnabled(freeDB.localFreeDBEnabled);
    m_onlineGroup->setEnabled(!freeDB.localFreeDBEnabled);
    m_cacheBox->setEnabled(!freeDB.localFreeDBEnabled);
}

void TFreeDBOptionPage::FreeDBLocalUseCheckBoxClick(bool on) {
    m_settings.freeDB.localFreeDBEnabled = on;
    // The local lookup writes no cache, so the option has nothing to say while it is on.
    if (on)
        m_settings.freeDB.saveFreeDBCall = false;
    refresh();
}

void TFreeDBOptionPage::FreeDBLocalPathEditChange(const QString &path) {
    if (m_refreshing)
        return;
    m_folders.localFreeDBFolder = path;
    Q_EMIT localFolderChanged(path);
}

void TFreeDBOptionPage::FreeDBLocalPathSearchSpeedButtonClick() {
    if (!m_chooseFolder)
        return;
    const QString chosen = m_chooseFolder(m_folders.localFreeDBFolder);
    if (chosen.isEmpty())
        return;
    const bool windows = DetectFreeDBLayout(chosen) == FreeDBLayout::Windows;
    m_settings.freeDB.useWinFreeDB = windows;
    m_settings.freeDB.useUnixFreeDB = !windows;
    m_localPath->setText(chosen);
    refresh();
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
    SystemProxy proxy;
    if (SystemHttpProxy(m_settings.freeDB.servers.value(m_settings.freeDB.server), host, port))
        proxy = ParseProxyValue(host + QLatin1Char(':') + QString::number(port));
    // The status names host and port only: a user name or password stays out of sight.
    m_status.ShowStatus(SystemProxyStatus(proxy));
    if (!proxy.found)
        return;
    m_settings.proxy.proxyServer = proxy.server;
    m_settings.proxy.proxyPort = qBound(0, proxy.port, 9999);
    refresh();
}
