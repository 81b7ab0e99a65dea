#pragma once

#include "core/settingsrecord.h"
#include "metadata/coversearch.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

class Prompter;
class QLabel;
class QLineEdit;
class QListWidget;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;
class QSpinBox;

// What the "Cover Downloader" works with.
struct TCoverMainContext {
    QString folder; // the target folder (the selected row's)
    bool autoCover = false;
    TSettingsRecord::Proxy proxy;
    Prompter &prompter;
    // "Speicherordner für Cover": another folder, empty when the user cancels.
    std::function<QString(const QString &start)> chooseFolder;
    // The services; tests pass a local server.
    QUrl serviceUrl = QUrl(QStringLiteral("https://musicbrainz.org/ws/2/"));
    QUrl archiveUrl = QUrl(QStringLiteral("https://coverartarchive.org/"));
    int minIntervalMs = 1000;
    std::function<void()> help = {}; // opens the window's help page; none: the button is disabled
};

// "Cover Downloader": searches covers for the words, shows the hits as thumbnails and saves
// the chosen one into the folder. TCoverSearch does the work; the window shows its state.
// With Auto-Cover the first hit is saved and the window closes.
class TCoverMain : public QDialog {
    Q_OBJECT
public:
    explicit TCoverMain(TCoverMainContext context, QWidget *parent = nullptr);
    ~TCoverMain() override;

    QString folder() const { return m_folder; }
    // For tests: what the window is made of.
    QLineEdit *searchWords() const { return m_words; }
    QSpinBox *maxPages() const { return m_maxPages; }
    QPushButton *searchButton() const { return m_search; }
    QPushButton *saveButton() const { return m_save; }
    QListWidget *thumbnails() const { return m_thumbnails; }
    QLabel *statusLabel() const { return m_status; }

public Q_SLOTS:
    void reject() override;

private:
    void buildForm();
    void setFolder(const QString &folder);
    void copyFolderWords();
    void btn_SearchClick();
    void addHit(const TCoverHit &hit);
    void searchFinished(int hits);
    void btn_SaveClick();
    void showFailure(const QString &message);

    TCoverMainContext m_context;
    QString m_folder;
    QNetworkAccessManager *m_network = nullptr;
    TMusicBrainzSearch *m_client = nullptr;
    TCoverSearch *m_job = nullptr;
    QList<TCoverHit> m_hits;
    // Messages that arrive while the search runs wait for its end, so no box interrupts it.
    QStringList m_failures;
    bool m_searching = false;
    bool m_closing = false;

    QLineEdit *m_folderEdit = nullptr;
    QLineEdit *m_words = nullptr;
    QSpinBox *m_maxPages = nullptr;
    QPushButton *m_search = nullptr;
    QListWidget *m_thumbnails = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_autoCover = nullptr;
};
