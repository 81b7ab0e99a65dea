#pragma once

#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"
#include "encoding/ui/fieldbinder.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;

// The group "Datei speichern in": where jobs write their outputs and what happens to the
// sources and the list afterwards. It lives on an options page and, for a quick change,
// alone in its own small window; the rules hold in both places.
class TSaveFolderGroup : public QGroupBox {
    Q_OBJECT
public:
    // Folder dialog for a start folder; returns the chosen folder or an empty text.
    using FolderChooser = std::function<QString(const QString &startFolder)>;

    // `profileErase` is the profile's copy of the erase switch, kept equal (may be null).
    TSaveFolderGroup(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                     TProgramFlags &flags, bool *profileErase, QWidget *parent = nullptr);

    void setFolderChooser(FolderChooser chooser) { m_chooser = std::move(chooser); }
    // The rip page's "Rip-Soundfile Ordner ist auch \"Datei speichern in\" Ordner" box,
    // which "Eingabe- ist auch Ausgabeordner" switches off and disables.
    void setRipSyncBox(QCheckBox *box);
    // Shows the records again.
    void refresh();

Q_SIGNALS:
    // The encode folder as stored: the field's text with a trailing "/".
    void encodeFolderChanged(const QString &folder);
    void useEAOrdnerChanged(bool on);

private:
    void encodePathEdited(const QString &text);
    void chooseFolder();
    void useEAOrdnerToggled(bool on);
    void eraseToggled(bool on);

    TOrdnerVerwaltung &m_folders;
    TSettingsRecord::Options &m_options;
    TProgramFlags &m_flags;
    bool *m_profileErase;
    FolderChooser m_chooser;
    bool m_refreshing = false;

    QLineEdit *m_path = nullptr;
    QPushButton *m_browse = nullptr;
    QCheckBox *m_useEA = nullptr;
    QCheckBox *m_subFolder = nullptr;
    QCheckBox *m_erase = nullptr;
    QCheckBox *m_eraseList = nullptr;
    QPointer<QCheckBox> m_ripSync;
};

// The page around the group: also whether produced files fill a new list and whether jobs
// write log files.
class TSaveFolderPage : public QWidget {
    Q_OBJECT
public:
    TSaveFolderPage(TOrdnerVerwaltung &folders, TSettingsRecord::Options &options,
                    TProgramFlags &flags, bool *profileErase, QWidget *parent = nullptr);
    TSaveFolderGroup *group() const { return m_group; }
    void refresh();

private:
    bool m_refreshing = false;
    TFieldBinder<TSettingsRecord::Options> m_bind;
    TSaveFolderGroup *m_group = nullptr;
};

// Runs `group` alone in the tool window "Quick \"Datei Speichern in ...\"", sized to it and
// centred on `center`, until the user closes it; then the group goes back to where it was.
void runQuickSaveFolder(TSaveFolderGroup &group, QWidget *center);
