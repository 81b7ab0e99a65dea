#pragma once

#include "core/settingsrecord.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class Prompter;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class SettingsFile;
class TMp3ValBatch;

// What the check and repair window works with.
struct TMp3ValContext {
    QStringList files;  // the marked MP3 rows, full paths
    QString mp3ValPath; // empty when mp3val is not installed
    Prompter &prompter;
    SettingsFile *settings = nullptr; // the section "MP3VALFix"; none in some tests
    bool protokoll = false;           // ProtokollCheck: save the log on close
    QString logFolder;
    std::function<void()> help = {}; // opens the window's help page; none: the button is disabled
};

// "MP3 reparieren ": checks the files with mp3val and repairs them, one after the other,
// showing mp3val's output in a log. The work is done by TMp3ValBatch; the window shows its
// state and keeps the three options.
class TMP3VALMain : public QDialog {
    Q_OBJECT
public:
    TMP3VALMain(const TMp3ValContext &context, const TSettingsRecord::Mp3ValFix &options,
                QWidget *parent = nullptr);
    ~TMP3VALMain() override;

    TSettingsRecord::Mp3ValFix options() const;
    QStringList repairedFiles() const;
    // The file the log was saved as on close; empty when it was not saved.
    QString savedLog() const { return m_savedLog; }

    // act_MP3ValExecute: "Keine MP3-Dateien in der Liste markiert!" without files, a message
    // when mp3val is missing; otherwise the options are read, the window shown modally and
    // the options written. The files a repair ran over.
    static QStringList act_MP3ValExecute(const TMp3ValContext &context, QWidget *parent = nullptr);
    static QString missingToolText();

public Q_SLOTS:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startRun(bool repair);
    void runFinished();
    void fillList();
    void updateControls();
    void showCount();
    void fileClicked();
    void saveLog();

    TMp3ValContext m_context;
    TMp3ValBatch *m_batch;
    bool m_shown = false;
    QString m_savedLog;
    QTreeWidget *m_list;
    QCheckBox *m_autoCheck;
    QCheckBox *m_autoDelete;
    QCheckBox *m_deleteBak;
    QPushButton *m_check;
    QPushButton *m_repair;
    QPushButton *m_removeOk;
    QPushButton *m_close;
    QLabel *m_count;
    QLabel *m_file;
    QLabel *m_state;
    QProgressBar *m_bar;
    QLabel *m_percent;
    QPlainTextEdit *m_memo;
};
