#include "metadata/ui/mp3idtag.h"

#include "core/ui/helpbutton.h"

#include "metadata/genres.h"
#include "metadata/ui/tagpreview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <limits>

namespace {

QCheckBox *checkBox(QWidget *parent, const char *name, const QString &text) {
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text,
                    const QString &hint = {}) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

std::optional<QString> valueOf(const QComboBox *box) {
    const QString text = box->currentText();
    if (text == TagBatchKeepText())
        return std::nullopt;
    return text;
}

} // namespace

TMP3IDTag::TMP3IDTag(TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres,
                     TSettingsRecord::Options &options, Prompter &prompter, QWidget *parent)
    : QDialog(parent), m_batch(v1, v2, userGenres, prompter), m_userGenres(userGenres),
      m_options(options), m_languages(TagBatchLanguageList()) {
    setObjectName(QStringLiteral("MP3IDTag"));
    setWindowTitle(QStringLiteral("ID3-Tag"));
    setModal(true);

    auto *heading = new QLabel(QStringLiteral("ID3-Tag Batch & Export"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);

    m_work = new QWidget(this);
    const QString keep = QRegularExpression::escape(TagBatchKeepText());
    m_title = field("TitleEdit");
    m_artist = field("ArtistEdit");
    m_album = field("AlbumEdit");
    m_track = field("TrackEdit", keep + QStringLiteral("|[0-9]{0,7}"));
    m_year = field("YearEdit", keep + QStringLiteral("|.{0,4}"));
    m_genre = field("GenreEdit");
    m_genre->setMaxVisibleItems(20);
    m_comment = field("CommentEdit");
    m_composer = field("ComposerEdit");
    m_encoder = field("EncoderEdit");
    m_copyright = field("CopyrightEdit");
    m_language = field("LanguageEdit");
    m_language->setMaxVisibleItems(20);
    m_link = field("LinkEdit");

    auto *grid = new QGridLayout;
    const std::pair<const char *, QComboBox *> rows[] = {
        {"Title", m_title},         {"Interpret", m_artist},
        {"Album", m_album},         {"Track", m_track},
        {"Jahr", m_year},           {"Genre", m_genre},
        {"Kommentar", m_comment},   {"Komponist(2)", m_composer},
        {"Encoder(2)", m_encoder},  {"Copyright(2)", m_copyright},
        {"Sprache(2)", m_language}, {"Link(2)", m_link}};
    int r = 0;
    for (const auto &row : rows) {
        auto *label = new QLabel(QString::fromUtf8(row.first), m_work);
        label->setBuddy(row.second);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.second, r, 1);
        ++r;
    }
    grid->setColumnStretch(1, 1);

    auto *shown = new QGroupBox(QStringLiteral("ID3-Tag der Datei"), m_work);
    m_noTag = checkBox(shown, "NoTag", QStringLiteral("Kein ID3-Tag"));
    m_tagV1 = checkBox(shown, "TagV1", QStringLiteral("Version 1"));
    m_tagV2 = checkBox(shown, "TagV2", QStringLiteral("Version 2"));
    auto *shownLayout = new QVBoxLayout(shown);
    for (QCheckBox *c : {m_noTag, m_tagV1, m_tagV2}) {
        // They show the file's tags; the user does not change them.
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
        c->setFocusPolicy(Qt::NoFocus);
        shownLayout->addWidget(c);
    }

    auto *optionBox = new QGroupBox(QStringLiteral("Optionen"), m_work);
    m_titleFromName =
        checkBox(optionBox, "DNameSongTitel", QStringLiteral("Songtitel aus Dateiname"));
    m_countTrack = checkBox(optionBox, "CountTrack", QStringLiteral("Track automatisch zählen"));
    m_trackFromName =
        checkBox(optionBox, "DateinameTrack", QStringLiteral("Zahl im Dateiname als Track"));
    m_saveV1 = checkBox(optionBox, "SaveV1CheckBox", QStringLiteral("ID3-Tag Version 1"));
    m_saveV2 = checkBox(optionBox, "SaveV2CheckBox", QStringLiteral("ID3-Tag Version 2"));
    auto *optionLayout = new QVBoxLayout(optionBox);
    for (QCheckBox *c : {m_titleFromName, m_countTrack, m_trackFromName, m_saveV1, m_saveV2})
        optionLayout->addWidget(c);

    auto *noButton = button(m_work, "NoButton", QStringLiteral("<nicht ändern>"),
                            QStringLiteral("Setzt alles auf <nicht ändern>"));
    auto *eraseButton = button(m_work, "EraseButton", QStringLiteral("Felder leeren"),
                               QStringLiteral("löscht alle Angaben"));
    m_link2Net = button(m_work, "LinkToINetButton", QStringLiteral("Link öffnen"),
                        QStringLiteral("Öffnet den Link im Browser"));
    m_preview = button(m_work, "PreviewButton", QStringLiteral("V1/V2"),
                       QStringLiteral("Preview ID3-Tags"));

    auto *side = new QVBoxLayout;
    side->addWidget(shown);
    side->addWidget(optionBox);
    side->addWidget(noButton);
    side->addWidget(eraseButton);
    side->addWidget(m_link2Net);
    side->addWidget(m_preview);
    side->addStretch(1);

    m_files = new QListWidget(m_work);
    m_files->setObjectName(QStringLiteral("FileListBox"));
    m_count = new QLabel(m_work);
    m_count->setObjectName(QStringLiteral("AnzahlLabel"));

    m_save = new QToolButton(m_work);
    m_save->setObjectName(QStringLiteral("SaveButton"));
    m_save->setText(QStringLiteral("ID3-Tags speichern"));
    m_save->setPopupMode(QToolButton::MenuButtonPopup);
    m_save->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *menu = new QMenu(m_save);
    const std::pair<const char *, TTagBatch::Transfer> transfers[] = {
        {"ID3-Tag V1 zu V2 kopieren", TTagBatch::Transfer::CopyV1ToV2},
        {"ID3-Tag V2 zu V1 kopieren", TTagBatch::Transfer::CopyV2ToV1},
        {"ID3-Tag V1 zu V2 verschieben", TTagBatch::Transfer::MoveV1ToV2},
        {"ID3-Tag V2 zu V1 verschieben", TTagBatch::Transfer::MoveV2ToV1}};
    for (const auto &t : transfers) {
        const TTagBatch::Transfer which = t.second;
        connect(menu->addAction(QString::fromUtf8(t.first)), &QAction::triggered, this,
                [this, which] { transfer(which); });
    }
    m_save->setMenu(menu);
    m_remove = button(m_work, "RemoveButton", QStringLiteral("ID3-Tags löschen"));
    m_export =
        button(m_work, "ExportID3asDoc", QStringLiteral("ID3-Tags Export"),
               QStringLiteral("Export der ID3-Tags in eins\nder drei Formate: HTML, CSV, RTF"));
    m_exportSettings =
        button(m_work, "ExportSettingsButton", QStringLiteral("Export-Einstellungen..."),
               QStringLiteral("Ermöglicht Einstellungen für den Export vorzunehmen."));

    auto *top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(side);
    auto *workButtons = new QHBoxLayout;
    workButtons->addWidget(m_save);
    workButtons->addWidget(m_remove);
    workButtons->addStretch(1);
    workButtons->addWidget(m_export);
    workButtons->addWidget(m_exportSettings);
    auto *workLayout = new QVBoxLayout(m_work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->addLayout(top);
    workLayout->addWidget(m_count);
    workLayout->addWidget(m_files, 1);
    workLayout->addLayout(workButtons);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setTextVisible(false);
    m_stop = button(this, "StopButton", QStringLiteral("Abbrechen"),
                    QStringLiteral("Hält die Arbeit nach der laufenden Datei an"));
    m_stop->setEnabled(false);
    auto *close = button(this, "CloseButton", QStringLiteral("Schließen"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addWidget(m_stop);
    m_helpButton = AddLateHelpButton(this, bottom, [this] {
        if (m_help)
            m_help();
    });
    bottom->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_work, 1);
    layout->addLayout(bottom);

    setEntries(m_encoder, QString(), {QStringLiteral("Lame")});
    setEntries(m_language, QString(), m_languages);
    setEntries(m_genre, QString(), genreEntries());

    connect(noButton, &QPushButton::clicked, this,
            [this] { setIDTagComboBox(TagBatchKeepText()); });
    connect(eraseButton, &QPushButton::clicked, this, [this] { setIDTagComboBox(QString()); });
    connect(m_link2Net, &QPushButton::clicked, this, [this] {
        const QString link = m_link->currentText().trimmed();
        if (!link.isEmpty() && link != TagBatchKeepText())
            QDesktopServices::openUrl(QUrl::fromUserInput(link));
    });
    connect(m_preview, &QPushButton::clicked, this, [this] {
        const int row = m_files->currentRow();
        if (row < 0 || m_batch.ReadIDTag(m_paths.at(row)) == 255)
            return;
        ShowTagPreview(this, m_batch.record());
    });
    connect(m_files, &QListWidget::itemClicked, this, &TMP3IDTag::FileListBoxClickCheck);
    connect(m_files, &QListWidget::currentRowChanged, this, &TMP3IDTag::showFile);
    connect(m_save, &QToolButton::clicked, this, &TMP3IDTag::save);
    connect(m_remove, &QPushButton::clicked, this, &TMP3IDTag::remove);
    connect(m_export, &QPushButton::clicked, this,
            [this] { Q_EMIT exportRequested(m_paths, m_rows); });
    connect(m_exportSettings, &QPushButton::clicked, this, &TMP3IDTag::exportSettingsRequested);
    connect(m_stop, &QPushButton::clicked, this, [this] { m_stopRequested = true; });
    connect(close, &QPushButton::clicked, this, &TMP3IDTag::reject);
    connect(m_saveV1, &QCheckBox::clicked, this, &TMP3IDTag::versionBoxClicked);
    connect(m_saveV2, &QCheckBox::clicked, this, &TMP3IDTag::versionBoxClicked);
    connect(m_countTrack, &QCheckBox::clicked, this, &TMP3IDTag::trackOptionClicked);
    connect(m_trackFromName, &QCheckBox::clicked, this, [this] {
        if (m_trackFromName->isChecked())
            m_track->setCurrentText(QString());
        trackOptionClicked();
    });
    connect(m_titleFromName, &QCheckBox::clicked, this, [this] {
        if (m_titleFromName->isChecked())
            m_title->setCurrentText(QString());
        updateEnabled();
    });

    // Large scale factors make the first size taller than small screens; the list gives way.
    QSize first(760, 720);
    if (const QScreen *shown = screen())
        first = first.boundedTo(shown->availableGeometry().size() * 9 / 10);
    resize(first);
}

QComboBox *TMP3IDTag::field(const char *name, const QString &validatorPattern) {
    auto *box = new QComboBox(m_work);
    box->setObjectName(QLatin1String(name));
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(24);
    // Tag texts have no length limit; QLineEdit would cut them at 32767 characters.
    box->lineEdit()->setMaxLength(std::numeric_limits<int>::max());
    if (!validatorPattern.isEmpty())
        box->setValidator(
            new QRegularExpressionValidator(QRegularExpression(validatorPattern), box));
    return box;
}

void TMP3IDTag::setEntries(QComboBox *box, const QString &fileValue, const QStringList &fixed) {
    const QString text = box->currentText();
    box->clear();
    box->addItem(TagBatchKeepText());
    if (!fileValue.isEmpty())
        box->addItem(fileValue);
    box->addItems(fixed);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QStringList TMP3IDTag::genreEntries() const {
    return QStringList{QString()} + GenreChoiceList(m_userGenres);
}

void TMP3IDTag::setFiles(const QStringList &paths, const QList<int> &rows) {
    m_paths = paths;
    m_rows = rows;
    m_changed.clear();
    m_files->clear();
    m_files->addItems(paths);
    m_titleFromName->setChecked(false);
    m_countTrack->setChecked(false);
    m_trackFromName->setChecked(false);
    m_saveV1->setChecked(m_options.saveID3TagV1);
    m_saveV2->setChecked(m_options.saveID3TagV2);
    // Values typed for an earlier set of files are not written into this one unseen.
    for (QComboBox *box : {m_title, m_artist, m_album, m_track, m_year, m_genre, m_comment,
                           m_composer, m_encoder, m_copyright, m_language, m_link})
        box->setEditText(TagBatchKeepText());
    EnableDisableID3_Tag2Edits(m_saveV2->isChecked());
    m_progress->setRange(0, int(paths.size()));
    m_progress->setValue(0);
    m_count->setText(QStringLiteral("Dateien: ") + QString::number(paths.size()));
    updateEnabled();
    if (!paths.isEmpty())
        m_files->setCurrentRow(0);
    showFile(m_files->currentRow());
}

void TMP3IDTag::setIDTagComboBox(const QString &text) {
    for (QComboBox *box : {m_title, m_artist, m_album, m_track, m_year, m_genre, m_comment})
        box->setEditText(text);
    if (m_saveV2->isChecked())
        for (QComboBox *box : {m_composer, m_encoder, m_copyright, m_language, m_link})
            box->setEditText(text);
}

void TMP3IDTag::FileListBoxClickCheck() {
    showFile(m_files->currentRow());
}

void TMP3IDTag::showFile(int index) {
    if (m_running)
        return; // the list follows the batch's files only after it ended
    if (index < 0 || index >= m_paths.size()) {
        m_preview->setEnabled(false);
        return;
    }
    const quint8 kind = m_batch.ReadIDTag(m_paths.at(index));
    const bool known = kind != 255;
    const TTagRecord &t = m_batch.record();
    // The ID3v2 side holds the ID3v1 values for a file with only an ID3v1 tag.
    const bool tagged = known && kind != 0;
    auto value = [tagged](const QString &v) { return tagged ? v.trimmed() : QString(); };
    setEntries(m_title, value(t.V2Title), {});
    setEntries(m_artist, value(t.V2Artist), {});
    setEntries(m_album, value(t.V2Album), {});
    setEntries(m_track, value(t.V2Track == QLatin1String("0") ? QString() : t.V2Track), {});
    setEntries(m_year, value(t.V2Year), {});
    setEntries(m_genre, value(t.V2Genre), genreEntries());
    setEntries(m_comment, value(t.V2Comment), {});
    setEntries(m_composer, value(t.V2Composer), {});
    setEntries(m_encoder, value(t.V2Encoder), {QStringLiteral("Lame")});
    setEntries(m_copyright, value(t.V2Copyright), {});
    setEntries(m_language, value(t.V2Language), m_languages);
    setEntries(m_link, value(t.V2Link), {});
    m_noTag->setChecked(known && kind == 0);
    m_tagV1->setChecked(kind == 1 || kind == 3);
    m_tagV2->setChecked(kind == 2 || kind == 3);
    m_preview->setEnabled(kind == 3);
}

void TMP3IDTag::EnableDisableID3_Tag2Edits(bool on) {
    for (QComboBox *box : {m_composer, m_encoder, m_copyright, m_language, m_link})
        box->setEnabled(on);
    m_link2Net->setEnabled(on);
}

void TMP3IDTag::versionBoxClicked() {
    m_options.saveID3TagV1 = m_saveV1->isChecked();
    m_options.saveID3TagV2 = m_saveV2->isChecked();
    // A version-2 value typed for the other setting is not carried over unseen.
    for (QComboBox *box : {m_composer, m_encoder, m_copyright, m_language, m_link})
        box->setEditText(TagBatchKeepText());
    EnableDisableID3_Tag2Edits(m_saveV2->isChecked());
    updateEnabled();
}

void TMP3IDTag::trackOptionClicked() {
    m_trackFromName->setEnabled(!m_countTrack->isChecked());
    m_countTrack->setEnabled(!m_trackFromName->isChecked());
    updateEnabled();
}

void TMP3IDTag::updateEnabled() {
    const bool anyVersion = m_saveV1->isChecked() || m_saveV2->isChecked();
    m_save->setEnabled(anyVersion && !m_paths.isEmpty());
    m_remove->setEnabled(anyVersion && !m_paths.isEmpty());
    // Fields the options fill per file take no value of their own.
    m_title->setEnabled(!m_titleFromName->isChecked());
    m_track->setEnabled(!m_countTrack->isChecked() && !m_trackFromName->isChecked());
}

TTagBatchFields TMP3IDTag::fields() const {
    TTagBatchFields f;
    f.title = valueOf(m_title);
    f.artist = valueOf(m_artist);
    f.album = valueOf(m_album);
    f.track = valueOf(m_track);
    f.year = valueOf(m_year);
    f.genre = valueOf(m_genre);
    f.comment = valueOf(m_comment);
    if (m_saveV2->isChecked()) {
        f.composer = valueOf(m_composer);
        f.encoder = valueOf(m_encoder);
        f.copyright = valueOf(m_copyright);
        f.language = valueOf(m_language);
        f.link = valueOf(m_link);
    }
    return f;
}

TTagBatchOptions TMP3IDTag::batchOptions() const {
    TTagBatchOptions o;
    o.songTitleFromFileName = m_titleFromName->isChecked();
    o.countTrack = m_countTrack->isChecked();
    o.trackFromFileName = m_trackFromName->isChecked();
    o.saveV1 = m_saveV1->isChecked();
    o.saveV2 = m_saveV2->isChecked();
    return o;
}

void TMP3IDTag::runBatch(
    const std::function<TTagBatch::BatchResult(const TTagBatch::Progress &)> &run) {
    m_batch.setFields(fields());
    m_batch.setOptions(batchOptions());
    m_running = true;
    m_stopRequested = false;
    m_work->setEnabled(false);
    m_stop->setEnabled(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TTagBatch::BatchResult result = run([this](int done) {
        m_progress->setValue(done);
        // The stop button and repaints are served between files.
        QCoreApplication::processEvents();
        return !m_stopRequested;
    });
    QApplication::restoreOverrideCursor();
    for (const QString &path : result.changed)
        if (!m_changed.contains(path))
            m_changed << path;
    m_progress->setValue(0);
    m_stop->setEnabled(false);
    m_work->setEnabled(true);
    m_running = false;
    setEntries(m_genre, QString(), genreEntries()); // a new user genre joins the list
    showFile(m_files->currentRow());
}

void TMP3IDTag::save() {
    if (m_titleFromName->isChecked())
        m_title->setEditText(QString());
    runBatch([this](const TTagBatch::Progress &p) { return m_batch.saveAll(m_paths, p); });
}

void TMP3IDTag::remove() {
    runBatch([this](const TTagBatch::Progress &p) { return m_batch.removeAll(m_paths, p); });
}

void TMP3IDTag::transfer(TTagBatch::Transfer which) {
    runBatch([this, which](const TTagBatch::Progress &p) {
        return m_batch.transferAll(m_paths, which, p);
    });
}

void TMP3IDTag::reject() {
    // Escape or closing during a batch stops it after the running file; the window stays.
    if (m_running) {
        m_stopRequested = true;
        return;
    }
    QDialog::reject();
}

void TMP3IDTag::setHelp(std::function<void()> help) {
    m_help = std::move(help);
    m_helpButton->setEnabled(bool(m_help));
}
