#pragma once

#include "core/settingsrecord.h"
#include "metadata/tageditor.h"

#include <QPersistentModelIndex>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class StatusLine;
class TFileList;

// The "Editor" panel: the tag of the file selected in the file list, with the fields the
// user changes and the save button that writes them back (and renames the file). The
// rules live in TTagEditor; this only shows and forwards.
class TMP3InfoPanel : public QWidget {
    Q_OBJECT
public:
    TMP3InfoPanel(TFileList &list, TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres,
                  TSettingsRecord::EditWindowExtra &settings, Prompter &prompter,
                  StatusLine *status, QWidget *parent = nullptr);

    TTagEditor &editor() { return m_editor; }
    // The row shown, followed through sorting; -1 when none (or it left the list).
    int row() const { return m_current.isValid() ? m_current.row() : -1; }

    // Asked before the row shown goes away (the list emptied, the program closed): with
    // unsaved edits the user saves, drops them or stays. False when the user stays.
    bool mayLeaveRow();

Q_SIGNALS:
    // The save button finished: the file list takes the focus back.
    void saveDone();
    // The button beside the encoder folder: the options' folder choice opens.
    void encodeFolderRequested();

public Q_SLOTS:
    // Shows the row's tag and enables the panel; -1 (no selection) disables it.
    void showRow(int row);
    // Follows the file list's selection (current row when selected, else the first marked).
    void followSelection();
    // Shows the selected row anew: another part of the program wrote its file.
    void reloadSelection() { showRow(selectedRow()); }
    // Empties the fields (ClearMP3Fenster); outside CD mode also artist, album, year, genre.
    void clearFields();
    // CD mode: the fields edit the disc's tracks, whose texts come from `tracks` (null
    // outside CD mode); the fix box and the tag preview rest meanwhile.
    void setCdTracks(TEditorCdTracks *tracks);
    // The write mode or copy settings changed: caption and counters follow.
    void applySettings();
    void setEncodeFolder(const QString &folder);
    // Outputs written beside their sources need no encoder folder.
    void setEncodeFolderEnabled(bool on);
    // Writes the fields into the selected row's file (the save button).
    void save();
    void copyFileNameToTitle();
    void copyTitleToFileName();
    void showPreview();

private:
    TEditorFields fields() const;
    // The row the list's selection names: the current row when selected, else the first one.
    int selectedRow() const;
    // The user stayed with the edits: the selection goes back to the row shown.
    void restoreSelection();
    // The row's name or folder changed in the list.
    void rowDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    // Rows left the list: when the row shown was among them the panel empties.
    void rowsGone();
    void showSaveResult(const TTagEditor::SaveResult &result);
    void setFields(const TEditorFields &f);
    void enableButtons(bool on);
    void markChanged();
    void updateCounter(QLineEdit *edit, QLabel *counter);
    void fillGenres();

    TFileList &m_list;
    TUserGenres &m_userGenres;
    TSettingsRecord::EditWindowExtra &m_settings;
    StatusLine *m_status;
    TTagEditor m_editor;
    // A persistent index, so that sorting or removing rows never points the save at
    // another file.
    QPersistentModelIndex m_current;
    // Between the user's "Abbrechen" and putting the selection back, selection changes are
    // the list's own.
    bool m_restoringSelection = false;

    QLineEdit *m_version = nullptr;
    QLineEdit *m_fileName = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_artist = nullptr;
    QLineEdit *m_album = nullptr;
    QLineEdit *m_track = nullptr;
    QLineEdit *m_year = nullptr;
    QComboBox *m_genre = nullptr;
    QLineEdit *m_comment = nullptr;
    QLabel *m_titleLeft = nullptr;
    QLabel *m_artistLeft = nullptr;
    QLabel *m_albumLeft = nullptr;
    QLabel *m_commentLeft = nullptr;
    QCheckBox *m_fix = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_nameToTitle = nullptr;
    QPushButton *m_titleToName = nullptr;
    QPushButton *m_preview = nullptr;
    QLineEdit *m_encodePath = nullptr;
    QToolButton *m_encodeButton = nullptr;
};
