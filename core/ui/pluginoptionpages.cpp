#include "core/ui/pluginoptionpages.h"

#include "core/prompter.h"
#include "core/statusline.h"
#include "core/ui/optiondialog.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString lameHintText = QStringLiteral(
    "LAME ist nicht installiert. Installieren Sie das Debian-Paket \"lame\" (sudo apt install "
    "lame) oder wählen Sie eine lame-Programmdatei.");

// Runs `action` each time `widget` is shown: the pages ask the system only when seen.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QWidget *widget, std::function<void()> action)
        : QObject(widget), m_action(std::move(action)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            m_action();
        return false;
    }

private:
    std::function<void()> m_action;
};

void showStatusLabel(QLabel *label, const QString &text, bool ok) {
    label->setText(text);
    // The missing-tool texts are red, as the main window's warnings are.
    label->setStyleSheet(ok ? QString() : QStringLiteral("color: red;"));
}

} // namespace

TPluginOptionPages::TPluginOptionPages(TOption &window, const Context &context,
                                       UserValueStore &store, MimeDefaults &defaults,
                                       Prompter &prompter, StatusLine *status)
    : QObject(&window), m_context(context), m_installer(context.pluginFolder),
      m_associations(defaults, store,
                     [this] {
                         return installApplicationEntry(
                             m_context.desktopFolders, m_context.programPath, m_context.iconSource);
                     }),
      m_prompter(prompter), m_status(status) {
    // "Plugins" is the name the start's missing-encoder message sends the user to.
    window.addPage(QStringLiteral("Plugins"), createPluginPage(), context.parentItem);
    window.addPage(QStringLiteral("Verknüpfungen"), createAssociationPage(), context.parentItem);
}

TPluginOptionPages::~TPluginOptionPages() = default;

TPluginState TPluginOptionPages::state(PluginTool tool) const {
    for (const ToolRow &row : m_rows)
        if (row.tool == tool)
            return row.state;
    return {};
}

QWidget *TPluginOptionPages::createPluginPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("PluginPage"));
    auto *layout = new QVBoxLayout(page);
    auto *group = new QGroupBox(QStringLiteral("Plug-Ins"), page);
    auto *grid = new QGridLayout(group);
    struct Tool {
        PluginTool tool;
        const char *caption;
        const char *button;
        const char *name;
    };
    const Tool tools[] = {
        {PluginTool::Lame, "Encoder LAME:", "LAME installieren...", "btn_InstallLame"},
        {PluginTool::Mp3Gain, "MP3Gain:", "MP3Gain installieren...", "btn_InstallMP3Gain"},
        {PluginTool::Mp3Val, "MP3Val:", "MP3Val installieren...", "btn_InstallMP3Val"},
    };
    int line = 0;
    for (const Tool &tool : tools) {
        ToolRow row;
        row.tool = tool.tool;
        grid->addWidget(new QLabel(QString::fromUtf8(tool.caption), group), line, 0);
        row.status = new QLabel(group);
        row.status->setObjectName(QStringLiteral("lb_Status_") + pluginFileName(tool.tool));
        grid->addWidget(row.status, line, 1);
        auto *button = new QPushButton(QString::fromUtf8(tool.button), group);
        button->setObjectName(QLatin1String(tool.name));
        const PluginTool which = tool.tool;
        connect(button, &QPushButton::clicked, this, [this, which] { installFrom(which); });
        grid->addWidget(button, line, 2);
        row.location = new QLabel(group);
        row.location->setObjectName(QStringLiteral("lb_Location_") + pluginFileName(tool.tool));
        row.location->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(row.location, line + 1, 1, 1, 2);
        line += 2;
        if (tool.tool == PluginTool::Lame) {
            // Where the download button was: the package that brings lame.
            m_lameHint = new QLabel(lameHintText, group);
            m_lameHint->setObjectName(QStringLiteral("lb_LameHint"));
            m_lameHint->setWordWrap(true);
            grid->addWidget(m_lameHint, line, 1, 1, 2);
            ++line;
        }
        m_rows.push_back(row);
    }
    grid->addWidget(new QLabel(QStringLiteral("AAC/MP4-Decoder:"), group), line, 0);
    auto *aac = new QLabel(aacPluginStatusText(), group);
    aac->setObjectName(QStringLiteral("lb_Status_aac"));
    grid->addWidget(aac, line, 1);
    ++line;
    auto *folder = new QLabel(QStringLiteral("Plug-In-Ordner: ") + m_context.pluginFolder, group);
    folder->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(folder, line, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(group);
    layout->addStretch(1);
    new ShowWatcher(page, [this] { refreshPlugins(); });
    return page;
}

void TPluginOptionPages::refreshPlugins() {
    for (ToolRow &row : m_rows) {
        row.state = m_installer.check(row.tool);
        showStatusLabel(row.status, row.state.statusText(), row.state.installed());
        row.location->setText(row.state.locationText());
        row.location->setVisible(row.state.installed());
        if (row.tool == PluginTool::Lame) {
            m_lameHint->setVisible(!row.state.installed());
            if (m_status)
                m_status->ShowStatus(row.state.statusText());
        }
    }
}

void TPluginOptionPages::installFrom(PluginTool tool) {
    const QString name = pluginFileName(tool);
    const QString title = QStringLiteral("Programmdatei \"%1\" wählen").arg(name);
    const QString start = m_lastFolder.isEmpty() ? QStringLiteral("/usr/bin") : m_lastFolder;
    QString chosen;
    if (m_chooser) {
        chosen = m_chooser(title, start);
    } else {
        chosen =
            QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start,
                                         QStringLiteral("%1 (%1*);;Alle Dateien (*)").arg(name));
    }
    if (chosen.isEmpty())
        return;
    m_lastFolder = QFileInfo(chosen).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = m_installer.install(tool, chosen);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        m_prompter.showError(error);
    refreshPlugins();
    if (error.isEmpty())
        Q_EMIT pluginInstalled(tool);
}

QWidget *TPluginOptionPages::createAssociationPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("AssociationPage"));
    auto *layout = new QVBoxLayout(page);
    auto *sound = new QGroupBox(QStringLiteral("Sound-Dateien"), page);
    auto *soundGrid = new QGridLayout(sound);
    auto *lists = new QGroupBox(QStringLiteral("Wiedergabelisten"), page);
    auto *listGrid = new QGridLayout(lists);
    const QList<AssociationKind> &kinds = associationKinds();
    int soundLine = 0;
    int listLine = 0;
    for (int i = 0; i < kinds.size(); ++i) {
        const AssociationKind &kind = kinds[i];
        QGroupBox *box = kind.playlist ? lists : sound;
        QGridLayout *grid = kind.playlist ? listGrid : soundGrid;
        int &line = kind.playlist ? listLine : soundLine;
        grid->addWidget(new QLabel(QStringLiteral(".") + kind.extension, box), line, 0);
        auto *combo = new QComboBox(box);
        combo->setObjectName(QStringLiteral("cbx_Assoc") + kind.extension);
        combo->addItems({QStringLiteral("keine"), QStringLiteral("mit Zelvanore")});
        connect(combo, &QComboBox::activated, this,
                [this, i](int entry) { associationChosen(i, entry); });
        grid->addWidget(combo, line, 1);
        ++line;
        m_combos.push_back(combo);
        m_otherIds.emplace_back();
    }
    soundGrid->setColumnStretch(1, 1);
    listGrid->setColumnStretch(1, 1);
    layout->addWidget(sound);
    layout->addWidget(lists);

    auto *shortcuts = new QGroupBox(QStringLiteral("Verknüpfungen"), page);
    auto *shortcutLayout = new QVBoxLayout(shortcuts);
    auto *desktop =
        new QPushButton(QStringLiteral("Verknüpfung auf dem Desktop erzeugen"), shortcuts);
    desktop->setObjectName(QStringLiteral("btn_DesktopShortcut"));
    connect(desktop, &QPushButton::clicked, this, &TPluginOptionPages::createDesktopShortcut);
    auto *menu = new QPushButton(QStringLiteral("Eintrag im Anwendungsmenü erzeugen"), shortcuts);
    menu->setObjectName(QStringLiteral("btn_MenuEntry"));
    connect(menu, &QPushButton::clicked, this, &TPluginOptionPages::createMenuEntry);
    shortcutLayout->addWidget(desktop);
    shortcutLayout->addWidget(menu);
    layout->addWidget(shortcuts);

    // Tandrel's commands in the context menus of the file managers.
    auto *fileManager = new QGroupBox(QStringLiteral("Dateimanager"), page);
    auto *fileManagerLayout = new QVBoxLayout(fileManager);
    auto *install =
        new QPushButton(QStringLiteral("Befehle im Dateimanager anbieten"), fileManager);
    install->setObjectName(QStringLiteral("btn_FileManagerInstall"));
    connect(install, &QPushButton::clicked, this, &TPluginOptionPages::installFileManagerCommands);
    auto *remove =
        new QPushButton(QStringLiteral("Befehle aus dem Dateimanager entfernen"), fileManager);
    remove->setObjectName(QStringLiteral("btn_FileManagerRemove"));
    connect(remove, &QPushButton::clicked, this, &TPluginOptionPages::removeFileManagerCommands);
    auto *hint = new QLabel(fileManagerCommandsHint(), fileManager);
    hint->setWordWrap(true);
    fileManagerLayout->addWidget(hint);
    fileManagerLayout->addWidget(install);
    fileManagerLayout->addWidget(remove);
    layout->addWidget(fileManager);
    layout->addStretch(1);
    new ShowWatcher(page, [this] { refreshAssociations(); });
    return page;
}

void TPluginOptionPages::showChoice(int kindIndex, const AssociationChoice &choice) {
    QComboBox *combo = m_combos[size_t(kindIndex)];
    while (combo->count() > 2)
        combo->removeItem(2);
    m_otherIds[size_t(kindIndex)] = choice.otherId;
    if (!choice.otherId.isEmpty())
        combo->addItem(choice.otherName);
    combo->setCurrentIndex(choice.selected < combo->count() ? choice.selected : 0);
}

void TPluginOptionPages::refreshAssociations() {
    const QList<AssociationKind> &kinds = associationKinds();
    QString firstError;
    for (int i = 0; i < kinds.size(); ++i) {
        AssociationChoice choice;
        QString error;
        if (!m_associations.choice(kinds[i], choice, error)) {
            if (firstError.isEmpty())
                firstError = error;
            m_combos[size_t(i)]->setEnabled(false);
            continue;
        }
        m_combos[size_t(i)]->setEnabled(true);
        showChoice(i, choice);
    }
    // One line for all kinds: the same cause stops every one of them.
    if (!firstError.isEmpty() && m_status)
        m_status->ShowStatus(firstError);
}

void TPluginOptionPages::associationChosen(int kindIndex, int entry) {
    const AssociationKind &kind = associationKinds()[kindIndex];
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = m_associations.choose(kind, entry, m_otherIds[size_t(kindIndex)]);
    AssociationChoice choice;
    QString readError;
    const bool read = m_associations.choice(kind, choice, readError);
    QApplication::restoreOverrideCursor();
    if (!error.isEmpty())
        m_prompter.showError(error);
    if (read)
        showChoice(kindIndex, choice);
}

void TPluginOptionPages::createDesktopShortcut() {
    // The icon is looked up by name; without it the shortcut still works.
    installDesktopIcon(m_context.desktopFolders, m_context.iconSource);
    const QString error =
        writeDesktopEntry(m_context.desktopFolders.desktopShortcut(),
                          DesktopEntry{m_context.programPath, associationMimeTypes()}, true);
    if (error.isEmpty())
        m_prompter.showInfo(QStringLiteral("Verknüpfung auf dem Desktop wurde angelegt."));
    else
        m_prompter.showError(
            QStringLiteral("Verknüpfung auf dem Desktop konnte nicht angelegt werden!"));
}

void TPluginOptionPages::installFileManagerCommands() {
    // The entries name the icon; without it they still work.
    installDesktopIcon(m_context.desktopFolders, m_context.iconSource);
    const QString error = fileManagerIntegration().install();
    if (error.isEmpty())
        m_prompter.showInfo(fileManagerInstalledText());
    else
        m_prompter.showError(QStringLiteral("Die Befehle konnten nicht eingerichtet werden!\r") +
                             error);
}

void TPluginOptionPages::removeFileManagerCommands() {
    const QString error = fileManagerIntegration().remove();
    if (error.isEmpty())
        m_prompter.showInfo(fileManagerRemovedText());
    else
        m_prompter.showError(QStringLiteral("Die Befehle konnten nicht entfernt werden!\r") +
                             error);
}

FileManagerIntegration TPluginOptionPages::fileManagerIntegration() const {
    return FileManagerIntegration::besideProgram(m_context.desktopFolders.dataHome,
                                                 m_context.programPath);
}

void TPluginOptionPages::createMenuEntry() {
    const QString error = installApplicationEntry(m_context.desktopFolders, m_context.programPath,
                                                  m_context.iconSource);
    if (error.isEmpty())
        m_prompter.showInfo(QStringLiteral("Eintrag im Anwendungsmenü wurde angelegt."));
    else
        m_prompter.showError(
            QStringLiteral("Eintrag im Anwendungsmenü konnte nicht angelegt werden!"));
}
