#include "encoding/ui/profileactions.h"

#include "core/ordnerverwaltung.h"
#include "encoding/profile.h"

#include <QFileDialog>
#include <QFileInfo>

TProfileActions::TProfileActions(TProfil &profil, TOrdnerVerwaltung &folders, Prompter &prompter,
                                 std::function<bool()> mp3GainInstalled, QWidget *dialogParent,
                                 QObject *parent)
    : QObject(parent), m_profil(profil), m_folders(folders), m_prompter(prompter),
      m_mp3GainInstalled(std::move(mp3GainInstalled)), m_dialogParent(dialogParent),
      m_open([](QWidget *p, const QString &title, const QString &folder, const QString &filter) {
          QFileDialog dialog(p, title, folder, filter);
          dialog.setAcceptMode(QFileDialog::AcceptOpen);
          dialog.setFileMode(QFileDialog::ExistingFile);
          return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
      }),
      m_save([](QWidget *p, const QString &title, const QString &folder, const QString &filter) {
          QFileDialog dialog(p, title, folder, filter);
          dialog.setAcceptMode(QFileDialog::AcceptSave);
          dialog.setDefaultSuffix(profileDefaultSuffix());
          // The dialog itself asks before it overwrites.
          return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
      }) {}

QString TProfileActions::Profilladen() {
    const QString path = m_open(m_dialogParent, profileOpenDialogTitle(),
                                m_folders.lastProfileFolder.isEmpty() ? m_folders.profileFolder
                                                                      : m_folders.lastProfileFolder,
                                profileDialogFilter());
    if (path.isEmpty() || !QFileInfo(path).isFile() || !LoadProfil(path))
        return QString();
    rememberProfileFolder(m_folders, path);
    return path;
}

bool TProfileActions::LoadProfil(const QString &path) {
    setLabel(path);
    const bool ok =
        ::LoadProfil(path, m_profil, m_mp3GainInstalled && m_mp3GainInstalled(), m_prompter);
    Q_EMIT profileLoaded();
    return ok;
}

QString TProfileActions::Profilspeichern() {
    QString path = m_save(m_dialogParent, profileSaveDialogTitle(), m_folders.profileFolder,
                          profileDialogFilter());
    if (path.isEmpty())
        return QString();
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + profileDefaultSuffix();
    if (!SaveProfil(path, m_profil, m_prompter))
        return QString();
    setLabel(path);
    return path;
}

void TProfileActions::setLabel(const QString &path) {
    m_label = profileLabelText(path);
    Q_EMIT labelChanged(m_label);
}
