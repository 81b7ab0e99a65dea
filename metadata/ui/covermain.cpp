#include "metadata/ui/covermain.h"

#include "core/ui/helpbutton.h"

#include "core/networkclient.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "metadata/coverfiles.h"

#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
constexpr int ThumbnailSide = 115;
constexpr int ThumbnailColumns = 6;
} // namespace

TCoverMain::TCoverMain(TCoverMainContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)) {
    setObjectName(QStringLiteral("TCoverMain"));
    setWindowTitle(QStringLiteral("Cover Downloader"));
    setSizeGripEnabled(true);
    setMinimumSize(350, 300);
    m_network = new QNetworkAccessManager(this);
    m_client =
        new TMusicBrainzSearch(*m_network, this, m_context.serviceUrl, m_context.minIntervalMs);
    m_client->setCoverArchiveUrl(m_context.archiveUrl);
    m_client->setProxy(NetworkProxyFor(m_context.proxy));
    m_job = new TCoverSearch(*m_client, this);
    buildForm();
    // Room for six thumbnails in a row at the start; the window may be made smaller.
    resize(ThumbnailColumns * (ThumbnailSide + 16) + 60, 560);
    setFolder(m_context.folder);
    // Entering the window with a folder gives the words straight away.
    copyFolderWords();

    connect(m_job, &TCoverSearch::status, m_status, &QLabel::setText);
    connect(m_job, &TCoverSearch::progress, this, [this](int value, int maximum) {
        m_progress->setMaximum(maximum);
        m_progress->setValue(value);
    });
    connect(m_job, &TCoverSearch::hit, this, &TCoverMain::addHit);
    connect(m_job, &TCoverSearch::finished, this, &TCoverMain::searchFinished);
    connect(m_job, &TCoverSearch::failed, this, &TCoverMain::showFailure);
    connect(m_job, &TCoverSearch::saved, this, [this](bool) {
        m_save->setEnabled(!m_hits.isEmpty());
        unsetCursor();
        if (m_context.autoCover && !m_closing)
            accept();
    });
}

TCoverMain::~TCoverMain() = default;

void TCoverMain::buildForm() {
    auto *group = new QGroupBox(QStringLiteral("Cover suchen && download..."), this);
    auto *grid = new QGridLayout(group);

    grid->addWidget(new QLabel(QStringLiteral("Speicherordner:"), group), 0, 0);
    m_folderEdit = new QLineEdit(group);
    m_folderEdit->setObjectName(QStringLiteral("ed_search_lbl"));
    m_folderEdit->setReadOnly(true);
    auto *copyWords = new QPushButton(QStringLiteral("Als Suchbegriff"), group);
    copyWords->setObjectName(QStringLiteral("btn_CopyFolder"));
    copyWords->setToolTip(
        QStringLiteral("Kopiert die letzten beiden Teile des Ordners als Suchbegriff"));
    connect(copyWords, &QPushButton::clicked, this, &TCoverMain::copyFolderWords);
    auto *chooseFolder = new QPushButton(QStringLiteral("..."), group);
    chooseFolder->setObjectName(QStringLiteral("btn_ChooseFolder"));
    chooseFolder->setToolTip(QStringLiteral("Speicherordner für Cover ändern"));
    chooseFolder->setFixedWidth(
        chooseFolder->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    connect(chooseFolder, &QPushButton::clicked, this, [this] {
        if (!m_context.chooseFolder)
            return;
        const QString chosen = m_context.chooseFolder(m_folder);
        if (!chosen.isEmpty())
            setFolder(chosen);
    });
    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(copyWords);
    folderRow->addWidget(chooseFolder);
    grid->addLayout(folderRow, 0, 1);

    grid->addWidget(new QLabel(QStringLiteral("Suchbegriff:"), group), 1, 0);
    m_words = new QLineEdit(group);
    m_words->setObjectName(QStringLiteral("ed_search"));
    m_words->setToolTip(QStringLiteral("Interpret und Album, z.B. aus dem Ordnernamen"));
    m_search = new QPushButton(QStringLiteral("Suchen"), group);
    m_search->setObjectName(QStringLiteral("btn_Search"));
    m_search->setDefault(true);
    connect(m_search, &QPushButton::clicked, this, &TCoverMain::btn_SearchClick);
    connect(m_words, &QLineEdit::returnPressed, this, &TCoverMain::btn_SearchClick);
    auto *wordsRow = new QHBoxLayout;
    wordsRow->addWidget(m_words, 1);
    wordsRow->addWidget(m_search);
    grid->addLayout(wordsRow, 1, 1);

    grid->addWidget(new QLabel(QStringLiteral("Max. Seite laden (0 = Alle)"), group), 2, 0);
    m_maxPages = new QSpinBox(group);
    m_maxPages->setObjectName(QStringLiteral("ed_MaxPageLoad"));
    m_maxPages->setRange(0, 32000);
    m_maxPages->setValue(1);
    m_maxPages->setToolTip(
        QStringLiteral("Jede Seite bringt bis zu %1 Alben").arg(TCoverSearch::PageSize));
    grid->addWidget(m_maxPages, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    auto *chooseLabel = new QLabel(QStringLiteral("Cover wählen..."), this);
    m_thumbnails = new QListWidget(this);
    m_thumbnails->setObjectName(QStringLiteral("ThumbnailList"));
    m_thumbnails->setViewMode(QListView::IconMode);
    m_thumbnails->setMovement(QListView::Static);
    m_thumbnails->setResizeMode(QListView::Adjust);
    m_thumbnails->setWordWrap(true);
    m_thumbnails->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    // Room for the picture and two lines of caption under it.
    const int captionHeight = 3 * fontMetrics().height();
    m_thumbnails->setGridSize(QSize(ThumbnailSide + 16, ThumbnailSide + captionHeight + 8));
    m_thumbnails->setMinimumHeight(ThumbnailSide + captionHeight + 16);
    chooseLabel->setBuddy(m_thumbnails);
    connect(m_thumbnails, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_save->isVisible() && m_save->isEnabled())
            btn_SaveClick();
    });

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_status = new QLabel(QStringLiteral("Status"), this);
    m_status->setObjectName(QStringLiteral("lbl_stat_d"));
    m_status->setTextFormat(Qt::PlainText);

    m_save = new QPushButton(QStringLiteral("Cover speichern"), this);
    m_save->setObjectName(QStringLiteral("btn_Save"));
    m_save->setEnabled(false);
    m_save->setVisible(!m_context.autoCover);
    connect(m_save, &QPushButton::clicked, this, &TCoverMain::btn_SaveClick);
    m_autoCover = new QLabel(QStringLiteral("Auto Cover ist aktiviert!"), this);
    m_autoCover->setObjectName(QStringLiteral("lbl_AutoCover"));
    m_autoCover->setVisible(m_context.autoCover);
    auto *close = new QPushButton(QStringLiteral("Schließen"), this);
    close->setObjectName(QStringLiteral("btn_Close"));
    connect(close, &QPushButton::clicked, this, &TCoverMain::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_status, 1);
    bottom->addWidget(m_autoCover);
    bottom->addWidget(m_save);
    AddHelpButton(this, bottom, m_context.help);
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(chooseLabel);
    layout->addWidget(m_thumbnails, 1);
    layout->addWidget(m_progress);
    layout->addLayout(bottom);
    m_words->setFocus();
}

void TCoverMain::setFolder(const QString &folder) {
    m_folder = folder.isEmpty() ? QString() : withTrailingSlash(folder);
    m_folderEdit->setText(m_folder.isEmpty() ? QStringLiteral("no Path")
                                             : QDir::toNativeSeparators(m_folder));
}

void TCoverMain::copyFolderWords() {
    // ".../Artist/Album/" gives "Artist Album".
    QStringList parts = m_folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    m_words->setText(parts.mid(qMax<qsizetype>(0, parts.size() - 2)).join(QLatin1Char(' ')));
}

void TCoverMain::btn_SearchClick() {
    m_hits.clear();
    m_thumbnails->clear();
    m_failures.clear();
    m_save->setEnabled(false);
    m_searching = true;
    setCursor(Qt::BusyCursor);
    m_job->start(m_words->text(), m_maxPages->value(), m_context.autoCover);
}

void TCoverMain::addHit(const TCoverHit &hit) {
    m_hits << hit;
    QPixmap picture;
    picture.loadFromData(hit.thumbnail);
    auto *item = new QListWidgetItem(
        QIcon(picture.scaled(ThumbnailSide, ThumbnailSide, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation)),
        hit.caption + QLatin1Char('\n') + hit.thumbnailUrl.toString(), m_thumbnails);
    item->setToolTip(hit.thumbnailUrl.toString() + QLatin1Char('\n') + hit.caption);
    item->setData(Qt::UserRole, int(m_hits.size() - 1));
    if (m_thumbnails->count() == 1)
        m_thumbnails->setCurrentItem(item);
}

void TCoverMain::searchFinished(int hits) {
    m_searching = false;
    unsetCursor();
    m_save->setEnabled(hits > 0);
    const QStringList failures = std::exchange(m_failures, {});
    for (const QString &message : failures)
        m_context.prompter.showError(message);
    if (m_context.autoCover && hits > 0) {
        m_thumbnails->setCurrentRow(0);
        btn_SaveClick();
    }
}

void TCoverMain::btn_SaveClick() {
    const QListWidgetItem *item = m_thumbnails->currentItem();
    if (!item)
        return;
    const int index = item->data(Qt::UserRole).toInt();
    if (index < 0 || index >= m_hits.size())
        return;
    QString folder = m_folder;
    const bool ready = PrepareCoverFolder(folder, m_context.prompter, m_context.chooseFolder);
    setFolder(folder);
    if (!ready)
        return;
    m_save->setEnabled(false);
    setCursor(Qt::BusyCursor);
    m_job->save(m_hits.at(index), m_folder);
}

void TCoverMain::showFailure(const QString &message) {
    if (m_searching)
        m_failures << message;
    else
        m_context.prompter.showError(message);
}

void TCoverMain::reject() {
    m_closing = true;
    m_job->cancel();
    QDialog::reject();
}
