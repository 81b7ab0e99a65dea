#pragma once

#include "core/settingsrecord.h"
#include "encoding/ui/fieldbinder.h"

#include <QObject>
#include <functional>

class DataFolderChange;
class Prompter;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTreeWidgetItem;
class StatusLine;
class TOption;
class UserValueStore;
struct TOrdnerVerwaltung;

// The program's own pages of the options window below "Zelvanore": "Ordner", "Ansicht",
// "Dateiliste", "Player" and "Logs". "Ordner" is tree entry 11, where the overview's
// "Ordner" heading leads.
class TGeneralOptionPages : public QObject {
    Q_OBJECT
public:
    using FolderChooser = std::function<QString(const QString &start, const QString &prompt)>;
    using UrlOpener = std::function<void(const QString &folder)>;

    TGeneralOptionPages(TOption &window, TSettingsRecord &settings, TOrdnerVerwaltung &folders,
                        UserValueStore &values, Prompter &prompter, StatusLine &status);

    void setFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }
    // Opens the log folder; the desktop's file manager unless replaced.
    void setFolderOpener(UrlOpener opener) { m_openFolder = std::move(opener); }
    // Where the boxes of the view switches read the switches' state.
    void setViewSwitchState(std::function<bool(const QString &)> state) {
        m_viewState = std::move(state);
    }
    DataFolderChange &dataFolderChange() { return *m_dataFolder; }

    // The main window's view switch changed: its box follows without a new effect.
    void showViewSwitch(const QString &name, bool on);
    void refresh();

    // The "A&nsicht" switches with a box on these pages, by action name.
    static QStringList viewSwitchNames();

Q_SIGNALS:
    void viewSwitchChanged(const QString &name, bool on);
    void toolBarViewChanged(int view);
    void sysTrayChanged(bool on);
    // The data folder's content was moved there.
    void dataFolderMoved(const QString &newFolder);

private:
    QWidget *createGeneralPage();
    QWidget *createFolderPage();
    QWidget *createViewPage();
    QWidget *createFileListPage();
    QWidget *createPlayerPage();
    QWidget *createLogsPage();
    void chooseDataFolder();
    void runMove();
    void applyShellRule();

    TSettingsRecord &m_settings;
    TOrdnerVerwaltung &m_folders;
    UserValueStore &m_values;
    Prompter &m_prompter;
    StatusLine &m_status;
    bool m_refreshing = false;
    TFieldBinder<TSettingsRecord::Options> m_options;
    TFieldBinder<TSettingsRecord> m_record;
    DataFolderChange *m_dataFolder = nullptr;
    FolderChooser m_chooseFolder;
    UrlOpener m_openFolder;
    std::function<bool(const QString &)> m_viewState;
    QCheckBox *m_sysTray = nullptr;
    QSpinBox *m_alphaPercent = nullptr;
    QLineEdit *m_dataFolderEdit = nullptr;
    QLineEdit *m_myMusicEdit = nullptr;
    QLineEdit *m_playlistRoot = nullptr;
    QComboBox *m_windowShow = nullptr;
    QComboBox *m_updateMode = nullptr;
    QList<QPair<QString, QCheckBox *>> m_viewBoxes;
};
