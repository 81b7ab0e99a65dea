#include "metadata/ui/finddub.h"

#include "core/ui/helpbutton.h"

#include "core/basserrortext.h"
#include "core/fileoperations.h"
#include "core/numberformat.h"
#include "core/prompter.h"
#include "outside/audiooutput.h"
#include "outside/audioplaystream.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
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
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QStringList typeNames{QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"),
                            QStringLiteral("WMA"), QStringLiteral("AAC"), QStringLiteral("M4A")};
const QColor groupColour(220, 235, 235);
constexpr int PathRole = Qt::UserRole;
constexpr int ChildRole = Qt::UserRole + 1;

QString runText() {
    return QStringLiteral("Suche starten...");
}

QSpinBox *spin(int maximum, const QString &suffix) {
    auto *box = new QSpinBox;
    box->setRange(0, maximum);
    box->setSuffix(suffix);
    return box;
}
} // namespace

TFindDub::TFindDub(const Context &context, QWidget *parent) : QDialog(parent), m_context(context) {
    setObjectName(QStringLiteral("TFindDub"));
    setWindowTitle(QStringLiteral("Dublettensuche"));
    buildForm();
    setSearchFolder(m_context.soundFolder);

    connect(&m_job, &DuplicateSearchJob::filesCollected, this, [this](int count) {
        setStatus(QStringLiteral("??:??:??"), QStringLiteral("Suche in Ordner"),
                  QStringLiteral("%1 Dateien").arg(NumberFormat::integer(count)));
    });
    connect(&m_job, &DuplicateSearchJob::comparing, this, [this](int count) {
        m_progress->setRange(0, qMax(1, count));
        setStatus(QStringLiteral("??:??:??"),
                  QStringLiteral("%1 Dateien zum vergleichen gefunden...").arg(count), QString());
    });
    connect(&m_job, &DuplicateSearchJob::compareProgress, this,
            [this](const DuplicateProgress &progress) {
                m_progress->setValue(progress.done);
                if (progress.remainingSeconds >= 0)
                    m_timePanel->setText(NumberFormat::duration(progress.remainingSeconds));
                m_filePanel->setText(QFileInfo(progress.current).fileName());
            });
    connect(&m_job, &BackgroundJob::finished, this, &TFindDub::searchFinished);

    m_playTimer = new QTimer(this);
    m_playTimer->setInterval(100);
    connect(m_playTimer, &QTimer::timeout, this, [this] {
        if (!m_stream || m_stream->hasEnded() || m_stream->deviceLost() ||
            m_stream->activity() == AudioActivity::Stopped)
            stopPlaying();
    });
}

TFindDub::~TFindDub() {
    stopPlaying();
}

void TFindDub::buildForm() {
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(QStringLiteral("Sound Dubletten suchen..."));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(new QLabel(QStringLiteral("Ordner:")));
    m_searchPath = new QLineEdit;
    m_searchPath->setObjectName(QStringLiteral("ed_SearchPath"));
    m_searchPath->setReadOnly(true);
    pathRow->addWidget(m_searchPath, 1);
    auto *folderButton = new QToolButton;
    folderButton->setText(QStringLiteral("..."));
    folderButton->setToolTip(QStringLiteral("Ordner wählen"));
    connect(folderButton, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, QStringLiteral("Ordner wählen"), m_searchPath->text());
        if (!chosen.isEmpty())
            setSearchFolder(chosen);
    });
    pathRow->addWidget(folderButton);
    layout->addLayout(pathRow);

    auto *options = new QHBoxLayout;
    auto *typesBox = new QGroupBox(QStringLiteral("Soundtypen suchen..."));
    typesBox->setObjectName(QStringLiteral("gb_Soundtyp"));
    auto *typesGrid = new QGridLayout(typesBox);
    for (int i = 0; i < typeNames.size(); ++i) {
        auto *box = new QCheckBox(typeNames[i]);
        box->setChecked(true);
        m_types << box;
        typesGrid->addWidget(box, i / 2, i % 2);
        connect(box, &QCheckBox::toggled, this, [this] { updateRules(); });
    }
    options->addWidget(typesBox);

    auto *methodBox = new QGroupBox(QStringLiteral("Vergleichen"));
    auto *methods = new QGridLayout(methodBox);
    const auto indented = [](QWidget *w) {
        auto *row = new QHBoxLayout;
        row->addSpacing(20);
        row->addWidget(w);
        row->addStretch();
        return row;
    };
    m_byName = new QCheckBox(QStringLiteral("Dateinamen vergleichen"));
    m_byName->setObjectName(QStringLiteral("cb_FilenameCheck"));
    m_byName->setChecked(true);
    m_ignoreExt = new QCheckBox(QStringLiteral("Dateiendungen ignorieren"));
    m_ignoreExt->setObjectName(QStringLiteral("cb_FilenameExtCheck"));
    m_sizeCheck = new QCheckBox(QStringLiteral("Dateigröße mit vergleichen"));
    m_sizeCheck->setObjectName(QStringLiteral("cb_FilenameSizeCheck"));
    m_sizeDiv = spin(100000, QString());
    m_sizeDiv->setObjectName(QStringLiteral("ed_FilenameSizeDiv"));
    m_byTags = new QCheckBox(QStringLiteral("MP3 mit ID3 Tags"));
    m_byTags->setObjectName(QStringLiteral("cb_ID3TagCheck"));
    m_emptyFields = new QCheckBox(QStringLiteral("Leere Felder sind Dublette"));
    m_emptyFields->setObjectName(QStringLiteral("cb_MP3Id3TagSpaceDub"));
    m_ignoreVersions = new QCheckBox(QStringLiteral("ID3-Tag Versionen ignorieren"));
    m_ignoreVersions->setObjectName(QStringLiteral("cb_ID3TagVersionIgnore"));
    m_byCrc = new QCheckBox(QStringLiteral("Prüfsummentest durchführen"));
    m_byCrc->setObjectName(QStringLiteral("cb_CRC32Check"));

    methods->addWidget(m_byName, 0, 0);
    methods->addLayout(indented(m_ignoreExt), 1, 0);
    auto *sizeRow = indented(m_sizeCheck);
    sizeRow->insertWidget(3, new QLabel(QStringLiteral("und darf um")));
    sizeRow->insertWidget(4, m_sizeDiv);
    sizeRow->insertWidget(5, new QLabel(QStringLiteral("Byte abweichen")));
    methods->addLayout(sizeRow, 2, 0);
    methods->addWidget(m_byTags, 3, 0);
    methods->addLayout(indented(m_emptyFields), 4, 0);
    methods->addLayout(indented(m_ignoreVersions), 5, 0);
    methods->addWidget(m_byCrc, 6, 0);
    options->addWidget(methodBox, 1);

    // The three methods exclude each other: ticking one unticks the others.
    const QList<QCheckBox *> methodBoxes{m_byName, m_byTags, m_byCrc};
    for (QCheckBox *box : methodBoxes)
        connect(box, &QCheckBox::toggled, this, [this, box, methodBoxes](bool on) {
            if (on)
                for (QCheckBox *other : methodBoxes)
                    if (other != box)
                        other->setChecked(false);
            updateRules();
        });
    for (QCheckBox *box : {m_ignoreExt, m_sizeCheck})
        connect(box, &QCheckBox::toggled, this, [this] { updateRules(); });

    auto *sizeBox = new QGroupBox(QStringLiteral("Dateigröße"));
    auto *sizes = new QGridLayout(sizeBox);
    m_minSize = spin(99999999, QStringLiteral(" kByte"));
    m_minSize->setObjectName(QStringLiteral("ed_MinFilesize"));
    m_maxSize = spin(99999999, QStringLiteral(" kByte"));
    m_maxSize->setObjectName(QStringLiteral("ed_MaxFilesize"));
    sizes->addWidget(new QLabel(QStringLiteral("Dateigröße min.")), 0, 0);
    sizes->addWidget(m_minSize, 0, 1);
    sizes->addWidget(new QLabel(QStringLiteral("Dateigröße max.")), 1, 0);
    sizes->addWidget(m_maxSize, 1, 1);
    sizes->addWidget(new QLabel(QStringLiteral("(0 = ohne Grenze)")), 2, 0, 1, 2);
    m_headBold = new QCheckBox(QStringLiteral("Kopfdublette Fett"));
    m_headBold->setObjectName(QStringLiteral("cb_KDFontBold"));
    m_headBold->setChecked(true);
    sizes->addWidget(m_headBold, 3, 0, 1, 2);
    m_run = new QPushButton(runText());
    m_run->setObjectName(QStringLiteral("btn_RunSearch"));
    connect(m_run, &QPushButton::clicked, this, &TFindDub::btn_RunSearchClick);
    sizes->addWidget(m_run, 4, 0, 1, 2);
    options->addWidget(sizeBox);
    layout->addLayout(options);

    m_tree = new QTreeWidget;
    m_tree->setObjectName(QStringLiteral("DubTree"));
    m_tree->setHeaderLabels({QStringLiteral("Ordner"), QStringLiteral("Dubletten"),
                             QStringLiteral("Länge (min)"), QStringLiteral("Größe (Byte)"),
                             QStringLiteral("Erstellt am"), QStringLiteral("Grund")});
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_tree->header()->setStretchLastSection(true);
    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &TFindDub::showMenu);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { playSelected(); });
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    m_play = new QPushButton(QStringLiteral("Abspielen"));
    m_play->setObjectName(QStringLiteral("btn_PlayStop"));
    m_play->setEnabled(m_context.audio != nullptr);
    connect(m_play, &QPushButton::clicked, this, [this] {
        if (m_stream)
            stopPlaying();
        else
            playSelected();
    });
    buttons->addWidget(m_play);
    const auto resultButton = [&](const QString &text, const QString &hint, auto slot) {
        auto *button = new QPushButton(text);
        button->setToolTip(hint);
        button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
        m_resultButtons << button;
        return button;
    };
    resultButton(QStringLiteral("Alle"), QStringLiteral("Markiert alle Einträge"),
                 [this] { setChecks(false, Qt::Checked); });
    resultButton(QStringLiteral("Dubletten"), QStringLiteral("Markiert nur die Dubletten"),
                 [this] { setChecks(true, Qt::Checked); });
    resultButton(QStringLiteral("Keine"), QStringLiteral("Entfernt alle Markierungen"),
                 [this] { setChecks(false, Qt::Unchecked); });
    resultButton(QStringLiteral("Löschen"), QStringLiteral("Markierte Sounddateien löschen"),
                 [this] { deleteMarked(); });
    resultButton(QStringLiteral("Als HTML speichern..."),
                 QStringLiteral("Speichert die Ergebnissliste als HTML-Datei"),
                 [this] { saveHtml(); });
    buttons->addStretch();
    AddHelpButton(this, buttons, m_context.help);
    auto *close = new QPushButton(QStringLiteral("Schließen"));
    connect(close, &QPushButton::clicked, this, &TFindDub::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    m_progress = new QProgressBar;
    m_progress->setTextVisible(false);
    layout->addWidget(m_progress);
    auto *status = new QStatusBar;
    status->setSizeGripEnabled(false);
    m_timePanel = new QLabel(QStringLiteral("??:??:??"));
    m_textPanel = new QLabel;
    m_filePanel = new QLabel;
    status->addWidget(m_timePanel);
    status->addWidget(m_textPanel, 1);
    status->addWidget(m_filePanel, 2);
    layout->addWidget(status);

    updateRules();
    // Fits a 1000-pixel-high screen at 150 % scaling.
    resize(960, 620);
}

void TFindDub::setSearchFolder(const QString &folder) {
    m_searchPath->setText(folder);
}

void TFindDub::updateRules() {
    const bool searching = m_job.isRunning();
    // Tags are read from MP3 files only.
    for (QCheckBox *box : m_types) {
        if (m_byTags->isChecked())
            box->setChecked(box->text() == QLatin1String("MP3"));
        box->setEnabled(!m_byTags->isChecked() && !searching);
    }
    int types = 0;
    for (QCheckBox *box : m_types)
        types += box->isChecked() ? 1 : 0;
    const bool byName = m_byName->isChecked();
    // Ignoring extensions and checking sizes exclude each other.
    if (!byName || types < 2 || m_sizeCheck->isChecked())
        m_ignoreExt->setChecked(false);
    m_ignoreExt->setEnabled(byName && types >= 2 && !m_sizeCheck->isChecked());
    if (!byName || m_ignoreExt->isChecked())
        m_sizeCheck->setChecked(false);
    m_sizeCheck->setEnabled(byName && !m_ignoreExt->isChecked());
    if (!m_sizeCheck->isChecked())
        m_sizeDiv->setValue(0);
    m_sizeDiv->setEnabled(m_sizeCheck->isChecked());
    m_emptyFields->setEnabled(m_byTags->isChecked());
    m_ignoreVersions->setEnabled(m_byTags->isChecked());
    const bool method = byName || m_byTags->isChecked() || m_byCrc->isChecked();
    m_run->setEnabled(searching || (types > 0 && method));
}

void TFindDub::setStatus(const QString &time, const QString &text, const QString &file) {
    m_timePanel->setText(time);
    m_textPanel->setText(text);
    m_filePanel->setText(file);
}

void TFindDub::btn_RunSearchClick() {
    if (m_job.isRunning()) {
        m_job.cancel();
        return;
    }
    stopPlaying();
    m_tree->clear();
    m_groups.clear();
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    for (QPushButton *button : m_resultButtons)
        button->setEnabled(false);
    setStatus(QStringLiteral("??:??:??"), QStringLiteral("Suche in Ordner"), QString());

    DuplicateOptions options;
    options.method = m_byTags->isChecked()  ? DuplicateMethod::Tags
                     : m_byCrc->isChecked() ? DuplicateMethod::Crc
                                            : DuplicateMethod::Name;
    options.ignoreExtensions = m_ignoreExt->isChecked();
    options.sizeCheck = m_sizeCheck->isChecked();
    options.sizeTolerance = m_sizeDiv->value();
    options.emptyFieldsMatch = m_emptyFields->isChecked();
    options.ignoreTagVersions = m_ignoreVersions->isChecked();
    options.minKByte = m_minSize->value();
    options.maxKByte = m_maxSize->value();
    FolderScanRequest scan;
    scan.startFolders = m_searchPath->text();
    for (QCheckBox *box : m_types)
        if (box->isChecked())
            scan.kindNames << box->text();
    m_job.setRequest(scan, options);
    if (!m_job.start())
        return;
    m_run->setText(QStringLiteral("Abbruch"));
    updateRules();
}

void TFindDub::searchFinished(bool cancelled) {
    m_run->setText(runText());
    updateRules();
    if (!cancelled)
        fillTree(m_job.groups());
    int entries = 0;
    for (const DuplicateGroup &group : m_groups)
        entries += 1 + int(group.duplicates.size());
    setStatus(QStringLiteral("00:00:00"), QStringLiteral("%1 Dubletten gefunden!").arg(entries),
              QString());
    m_progress->setValue(m_progress->maximum());
    for (QPushButton *button : m_resultButtons)
        button->setEnabled(entries > 0);
}

void TFindDub::fillTree(const QList<DuplicateGroup> &groups) {
    m_groups = groups;
    const auto makeItem = [this](const DuplicateEntry &entry, bool child) {
        const QFileInfo info(entry.path);
        auto *item = new QTreeWidgetItem({info.path() + QLatin1Char('/'), info.fileName(),
                                          DuplicateLengthText(entry.seconds),
                                          NumberFormat::integer(entry.size),
                                          entry.created.toString(QStringLiteral("dd.MM.yyyy")),
                                          entry.reasons.join(QStringLiteral(", "))});
        item->setData(0, PathRole, entry.path);
        item->setData(0, ChildRole, child);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int g = 0; g < groups.size(); ++g) {
        QTreeWidgetItem *head = makeItem(groups[g].head, false);
        if (m_headBold->isChecked()) {
            QFont bold = m_tree->font();
            bold.setBold(true);
            for (int c = 0; c < m_tree->columnCount(); ++c)
                head->setFont(c, bold);
        }
        for (const DuplicateEntry &entry : groups[g].duplicates)
            head->addChild(makeItem(entry, true));
        m_tree->addTopLevelItem(head);
        if (g % 2) {
            QList<QTreeWidgetItem *> items{head};
            for (int k = 0; k < head->childCount(); ++k)
                items << head->child(k);
            for (QTreeWidgetItem *item : items)
                for (int c = 0; c < m_tree->columnCount(); ++c)
                    item->setBackground(c, groupColour);
        }
        head->setExpanded(true);
    }
    for (int c = 0; c < m_tree->columnCount() - 1; ++c)
        m_tree->resizeColumnToContents(c);
}

QString TFindDub::pathOf(const QTreeWidgetItem *item) const {
    return item ? item->data(0, PathRole).toString() : QString();
}

void TFindDub::setChecks(bool duplicatesOnly, Qt::CheckState state) {
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (state == Qt::Checked &&
            (item->isDisabled() || (duplicatesOnly && !item->data(0, ChildRole).toBool())))
            continue;
        item->setCheckState(0, state);
    }
}

void TFindDub::deleteMarked() {
    QStringList paths;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (!(*it)->isDisabled() && (*it)->checkState(0) == Qt::Checked &&
            !paths.contains(pathOf(*it)))
            paths << pathOf(*it);
    if (paths.isEmpty())
        return;
    stopPlaying();
    m_textPanel->setText(QStringLiteral("Dateien werden gelöscht..."));
    const bool ok =
        m_context.trash
            ? m_context.trash(paths)
            : RunFileOperation({FileOperationKind::Trash, paths, QString()}).allArrived();
    // Every entry of a file that went is done with, also where it is listed a second time.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        QTreeWidgetItem *item = *it;
        if (!paths.contains(pathOf(item)) || QFileInfo::exists(pathOf(item)))
            continue;
        item->setCheckState(0, Qt::Unchecked);
        item->setDisabled(true);
        for (int c = 0; c < m_tree->columnCount(); ++c) {
            QFont font = item->font(c);
            font.setStrikeOut(true);
            item->setFont(c, font);
        }
    }
    m_textPanel->clear();
    if (!ok)
        m_context.prompter.showError(QStringLiteral("Es ist ein Fehler beim löschen aufgetreten!"));
}

void TFindDub::saveHtml() {
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("Speichern unter"), m_context.htmlFolder,
                                     QStringLiteral("HTML-Datei (*.htm)"));
    if (path.isEmpty())
        return;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".htm");
    QString error;
    if (!SaveDuplicateHtml(path, m_groups, error)) {
        m_context.prompter.showError(error);
        return;
    }
    m_context.prompter.showInfo(QStringLiteral("Datei gespeichert..."));
}

void TFindDub::playSelected() {
    const QString path = pathOf(m_tree->currentItem());
    if (!m_context.audio || path.isEmpty())
        return;
    stopPlaying();
    int error = 0;
    m_stream = AudioPlayStream::open(*m_context.audio, path, &error);
    if (!m_stream || !m_stream->play(true)) {
        if (m_stream)
            error = m_stream->errorGetCode();
        m_stream.reset();
        m_context.prompter.showError(path + QStringLiteral("\rFehlermeldung: ") +
                                     BassErrorText(error));
        return;
    }
    m_play->setText(QStringLiteral("Stop"));
    m_playTimer->start();
}

void TFindDub::stopPlaying() {
    if (m_playTimer)
        m_playTimer->stop();
    if (m_stream) {
        m_stream->stop();
        m_stream.reset();
    }
    if (m_play)
        m_play->setText(QStringLiteral("Abspielen"));
}

void TFindDub::showMenu(const QPoint &at) {
    const QString path = pathOf(m_tree->itemAt(at));
    if (path.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(QStringLiteral("Ordner der Datei öffnen"), this, [path] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
    });
    menu.addAction(QStringLiteral("Dateinamen kopieren"), this,
                   [path] { QApplication::clipboard()->setText(path); });
    menu.exec(m_tree->viewport()->mapToGlobal(at));
}

void TFindDub::reject() {
    if (m_job.isRunning())
        m_job.cancel();
    stopPlaying();
    QDialog::reject();
}
