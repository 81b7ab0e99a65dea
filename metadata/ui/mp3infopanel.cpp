/*
 * Shows the tag values of one file from the main list in editable fields and writes them back
 * through m_editor, which does the reading, saving and renaming. A change of selection reaches
 * followSelection, which first lets mayLeaveRow settle the row being left and then has showRow
 * load the new one. m_current holds the row being edited as a persistent index, so it follows its
 * file when other rows go. After the fields are filled or saved, their contents are handed to
 * m_editor as the shown fields, the state that later edits are measured from. Code that changes
 * the fields from here has to keep that state in step.
 */
#include "metadata/ui/mp3infopanel.h"

#include "core/prompter.h"
#include "core/statusline.h"
#include "filelist/filelist.h"
#include "metadata/genres.h"
#include "metadata/ui/tagpreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

namespace {

QLineEdit *lineEdit(QWidget *parent, const char *name) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    // The hint shows the whole text of a field too narrow for it.
    QObject::connect(e, &QLineEdit::textChanged, e, [e](const QString &t) { e->setToolTip(t); });
    return e;
}

// The starting text stands until the first textChanged of the field it belongs to, because the
// label is refreshed from that signal.
QLabel *counterLabel(QWidget *parent, const char *name) {
    auto *l = new QLabel(QStringLiteral("(30)"), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &hint) {
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    return b;
}

} // namespace

// The fields, labels and buttons are created before anything is connected, so the first fillGenres
// runs without side effects.
TMP3InfoPanel::TMP3InfoPanel(TFileList &list, TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres,
                             TSettingsRecord::EditWindowExtra &settings, Prompter &prompter,
                             StatusLine *status, QWidget *parent)
    : QWidget(parent), m_list(list), m_userGenres(userGenres), m_settings(settings),
      m_status(status), m_editor(list, v1, v2, userGenres, prompter) {
    setObjectName(QStringLiteral("MP3InfoGroupBox"));
    setWindowTitle(QStringLiteral("Editor"));

    m_version = lineEdit(this, "EditTagVersionView");
    m_version->setReadOnly(true);
    m_fileName = lineEdit(this, "EditDateinameView");
    m_title = lineEdit(this, "EditTitelView");
    m_artist = lineEdit(this, "EditInterpretView");
    m_album = lineEdit(this, "EditAlbumView");
    m_track = lineEdit(this, "EditTrackView");
    m_track->setMaxLength(7);
    // The validator filters typing, not setText: a loaded track such as "3/12" still appears
    // whole, although the slash could not be typed.
    m_track->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_track));
    m_year = lineEdit(this, "EditJahrView");
    m_year->setMaxLength(4);
    m_comment = lineEdit(this, "EditKommentarView");
    // Tag texts have no length limit; QLineEdit would cut them at 32767 characters.
    for (QLineEdit *e : {m_fileName, m_title, m_artist, m_album, m_comment})
        e->setMaxLength(std::numeric_limits<int>::max());
    m_genre = new QComboBox(this);
    m_genre->setObjectName(QStringLiteral("EditGenreView"));
    m_genre->setEditable(true);
    // Pressing Enter on a typed genre does not add it to the list. A new genre appears there once
    // a save reports userGenreAdded and fillGenres rebuilds the entries.
    m_genre->setInsertPolicy(QComboBox::NoInsert);
    m_genre->setMaxVisibleItems(15);
    fillGenres();

    m_titleLeft = counterLabel(this, "LabelTAnzChar");
    m_artistLeft = counterLabel(this, "LabelIAnzChar");
    m_albumLeft = counterLabel(this, "LabelAAnzChar");
    m_commentLeft = counterLabel(this, "LabelKAnzChar");

    m_fix = new QCheckBox(QStringLiteral("Feldinhalte [I,A,J,G,K] einrasten"), this);
    m_fix->setObjectName(QStringLiteral("MP3InfoFensterFixTagCheckBox"));
    // Created without a caption: the wording depends on the tag format setting, and applySettings
    // fills it in at the end of the constructor.
    m_save = button(this, "MP3SaveInfoButton", QString(), QString());
    m_nameToTitle = button(this, "MP3_Copy_DateinametoTitel", QStringLiteral("Dateiname > Titel"),
                           QStringLiteral("Dateiname in den Titel kopieren"));
    m_titleToName = button(this, "MP3_Copy_TitelToDateiname", QStringLiteral("Titel > Dateiname"),
                           QStringLiteral("Titel in den Dateinamen kopieren"));
    m_preview = button(this, "ID3Tag_View_V1V2", QStringLiteral("V1/V2"),
                       QStringLiteral("Preview ID3-Tags"));
    m_encodePath = lineEdit(this, "MP3Edit_EncodePathEdit");
    m_encodePath->setReadOnly(true);
    m_encodeButton = new QToolButton(this);
    m_encodeButton->setText(QStringLiteral("..."));
    connect(m_encodeButton, &QToolButton::clicked, this, &TMP3InfoPanel::encodeFolderRequested);

    auto *grid = new QGridLayout;
    int r = 0;
    // r is shared by reference, so rows appear in the order of the calls. The third column takes a
    // counter or a button where a field has one.
    auto addRow = [&](const QString &caption, QWidget *field, QWidget *extra = nullptr) {
        grid->addWidget(new QLabel(caption, this), r, 0);
        grid->addWidget(field, r, 1);
        if (extra)
            grid->addWidget(extra, r, 2);
        ++r;
    };
    addRow(QStringLiteral("ID3-Tag"), m_version, m_preview);
    addRow(QStringLiteral("Dateiname"), m_fileName);
    addRow(QStringLiteral("Titel"), m_title, m_titleLeft);
    addRow(QStringLiteral("Interpret"), m_artist, m_artistLeft);
    addRow(QStringLiteral("Album"), m_album, m_albumLeft);
    addRow(QStringLiteral("Track"), m_track);
    addRow(QStringLiteral("Jahr"), m_year);
    addRow(QStringLiteral("Genre"), m_genre);
    addRow(QStringLiteral("Kommentar"), m_comment, m_commentLeft);
    addRow(QStringLiteral("Encoder-Ordner"), m_encodePath, m_encodeButton);

    auto *copyRow = new QHBoxLayout;
    copyRow->addWidget(m_nameToTitle);
    copyRow->addWidget(m_titleToName);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_fix);
    layout->addLayout(copyRow);
    layout->addWidget(m_save);
    layout->addStretch(1);

    // textEdited and activated come from the user only: filling the fields leaves the
    // caption alone.
    for (QLineEdit *e : {m_fileName, m_title, m_artist, m_album, m_track, m_year, m_comment})
        connect(e, &QLineEdit::textEdited, this, &TMP3InfoPanel::markChanged);
    connect(m_genre->lineEdit(), &QLineEdit::textEdited, this, &TMP3InfoPanel::markChanged);
    connect(m_genre, &QComboBox::activated, this, &TMP3InfoPanel::markChanged);
    // Two connections per field: textChanged also fires when a file is loaded and refreshes the
    // label, while textEdited fires for typing and may also write to the status line. Loading a
    // long title therefore updates its counter without a warning.
    const std::pair<QLineEdit *, QLabel *> counted[] = {{m_title, m_titleLeft},
                                                        {m_artist, m_artistLeft},
                                                        {m_album, m_albumLeft},
                                                        {m_comment, m_commentLeft}};
    for (const auto &[edit, label] : counted) {
        // The init captures copy the two pointers. A reference to the loop's bindings would dangle
        // once the constructor returns.
        connect(edit, &QLineEdit::textChanged, label, [label = label, edit = edit] {
            label->setText(EditorCharsLeft(edit->text().size()).label);
        });
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit = edit, label = label] { updateCounter(edit, label); });
    }
    // isEnabledTo(this) asks for the title field's own state, ignoring that the whole panel may be
    // disabled. That state is the last value given to enableButtons, so toggling the box keeps it;
    // isEnabled() would report false whenever no row is shown.
    connect(m_fix, &QCheckBox::toggled, this,
            [this] { enableButtons(m_title->isEnabledTo(this)); });
    connect(m_save, &QPushButton::clicked, this, &TMP3InfoPanel::save);
    connect(m_nameToTitle, &QPushButton::clicked, this, &TMP3InfoPanel::copyFileNameToTitle);
    connect(m_titleToName, &QPushButton::clicked, this, &TMP3InfoPanel::copyTitleToFileName);
    connect(m_preview, &QPushButton::clicked, this, &TMP3InfoPanel::showPreview);

    // The panel attaches to the selection model and model the list has at this moment. Both must
    // be set before the panel is built, and replacing either later would leave these connections
    // on the old object.
    QItemSelectionModel *selection = m_list.selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this,
            &TMP3InfoPanel::followSelection);
    connect(selection, &QItemSelectionModel::currentChanged, this, &TMP3InfoPanel::followSelection);
    QAbstractItemModel *model = m_list.model();
    connect(model, &QAbstractItemModel::dataChanged, this, &TMP3InfoPanel::rowDataChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &TMP3InfoPanel::rowsGone);
    connect(model, &QAbstractItemModel::modelReset, this, &TMP3InfoPanel::rowsGone);

    // clearFields gives the editor a first set of shown fields before followSelection runs. That
    // last call loads a row already selected, or disables the panel when there is none.
    applySettings();
    clearFields();
    followSelection();
}

void TMP3InfoPanel::applySettings() {
    const bool counters = EditorShowsCharCounters(m_settings.editorWriteTagFormat);
    for (QLabel *l : {m_titleLeft, m_artistLeft, m_albumLeft, m_commentLeft})
        l->setVisible(counters);
    // The asterisk in the caption is the sole record of a pending change, so it has to be read
    // before setText replaces the caption.
    const bool pending = m_save->text().endsWith(QLatin1Char('*'));
    m_save->setText(EditorSaveCaption(m_settings.editorWriteTagFormat) +
                    (pending ? QStringLiteral("*") : QString()));
}

void TMP3InfoPanel::setEncodeFolder(const QString &folder) {
    m_encodePath->setText(folder);
    m_encodePath->setToolTip(folder);
}

void TMP3InfoPanel::setEncodeFolderEnabled(bool on) {
    m_encodePath->setEnabled(on);
    m_encodeButton->setEnabled(on);
}

// The current row wins if it is selected. Ctrl+click can deselect a row and still leave it
// current; then the first selected row is used, and -1 means nothing is selected.
int TMP3InfoPanel::selectedRow() const {
    QItemSelectionModel *selection = m_list.selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// One click can raise both selectionChanged and currentChanged. Once the first has loaded the row,
// the second finds it already shown and returns. An empty selection gives -1, which still passes
// through mayLeaveRow before showRow disables the panel.
void TMP3InfoPanel::followSelection() {
    if (m_restoringSelection)
        return;
    const int row = selectedRow();
    // Widening a selection keeps the row being edited and what was typed.
    if (row >= 0 && row == this->row())
        return;
    if (!mayLeaveRow()) {
        restoreSelection();
        return;
    }
    showRow(row);
}

// Returns whether the panel may go on to another row. The editor decides from the current field
// contents, not from the asterisk on the save button. If it saved on the way, the result is shown
// here while the fields still belong to the old row.
bool TMP3InfoPanel::mayLeaveRow() {
    const int current = row();
    if (current < 0)
        return true;
    const TTagEditor::LeaveResult r =
        m_editor.leaveRow(current, fields(), m_fix->isChecked(), m_settings.editorWriteTagFormat);
    if (r.saved)
        showSaveResult(*r.saved);
    return r.proceed;
}

void TMP3InfoPanel::restoreSelection() {
    // The view that changed the selection is still at work (a mouse press, a key); the
    // selection goes back once it is done, and nothing is asked twice meanwhile.
    m_restoringSelection = true;
    QTimer::singleShot(0, this, [this] {
        // The row may have been removed before the timer fires, hence the check. setCurrentIndex
        // raises the selection signals again, so the flag is dropped after it; dropped earlier,
        // followSelection would act on the panel's own change.
        if (m_current.isValid())
            m_list.selectionModel()->setCurrentIndex(
                m_current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_restoringSelection = false;
    });
}

void TMP3InfoPanel::rowDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
    // With no row being edited, current is -1 and lies below any valid first row, so the method
    // returns.
    const int current = row();
    if (current < topLeft.row() || current > bottomRight.row())
        return;
    // The list renamed the file (rename, case actions, a move that met a name): the name
    // field follows unless the user typed another name, and a later save renames from the
    // file's present name.
    const QString name = m_list.fileName(current);
    // Example: the shown name is "one" and the list renames the file to "two". A field holding
    // "one" or "ONE" becomes "two"; a typed "three" stays. In both cases the shown name becomes
    // "two".
    TEditorFields shown = m_editor.shownFields();
    if (!shown.fileName.isEmpty() &&
        m_fileName->text().compare(shown.fileName, Qt::CaseInsensitive) == 0)
        m_fileName->setText(name);
    shown.fileName = name;
    m_editor.setShownFields(shown);
}

// Runs after Qt has updated persistent indexes. Removing row 2 while row 5 is edited moves
// m_current to row 4, still valid, and the fields stay. It is invalid once its own row is gone or
// the model was reset.
void TMP3InfoPanel::rowsGone() {
    if (m_current.isValid())
        return;
    m_current = QPersistentModelIndex();
    clearFields();
    setEnabled(false);
}

// A row outside the list disables the panel but leaves the texts in place.
void TMP3InfoPanel::showRow(int row) {
    if (row < 0 || row >= m_list.rowCount()) {
        m_current = QPersistentModelIndex();
        setEnabled(false);
        return;
    }
    // Loading comes before any change to the panel, so after a read error m_current and the fields
    // still describe the same file.
    const TEditorLoad load = m_editor.show(row);
    if (load.readError)
        return; // the editor showed the message; the panel stays as it was
    m_current = QPersistentModelIndex(m_list.model()->index(row, 0));
    setEnabled(true);
    markChanged();
    m_version->setText(load.versionText);
    m_preview->setEnabled(load.previewEnabled);
    // Starts from the texts on screen, so that with the box ticked EditorApplyLoaded has the
    // previous row's values to work with.
    TEditorFields shown = fields();
    EditorApplyLoaded(shown, load.fields, m_fix->isChecked());
    setFields(shown);
    enableButtons(load.fieldsEnabled);
    // Read back from the widgets rather than taken from the loaded values, because a widget can
    // shorten them: the year field cuts "20031" to "2003".
    m_editor.setShownFields(fields());
}

void TMP3InfoPanel::clearFields() {
    m_version->setText(EditorVersionText(0));
    for (QLineEdit *e : {m_title, m_track, m_comment, m_fileName})
        e->clear();
    // In CD mode artist, album, year and genre keep their text; title, track, comment and file
    // name are emptied in either mode.
    if (!m_list.cdMode()) {
        for (QLineEdit *e : {m_artist, m_album, m_year})
            e->clear();
        m_genre->setCurrentIndex(0);
    }
    m_editor.setShownFields(fields());
}

void TMP3InfoPanel::save() {
    const int current = row();
    if (current < 0)
        return;
    const int mode = m_settings.editorWriteTagFormat;
    m_save->setText(EditorSaveCaption(mode));
    showSaveResult(m_editor.save(current, fields(), mode));
    Q_EMIT saveDone();
}

// Used for the save button and for a save made while leaving a row. The file name field takes the
// name from the result, replacing what was typed. The shown fields are recorded last, so they
// include that name.
void TMP3InfoPanel::showSaveResult(const TTagEditor::SaveResult &r) {
    if (!r.statusText.isEmpty() && m_status)
        m_status->ShowStatus(r.statusText);
    if (!r.versionText.isEmpty())
        m_version->setText(r.versionText);
    m_fileName->setText(r.fileName);
    if (r.userGenreAdded)
        fillGenres();
    m_editor.setShownFields(fields());
}

void TMP3InfoPanel::copyFileNameToTitle() {
    if (row() < 0)
        return;
    // setText does not raise textEdited, so the change has to be marked by hand. The same holds
    // for copyTitleToFileName.
    m_title->setText(
        m_editor.fileNameToTitle(row(), m_fileName->text(), m_settings.editorWriteTagFormat));
    markChanged();
}

void TMP3InfoPanel::copyTitleToFileName() {
    if (row() < 0)
        return;
    const std::optional<QString> name =
        m_editor.titleToFileName(row(), fields(), m_settings.editorButtonCopyToFilenameAs,
                                 m_settings.editorCopytoFileNameSeparator);
    if (!name)
        return;
    m_fileName->setText(*name);
    markChanged();
}

void TMP3InfoPanel::showPreview() {
    if (row() < 0)
        return;
    const TTagRecord tags = m_editor.preview(row());
    if (tags.TagKind == 255)
        return;
    ShowTagPreview(window(), tags);
}

TEditorFields TMP3InfoPanel::fields() const {
    TEditorFields f;
    f.fileName = m_fileName->text();
    f.title = m_title->text();
    f.artist = m_artist->text();
    f.album = m_album->text();
    f.track = m_track->text();
    f.year = m_year->text();
    f.genre = m_genre->currentText();
    f.comment = m_comment->text();
    return f;
}

void TMP3InfoPanel::setFields(const TEditorFields &f) {
    m_fileName->setText(f.fileName);
    m_title->setText(f.title);
    m_artist->setText(f.artist);
    m_album->setText(f.album);
    m_track->setText(f.track);
    m_year->setText(f.year);
    m_genre->setCurrentText(f.genre);
    m_comment->setText(f.comment);
}

// A non-null pointer switches CD tracks on, null switches them off; the panel only passes it to
// the editor. Unticking the box fires toggled, which unlocks the fields it held, provided the
// title field is enabled.
void TMP3InfoPanel::setCdTracks(TEditorCdTracks *tracks) {
    m_editor.setCdTracks(tracks);
    if (tracks)
        m_fix->setChecked(false);
    m_fix->setEnabled(!tracks);
    m_preview->setEnabled(!tracks);
    clearFields();
    followSelection();
}

// Title, track and the copy buttons follow on alone; artist, album, comment, year and genre also
// need the box unticked. With on true and the box ticked, the title can be edited and the artist
// cannot. The file name field is not touched.
void TMP3InfoPanel::enableButtons(bool on) {
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_nameToTitle, m_titleToName, m_title, m_track})
        w->setEnabled(on);
    const bool free = on && !m_fix->isChecked();
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_artist, m_album, m_comment, m_year, m_genre})
        w->setEnabled(free);
}

// Safe to call repeatedly: a second asterisk is not added. save() removes the mark by setting the
// plain caption.
void TMP3InfoPanel::markChanged() {
    if (!m_save->text().endsWith(QLatin1Char('*')))
        m_save->setText(m_save->text() + QLatin1Char('*'));
}

// Status values other than Clear and Warn leave the status line as it is, so another message there
// is not wiped by typing.
void TMP3InfoPanel::updateCounter(QLineEdit *edit, QLabel *counter) {
    if (!EditorShowsCharCounters(m_settings.editorWriteTagFormat))
        return;
    const TEditorCharsLeft left = EditorCharsLeft(edit->text().size());
    counter->setText(left.label);
    if (!m_status)
        return;
    if (left.status == TEditorCharsLeft::Status::Clear)
        m_status->ShowStatus(QString());
    else if (left.status == TEditorCharsLeft::Status::Warn)
        m_status->ShowStatus(EditorCharsExceededText());
}

// Clearing the box also loses the text in its edit field, so that text is saved and put back, even
// if it is not among the entries. The empty first entry is what clearFields selects to blank the
// genre.
void TMP3InfoPanel::fillGenres() {
    const QString current = m_genre->currentText();
    m_genre->clear();
    m_genre->addItem(QString());
    m_genre->addItems(GenreChoiceList(m_userGenres));
    m_genre->setCurrentText(current);
}
