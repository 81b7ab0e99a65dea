/*
 * Builds and runs a modal dialog that renames the marked rows of a file list after a pattern. The
 * constructor reads the tags of the given rows into a list parallel to them, and each tree item
 * carries its index into both, so dragging items changes the order but not the data behind them.
 * Changes of the pattern, the order or the counter and placeholder options lead to updatePreview,
 * which writes the new names into the tree; rows() reads them back for the rename. The run works
 * on the GUI thread and processes events as it goes, so m_running and m_cancel decide what a click
 * or a close does meanwhile.
 */
#include "playlists/ui/renamtoolmain.h"

#include "core/ui/helpbutton.h"

#include "core/prompter.h"
#include "core/settingsfile.h"
#include "filelist/filelist.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// More tag errors than this are summed up in one line of the box.
constexpr int maxListedErrors = 10;

// The range is set before the value because QSpinBox clamps to its current range, which is 0 to 99
// at first; a larger start value set earlier would be cut.
QSpinBox *spinBox(const QString &name, int low, int high, int value, QWidget *parent) {
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}
} // namespace

// The context is copied, but its list, prompter and tag readers are references, so they must
// outlive the window. The option widgets get their start values before their signals are
// connected, so filling them triggers no preview; the single call at the end makes the first one,
// when every widget it reads exists.
TRenamToolMain::TRenamToolMain(const TRenamToolContext &context, const QList<TFileListStr> &rows,
                               QWidget *parent)
    : QDialog(parent), m_context(context), m_rows(rows) {
    setObjectName(QStringLiteral("RenamToolMain"));
    setWindowTitle(QStringLiteral("Umbenennungstool"));
    setMinimumSize(750, 600);
    // Being modal keeps user input from the window behind while the rename processes events and
    // works on the main list.
    setModal(true);

    // Tags are read once: the preview follows every key press and must not read every file
    // again, nor report a broken tag again and again.
    QStringList errors;
    // A row whose tags fail still gets its entry in m_values, so both lists keep the same indexes.
    // A row adds at most one error.
    for (const TFileListStr &row : m_rows) {
        QString error;
        m_values.append(
            RenameValuesOfRow(m_context.list, row.listRow, m_context.v1, m_context.v2, &error));
        if (!error.isEmpty())
            errors << error;
    }
    if (!errors.isEmpty()) {
        // With 13 errors `more` is 3: the first 10 stay and one line counts the other 3. With
        // exactly 10 it is 0 and no line is added.
        const qsizetype more = errors.size() - maxListedErrors;
        if (more > 0) {
            errors = errors.mid(0, maxListedErrors);
            errors << QStringLiteral("... und %1 weitere Dateien.").arg(more);
        }
        m_context.prompter.showError(errors.join(QLatin1Char('\r')));
    }

    auto *heading = new QLabel(QStringLiteral("Batch Umbenennen von Dateien"), this);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.3);
    heading->setFont(headingFont);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lv_FileList"));
    m_list->setHeaderLabels(
        {QStringLiteral("Alter Name"), QStringLiteral("Neuer Name"), QStringLiteral("Ordner")});
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Dragging rows changes the order, and with it the counter values.
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    for (int i = 0; i < m_rows.size(); ++i) {
        auto *item =
            new QTreeWidgetItem(QStringList{m_rows.at(i).oldName, QString(), m_rows.at(i).folder});
        // The index into m_rows and m_values travels with the item. After a drag the item's
        // position no longer tells which file it stands for, so code must look it up here.
        item->setData(0, Qt::UserRole, i);
        // Dropped between rows only, never onto one (which would make it a child).
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled);
        m_list->addTopLevelItem(item);
    }
    m_list->header()->resizeSection(0, 220);
    m_list->header()->resizeSection(1, 260);
    // Connected after the items are added, so filling the list causes no calls. Queued, because a
    // drop inserts rows while the move is still under way; the preview is rebuilt once control is
    // back in the event loop.
    connect(m_list->model(), &QAbstractItemModel::rowsInserted, this,
            &TRenamToolMain::updatePreview, Qt::QueuedConnection);

    m_formatEdit = new QComboBox(this);
    m_formatEdit->setObjectName(QStringLiteral("FormatEdit"));
    m_formatEdit->setEditable(true);
    // Pressing Enter must not add the typed text: the box's entries are what done() writes to the
    // settings, and only the save button may extend them.
    m_formatEdit->setInsertPolicy(QComboBox::NoInsert);
    m_formatEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (m_context.settingsFile) {
        QStringList saved = m_context.settingsFile->readRenamePatterns();
        saved.removeDuplicates();
        saved.sort(Qt::CaseInsensitive);
        // Adding to an empty combo box selects its first entry, so the first pattern in sorted
        // order is the one shown at the start.
        m_formatEdit->addItems(saved);
    }
    auto *saveButton = new QPushButton(QStringLiteral("String speichern"), this);
    saveButton->setObjectName(QStringLiteral("SaveRenStringButton"));
    auto *patternRow = new QHBoxLayout;
    patternRow->addWidget(new QLabel(QStringLiteral("Muster:"), this));
    patternRow->addWidget(m_formatEdit, 1);
    patternRow->addWidget(saveButton);

    auto *counterBox = new QGroupBox(QStringLiteral("Optionen für %C"), this);
    m_countStart = spinBox(QStringLiteral("ed_CountStart"), 0, 999999, 1, counterBox);
    m_countStep = spinBox(QStringLiteral("ed_CountStep"), 1, 999999, 1, counterBox);
    m_countWidth = spinBox(QStringLiteral("ed_CountWith"), 1, 15, 2, counterBox);
    m_newCountWithFolder =
        new QCheckBox(QStringLiteral("Bei Ordnerwechsel beginn mit \"Start\""), counterBox);
    m_newCountWithFolder->setObjectName(QStringLiteral("cb_NewCountwithOrdner"));
    auto *counterForm = new QFormLayout(counterBox);
    counterForm->addRow(QStringLiteral("Start Counter"), m_countStart);
    counterForm->addRow(QStringLiteral("Schrittweite"), m_countStep);
    counterForm->addRow(QStringLiteral("Anzahl Stellen"), m_countWidth);
    counterForm->addRow(m_newCountWithFolder);

    auto *optionBox = new QGroupBox(QStringLiteral("Optionen"), this);
    m_offsetX = spinBox(QStringLiteral("ed_SchalterX"), -10, 10, 0, optionBox);
    m_offsetY = spinBox(QStringLiteral("ed_SchalterY"), -10, 10, 0, optionBox);
    m_schalterR = new QComboBox(optionBox);
    m_schalterR->setObjectName(QStringLiteral("cb_SchalterR"));
    m_schalterR->addItems({QStringLiteral("Schalter %R nur erstes Wort/Zeichen"),
                           QStringLiteral("Schalter %R alle Wörter/Zeichen")});
    m_renameInPlaylists = new QCheckBox(QStringLiteral("Umbenennen auch in Playlisten"), optionBox);
    m_renameInPlaylists->setObjectName(QStringLiteral("RenameInPlaylists"));
    auto *optionForm = new QFormLayout(optionBox);
    optionForm->addRow(QStringLiteral("Verschiebung bei %X"), m_offsetX);
    optionForm->addRow(QStringLiteral("Verschiebung bei %Y"), m_offsetY);
    optionForm->addRow(m_schalterR);
    optionForm->addRow(m_renameInPlaylists);

    auto *helpBox = new QGroupBox(QStringLiteral("Platzhalter"), this);
    auto *help = new QLabel(RenameTokenHelpText(), helpBox);
    help->setTextInteractionFlags(Qt::TextSelectableByMouse);
    (new QVBoxLayout(helpBox))->addWidget(help);

    auto *optionsRow = new QHBoxLayout;
    optionsRow->addWidget(counterBox);
    optionsRow->addWidget(optionBox);
    optionsRow->addWidget(helpBox, 1);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar"));
    m_progress->setValue(0);
    m_progress->setTextVisible(false);

    m_renameButton = new QPushButton(QStringLiteral("Umbenennen"), this);
    m_renameButton->setObjectName(QStringLiteral("RenameButton"));
    m_closeButton = new QPushButton(QStringLiteral("Schließen"), this);
    m_closeButton->setObjectName(QStringLiteral("CloseButton"));
    auto *buttons = new QHBoxLayout;
    AddHelpButton(this, buttons, m_context.help);
    buttons->addStretch(1);
    buttons->addWidget(m_renameButton);
    buttons->addWidget(m_closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addLayout(patternRow);
    layout->addLayout(optionsRow);
    layout->addWidget(m_progress);
    layout->addLayout(buttons);

    resize(qMax(900, sizeHint().width()), 650);
    m_formatEdit->setFocus();

    connect(m_formatEdit, &QComboBox::editTextChanged, this, &TRenamToolMain::updatePreview);
    for (QSpinBox *box : {m_countStart, m_countStep, m_countWidth, m_offsetX, m_offsetY})
        connect(box, &QSpinBox::valueChanged, this, &TRenamToolMain::updatePreview);
    // The playlist check box has no such connection, since options() does not read it and it
    // cannot change a name.
    connect(m_newCountWithFolder, &QCheckBox::toggled, this, &TRenamToolMain::updatePreview);
    connect(m_schalterR, &QComboBox::currentIndexChanged, this, &TRenamToolMain::updatePreview);
    connect(saveButton, &QPushButton::clicked, this, &TRenamToolMain::saveRenStringButtonClick);
    connect(m_renameButton, &QPushButton::clicked, this, &TRenamToolMain::renameButtonClick);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
    updatePreview();
}

TRenameOptions TRenamToolMain::options() const {
    TRenameOptions o;
    o.offsetX = m_offsetX->value();
    o.offsetY = m_offsetY->value();
    // Refers to the order in which the two entries were added: index 1 is the one for all words or
    // characters.
    o.replaceAll = m_schalterR->currentIndex() == 1;
    o.counterStart = m_countStart->value();
    o.counterStep = m_countStep->value();
    o.counterWidth = m_countWidth->value();
    o.restartOnFolderChange = m_newCountWithFolder->isChecked();
    return o;
}

// Takes the new names from the tree's second column, so what the user sees is what gets renamed.
// The other fields come from the row as given.
QList<TFileListStr> TRenamToolMain::rows() const {
    QList<TFileListStr> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = m_list->topLevelItem(i);
        TFileListStr row = m_rows.at(item->data(0, Qt::UserRole).toInt());
        row.newName = item->text(1);
        rows.append(row);
    }
    return rows;
}

// Only the stored entries, without text that was typed but not saved.
QStringList TRenamToolMain::patterns() const {
    QStringList list;
    for (int i = 0; i < m_formatEdit->count(); ++i)
        list << m_formatEdit->itemText(i);
    return list;
}

// Position i in the tree and row i of `ordered` are the same file, while `given` leads back to its
// tag values. If three rows were dragged into the order 2, 0, 1, the values for position 0 come
// from m_values[2]. The tags are thus never read again.
void TRenamToolMain::updatePreview() {
    const QString pattern = m_formatEdit->currentText();
    QList<TFileListStr> ordered = rows();
    QList<int> given;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        given << m_list->topLevelItem(i)->data(0, Qt::UserRole).toInt();
    BuildRenamePreview(ordered, pattern, options(),
                       [&](int i) -> const TRenameValues & { return m_values.at(given.at(i)); });
    for (int i = 0; i < ordered.size(); ++i)
        m_list->topLevelItem(i)->setText(1, ordered.at(i).newName);
    m_renameButton->setEnabled(!m_running && !m_rows.isEmpty() && RenamePatternValid(pattern));
}

void TRenamToolMain::saveRenStringButtonClick() {
    const QString pattern = m_formatEdit->currentText();
    // The comparison is case-sensitive although the sorting is not, so two patterns that differ
    // only in case can both be kept.
    if (pattern.isEmpty() || patterns().contains(pattern))
        return;
    QStringList list = patterns();
    list << pattern;
    list.sort(Qt::CaseInsensitive);
    // Inserting and selecting would announce a text change, yet the pattern stays the same, so no
    // new preview is needed. Saving "b" to a box holding "a" and "c" puts it at index 1.
    const QSignalBlocker block(m_formatEdit);
    m_formatEdit->insertItem(int(list.indexOf(pattern)), pattern);
    m_formatEdit->setCurrentIndex(int(list.indexOf(pattern)));
}

void TRenamToolMain::renameButtonClick() {
    // Events are processed during the run, so a second start has to be ruled out here as well.
    if (m_running || !RenamePatternValid(m_formatEdit->currentText()))
        return;
    m_running = true;
    m_cancel = false;
    // Top-level windows among the children are left alone. Nothing is enabled again later, because
    // the dialog closes after the run.
    for (QWidget *w : findChildren<QWidget *>())
        if (w != m_closeButton && w != m_progress && !w->isWindow())
            w->setEnabled(false);
    m_closeButton->setEnabled(true);
    m_closeButton->setText(QStringLiteral("Abbrechen"));

    TRenameRun::Settings settings;
    settings.renameInPlaylists = m_renameInPlaylists->isChecked();
    settings.writeLog = m_context.writeLog;
    settings.logFolder = m_context.logFolder;
    settings.playlistFolder = m_context.playlistFolder;
    TRenameRun run(settings, m_context.prompter);
    run.setFileList(&m_context.list);
    // The run gets a pointer to the flag, so done() can set it from within the event processing
    // below. It was cleared above, before the run could see it.
    run.setCancelFlag(&m_cancel);
    // The work stays on this thread (it changes the main list's rows); the window keeps
    // answering, and "Abbrechen" stops the playlist search.
    run.setProgress([this](int done, int total) {
        // Without a total the range becomes 0 to 0, which QProgressBar shows as a busy indicator.
        // With 10 of 40 done the maximum is 40 and the value 10.
        m_progress->setMaximum(qMax(0, total));
        m_progress->setValue(total > 0 ? done : 0);
        QCoreApplication::processEvents();
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TRenameRun::Result result = run.run(rows());
    QApplication::restoreOverrideCursor();
    if (result.playlistsDeclined)
        m_renameInPlaylists->setChecked(false);
    // Must be reset before accept(), which ends in done(): with the flag still set, done() would
    // merely request a cancel and the window would stay open.
    m_running = false;
    accept();
}

// Accepting, rejecting and closing by the title bar all pass through here, so the saved patterns
// are written whichever way the window ends, even when nothing was renamed.
void TRenamToolMain::done(int result) {
    // Closing while the rename runs only stops its playlist search.
    if (m_running) {
        m_cancel = true;
        return;
    }
    if (m_context.settingsFile)
        m_context.settingsFile->writeRenamePatterns(patterns());
    QDialog::done(result);
}

void RenamToolExecute(const TRenamToolContext &context, QWidget *parent) {
    // Checked before the window is built, since its constructor already reads the tags of all rows
    // and may show their errors.
    const QList<TFileListStr> rows = RenameRowsOfMarked(context.list);
    if (rows.isEmpty()) {
        context.prompter.showError(QStringLiteral("Keine Dateien in der Liste markiert!"));
        return;
    }
    TRenamToolMain window(context, rows, parent);
    window.exec();
}
