#pragma once

#include "core/settingsrecord.h"
#include "metadata/tagbatch.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;

// The window "ID3-Tag": one set of tag values written into many MP3 files, tags removed,
// values copied or moved between ID3v1 and ID3v2. The rules live in TTagBatch; this shows
// the fields and forwards. Every field starts at "<nicht ändern>"; after a file is shown
// its own value is the field's second entry, to be picked.
class TMP3IDTag : public QDialog {
    Q_OBJECT
public:
    TMP3IDTag(TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres, TSettingsRecord::Options &options,
              Prompter &prompter, QWidget *parent = nullptr);

    // The files to work on (full paths) with their rows in the main file list. Resets the
    // window as opening does: every field at "<nicht ändern>", the title and track options
    // unticked, the version boxes from the settings, the first file shown.
    void setFiles(const QStringList &paths, const QList<int> &rows);
    // The help button opens `help`; without it the button stays disabled.
    void setHelp(std::function<void()> help);
    // The files whose bytes changed since setFiles, for the main list's rows to follow.
    const QStringList &changedFiles() const { return m_changed; }

    // Every field back to "<nicht ändern>" (NoButton) or empty (EraseButton).
    void setIDTagComboBox(const QString &text);
    // Shows the file of the list's current row (a click in the list).
    void FileListBoxClickCheck();

    TTagBatchFields fields() const;
    TTagBatchOptions batchOptions() const;

public Q_SLOTS:
    void save();
    void remove();
    void transfer(TTagBatch::Transfer transfer);
    void reject() override;

Q_SIGNALS:
    // "ID3-Tags Export": the listed files and their rows in the main file list.
    void exportRequested(const QStringList &paths, const QList<int> &rows);
    // The export settings button.
    void exportSettingsRequested();

private:
    QComboBox *field(const char *name, const QString &validatorPattern = {});
    // The field's entries: "<nicht ändern>", the shown file's value, then `fixed`; the text
    // the user has in the field stays.
    static void setEntries(QComboBox *box, const QString &fileValue, const QStringList &fixed);
    void showFile(int index);
    void EnableDisableID3_Tag2Edits(bool on);
    void versionBoxClicked();
    void trackOptionClicked();
    void updateEnabled();
    // Runs one batch with the wait cursor, the progress bar and the stop button.
    void runBatch(const std::function<TTagBatch::BatchResult(const TTagBatch::Progress &)> &run);
    QStringList genreEntries() const;

    TTagBatch m_batch;
    TUserGenres &m_userGenres;
    TSettingsRecord::Options &m_options;
    QStringList m_paths;
    QList<int> m_rows;
    QStringList m_changed;
    QStringList m_languages;
    bool m_running = false;
    bool m_stopRequested = false;

    QComboBox *m_title, *m_artist, *m_album, *m_track, *m_year, *m_genre, *m_comment;
    QComboBox *m_composer, *m_encoder, *m_copyright, *m_language, *m_link;
    QCheckBox *m_noTag, *m_tagV1, *m_tagV2;
    QCheckBox *m_titleFromName, *m_countTrack, *m_trackFromName, *m_saveV1, *m_saveV2;
    QLabel *m_count;
    QListWidget *m_files;
    QProgressBar *m_progress;
    QToolButton *m_save;
    QPushButton *m_remove, *m_preview, *m_stop, *m_export, *m_exportSettings, *m_link2Net;
    QWidget *m_work; // everything a running batch must not be changed through
    QPushButton *m_helpButton = nullptr;
    std::function<void()> m_help;
};
