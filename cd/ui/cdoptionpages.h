#pragma once

#include "cd/cdrominfo.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/profile.h"
#include "encoding/ui/fieldbinder.h"

#include <QObject>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class TOption;
class Prompter;

// The legend of the track name template's placeholders, lines separated by "\r\n".
QString TrackTemplateLegend();

// The CD pages of the options window: "CD-ROM" (the drive, what it can do, how reads
// and the track list behave) and below it "Rippen" (folder, names and what a rip does).
// Every change is written into the records at once.
class TCdOptionPages : public QObject {
    Q_OBJECT
public:
    using FolderChooser = std::function<QString(const QString &startFolder)>;

    TCdOptionPages(TOption &window, TSettingsRecord &settings, TOrdnerVerwaltung &folders,
                   TProfil &profil, Prompter &prompter);

    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    // The drive combo box `CDROMComboBox`: one entry per drive ("sr0: Hersteller Modell").
    void setDrives(const QStringList &entries, int current);
    void selectDrive(int index);
    // While a CD track plays its drive must not change: the combo box stays disabled.
    void setDriveChoiceLocked(bool locked);
    // Shows the selected drive's capabilities (Set_CDROMParam steps 3-7).
    void showDrive(const TCDROMInfo &info);
    // Shows the records again.
    void refresh();
    // The rip folder field `RipFileEdit` as the tool bar's button chose it.
    void setRipFolder(const QString &folder);
    QCheckBox *ripSyncBox() const { return m_ripSync; }

Q_SIGNALS:
    void driveChosen(int index);
    // The track template or the rip folder changed and the field was left: names are rebuilt.
    void namingChanged();
    // "Rip-Soundfile Ordner ist auch \"Datei speichern in\" Ordner" changed.
    void ripSyncChanged(bool on);
    void ripFolderChanged(const QString &folder);
    // The direct rip or the one-file rip was switched: the rip kinds and normalising follow.
    void ripOptionsChanged();

private:
    QWidget *createDrivePage();
    QWidget *createRipPage();
    void applyRules();
    void chooseRipFolder();

    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    TProfil &m_profil;
    Prompter &m_prompter;
    FolderChooser m_chooser;
    bool m_refreshing = false;
    TFieldBinder<TSettingsRecord::Options> m_options;
    TFieldBinder<TSettingsRecord::FreeDB> m_freeDB;
    TFieldBinder<TSettingsRecord::AccurateRip> m_accurateRip;

    QComboBox *m_drives = nullptr;
    bool m_driveChoiceLocked = false;
    QCheckBox *m_readsAudio = nullptr;
    QCheckBox *m_canOpen = nullptr;
    QCheckBox *m_canLock = nullptr;
    QCheckBox *m_accurate = nullptr;
    QCheckBox *m_cdText = nullptr;
    QCheckBox *m_useCdText = nullptr;
    QLabel *m_speed = nullptr;
    QLabel *m_cache = nullptr;
    QLineEdit *m_ripFolder = nullptr;
    QWidget *m_ripFolderButton = nullptr;
    QCheckBox *m_ripSync = nullptr;
    QCheckBox *m_direct = nullptr;
    QCheckBox *m_oneFile = nullptr;
    QCheckBox *m_markAll = nullptr;
    QCheckBox *m_noGap = nullptr;
};
