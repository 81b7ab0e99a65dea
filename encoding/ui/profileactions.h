#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Prompter;
class QWidget;
struct TOrdnerVerwaltung;
struct TProfil;

// "Profil laden" (Ctrl+L) and "Profil speichern" (Ctrl+S): the file dialogs and the
// profile label. The dialogs are replaceable so that tests never open a window.
class TProfileActions : public QObject {
    Q_OBJECT
public:
    // (parent, title, start folder, filter) -> chosen path, empty when cancelled.
    using FileDialog =
        std::function<QString(QWidget *, const QString &, const QString &, const QString &)>;

    TProfileActions(TProfil &profil, TOrdnerVerwaltung &folders, Prompter &prompter,
                    std::function<bool()> mp3GainInstalled, QWidget *dialogParent,
                    QObject *parent = nullptr);

    void setOpenDialog(FileDialog dialog) { m_open = std::move(dialog); }
    void setSaveDialog(FileDialog dialog) { m_save = std::move(dialog); }

    // The profile file loaded or saved; empty when nothing happened.
    QString Profilladen();
    QString Profilspeichern();
    // Loads `path` without a dialog (the program's LoadProfil).
    bool LoadProfil(const QString &path);

    // The text of the profile label `lbl_ProfilName` (file name of the last profile).
    QString labelText() const { return m_label; }
    // The label after a load that went around the dialogs (the auto profile at start).
    void setLabel(const QString &path);

Q_SIGNALS:
    // The settings changed by a load; the options window refreshes its pages.
    void profileLoaded();
    void labelChanged(const QString &text);

private:
    TProfil &m_profil;
    TOrdnerVerwaltung &m_folders;
    Prompter &m_prompter;
    std::function<bool()> m_mp3GainInstalled;
    QWidget *m_dialogParent;
    FileDialog m_open;
    FileDialog m_save;
    QString m_label;
};
