#include "cd/ui/searchlfreedbmain.h"

#include "cd/freedbtextsearch.h"
#include "cd/ui/cdoptionpages.h"
#include "core/networkclient.h"
#include "core/prompter.h"
#include "metadata/musicbrainzsearch.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class W> W *named(W *widget, const char *name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QPushButton *button(const QString &caption, const char *name) {
    return named(new QPushButton(caption), name);
}

} // namespace

TSearchLFreeDBMain::TSearchLFreeDBMain(TSearchLFreeDBContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)), m_pages(new QStackedWidget) {
    setObjectName(QStringLiteral("SearchLFreeDBMain"));
    setWindowTitle(QStringLiteral("FreeDB & ID3-TAG"));
    setModal(true);
    auto *heading = named(new QLabel(QStringLiteral("Suche in online/lokaler FreeDB & ID3-Tag")),
                          "lbl_Heading");
    QFont font = heading->font();
    font.setBold(true);
    heading->setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_pages);
    m_pages->addWidget(buildSearchPage());
    m_pages->addWidget(buildAssignPage());

    m_assignment.setFiles(m_context.files);
    showAssignment();

    const QString &folder = m_context.folders.localFreeDBFolder;
    m_offlineAvailable = !folder.isEmpty() && LocalFreeDBPresent(folder, m_context.prompter);
    m_offline->setEnabled(m_offlineAvailable);
    setOnline(!m_offlineAvailable);
    newSearch();
    // A screen with a large scale factor gets a window that still fits.
    QSize size(960, 640);
    if (const QScreen *shown = screen())
        size = size.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(size);
}

TSearchLFreeDBMain::~TSearchLFreeDBMain() = default;

QWidget *TSearchLFreeDBMain::buildSearchPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    auto *fields = named(new QGroupBox(QStringLiteral("Suchbegriffe")), "grp_Fields");
    m_fieldGroup = fields;
    auto *fieldGrid = new QGridLayout(fields);
    const char *boxNames[] = {"cb_SearchInTitel", "cb_SearchInAlbum", "cb_SearchInJahr",
                              "cb_SearchInDiskID"};
    const char *textNames[] = {"ed_SearchTitel", "ed_SearchAlbum", "ed_SearchJahr",
                               "ed_SearchDiskID"};
    for (int i = 0; i < 4; ++i) {
        auto *box = named(new QCheckBox, boxNames[i]);
        auto *text = named(new QLineEdit, textNames[i]);
        box->setChecked(i == 0);
        m_fieldBoxes << box;
        m_fieldTexts << text;
        fieldGrid->addWidget(box, i, 0);
        // Room for a few words; the field is where the search starts.
        text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 22);
        fieldGrid->addWidget(text, i, 1);
        connect(box, &QCheckBox::toggled, this, &TSearchLFreeDBMain::updateSearchControls);
    }
    grid->addWidget(fields, 0, 0);

    auto *categories = named(new QGroupBox(QStringLiteral("Genres")), "grp_Genres");
    m_categoryGroup = categories;
    auto *categoryGrid = new QGridLayout(categories);
    const QStringList &names = TSettingsRecord::SearchLokalFreeDB::categories();
    const QList<bool> &ticked = m_context.settings.searchLokalFreeDB.inGenre;
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(names.at(i));
        box->setObjectName(QStringLiteral("cb_Genre") + names.at(i));
        box->setChecked(i >= ticked.size() || ticked.at(i));
        m_categoryBoxes << box;
        categoryGrid->addWidget(box, i / 4, i % 4);
    }
    m_genreAll = button(QStringLiteral("Alle"), "btn_Genre_all");
    m_genreNone = button(QStringLiteral("Keine"), "btn_genre_no");
    categoryGrid->addWidget(m_genreAll, 3, 0);
    categoryGrid->addWidget(m_genreNone, 3, 1);
    for (QPushButton *b : {m_genreAll, m_genreNone})
        connect(b, &QPushButton::clicked, this, [this, b] {
            for (QCheckBox *box : std::as_const(m_categoryBoxes))
                box->setChecked(b == m_genreAll);
        });
    grid->addWidget(categories, 0, 1);

    auto *database = named(new QGroupBox(QStringLiteral("FreeDB")), "grp_Database");
    m_databaseGroup = database;
    auto *databaseRow = new QVBoxLayout(database);
    m_offline = named(new QRadioButton(QStringLiteral("Offline ")), "btn_OfflineSearch");
    m_offline->setToolTip(QStringLiteral("Erfordert die Installation der FreeDB (Siehe Optionen)"));
    m_onlineButton = named(new QRadioButton(QStringLiteral("Online")), "btn_OnlineSearch");
    m_onlineButton->setToolTip(QStringLiteral(
        "Erfordert ein Internetzugang.\nEs wird eine Internetverbindung aufgebaut!"));
    databaseRow->addWidget(m_offline);
    databaseRow->addWidget(m_onlineButton);
    connect(m_offline, &QRadioButton::clicked, this, [this] { setOnline(false); });
    connect(m_onlineButton, &QRadioButton::clicked, this, [this] { setOnline(true); });
    grid->addWidget(database, 0, 2);

    auto *buttons = new QHBoxLayout;
    m_run = button(QStringLiteral("Suche"), "Btn_RunSearch");
    m_break = button(QStringLiteral("Abbrechen"), "Btn_Break");
    m_newSearch = button(QStringLiteral("Neue Suche"), "btn_Newsearch");
    m_apply = button(QStringLiteral("Übernehmen && Tag"), "btn_apply");
    auto *copy = button(QStringLiteral("Kopieren"), "btn_copyclpbrd");
    for (QPushButton *b : {m_run, m_break, m_newSearch, m_apply, copy})
        buttons->addWidget(b);
    grid->addLayout(buttons, 1, 0, 1, 3);
    connect(m_run, &QPushButton::clicked, this, &TSearchLFreeDBMain::runSearch);
    connect(m_break, &QPushButton::clicked, this, &TSearchLFreeDBMain::breakSearch);
    connect(m_newSearch, &QPushButton::clicked, this, &TSearchLFreeDBMain::newSearch);
    connect(m_apply, &QPushButton::clicked, this, &TSearchLFreeDBMain::apply);
    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_preview->toPlainText()); });

    m_found = named(new QListWidget, "clb_FoundItems");
    m_preview = named(new QPlainTextEdit, "FreeDB_Preview");
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(m_found, &QListWidget::currentRowChanged, this, &TSearchLFreeDBMain::foundItemChosen);
    grid->addWidget(m_found, 2, 0, 1, 2);
    grid->addWidget(m_preview, 3, 0, 1, 2);

    auto *coverColumn = new QVBoxLayout;
    m_cover = named(new QLabel, "img_Cover");
    m_cover->setFixedSize(200, 200);
    m_cover->setAlignment(Qt::AlignCenter);
    m_cover->setFrameShape(QFrame::StyledPanel);
    m_coverOff = named(new QCheckBox(QStringLiteral("Cover nicht anzeigen")), "cbx_CoverView");
    m_coverStretch =
        named(new QCheckBox(QStringLiteral("Covergröße anpassen")), "cbx_CoverStretch");
    connect(m_coverStretch, &QCheckBox::toggled, m_cover, &QLabel::setScaledContents);
    connect(m_coverOff, &QCheckBox::toggled, m_cover, &QLabel::setHidden);
    coverColumn->addWidget(m_cover);
    coverColumn->addWidget(m_coverOff);
    coverColumn->addWidget(m_coverStretch);
    coverColumn->addStretch();
    grid->addLayout(coverColumn, 2, 2, 2, 1);

    auto *statusRow = new QHBoxLayout;
    m_progress = named(new QProgressBar, "ProgressBar");
    m_progress->setTextVisible(false);
    m_percent = named(new QLabel, "lbl_Percent");
    m_foundCount = named(new QLabel, "lbl_Found");
    m_genre = named(new QLabel, "lbl_Genre");
    m_code = named(new QLabel, "lbl_Code");
    m_status = named(new QLabel, "lbl_Status");
    statusRow->addWidget(m_progress, 1);
    for (QLabel *l : {m_percent, m_foundCount, m_genre, m_code, m_status})
        statusRow->addWidget(l);
    grid->addLayout(statusRow, 4, 0, 1, 3);
    grid->setRowStretch(2, 1);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *TSearchLFreeDBMain::buildAssignPage() {
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);

    m_files = named(new QTreeWidget, "clb_OrgDatei");
    m_files->setHeaderLabels({QStringLiteral("Dateiname"), QStringLiteral("Ordner")});
    m_files->setRootIsDecorated(false);
    m_titles = named(new QListWidget, "clb_FreeDBDatei");
    m_songCount = named(new QLabel, "lbl_FreeDBSongs");
    grid->addWidget(m_files, 0, 0);
    auto *titleColumn = new QVBoxLayout;
    titleColumn->addWidget(m_songCount);
    titleColumn->addWidget(m_titles);
    grid->addLayout(titleColumn, 0, 1);
    connect(m_files, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        m_assignment.tickFile(m_files->indexOfTopLevelItem(item),
                              item->checkState(0) == Qt::Checked);
        showAssignment();
    });
    connect(m_titles, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        m_assignment.tickTitle(m_titles->row(item), item->checkState() == Qt::Checked);
        showAssignment();
    });

    auto *actions = new QHBoxLayout;
    m_set = button(QStringLiteral("Zuweisen"), "btn_Set");
    m_auto = button(QStringLiteral("Auto Zuordnung"), "btn_autoselect");
    m_auto->setToolTip(QStringLiteral("Die Dateien müssen bereits in der Reihenfolge der Tracks "
                                      "stehen:\ndie erste Datei wird Track 1."));
    m_remove = button(QStringLiteral("Aufheben"), "btn_RemoveItem");
    for (QPushButton *b : {m_set, m_auto, m_remove})
        actions->addWidget(b);
    actions->addStretch();
    grid->addLayout(actions, 1, 0, 1, 2);
    connect(m_set, &QPushButton::clicked, this, [this] {
        m_assignment.assign();
        showAssignment();
    });
    connect(m_auto, &QPushButton::clicked, this, [this] {
        m_assignment.autoAssign();
        showAssignment();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        m_assignment.remove(m_pairs->indexOfTopLevelItem(m_pairs->currentItem()));
        showAssignment();
    });

    m_pairs = named(new QTreeWidget, "lv_Zuordnung");
    m_pairs->setHeaderLabels(
        {QStringLiteral("Dateiname"), QStringLiteral("Titel aus FreeDB"), QStringLiteral("Track")});
    m_pairs->setRootIsDecorated(false);
    if (m_context.gridLines)
        m_pairs->setStyleSheet(QStringLiteral("QTreeView::item { border-bottom: 1px solid "
                                              "palette(mid); border-right: 1px solid "
                                              "palette(mid); }"));
    connect(m_pairs, &QTreeWidget::currentItemChanged, this, &TSearchLFreeDBMain::assignmentChosen);
    grid->addWidget(m_pairs, 2, 0, 1, 2);

    auto *disc = named(new QGroupBox(QStringLiteral("ID3-Tag")), "grp_Tag");
    auto *form = new QGridLayout(disc);
    m_discId = named(new QLabel, "lbl_DiskID");
    m_artist = named(new QLineEdit, "ed_Interpret");
    m_album = named(new QLineEdit, "ed_album");
    m_title = named(new QLineEdit, "ed_titel");
    m_track = named(new QSpinBox, "ed_track");
    m_track->setRange(1, 1);
    m_year = named(new QLineEdit, "ed_jahr");
    m_year->setMaxLength(4);
    m_genreBox = named(new QComboBox, "cb_Genre");
    m_genreBox->setEditable(true);
    QStringList genres = m_context.genres;
    genres.sort(Qt::CaseInsensitive);
    m_genreBox->addItems(genres);
    m_comment = named(new QLineEdit, "ed_commend");
    m_writeMode = named(new QComboBox, "cb_ID3Tag_Write");
    m_writeMode->addItems(FreeDBWriteModeTexts());
    m_writeMode->setCurrentIndex(
        FreeDBWriteModeFromEditor(m_context.settings.editWindowExtra.editorWriteTagFormat));
    m_createFileName = named(new QCheckBox(QStringLiteral(
                                 "Erzeuge Dateiname mit Schalter aus der FreeDB Dateibenennung")),
                             "chk_CreateFilename");
    m_createFileName->setToolTip(displayText(
        QStringLiteral("Erzeuge Dateiname mit Schalter aus der FreeDB "
                       "Dateibenennung\r\rAktuelle Einstellung: ") +
        m_context.settings.freeDB.createSongName + QStringLiteral("\r\r") + TrackTemplateLegend()));
    m_saveTitleTrack = button(QStringLiteral("Speichern"), "btn_SaveTitelTrack");
    m_writeTags = button(QStringLiteral("ID3-Tags schreiben"), "btn_ID3TagWrite");
    const QList<QPair<QString, QWidget *>> rows{
        {QStringLiteral("DiskID:"), m_discId},  {QStringLiteral("Interpret:"), m_artist},
        {QStringLiteral("Album:"), m_album},    {QStringLiteral("Jahr:"), m_year},
        {QStringLiteral("Genre:"), m_genreBox}, {QStringLiteral("Kommentar:"), m_comment},
        {QStringLiteral("Titel:"), m_title},    {QStringLiteral("Track:"), m_track}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new QLabel(rows.at(i).first), i % 4, (i / 4) * 2);
        form->addWidget(rows.at(i).second, i % 4, (i / 4) * 2 + 1);
    }
    form->addWidget(m_saveTitleTrack, 4, 3);
    form->addWidget(m_writeMode, 5, 0, 1, 2);
    form->addWidget(m_createFileName, 5, 2, 1, 2);
    form->addWidget(m_writeTags, 6, 3);
    grid->addWidget(disc, 3, 0, 1, 2);
    connect(m_saveTitleTrack, &QPushButton::clicked, this, [this] {
        m_assignment.edit(m_pairs->indexOfTopLevelItem(m_pairs->currentItem()), m_title->text(),
                          QString::number(m_track->value()));
        showAssignment();
    });
    connect(m_writeTags, &QPushButton::clicked, this, &TSearchLFreeDBMain::writeTags);
    return page;
}

void TSearchLFreeDBMain::setOnline(bool online) {
    m_online = online;
    (online ? m_onlineButton : m_offline)->setChecked(true);
    const QStringList captions =
        online ? QStringList{QStringLiteral("Titel"), QStringLiteral("Album / Interpret"),
                             QStringLiteral("Track"), QStringLiteral("Rest")}
               : QStringList{QStringLiteral("Titel"), QStringLiteral("Album / Interpret"),
                             QStringLiteral("Jahr"), QStringLiteral("DiskID")};
    for (int i = 0; i < m_fieldBoxes.size(); ++i)
        m_fieldBoxes.at(i)->setText(captions.at(i));
    // The local categories mean nothing to the online service.
    m_categoryGroup->setEnabled(!online);
    m_coverOff->setEnabled(online);
    m_coverStretch->setEnabled(online);
    m_coverOff->setChecked(false);
    m_coverStretch->setChecked(online);
    if (online) {
        if (!m_musicBrainz) {
            m_network = new QNetworkAccessManager(this);
            m_musicBrainz = new TMusicBrainzSearch(*m_network, this, m_context.onlineBaseUrl,
                                                   m_context.onlineMinIntervalMs);
            m_musicBrainz->setProxy(NetworkProxyFor(m_context.settings.proxy));
            connect(m_musicBrainz, &TMusicBrainzSearch::page, this,
                    &TSearchLFreeDBMain::showOnlinePage);
            connect(m_musicBrainz, &TMusicBrainzSearch::finished, this,
                    &TSearchLFreeDBMain::searchEnded);
            connect(m_musicBrainz, &TMusicBrainzSearch::failed, this,
                    [this](const QString &message) {
                        m_context.prompter.showError(message);
                        if (m_searching)
                            searchEnded();
                    });
            connect(m_musicBrainz, &TMusicBrainzSearch::releaseReady, this,
                    [this](const TOnlineRelease &release) {
                        showPreview(FreeDBPreviewLines(OnlineReleaseEntryLines(release)));
                    });
            connect(m_musicBrainz, &TMusicBrainzSearch::coverReady, this,
                    [this](const QByteArray &bytes) {
                        QPixmap picture;
                        if (picture.loadFromData(bytes))
                            m_cover->setPixmap(picture);
                        else
                            m_cover->setText(QStringLiteral("Kein Cover"));
                    });
            connect(m_musicBrainz, &TMusicBrainzSearch::coverMissing, this,
                    [this] { m_cover->setText(QStringLiteral("Kein Cover")); });
        }
    }
    m_cover->setVisible(!m_coverOff->isChecked());
    updateSearchControls();
}

void TSearchLFreeDBMain::updateSearchControls() {
    bool any = false;
    for (int i = 0; i < m_fieldBoxes.size(); ++i) {
        const bool on = m_fieldBoxes.at(i)->isChecked();
        any = any || on;
        // Online the first field holds the search words.
        if (!m_online)
            m_fieldTexts.at(i)->setEnabled(on);
    }
    if (m_online) {
        m_fieldTexts.at(0)->setEnabled(any);
        for (int i = 1; i < m_fieldTexts.size(); ++i)
            m_fieldTexts.at(i)->setEnabled(false);
    }
    m_run->setEnabled(any && !m_searching);
}

void TSearchLFreeDBMain::setSearching(bool on) {
    m_searching = on;
    m_fieldGroup->setEnabled(!on);
    m_categoryGroup->setEnabled(!on && !m_online);
    m_databaseGroup->setEnabled(!on);
    m_break->setEnabled(on);
    m_found->setEnabled(!on);
    m_newSearch->setEnabled(!on);
    updateSearchControls();
}

void TSearchLFreeDBMain::newSearch() {
    if (m_musicBrainz)
        m_musicBrainz->cancel();
    m_found->clear();
    m_records.clear();
    m_preview->clear();
    m_cover->clear();
    m_progress->setValue(0);
    m_foundCount->setText(QStringLiteral("Gefunden: 0"));
    m_genre->setText(QStringLiteral("Genre: ???"));
    m_code->setText(QStringLiteral("Code: -"));
    m_percent->setText(QStringLiteral("0%"));
    m_status->clear();
    m_apply->setEnabled(false);
    m_break->setEnabled(false);
}

void TSearchLFreeDBMain::runSearch() {
    m_cancel = false;
    m_found->clear();
    m_records.clear();
    m_preview->clear();
    m_apply->setEnabled(false);
    m_progress->setValue(0);
    setSearching(true);
    if (m_online)
        runOnlineSearch();
    else
        runOfflineSearch();
}

void TSearchLFreeDBMain::runOfflineSearch() {
    TFreeDBTextQuery query;
    bool *ticked[] = {&query.inTitle, &query.inAlbum, &query.inYear, &query.inDiscId};
    QString *texts[] = {&query.title, &query.album, &query.year, &query.discId};
    for (int i = 0; i < 4; ++i) {
        *ticked[i] = m_fieldBoxes.at(i)->isChecked();
        if (*ticked[i]) {
            m_fieldTexts.at(i)->setText(m_fieldTexts.at(i)->text().toUpper());
            *texts[i] = m_fieldTexts.at(i)->text();
        }
    }
    for (QCheckBox *box : std::as_const(m_categoryBoxes))
        if (box->isChecked())
            query.categories << box->text().toLower();

    TFreeDBTextSearch search(m_context.folders.localFreeDBFolder,
                             FreeDBLayoutOf(m_context.settings.freeDB), m_context.prompter);
    TFreeDBTextSearch::Observer observer;
    observer.category = [this](const QString &category) {
        m_genre->setText(QStringLiteral("Genre: ") + category);
    };
    observer.file = [this](int fileIndex, qint64 done, qint64 total) {
        m_progress->setRange(0, int(qMin<qint64>(total, INT_MAX)));
        m_progress->setValue(int(qMin<qint64>(done, INT_MAX)));
        m_percent->setText(QString::number(total > 0 ? done * 100 / total : 0) + QLatin1Char('%'));
        m_code->setText(QStringLiteral("Code: ") + QString::number(fileIndex));
        QCoreApplication::processEvents();
        return !m_cancel;
    };
    observer.found = [this](const TFreeDBFound &found, int count) {
        m_found->addItem(found.text);
        m_records << found.record();
        m_foundCount->setText(QStringLiteral("Gefunden: ") + QString::number(count));
    };
    search.run(query, observer);
    searchEnded();
}

void TSearchLFreeDBMain::runOnlineSearch() {
    TOnlineSearchFields fields;
    fields.title = m_fieldBoxes.at(0)->isChecked();
    fields.artist = m_fieldBoxes.at(1)->isChecked();
    fields.track = m_fieldBoxes.at(2)->isChecked();
    fields.rest = m_fieldBoxes.at(3)->isChecked();
    m_status->setText(QStringLiteral("Datei aufbereiten..."));
    m_musicBrainz->search(m_fieldTexts.at(0)->text(), fields);
}

void TSearchLFreeDBMain::showOnlinePage(const QList<TOnlineRelease> &releases, int foundSoFar,
                                        int total) {
    for (const TOnlineRelease &release : releases) {
        m_found->addItem(QLatin1Char('[') + release.category + QStringLiteral("] - ") +
                         release.artist + QStringLiteral(" / ") + release.album);
        m_records << QStringList{release.id, release.category, release.coverUrl, release.detail}
                         .join(QLatin1Char('|'));
        m_code->setText(QStringLiteral("Code: ") + release.id);
    }
    m_foundCount->setText(QStringLiteral("Gefunden: %1 / %2").arg(foundSoFar).arg(total));
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(qMin(foundSoFar, qMax(total, 1)));
}

void TSearchLFreeDBMain::breakSearch() {
    if (m_context.prompter.askYesNo(QStringLiteral("Suche jetzt abbrechen?"))) {
        m_cancel = true;
        if (m_online && m_musicBrainz)
            m_musicBrainz->cancel(); // ends with `finished`
    }
}

void TSearchLFreeDBMain::searchEnded() {
    m_progress->setRange(0, 1);
    m_progress->setValue(1);
    m_percent->setText(QStringLiteral("100%"));
    m_status->setText(QStringLiteral("Fertig."));
    m_code->setText(QStringLiteral("Code: -"));
    setSearching(false);
    if (m_closeAfterSearch)
        QDialog::reject();
}

void TSearchLFreeDBMain::foundItemChosen() {
    const int row = m_found->currentRow();
    m_apply->setEnabled(row >= 0);
    if (row < 0 || row >= m_records.size())
        return;
    const QString &record = m_records.at(row);
    if (!m_online) {
        const qsizetype bar = record.lastIndexOf(QLatin1Char('|'));
        showPreview(FreeDBPreviewOfFile(record.left(bar), record.mid(bar + 1).toLongLong()));
        return;
    }
    const QStringList parts = record.split(QLatin1Char('|'));
    m_musicBrainz->fetchRelease(parts.value(0));
    m_cover->clear();
    m_cover->setToolTip(parts.value(3));
    if (!m_coverOff->isChecked() && !parts.value(2).isEmpty())
        m_musicBrainz->fetchCover(QUrl(parts.value(2)));
}

void TSearchLFreeDBMain::showPreview(const QStringList &lines) {
    m_preview->setPlainText(lines.join(QLatin1Char('\n')));
    m_apply->setEnabled(!lines.isEmpty());
    m_status->setText(QStringLiteral("Fertig."));
}

void TSearchLFreeDBMain::apply() {
    QList<bool> &ticked = m_context.settings.searchLokalFreeDB.inGenre;
    ticked.resize(m_categoryBoxes.size());
    for (int i = 0; i < m_categoryBoxes.size(); ++i)
        ticked[i] = m_categoryBoxes.at(i)->isChecked();
    if (m_musicBrainz)
        m_musicBrainz->cancel();
    m_pages->setCurrentIndex(1);

    const TFreeDBDiscFields disc = ParseFreeDBPreview(m_preview->toPlainText().split('\n'));
    m_discId->setText(disc.discId);
    m_artist->setText(disc.artist);
    m_album->setText(disc.album);
    m_year->setText(disc.year);
    const int genre = m_genreBox->findText(disc.genre, Qt::MatchFixedString);
    if (genre >= 0)
        m_genreBox->setCurrentIndex(genre);
    m_songCount->setText(QStringLiteral("FreeDB Songs: ") + QString::number(disc.titles.size()));
    m_track->setRange(1, qMax(1, int(disc.titles.size())));
    if (!m_assignment.setTitles(disc.titles))
        m_context.prompter.showInfo(TFreeDBAssignment::autoDisabledText());
    showAssignment();
}

void TSearchLFreeDBMain::showAssignment() {
    const QSignalBlocker blockFiles(m_files);
    const QSignalBlocker blockTitles(m_titles);
    const int current = m_pairs->indexOfTopLevelItem(m_pairs->currentItem());
    m_files->clear();
    for (const TFreeDBAssignment::File &file : m_assignment.files()) {
        auto *item = new QTreeWidgetItem(m_files, {file.name, file.folder});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, file.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_titles->clear();
    for (const TFreeDBAssignment::Title &title : m_assignment.titles()) {
        auto *item = new QListWidgetItem(title.text, m_titles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(title.ticked ? Qt::Checked : Qt::Unchecked);
    }
    {
        const QSignalBlocker blockPairs(m_pairs);
        m_pairs->clear();
        for (const TFreeDBPair &pair : m_assignment.pairs())
            new QTreeWidgetItem(m_pairs, {pair.path, pair.title, pair.track});
        if (current >= 0 && current < m_pairs->topLevelItemCount())
            m_pairs->setCurrentItem(m_pairs->topLevelItem(current));
    }
    // The names are what the user pairs by: their columns show them whole.
    m_files->resizeColumnToContents(0);
    m_pairs->resizeColumnToContents(0);
    m_pairs->resizeColumnToContents(1);
    m_set->setEnabled(m_assignment.canAssign());
    m_auto->setEnabled(m_assignment.canAutoAssign());
    m_remove->setEnabled(m_pairs->currentItem() != nullptr);
    m_saveTitleTrack->setEnabled(m_pairs->currentItem() != nullptr);
    m_writeTags->setEnabled(!m_assignment.pairs().isEmpty());
}

void TSearchLFreeDBMain::assignmentChosen() {
    const int index = m_pairs->indexOfTopLevelItem(m_pairs->currentItem());
    m_remove->setEnabled(index >= 0);
    m_saveTitleTrack->setEnabled(index >= 0);
    if (index < 0)
        return;
    const TFreeDBPair &pair = m_assignment.pairs().at(index);
    m_title->setText(pair.title);
    m_track->setValue(pair.track.toInt());
}

void TSearchLFreeDBMain::writeTags() {
    const TFreeDBTagFields fields{m_artist->text(), m_album->text(), m_year->text(),
                                  m_genreBox->currentText(), m_comment->text()};
    TFreeDBTagWriter writer(m_context.v1, m_context.v2, m_context.prompter, m_context.settings,
                            m_context.folders);
    m_renames =
        writer
            .write(m_assignment, fields, m_writeMode->currentIndex(), m_createFileName->isChecked())
            .renames;
    accept();
}

void TSearchLFreeDBMain::reject() {
    // Esc or the close box during a search stops it first; the window closes afterwards.
    if (m_searching) {
        m_cancel = true;
        m_closeAfterSearch = true;
        if (m_musicBrainz)
            m_musicBrainz->cancel();
        return;
    }
    QDialog::reject();
}

QList<TFreeDBRename> TSearchLFreeDBMain::act_SearchLocalFreeDBExecute(TSearchLFreeDBContext context,
                                                                      QWidget *parent) {
    if (context.files.isEmpty()) {
        context.prompter.showError(QStringLiteral("Keine MP3-Dateien in der Liste markiert!"));
        return {};
    }
    TSearchLFreeDBMain window(std::move(context), parent);
    window.exec();
    return window.renames();
}
