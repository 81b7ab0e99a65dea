#include "encoding/ui/profilefields.h"

#include "encoding/profile.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

TProfileFields::TProfileFields(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                               QWidget *parent)
    : QGroupBox(QStringLiteral("Profile"), parent), m_folders(folders), m_options(options) {
    setObjectName(QStringLiteral("ProfileGroupBox"));
    m_chooser = [this](const QString &title, const QString &start) {
        return QFileDialog::getOpenFileName(this, title, start, profileDialogFilter());
    };
    auto *grid = new QGridLayout(this);
    m_autoBox = new QCheckBox(QStringLiteral("automatisch Profil laden"), this);
    m_autoBox->setObjectName(QStringLiteral("AutoProfilCheckBox"));
    m_autoEdit = new QLineEdit(this);
    m_autoEdit->setObjectName(QStringLiteral("AutoRunProfilEdit"));
    m_autoBrowse = new QPushButton(QStringLiteral("..."), this);
    m_autoBrowse->setObjectName(QStringLiteral("btn_AutoRunProfil"));
    m_quickEdit = new QLineEdit(this);
    m_quickEdit->setObjectName(QStringLiteral("ed_QuickShellProfil"));
    auto *quickBrowse = new QPushButton(QStringLiteral("..."), this);
    quickBrowse->setObjectName(QStringLiteral("btn_QuickShellProfil"));
    grid->addWidget(m_autoBox, 0, 0, 1, 2);
    grid->addWidget(m_autoEdit, 1, 0);
    grid->addWidget(m_autoBrowse, 1, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Profil für Quick-Encode aus dem Dateimanager:"), this), 2, 0, 1,
        2);
    grid->addWidget(m_quickEdit, 3, 0);
    grid->addWidget(quickBrowse, 3, 1);
    grid->setRowStretch(4, 1);

    connect(m_autoBox, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing)
            return;
        m_options.autoProfil = on;
        refresh();
    });
    connect(m_autoEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_refreshing)
            m_folders.autoProfile = text;
    });
    connect(m_quickEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (!m_refreshing)
            m_folders.quickEncodeProfile = text;
    });
    connect(m_autoBrowse, &QPushButton::clicked, this, [this] { browse(m_autoEdit); });
    connect(quickBrowse, &QPushButton::clicked, this, [this] { browse(m_quickEdit); });
    refresh();
}

void TProfileFields::refresh() {
    const QScopedValueRollback<bool> refreshing(m_refreshing, true);
    m_autoBox->setChecked(m_options.autoProfil);
    m_autoEdit->setText(m_folders.autoProfile);
    m_quickEdit->setText(m_folders.quickEncodeProfile);
    m_autoEdit->setEnabled(m_options.autoProfil);
    m_autoBrowse->setEnabled(m_options.autoProfil);
}

void TProfileFields::browse(QLineEdit *field) {
    if (!m_chooser)
        return;
    const QString start =
        field->text().isEmpty() ? m_folders.profileFolder : QFileInfo(field->text()).absolutePath();
    const QString chosen = m_chooser(profileOpenDialogTitle(), start);
    if (!chosen.isEmpty())
        field->setText(chosen);
}
