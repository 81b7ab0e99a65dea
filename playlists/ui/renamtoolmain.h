#pragma once

#include "metadata/renamepattern.h"
#include "playlists/renamerun.h"

#include <QDialog>
#include <QList>

#include <atomic>
#include <functional>

class Prompter;
class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTreeWidget;
class SettingsFile;
class TFileList;
class TID3v1;
class TID3v2;

// What the renaming tool works with.
struct TRenamToolContext {
    TFileList &list;
    Prompter &prompter;
    TID3v1 &v1;
    TID3v2 &v2;
    SettingsFile *settingsFile = nullptr; // the saved patterns; none in some tests
    bool writeLog = false;                // the option "Protokoll"
    QString logFolder;
    QString playlistFolder;
    std::function<void()> help = {}; // opens the tool's help page; none: the button is disabled
};

// "Umbenennungstool": the marked files of the main list renamed after a pattern, with a
// preview of every new name while the pattern and the options change.
class TRenamToolMain : public QDialog {
    Q_OBJECT
public:
    // `rows` as RenameRowsOfMarked gives them; their tags are read once here.
    TRenamToolMain(const TRenamToolContext &context, const QList<TFileListStr> &rows,
                   QWidget *parent = nullptr);

    // The rows in the list's order with their new names.
    QList<TFileListStr> rows() const;

    void done(int result) override;

private:
    void updatePreview();
    void saveRenStringButtonClick();
    void renameButtonClick();
    TRenameOptions options() const;
    QStringList patterns() const;

    TRenamToolContext m_context;
    QList<TFileListStr> m_rows;    // as given; the list's items keep their index
    QList<TRenameValues> m_values; // per given row
    std::atomic_bool m_cancel{false};
    bool m_running = false;

    QTreeWidget *m_list = nullptr;
    QComboBox *m_formatEdit = nullptr;
    QSpinBox *m_countStart = nullptr;
    QSpinBox *m_countStep = nullptr;
    QSpinBox *m_countWidth = nullptr;
    QCheckBox *m_newCountWithFolder = nullptr;
    QSpinBox *m_offsetX = nullptr;
    QSpinBox *m_offsetY = nullptr;
    QComboBox *m_schalterR = nullptr;
    QCheckBox *m_renameInPlaylists = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_renameButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

// The command "Umbenennungstool": the marked rows of the list, or the error box
// "Keine Dateien in der Liste markiert!" when there are none; the window is modal.
void RenamToolExecute(const TRenamToolContext &context, QWidget *parent);
