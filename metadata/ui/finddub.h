#pragma once

#include "metadata/duplicatefinder.h"

#include <QDialog>

#include <functional>
#include <memory>

class AudioOutput;
class AudioPlayStream;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

// "Dublettensuche": searches a folder tree for duplicate sound files and lists them in
// groups; the user plays, opens, copies, ticks and trashes entries or saves the list as
// an HTML page. The search runs as a job on a worker thread.
class TFindDub : public QDialog {
    Q_OBJECT
public:
    struct Context {
        QString soundFolder; // the folder field's start
        QString htmlFolder;  // where the save dialog starts
        Prompter &prompter;
        // The sound output, or null when there is none (play is then disabled).
        AudioOutput *audio = nullptr;
        // Sends the files to the trash; true when all of them went. Taken away from the
        // main file list as well where it lists them.
        std::function<bool(const QStringList &paths)> trash;
        std::function<void()> help = {}; // the window's help page; none: the button is disabled
    };

    TFindDub(const Context &context, QWidget *parent = nullptr);
    ~TFindDub() override;

    // For tests: what the window is made of.
    QLineEdit *searchPath() const { return m_searchPath; }
    QTreeWidget *tree() const { return m_tree; }
    QPushButton *runButton() const { return m_run; }
    DuplicateSearchJob &job() { return m_job; }
    // The folder chosen through the folder button; also for tests.
    void setSearchFolder(const QString &folder);

public Q_SLOTS:
    void reject() override;

private:
    void buildForm();
    void updateRules();
    void btn_RunSearchClick();
    void searchFinished(bool cancelled);
    void fillTree(const QList<DuplicateGroup> &groups);
    void setChecks(bool duplicatesOnly, Qt::CheckState state);
    void deleteMarked();
    void saveHtml();
    void playSelected();
    void stopPlaying();
    void showMenu(const QPoint &at);
    QString pathOf(const QTreeWidgetItem *item) const;
    void setStatus(const QString &time, const QString &text, const QString &file);

    Context m_context;
    DuplicateSearchJob m_job;
    QList<DuplicateGroup> m_groups;
    std::unique_ptr<AudioPlayStream> m_stream;
    QTimer *m_playTimer = nullptr;

    QLineEdit *m_searchPath = nullptr;
    QList<QCheckBox *> m_types;
    QCheckBox *m_byName = nullptr;
    QCheckBox *m_ignoreExt = nullptr;
    QCheckBox *m_sizeCheck = nullptr;
    QSpinBox *m_sizeDiv = nullptr;
    QCheckBox *m_byTags = nullptr;
    QCheckBox *m_emptyFields = nullptr;
    QCheckBox *m_ignoreVersions = nullptr;
    QCheckBox *m_byCrc = nullptr;
    QSpinBox *m_minSize = nullptr;
    QSpinBox *m_maxSize = nullptr;
    QCheckBox *m_headBold = nullptr;
    QPushButton *m_run = nullptr;
    QTreeWidget *m_tree = nullptr;
    QPushButton *m_play = nullptr;
    QList<QPushButton *> m_resultButtons;
    QProgressBar *m_progress = nullptr;
    QLabel *m_timePanel = nullptr;
    QLabel *m_textPanel = nullptr;
    QLabel *m_filePanel = nullptr;
};
