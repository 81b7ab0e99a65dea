#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/lamesettings.h"
#include "encoding/profile.h"

#include <QDialog>
#include <functional>

class QLabel;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TLameOptions;
class TProfileFields;
class TSaveFolderGroup;

// The records the options window shows and edits. They outlive the window; every change
// is written into them at once.
struct TOptionContext {
    TProfil &profil; // LAME page, normalising and cutting
    TLameVersion lameVersion;
    bool mp3GainInstalled = false;
    TSettingsRecord &settings;
    TOrdnerVerwaltung &folders;
    TProgramFlags &flags;
};

// The options window "Optionen": a page tree beside the pages, with a title panel that
// shows the caption of the page chosen. Pages are numbered in tree order, depth first,
// as the overview panel refers to them.
class TOption : public QDialog {
    Q_OBJECT
public:
    // Folder dialog for a start folder; returns the chosen folder or an empty text.
    using FolderChooser = std::function<QString(const QString &startFolder)>;
    // Open dialog for a profile file with a title and a start folder.
    using FileChooser = std::function<QString(const QString &title, const QString &startFolder)>;
    // Runs "Profil laden" or "Profil speichern"; returns the path loaded or saved, or an
    // empty text when nothing happened.
    using ProfileAction = std::function<QString()>;

    explicit TOption(const TOptionContext &context, QWidget *parent = nullptr);
    ~TOption() override;

    // Adds a page to the tree below `parentItem` (top level when null), at `position`
    // among its siblings (at the end when negative). The window takes ownership of `page`.
    QTreeWidgetItem *addPage(const QString &caption, QWidget *page,
                             QTreeWidgetItem *parentItem = nullptr, int position = -1);
    // Number of tree entries, and the entry number of a caption (-1 when absent).
    int entryCount() const;
    int entryOf(const QString &caption) const;
    // Shows the page of tree entry `entry` (depth-first number); false when there is none.
    bool showEntry(int entry);
    // Shows the window modally at tree entry `entry`.
    int execAt(int entry);
    QString currentCaption() const;
    QWidget *currentPage() const;

    // Runs the group "Datei speichern in" alone in its small window, centred on `center`;
    // the group returns to its page when the window closes.
    void showQuickSaveFolder(QWidget *center);

    // The profile label of the LAME page after a profile was loaded or saved elsewhere.
    void setProfileName(const QString &path);
    // After the encoder was installed again: the LAME pages follow the new build's rules.
    void setLameVersion(const TLameVersion &version);
    // Re-reads every page from the records, e.g. after a profile was loaded.
    void refreshPages();

    void setFolderChooser(FolderChooser chooser);
    void setProfileFileChooser(FileChooser chooser);
    void setProfileActions(ProfileAction load, ProfileAction save);

    TLameOptions *lameOptions() const { return m_lame; }
    TSaveFolderGroup *saveFolderGroup() const { return m_saveFolder; }

Q_SIGNALS:
    // The encode folder as stored (with a trailing "/"), for the main window's field.
    void encodeFolderChanged(const QString &folder);
    // "Eingabe- ist auch Ausgabeordner": the main window disables its folder field too.
    void useEAOrdnerChanged(bool on);
    // Asks every page to show its record again.
    void pagesRefresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void createFrame();
    void createEncoderPages();
    void runProfileAction(const ProfileAction &action);
    void pageChosen(QTreeWidgetItem *item);
    QTreeWidgetItem *itemAt(int entry) const;

    TOptionContext m_context;
    QTreeWidget *m_tree = nullptr;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_title = nullptr;
    TLameOptions *m_lame = nullptr;
    TSaveFolderGroup *m_saveFolder = nullptr;
    TProfileFields *m_profileFields = nullptr;
    ProfileAction m_loadProfile;
    ProfileAction m_saveProfile;
};
