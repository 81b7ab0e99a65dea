#include "playlists/ui/searchmp3fromc.h"

#include "core/ui/helpbutton.h"

#include "core/filewriteerror.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "metadata/replacefile.h"
#include "playlists/playlistformat.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cerrno>

namespace {

constexpr int PathRole = Qt::UserRole;

QTableWidgetItem *cell(const QString &text, bool missing) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    if (missing)
        item->setForeground(Qt::red);
    return item;
}

} // namespace

TSearchMP3FromC::TSearchMP3FromC(TSearchMP3FromCContext context, QWidget *parent)
    : QDialog(parent), m_context(std::move(context)) {
    setWindowTitle(QStringLiteral("MP3 Suche..."));
    setMinimumSize(800, 555);
    // Room for a dozen hits below the inputs.
    resize(900, 640);

    auto *heading = new QLabel(QStringLiteral("Suche im ID3-Tag/Playlisten nach MP3 Dateien"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    auto *inputs = new QHBoxLayout;
    inputs->addWidget(buildFields(), 3);
    auto *right = new QVBoxLayout;
    right->addWidget(buildOptions());
    right->addWidget(buildWhere());
    inputs->addLayout(right, 2);

    Btn_RunSearch = new QPushButton(QStringLiteral("Suche starten"));
    Btn_RunSearch->setDefault(true);
    m_newSearch = new QPushButton(QStringLiteral("Neue Suche"));
    m_newSearch->setEnabled(false);
    auto *foundText = new QLabel(QStringLiteral("Gefunden:"));
    m_foundCount = new QLabel(QStringLiteral("0"));
    m_resultLabel = new QLabel;
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(Btn_RunSearch);
    searchRow->addWidget(m_newSearch);
    searchRow->addSpacing(16);
    searchRow->addWidget(foundText);
    searchRow->addWidget(m_foundCount);
    searchRow->addSpacing(16);
    searchRow->addWidget(m_resultLabel, 1);

    lbx_FoundFiles = new QTableWidget(0, 2);
    lbx_FoundFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    lbx_FoundFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lbx_FoundFiles->verticalHeader()->hide();
    lbx_FoundFiles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lbx_FoundFiles->horizontalHeader()->setStretchLastSection(true);
    lbx_FoundFiles->setShowGrid(m_context.gridLines);
    lbx_FoundFiles->setWordWrap(false);
    lbx_FoundFiles->setHorizontalHeaderLabels(
        {QStringLiteral("Dateiname"), QStringLiteral("Ordner")});
    lbx_FoundFiles->setColumnWidth(0, 260);

    m_markAll = new QPushButton(QStringLiteral("Alle markieren"));
    m_unmarkAll = new QPushButton(QStringLiteral("Alle Markierungen aufheben"));
    m_markAll->setEnabled(false);
    m_unmarkAll->setEnabled(false);
    m_takeOver = new QToolButton;
    m_takeOver->setText(QStringLiteral("Übernehmen"));
    m_takeOver->setPopupMode(QToolButton::MenuButtonPopup);
    m_takeOver->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *outputs = new QMenu(m_takeOver);
    outputs->addAction(QStringLiteral("Suchergebnis als Textdatei speichern"), this,
                       &TSearchMP3FromC::saveAsText);
    outputs->addAction(QStringLiteral("Suchergebnis in die Zwischenablage kopieren"), this,
                       &TSearchMP3FromC::copyToClipboard);
    outputs->addAction(QStringLiteral("Suchergebnis als Playliste speichern"), this,
                       &TSearchMP3FromC::saveAsPlaylist);
    m_takeOver->setMenu(outputs);
    m_takeOver->setEnabled(false);
    m_loadPlaylists = new QPushButton(QStringLiteral("Playliste(n) Laden"));
    m_loadPlaylists->setEnabled(false);
    auto *close = new QPushButton(QStringLiteral("Schließen"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_markAll);
    buttons->addWidget(m_unmarkAll);
    AddHelpButton(this, buttons, m_context.help);
    buttons->addStretch(1);
    buttons->addWidget(m_takeOver);
    buttons->addWidget(m_loadPlaylists);
    buttons->addWidget(close);
    // The tool button sizes itself smaller than push buttons; keep the row even.
    m_takeOver->setMinimumHeight(close->sizeHint().height());

    auto *status = new QStatusBar;
    status->setSizeGripEnabled(true);
    m_statusCount = new QLabel;
    m_statusTime = new QLabel;
    m_statusSize = new QLabel;
    m_statusText = new QLabel;
    m_statusText->setMinimumWidth(50);
    m_progress = new QProgressBar;
    m_progress->setMaximumWidth(160);
    m_progress->setTextVisible(false);
    status->addWidget(m_statusCount);
    status->addWidget(m_statusTime);
    status->addWidget(m_statusSize);
    status->addWidget(m_statusText, 1);
    status->addPermanentWidget(m_progress);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addLayout(inputs);
    layout->addLayout(searchRow);
    layout->addWidget(lbx_FoundFiles, 1);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->setContentsMargins(8, 8, 8, 0);

    connect(Btn_RunSearch, &QPushButton::clicked, this, &TSearchMP3FromC::Btn_RunSearchClick);
    connect(m_newSearch, &QPushButton::clicked, this, &TSearchMP3FromC::newSearch);
    connect(m_markAll, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(m_unmarkAll, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    connect(m_takeOver, &QToolButton::clicked, this, &TSearchMP3FromC::takeOver);
    connect(m_loadPlaylists, &QPushButton::clicked, this, &TSearchMP3FromC::loadPlaylists);
    connect(close, &QPushButton::clicked, this, &TSearchMP3FromC::reject);
    connect(lbx_FoundFiles, &QTableWidget::itemChanged, this,
            &TSearchMP3FromC::lbx_FoundFilesItemChecked);
    connect(&m_job, &TagSearchJob::hitFound, this, &TSearchMP3FromC::addHit);
    connect(&m_job, &BackgroundJob::progressChanged, this, [this](const JobProgress &progress) {
        m_statusText->setText(progress.text);
        m_progress->setMaximum(int(qMin<qint64>(progress.total, INT_MAX)));
        m_progress->setValue(int(qMin<qint64>(progress.done, INT_MAX)));
    });
    connect(&m_job, &BackgroundJob::finished, this, &TSearchMP3FromC::searchFinished);

    ed_SearchPath->setText(m_context.folders.lastSearchFolder.isEmpty()
                               ? QDir::homePath()
                               : m_context.folders.lastSearchFolder);
    showTotals();
    updateInputs();
}

TSearchMP3FromC::~TSearchMP3FromC() = default;

void TSearchMP3FromC::execute(TSearchMP3FromCContext context, QWidget *parent) {
    TSearchMP3FromC window(std::move(context), parent);
    window.exec();
}

QGroupBox *TSearchMP3FromC::buildFields() {
    m_fields = new QGroupBox(QStringLiteral("Suche in ID3-Tag Feldern"));
    auto *grid = new QGridLayout(m_fields);
    int row = 0;
    auto add = [&](QCheckBox *&box, const QString &text, QWidget *input) {
        box = new QCheckBox(text);
        grid->addWidget(box, row, 0);
        grid->addWidget(input, row, 1);
        ++row;
        connect(box, &QCheckBox::toggled, this, &TSearchMP3FromC::updateInputs);
    };
    ed_Titel = new QLineEdit;
    ed_Album = new QLineEdit;
    ed_Interpret = new QLineEdit;
    ed_Jahr = new QLineEdit;
    ed_Jahr->setMaxLength(4);
    cbx_Genre = new QComboBox;
    QStringList genres = m_context.genres;
    genres.sort(Qt::CaseInsensitive);
    cbx_Genre->addItems(genres);
    cbx_Genre->setMaxVisibleItems(20);
    ed_Kommentar = new QLineEdit;
    add(cb_SearchInTitel, QStringLiteral("Titel"), ed_Titel);
    add(cb_SearchInAlbum, QStringLiteral("Album "), ed_Album);
    add(cb_SearchInInterpret, QStringLiteral("Interpret"), ed_Interpret);
    add(cb_SearchInJahr, QStringLiteral("Jahr"), ed_Jahr);
    add(cb_Genre, QStringLiteral("Genre"), cbx_Genre);
    add(cb_SearchInCommend, QStringLiteral("Kommentar"), ed_Kommentar);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    return m_fields;
}

QGroupBox *TSearchMP3FromC::buildOptions() {
    m_options = new QGroupBox(QStringLiteral("Optionen"));
    auto *box = new QVBoxLayout(m_options);
    auto add = [&](QCheckBox *&check, const QString &text) {
        check = new QCheckBox(text);
        box->addWidget(check);
    };
    add(cbx_GrossKlein, QStringLiteral("Groß-/Kleinschreibung beachten"));
    add(cbx_GanzeWoerter, QStringLiteral("Nur ganze Wörter"));
    add(cbx_NOTText, QStringLiteral("Finde die Dateien die den Text NICHT enthalten"));
    add(cbx_FindinFileName, QStringLiteral("Suche auch im Dateinamen"));
    add(cbx_SaveAsPath, QStringLiteral("Ergebnis speichern im Ordnerformat"));
    add(cbx_FindNoID3Tag, QStringLiteral("Finde nur MP3 Dateien die keinen ID3-Tag enthalten"));
    cbx_SaveAsPath->setChecked(true);
    connect(cbx_FindNoID3Tag, &QCheckBox::toggled, this, &TSearchMP3FromC::updateInputs);
    return m_options;
}

QGroupBox *TSearchMP3FromC::buildWhere() {
    m_where = new QGroupBox(QStringLiteral("Suche in"));
    auto *grid = new QGridLayout(m_where);
    rb_SerchInMP3 = new QRadioButton(QStringLiteral("MP3-Dateien"));
    rb_SearchInPlaylists = new QRadioButton(QStringLiteral("Playlisten"));
    rb_SerchInMP3->setChecked(true);
    ed_SearchPath = new QLineEdit;
    ed_SearchPath->setToolTip(QStringLiteral("Mehrere Ordner durch \";\" trennen"));
    m_folderButton = new QToolButton;
    m_folderButton->setText(QStringLiteral("..."));
    grid->addWidget(rb_SerchInMP3, 0, 0);
    grid->addWidget(rb_SearchInPlaylists, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Suche in Ordner...")), 1, 0, 1, 2);
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(ed_SearchPath, 1);
    pathRow->addWidget(m_folderButton);
    grid->addLayout(pathRow, 2, 0, 1, 2);
    connect(rb_SearchInPlaylists, &QRadioButton::toggled, this, &TSearchMP3FromC::setPlaylistMode);
    connect(m_folderButton, &QToolButton::clicked, this, [this] {
        if (!m_context.chooseFolders)
            return;
        const QString chosen = m_context.chooseFolders(ed_SearchPath->text());
        if (!chosen.isEmpty())
            ed_SearchPath->setText(chosen);
    });
    return m_where;
}

void TSearchMP3FromC::setPlaylistMode(bool on) {
    if (on) {
        m_mp3Folders = ed_SearchPath->text();
        ed_SearchPath->setText(m_context.folders.playlistFolder);
    } else {
        ed_SearchPath->setText(m_mp3Folders);
    }
    updateInputs();
}

void TSearchMP3FromC::updateInputs() {
    const bool running = m_job.isRunning();
    const bool editable = !running && !m_locked;
    const bool noTag = cbx_FindNoID3Tag->isChecked();
    m_fields->setEnabled(editable && !noTag);
    const std::pair<QCheckBox *, QWidget *> fields[] = {{cb_SearchInTitel, ed_Titel},
                                                        {cb_SearchInAlbum, ed_Album},
                                                        {cb_SearchInInterpret, ed_Interpret},
                                                        {cb_SearchInJahr, ed_Jahr},
                                                        {cb_Genre, cbx_Genre},
                                                        {cb_SearchInCommend, ed_Kommentar}};
    for (const auto &field : fields)
        field.second->setEnabled(field.first->isChecked());
    m_options->setEnabled(editable);
    for (QCheckBox *text : {cbx_GrossKlein, cbx_GanzeWoerter, cbx_NOTText, cbx_FindinFileName})
        text->setEnabled(!noTag);
    m_where->setEnabled(editable);
    const bool playlists = rb_SearchInPlaylists->isChecked();
    ed_SearchPath->setReadOnly(playlists);
    m_folderButton->setEnabled(!playlists);
    Btn_RunSearch->setEnabled(running || !m_locked);
    m_newSearch->setEnabled(!running && m_locked);
}

TagSearchOptions TSearchMP3FromC::searchOptions() const {
    TagSearchOptions options;
    const std::tuple<QCheckBox *, TagSearchTerm::Field, QString> fields[] = {
        {cb_SearchInTitel, TagSearchTerm::Title, ed_Titel->text()},
        {cb_SearchInAlbum, TagSearchTerm::Album, ed_Album->text()},
        {cb_SearchInInterpret, TagSearchTerm::Artist, ed_Interpret->text()},
        {cb_SearchInJahr, TagSearchTerm::Year, ed_Jahr->text()},
        {cb_Genre, TagSearchTerm::Genre, cbx_Genre->currentText()},
        {cb_SearchInCommend, TagSearchTerm::Comment, ed_Kommentar->text()}};
    for (const auto &field : fields)
        if (std::get<0>(field)->isChecked())
            options.terms.append({std::get<1>(field), std::get<2>(field)});
    options.caseSensitive = cbx_GrossKlein->isChecked();
    options.wholeWords = cbx_GanzeWoerter->isChecked();
    options.notText = cbx_NOTText->isChecked();
    options.inFileName = cbx_FindinFileName->isChecked();
    options.noTagOnly = cbx_FindNoID3Tag->isChecked();
    return options;
}

void TSearchMP3FromC::Btn_RunSearchClick() {
    if (m_job.isRunning()) {
        m_job.cancel();
        return;
    }
    newSearch();
    m_playlistMode = rb_SearchInPlaylists->isChecked();
    if (!m_playlistMode)
        m_context.folders.lastSearchFolder = ed_SearchPath->text();
    lbx_FoundFiles->setColumnCount(m_playlistMode ? 4 : 2);
    lbx_FoundFiles->setHorizontalHeaderLabels(
        m_playlistMode
            ? QStringList{QStringLiteral("Playliste"), QStringLiteral("Ordner Playliste"),
                          QStringLiteral("Dateiname"), QStringLiteral("Ordner Datei")}
            : QStringList{QStringLiteral("Dateiname"), QStringLiteral("Ordner")});
    for (int column = 0; column + 1 < lbx_FoundFiles->columnCount(); ++column)
        lbx_FoundFiles->setColumnWidth(column, m_playlistMode ? 180 : 260);

    TagSearchRequest request;
    request.folders = ed_SearchPath->text();
    request.inPlaylists = m_playlistMode;
    request.options = searchOptions();
    m_job.setRequest(request);
    m_job.start();
    Btn_RunSearch->setText(QStringLiteral("Abbrechen"));
    updateInputs();
}

void TSearchMP3FromC::addHit(const TagSearchHit &hit) {
    const int row = lbx_FoundFiles->rowCount();
    const bool missing = !hit.exists;
    const QSignalBlocker quiet(lbx_FoundFiles);
    lbx_FoundFiles->insertRow(row);
    QStringList texts;
    if (m_playlistMode)
        texts << QFileInfo(hit.playlist).fileName()
              << withTrailingSlash(QFileInfo(hit.playlist).path());
    texts << QFileInfo(hit.file).fileName() << withTrailingSlash(QFileInfo(hit.file).path());
    for (int column = 0; column < texts.size(); ++column)
        lbx_FoundFiles->setItem(row, column, cell(texts.at(column), missing));
    QTableWidgetItem *first = lbx_FoundFiles->item(row, 0);
    first->setFlags(first->flags() | Qt::ItemIsUserCheckable);
    first->setCheckState(Qt::Unchecked);
    first->setData(PathRole, hit.file);
    m_hits.append(hit);
    m_foundCount->setText(QString::number(m_hits.size()));
}

void TSearchMP3FromC::searchFinished(bool) {
    Btn_RunSearch->setText(QStringLiteral("Suche starten"));
    resetProgress();
    m_statusText->clear();
    const bool found = !m_hits.isEmpty();
    m_resultLabel->setText(found ? QStringLiteral("Fertig.")
                                 : QStringLiteral("Keine Datei gefunden!"));
    m_markAll->setEnabled(found);
    m_unmarkAll->setEnabled(found);
    m_locked = true;
    updateInputs();
}

void TSearchMP3FromC::resetProgress() {
    // A range of 0..0 would show the busy bar of a search that still collects.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
}

void TSearchMP3FromC::newSearch() {
    {
        const QSignalBlocker quiet(lbx_FoundFiles);
        lbx_FoundFiles->setRowCount(0);
    }
    m_hits.clear();
    m_totals.clear();
    m_foundCount->setText(QStringLiteral("0"));
    m_resultLabel->clear();
    m_statusText->clear();
    resetProgress();
    m_markAll->setEnabled(false);
    m_unmarkAll->setEnabled(false);
    m_locked = false;
    showTotals();
    updateInputs();
}

void TSearchMP3FromC::lbx_FoundFilesItemChecked(QTableWidgetItem *item) {
    if (item->column() != 0)
        return;
    const bool ticked = item->checkState() == Qt::Checked;
    // itemChanged also reports other changes; only a tick that flips counts.
    if (item->data(Qt::UserRole + 1).toBool() == ticked)
        return;
    item->setData(Qt::UserRole + 1, ticked);
    m_totals.change(TagSearchFileSumsOf(item->data(PathRole).toString()), ticked);
    showTotals();
}

void TSearchMP3FromC::setAllTicked(bool ticked) {
    for (int row = 0; row < lbx_FoundFiles->rowCount(); ++row)
        lbx_FoundFiles->item(row, 0)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void TSearchMP3FromC::showTotals() {
    m_statusCount->setText(m_totals.countText());
    m_statusTime->setText(m_totals.playTimeText());
    m_statusSize->setText(m_totals.sizeText());
    const bool any = m_totals.count() > 0;
    m_takeOver->setEnabled(any);
    m_loadPlaylists->setEnabled(any && m_playlistMode);
}

QList<TagSearchHit> TSearchMP3FromC::tickedHits() const {
    QList<TagSearchHit> ticked;
    for (int row = 0; row < lbx_FoundFiles->rowCount(); ++row)
        if (lbx_FoundFiles->item(row, 0)->checkState() == Qt::Checked)
            ticked << m_hits.at(row);
    return ticked;
}

void TSearchMP3FromC::takeOver() {
    QStringList files;
    for (const TagSearchHit &hit : tickedHits())
        files << hit.file;
    if (files.isEmpty() || !m_context.addToFileList)
        return;
    m_context.addToFileList(files);
    m_resultLabel->setText(QStringLiteral("Dateien in Dateiliste übernommen."));
}

void TSearchMP3FromC::loadPlaylists() {
    QStringList playlists;
    for (const TagSearchHit &hit : tickedHits())
        if (!playlists.contains(hit.playlist))
            playlists << hit.playlist;
    QStringList files;
    for (const QString &playlist : std::as_const(playlists))
        files << ReadPlaylistEntries(playlist);
    if (files.isEmpty() || !m_context.addToFileList)
        return;
    m_context.addToFileList(files);
    m_resultLabel->setText(QStringLiteral("Dateien in Dateiliste übernommen."));
}

void TSearchMP3FromC::saveAsText() {
    const QList<TagSearchHit> ticked = tickedHits();
    if (ticked.isEmpty())
        return;
    QFileDialog dialog(this, QString(), m_context.folders.lastOpenFolder,
                       QStringLiteral("Textdatei (*.txt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeFile(dialog.selectedFiles().first(),
              TagSearchTextBytes(
                  TagSearchOutputLines(ticked, m_playlistMode, cbx_SaveAsPath->isChecked())));
}

void TSearchMP3FromC::copyToClipboard() {
    const QList<TagSearchHit> ticked = tickedHits();
    if (ticked.isEmpty())
        return;
    QApplication::clipboard()->setText(
        TagSearchOutputLines(ticked, m_playlistMode, cbx_SaveAsPath->isChecked())
            .join(QLatin1Char('\n')));
}

void TSearchMP3FromC::saveAsPlaylist() {
    const QList<TagSearchHit> ticked = tickedHits();
    if (ticked.isEmpty())
        return;
    QFileDialog dialog(this, QString(), m_context.folders.playlistFolder,
                       QStringLiteral("Zelvanore Playliste (*.zvt)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("zvt"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    writeFile(dialog.selectedFiles().first(), TagSearchPlaylistBytes(ticked));
}

bool TSearchMP3FromC::writeFile(const QString &path, const QByteArray &bytes) {
    TReplaceFile file(path);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    m_context.prompter.showError(FileWriteErrorText(errno, path));
    return false;
}

void TSearchMP3FromC::reject() {
    // Escape or closing while the search runs ends the search with the window.
    m_job.cancel();
    QDialog::reject();
}
