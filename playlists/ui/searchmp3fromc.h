#pragma once

#include "playlists/tagsearchjob.h"
#include "playlists/tagsearchresult.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class Prompter;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTableWidgetItem;
class QToolButton;
struct TOrdnerVerwaltung;

// What the window works with.
struct TSearchMP3FromCContext {
    TOrdnerVerwaltung &folders; // playlist folder; the last search folder is kept here
    QStringList genres;         // the genre choices of the tag panel
    Prompter &prompter;
    bool gridLines = true; // the main list's setting
    // The folder dialog (several folders separated by ";"): the chosen text or empty.
    std::function<QString(const QString &start)> chooseFolders;
    // Files into the main list after its question whether the present rows go.
    std::function<void(const QStringList &paths)> addToFileList;
    std::function<void()> help = {}; // opens the window's help page; none: the button is disabled
};

// "MP3 Suche...": finds MP3 files below folders, or the MP3 files of the playlists below
// them, by words in their tags, or the files without a tag. The search runs in
// TagSearchJob; the ticked hits go into the main list or out as text, clipboard or playlist.
class TSearchMP3FromC : public QDialog {
    Q_OBJECT
public:
    explicit TSearchMP3FromC(TSearchMP3FromCContext context, QWidget *parent = nullptr);
    ~TSearchMP3FromC() override;

    // act_SearchID3TaginC: the window, modally.
    static void execute(TSearchMP3FromCContext context, QWidget *parent = nullptr);

public Q_SLOTS:
    void reject() override;

private:
    QGroupBox *buildFields();
    QGroupBox *buildOptions();
    QGroupBox *buildWhere();
    void updateInputs();
    void setPlaylistMode(bool on);
    TagSearchOptions searchOptions() const;
    void Btn_RunSearchClick();
    void addHit(const TagSearchHit &hit);
    void searchFinished(bool cancelled);
    void newSearch();
    void resetProgress();
    void lbx_FoundFilesItemChecked(QTableWidgetItem *item);
    void setAllTicked(bool ticked);
    void showTotals();
    QList<TagSearchHit> tickedHits() const;
    void takeOver();
    void loadPlaylists();
    void saveAsText();
    void copyToClipboard();
    void saveAsPlaylist();
    bool writeFile(const QString &path, const QByteArray &bytes);

    TSearchMP3FromCContext m_context;
    TagSearchJob m_job;
    QList<TagSearchHit> m_hits; // by row
    TagSearchTotals m_totals;
    bool m_playlistMode = false; // of the hits listed
    bool m_locked = false;       // inputs locked until "Neue Suche"
    QString m_mp3Folders;        // the folder text while the playlist folder is shown

    QGroupBox *m_fields = nullptr;
    QCheckBox *cb_SearchInTitel = nullptr;
    QCheckBox *cb_SearchInAlbum = nullptr;
    QCheckBox *cb_SearchInInterpret = nullptr;
    QCheckBox *cb_SearchInJahr = nullptr;
    QCheckBox *cb_Genre = nullptr;
    QCheckBox *cb_SearchInCommend = nullptr;
    QLineEdit *ed_Titel = nullptr;
    QLineEdit *ed_Album = nullptr;
    QLineEdit *ed_Interpret = nullptr;
    QLineEdit *ed_Jahr = nullptr;
    QComboBox *cbx_Genre = nullptr;
    QLineEdit *ed_Kommentar = nullptr;
    QGroupBox *m_options = nullptr;
    QCheckBox *cbx_GrossKlein = nullptr;
    QCheckBox *cbx_GanzeWoerter = nullptr;
    QCheckBox *cbx_NOTText = nullptr;
    QCheckBox *cbx_FindinFileName = nullptr;
    QCheckBox *cbx_SaveAsPath = nullptr;
    QCheckBox *cbx_FindNoID3Tag = nullptr;
    QGroupBox *m_where = nullptr;
    QRadioButton *rb_SerchInMP3 = nullptr;
    QRadioButton *rb_SearchInPlaylists = nullptr;
    QLineEdit *ed_SearchPath = nullptr;
    QToolButton *m_folderButton = nullptr;
    QPushButton *Btn_RunSearch = nullptr;
    QPushButton *m_newSearch = nullptr;
    QTableWidget *lbx_FoundFiles = nullptr;
    QLabel *m_foundCount = nullptr;
    QLabel *m_resultLabel = nullptr;
    QPushButton *m_markAll = nullptr;
    QPushButton *m_unmarkAll = nullptr;
    QToolButton *m_takeOver = nullptr;
    QPushButton *m_loadPlaylists = nullptr;
    QLabel *m_statusCount = nullptr;
    QLabel *m_statusTime = nullptr;
    QLabel *m_statusSize = nullptr;
    QLabel *m_statusText = nullptr;
    QProgressBar *m_progress = nullptr;
};
