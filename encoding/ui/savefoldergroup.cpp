#include "encoding/ui/savefoldergroup.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

TSaveFolderGroup::TSaveFolderGroup(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                                   TProgramFlags &flags, bool *profileErase, QWidget *parent)
    : QGroupBox(QStringLiteral("Datei speichern in"), parent), m_folders(folders),
      m_options(options), m_flags(flags), m_profileErase(profileErase) {
    setObjectName(QStringLiteral("SaveFolderGroupBox"));
    auto *layout = new QVBoxLayout(this);
    auto *pathRow = new QHBoxLayout;
    m_path = new QLineEdit(this);
    m_path->setObjectName(QStringLiteral("EncodePathEdit"));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("btn_EncodePath"));
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);
    layout->addLayout(pathRow);

    auto box = [this, layout](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        layout->addWidget(b);
        return b;
    };
    m_useEA = box("UseEAOrdner", QStringLiteral("Eingabe- ist auch Ausgabeordner"));
    m_subFolder = box("cb_EncodeCreateSubordner",
                      QStringLiteral("Beim \"MP3 Erzeugen\" Subordner im Zielordner erzeugen"));
    m_erase = box("FileEraseAfterEncodeCheckBox",
                  QStringLiteral("Quell-Dateien nach dem Umwandeln &löschen"));
    m_eraseList = box("cbx_PSwitchAfterEncodeEraseList",
                      QStringLiteral("Nach dem Umwandeln die Dateiliste löschen"));

    connect(m_path, &QLineEdit::textChanged, this, &TSaveFolderGroup::encodePathEdited);
    connect(m_browse, &QPushButton::clicked, this, &TSaveFolderGroup::chooseFolder);
    connect(m_useEA, &QCheckBox::toggled, this, &TSaveFolderGroup::useEAOrdnerToggled);
    connect(m_subFolder, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_flags.encodeCreateSubordner = on;
    });
    connect(m_erase, &QCheckBox::toggled, this, &TSaveFolderGroup::eraseToggled);
    connect(m_eraseList, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_refreshing)
            m_options.eraseList = on;
    });
    refresh();
}

void TSaveFolderGroup::setRipSyncBox(QCheckBox *box) {
    m_ripSync = box;
    refresh();
}

void TSaveFolderGroup::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    if (withTrailingSlash(m_path->text()) != m_folders.encodeFolder)
        m_path->setText(m_folders.encodeFolder);
    const bool useEA = m_options.toSaveNoUse;
    m_useEA->setChecked(useEA);
    m_subFolder->setChecked(m_flags.encodeCreateSubordner);
    m_erase->setChecked(m_options.eraseFilesAfterEncode);
    m_eraseList->setChecked(m_options.eraseList);
    m_path->setEnabled(!useEA);
    m_browse->setEnabled(!useEA);
    m_subFolder->setEnabled(!useEA);
    if (m_ripSync)
        m_ripSync->setEnabled(!useEA);
    // While the rip folder is tied to this one, outputs cannot go beside their sources.
    m_useEA->setEnabled(!m_options.ripOrdnerSyncToEncode);
    m_eraseList->setEnabled(!m_options.eraseFilesAfterEncode);
}

void TSaveFolderGroup::encodePathEdited(const QString &text) {
    if (m_refreshing)
        return;
    m_folders.encodeFolder = withTrailingSlash(text);
    if (m_options.ripOrdnerSyncToEncode)
        m_folders.ripFolder = m_folders.encodeFolder;
    Q_EMIT encodeFolderChanged(m_folders.encodeFolder);
}

void TSaveFolderGroup::chooseFolder() {
    if (!m_chooser)
        return;
    const QString chosen = m_chooser(m_folders.encodeFolder);
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void TSaveFolderGroup::useEAOrdnerToggled(bool on) {
    if (m_refreshing)
        return;
    m_options.toSaveNoUse = on;
    if (on) {
        // Outputs beside their sources leave no target folder to mirror into or to share.
        m_flags.encodeCreateSubordner = false;
        m_options.ripOrdnerSyncToEncode = false;
        if (m_ripSync)
            m_ripSync->setChecked(false);
    }
    refresh();
    Q_EMIT useEAOrdnerChanged(on);
}

void TSaveFolderGroup::eraseToggled(bool on) {
    if (m_refreshing)
        return;
    m_options.eraseFilesAfterEncode = on;
    if (m_profileErase)
        *m_profileErase = on;
    // Rows whose files went to the trash would only point at nothing.
    m_options.eraseList = on;
    refresh();
}

TSaveFolderPage::TSaveFolderPage(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                                 TProgramFlags &flags, bool *profileErase, QWidget *parent)
    : QWidget(parent), m_bind(options, m_refreshing, [] {}) {
    setObjectName(QStringLiteral("DateiSpeichernPage"));
    auto *layout = new QVBoxLayout(this);
    m_group = new TSaveFolderGroup(folders, options, flags, profileErase, this);
    layout->addWidget(m_group);
    layout->addWidget(
        m_bind.check(this, "EnCodeFileladenCheckBox",
                     QStringLiteral("Dateien nach dem Umwandeln in neue Liste übernehmen"),
                     &TSettingsRecord::Options::codeFilesLoad));
    layout->addWidget(m_bind.check(this, "ProtokollCheck", QStringLiteral("Log-Dateien erzeugen"),
                                   &TSettingsRecord::Options::protokoll));
    layout->addStretch(1);
    refresh();
}

void TSaveFolderPage::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_bind.show();
    m_group->refresh();
}

void runQuickSaveFolder(TSaveFolderGroup &group, QWidget *center) {
    QWidget *home = group.parentWidget();
    auto *homeLayout = home ? qobject_cast<QBoxLayout *>(home->layout()) : nullptr;
    const int homeIndex = homeLayout ? homeLayout->indexOf(&group) : -1;

    QDialog window(center, Qt::Tool);
    window.setObjectName(QStringLiteral("QuickSaveOrdner"));
    window.setWindowTitle(QStringLiteral("Quick \"Datei Speichern in ...\""));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(&group);
    // A tool window's frame may carry no close button at all; this one always can close.
    auto *close = new QPushButton(QStringLiteral("Schließen"), &window);
    close->setObjectName(QStringLiteral("btn_QuickSaveClose"));
    close->setDefault(true);
    QObject::connect(close, &QPushButton::clicked, &window, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    group.show();
    group.refresh();
    window.adjustSize();
    if (center)
        window.move(center->mapToGlobal(center->rect().center()) - window.rect().center());
    window.exec();

    layout->removeWidget(&group);
    if (homeLayout && homeIndex >= 0)
        homeLayout->insertWidget(homeIndex, &group);
    else
        group.setParent(home);
    if (home)
        group.show();
}
