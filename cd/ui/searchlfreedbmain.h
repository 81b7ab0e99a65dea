#pragma once

#include "cd/freedbassignment.h"
#include "cd/freedbtagwriter.h"
#include "cd/localfreedb.h"
#include "core/ordnerverwaltung.h"
#include "core/settingsrecord.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

class Prompter;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class TID3v1;
class TID3v2;
class TMusicBrainzSearch;
struct TOnlineRelease;

// What the window works with.
struct TSearchLFreeDBContext {
    TSettingsRecord &settings; // category boxes, write mode, track template, proxy
    const TOrdnerVerwaltung &folders;
    QStringList genres; // the genre list of the tag panel
    QStringList files;  // the marked MP3 rows, full paths in list order
    TID3v1 &v1;
    TID3v2 &v2;
    Prompter &prompter;
    bool gridLines = false;
    // The MusicBrainz service; tests pass a local server.
    QUrl onlineBaseUrl = QUrl(QStringLiteral("https://musicbrainz.org/ws/2/"));
    int onlineMinIntervalMs = 1000;
};

// "FreeDB & ID3-TAG": finds a disc's entry by text in the local FreeDB database (offline)
// or on MusicBrainz (online), previews it, pairs its titles with the chosen MP3 files and
// writes their tags (and names). The work is done by TFreeDBTextSearch, TFreeDBAssignment,
// TFreeDBTagWriter and TMusicBrainzSearch; the window shows their state.
class TSearchLFreeDBMain : public QDialog {
    Q_OBJECT
public:
    explicit TSearchLFreeDBMain(TSearchLFreeDBContext context, QWidget *parent = nullptr);
    ~TSearchLFreeDBMain() override;

    // The files the tag run renamed (old path -> new path), for the main list.
    const QList<TFreeDBRename> &renames() const { return m_renames; }
    bool offlineAvailable() const { return m_offlineAvailable; }

    // act_SearchLocalFreeDBExecute: "Keine MP3-Dateien in der Liste markiert!" without files;
    // otherwise the window, modally. The renames of the run.
    static QList<TFreeDBRename> act_SearchLocalFreeDBExecute(TSearchLFreeDBContext context,
                                                             QWidget *parent = nullptr);

public Q_SLOTS:
    void reject() override;

private:
    QWidget *buildSearchPage();
    QWidget *buildAssignPage();
    void setOnline(bool online);
    void updateSearchControls();
    void setSearching(bool on);
    void runSearch();
    void runOfflineSearch();
    void runOnlineSearch();
    void breakSearch();
    void newSearch();
    void searchEnded();
    void foundItemChosen();
    void showPreview(const QStringList &lines);
    void showOnlinePage(const QList<TOnlineRelease> &releases, int foundSoFar, int total);
    void apply();
    void showAssignment();
    void assignmentChosen();
    void writeTags();

    TSearchLFreeDBContext m_context;
    bool m_offlineAvailable = false;
    bool m_online = false;
    bool m_searching = false;
    bool m_cancel = false;
    bool m_closeAfterSearch = false;
    QStringList m_records; // beside the found list, one per entry
    TFreeDBAssignment m_assignment;
    QList<TFreeDBRename> m_renames;
    QNetworkAccessManager *m_network = nullptr;
    TMusicBrainzSearch *m_musicBrainz = nullptr;

    QStackedWidget *m_pages;
    // Search page.
    QList<QCheckBox *> m_fieldBoxes; // title, album, year, disc id
    QList<QLineEdit *> m_fieldTexts;
    QList<QCheckBox *> m_categoryBoxes;
    QRadioButton *m_offline;
    QRadioButton *m_onlineButton;
    QPushButton *m_run;
    QPushButton *m_break;
    QPushButton *m_newSearch;
    QPushButton *m_apply;
    QPushButton *m_genreAll;
    QPushButton *m_genreNone;
    QCheckBox *m_coverOff;
    QCheckBox *m_coverStretch;
    QListWidget *m_found;
    QPlainTextEdit *m_preview;
    QLabel *m_cover;
    QProgressBar *m_progress;
    QLabel *m_foundCount;
    QLabel *m_genre;
    QLabel *m_code;
    QLabel *m_percent;
    QLabel *m_status;
    QWidget *m_fieldGroup;
    QWidget *m_categoryGroup;
    QWidget *m_databaseGroup;
    // Assignment page.
    QTreeWidget *m_files;
    QListWidget *m_titles;
    QTreeWidget *m_pairs;
    QLabel *m_discId;
    QLabel *m_songCount;
    QLineEdit *m_artist;
    QLineEdit *m_album;
    QLineEdit *m_title;
    QSpinBox *m_track;
    QLineEdit *m_year;
    QComboBox *m_genreBox;
    QLineEdit *m_comment;
    QComboBox *m_writeMode;
    QCheckBox *m_createFileName;
    QPushButton *m_set;
    QPushButton *m_auto;
    QPushButton *m_remove;
    QPushButton *m_saveTitleTrack;
    QPushButton *m_writeTags;
};
