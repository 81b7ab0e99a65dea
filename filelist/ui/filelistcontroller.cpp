#include "filelist/ui/filelistcontroller.h"

#include "core/folderscan.h"
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/settingsrecord.h"
#include "core/ui/fileoperationdlg.h"
#include "core/ui/filterset.h"
#include "core/ui/mainframe.h"
#include "core/ui/progressbreakdlg.h"
#include "core/ui/prozessavi.h"
#include "core/ui/soundtypselect.h"
#include "filelist/ui/filelistview.h"
#include "metadata/soundfile.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QToolButton>
#include <QUrl>

namespace {

const QString kFilters = QStringLiteral(
    "WAV; Aif; Aiff Dateien (*.wav *.aif *.aiff);;MP3 Dateien (*.mp3);;OGG Dateien "
    "(*.ogg);;WMA Dateien (*.wma);;MP4; M4A Dateien (*.mp4 *.m4a);;AAC Dateien "
    "(*.aac);;Alle Sounddateien (*.wav *.aif *.aiff *.mp3 *.ogg *.wma *.mp4 *.m4a *.aac)");

} // namespace

FileListController::FileListController(MainFrame &frame, FolderChooser &chooser,
                                       WorkingWindow &working, TFileList &list, FileListView &view,
                                       TSettingsRecord &settings, TOrdnerVerwaltung &folders,
                                       TProgramFlags &flags, Prompter &prompter, QObject *parent)
    : QObject(parent), m_frame(frame), m_chooser(chooser), m_working(working), m_list(list),
      m_view(view), m_settings(settings), m_folders(folders), m_flags(flags), m_prompter(prompter) {
    m_list.setProgress(this);
    m_list.setStatusLine(&m_frame);
    setTaskList(nullptr);
    m_kindChooser = [this](const QPoint &at) {
        if (SoundTypFormShow(at, m_frame.frameWidget(), m_kindSelection).isEmpty())
            return QList<SoundKind>();
        return m_kindSelection.kinds();
    };
    m_openDialog = [this](const QString &start) {
        QString selected = QStringLiteral(
            "Alle Sounddateien (*.wav *.aif *.aiff *.mp3 *.ogg *.wma *.mp4 *.m4a *.aac)");
        return QFileDialog::getOpenFileNames(m_frame.frameWidget(),
                                             QStringLiteral("Sounddatei hinzufügen..."), start,
                                             kFilters, &selected);
    };
    m_askName = [this](const QString &current, QString &entered) {
        bool ok = false;
        entered =
            QInputDialog::getText(m_frame.frameWidget(), QStringLiteral("Umbenennen [OHNE Ordner]"),
                                  current, QLineEdit::Normal, current, &ok);
        return ok;
    };

    auto bind = [this](const char *name, std::function<void()> fn) {
        m_frame.setHandler(QString::fromLatin1(name), [this, fn] {
            if (!m_list.isAdding())
                fn();
        });
    };
    bind("InsertFiles", [this] { InsertFilesExecute(); });
    bind("DeleteFiles", [this] { DeleteFilesExecute(); });
    bind("DeleteKorb", [this] { DeleteKorbExecute(); });
    bind("ClearList", [this] { ClearListExecute(); });
    bind("AllMark", [this] { m_list.markAll(); });
    bind("UnMarkAll", [this] { m_list.unmarkAll(); });
    bind("UmkehrMark", [this] { m_list.invertMarks(); });
    bind("WAV_Mark", [this] { KindMarkExecute({WavFile}, QStringLiteral("WAV")); });
    bind("MP3_Mark", [this] { KindMarkExecute({Mp3File}, QStringLiteral("MP3")); });
    bind("OGG_Mark", [this] { KindMarkExecute({OggFile}, QStringLiteral("OGG")); });
    bind("WMA_Mark", [this] { KindMarkExecute({WmaFile}, QStringLiteral("WMA")); });
    bind("AAC_Mark", [this] { KindMarkExecute({AacFile}, QStringLiteral("AAC")); });
    bind("MP4_Mark", [this] { KindMarkExecute({Mp4File, M4aFile}, QStringLiteral("MP4 / M4A")); });
    for (const char *name : {"FileCopy", "FileMove", "FileRename"})
        bind(name, [this, name] { FileCopyExecute(QString::fromLatin1(name)); });
    bind("act_OneCharBig", [this] { ChangeCaseExecute(NameCase::OneCharBig); });
    bind("act_OneCarWordBig", [this] { ChangeCaseExecute(NameCase::OneCarWordBig); });
    bind("act_allSmall", [this] { ChangeCaseExecute(NameCase::AllSmall); });
    bind("act_allBig", [this] { ChangeCaseExecute(NameCase::AllBig); });
    bind("act_ExtSmall", [this] { ChangeCaseExecute(NameCase::ExtSmall); });
    bind("Eigenschaften", [this] { EigenschaftenExecute(); });
    bind("OrdnerSuche", [this] { OrdnerSucheExecute(); });
    bind("Def_Mark", [this] { Def_MarkExecute(); });
    bind("PUP_OpenFolder", [this] { OpenFolderExecute(); });
    bind("PUP_OpenExplore", [this] { OpenFolderExecute(); });
    m_frame.setHandler(QStringLiteral("MM_Filter"), [this] {
        if (QAction *a = m_frame.action(QStringLiteral("MM_Filter")))
            FilterExecute(a->isChecked());
    });

    connect(&m_list, &TFileList::listChanged, this, [this] {
        EnableProgrammToolButton();
        refreshTotals();
        refreshMarkedSummary();
    });
    connect(&m_list, &TFileList::marksChanged, this, &FileListController::refreshMarkedSummary);
    connect(&m_view, &FileListView::marksTouched, this, &FileListController::refreshMarkedSummary);
    connect(&m_view, &FileListView::pathsDropped, this, &FileListController::handleDrop);
    EnableProgrammToolButton();
    refreshTotals();
}

// The list may be gone already when the application object ends; nothing to undo.
FileListController::~FileListController() = default;

void FileListController::setTaskList(TaskList *tasks) {
    m_list.setTaskList(tasks);
    m_list.setFileOperationRunner([this, tasks](const FileOperationRequest &request) {
        TFileOperationDlg window(m_frame.frameWidget());
        window.setTaskList(tasks);
        return window.run(request);
    });
    m_scan =
        MakeSoundFolderScanner(m_frame.frameWidget(), &m_settings.options.searchSubOrdner, tasks);
}

void FileListController::EnableProgrammToolButton() {
    m_frame.setRowCount(m_list.rowCount());
}

void FileListController::refreshTotals() {
    const auto texts = FileListTotalsTexts(m_list.totals());
    for (int i = 0; i < 3; ++i)
        m_frame.setStatusPanelText(i + 1, texts[i]);
}

void FileListController::refreshMarkedSummary() {
    m_frame.setStatusPanelText(0, m_list.markedSummary());
}

void FileListController::applySettings() {
    m_view.setShowIcons(m_settings.options.viewIconsinFilelist);
    m_view.setShowGrid(m_settings.options.gridLine);
    QHeaderView *header = m_view.horizontalHeader();
    const auto &order = m_settings.fileListColumns;
    // Only a permutation of 0..6 is a column order; anything else keeps the default.
    auto sorted = order;
    std::sort(sorted.begin(), sorted.end());
    bool valid = true;
    for (int i = 0; i < int(sorted.size()); ++i)
        valid = valid && sorted[i] == i;
    if (valid)
        for (int visual = 0; visual < int(order.size()); ++visual)
            header->moveSection(header->visualIndex(order[visual]), visual);
    m_view.showSortState();
}

void FileListController::collectSettings() {
    QHeaderView *header = m_view.horizontalHeader();
    for (int visual = 0; visual < int(m_settings.fileListColumns.size()); ++visual)
        m_settings.fileListColumns[visual] = header->logicalIndex(visual);
    // Hidden rows come back before the list is saved.
    m_list.clearFilters();
}

void FileListController::setCdMode(bool on) {
    m_flags.cdMode = on;
    m_list.setCdMode(on);
    m_view.showSortState();
    EnableProgrammToolButton();
}

void FileListController::InsertFilesExecute() {
    const QStringList chosen = m_openDialog(m_folders.lastOpenFolder);
    if (chosen.isEmpty())
        return;
    m_folders.lastOpenFolder = withTrailingSlash(QFileInfo(chosen.first()).absolutePath());
    QStringList sound;
    for (const QString &path : chosen)
        if (SoundFileKind(path) != NoSoundFile)
            sound << path;
    m_list.AddFilesToFileList(sound);
}

void FileListController::DeleteFilesExecute() {
    m_list.removeMarked();
}

void FileListController::DeleteKorbExecute() {
    m_list.trashMarked();
}

void FileListController::ClearListExecute() {
    if (m_settings.options.delButtonFileListQuestionOnOff &&
        !m_prompter.askYesNo(QStringLiteral("Alle Sounddateien aus der Liste löschen?")))
        return;
    m_list.FileListClear();
}

void FileListController::KindMarkExecute(const QList<SoundKind> &kinds, const QString &kindText) {
    if (m_list.markKinds(kinds) == 0)
        m_prompter.showInfo(QStringLiteral("Keine %1 zum markieren gefunden!").arg(kindText));
    refreshMarkedSummary();
}

void FileListController::FileCopyExecute(const QString &actionName) {
    if (actionName == QLatin1String("FileRename")) {
        m_list.renameMarked(m_askName);
        return;
    }
    const bool move = actionName == QLatin1String("FileMove");
    if (m_list.markedRows().isEmpty())
        return;
    QString chosen;
    const QString prompt =
        move ? QStringLiteral("Verschiebe in folgenden Ordner. Bitte wähle einen aus...")
             : QStringLiteral("kopiere in folgenden Ordner. Bitte wähle einen aus...");
    m_chooser.GetOrdner(m_folders.lastChosenFolder, prompt, chosen, true, 4);
    if (chosen.isEmpty())
        return;
    m_list.copyOrMoveMarked(chosen, move);
}

void FileListController::ChangeCaseExecute(NameCase mode) {
    m_list.changeCaseOfMarked(mode);
}

int FileListController::focusedRow() const {
    const QModelIndex current = m_view.currentIndex();
    if (current.isValid())
        return current.row();
    const QList<int> marked = m_list.markedRows();
    return marked.isEmpty() ? -1 : marked.first();
}

void FileListController::EigenschaftenExecute() {
    const int row = focusedRow();
    if (row < 0)
        return;
    const QFileInfo info(m_list.fullPath(row));
    const QLocale locale = NumberFormat::locale();
    auto date = [&](const QDateTime &when) {
        return when.isValid() ? locale.toString(when, QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                              : QStringLiteral("-");
    };
    const QFileDevice::Permissions p = info.permissions();
    QString perms;
    for (auto [flag, c] : {std::pair{QFileDevice::ReadOwner, 'r'},
                           {QFileDevice::WriteOwner, 'w'},
                           {QFileDevice::ExeOwner, 'x'},
                           {QFileDevice::ReadGroup, 'r'},
                           {QFileDevice::WriteGroup, 'w'},
                           {QFileDevice::ExeGroup, 'x'},
                           {QFileDevice::ReadOther, 'r'},
                           {QFileDevice::WriteOther, 'w'},
                           {QFileDevice::ExeOther, 'x'}})
        perms += (p & flag) ? QLatin1Char(c) : QLatin1Char('-');
    m_prompter.showInfo(QStringLiteral("Datei: %1\rOrdner: %2\rGröße: %3 Byte\rErstellt: "
                                       "%4\rGeändert: %5\rZugriff: %6\rRechte: %7 (%8)")
                            .arg(info.fileName(), m_list.folder(row),
                                 NumberFormat::integer(info.size()), date(info.birthTime()),
                                 date(info.lastModified()), date(info.lastRead()), perms,
                                 info.owner()));
}

void FileListController::OpenFolderExecute() {
    const int row = focusedRow();
    if (row >= 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_list.folder(row)));
}

void FileListController::FilterExecute(bool on) {
    m_view.setFilterRowVisible(on);
}

void FileListController::handleDrop(const QStringList &paths, const QPoint &globalPos) {
    if (paths.isEmpty() || m_list.isAdding())
        return;
    const QString ext = QFileInfo(paths.first()).suffix().toUpper();
    if (ext == QLatin1String("ZVT") || ext == QLatin1String("M3U") || ext == QLatin1String("PLS") ||
        ext == QLatin1String("CSV")) {
        if (m_playlistDrop)
            m_playlistDrop(paths.first());
        return;
    }
    const QList<SoundKind> kinds = m_kindChooser ? m_kindChooser(globalPos) : QList<SoundKind>();
    if (kinds.isEmpty())
        return;
    m_list.AddFilesByKinds(paths, kinds, false, m_scan);
}

void FileListController::addFoldersBySearchKinds(const QStringList &folders) {
    if (!folders.isEmpty() && !m_list.isAdding())
        m_list.AddFilesByKinds(folders, m_kindSelection.kinds(), false, m_scan);
}

void FileListController::addingStarted() {
    m_working.ActivateAVI(TProzessAVI::FindFile);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_view.setUpdatesEnabled(false);
    m_lastPercent = -1;
}

void FileListController::addingProgress(int percent) {
    // The box repaints itself; the rest of the window does while the list waits for its
    // measuring worker.
    if (percent != m_lastPercent) {
        m_lastPercent = percent;
        if (TProzessAVI *avi = m_working.prozessAVI())
            avi->ProzessUpdate(percent);
    }
}

void FileListController::addingAsks() {
    // A list never painted since the start would stay black behind the box.
    m_view.setUpdatesEnabled(true);
}

void FileListController::addingFinished() {
    m_view.setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
    m_working.ActivateAVI(-1);
}

namespace {
// The marking window works on the list through its rows and marks.
class FileListRows final : public TFilterRowSource {
public:
    explicit FileListRows(TFileList &list) : m_list(list) {}
    int rowCount() const override { return m_list.rowCount(); }
    QString columnText(int row, int column) const override {
        return m_list.columnText(row, column);
    }
    void setMarked(int row, bool marked) override { m_list.setMarked(row, marked); }
    void clearMarks() override { m_list.unmarkAll(); }

private:
    TFileList &m_list;
};
} // namespace

void FileListController::OrdnerSucheExecute() {
    QWidget *button = m_frame.toolButton(QStringLiteral("OrdnerToolbutton"));
    const QPoint at = button && button->isVisible()
                          ? button->mapToGlobal(QPoint(0, button->height()))
                          : m_frame.frameWidget()->mapToGlobal(QPoint(40, 40));
    const QList<SoundKind> kinds = m_kindChooser ? m_kindChooser(at) : QList<SoundKind>();
    if (kinds.isEmpty())
        return;
    const QString kindText = SoundTypText(SoundKindScanNames(kinds));
    QString chosen;
    m_chooser.GetOrdner(m_folders.lastChosenFolder,
                        QStringLiteral("Suchen nach \"") + kindText + QStringLiteral("\" Dateien."),
                        chosen, false, 3);
    if (chosen.isEmpty())
        return;
    m_list.AddFilesFromFolderText(chosen, kinds, true, m_scan);
}

void FileListController::Def_MarkExecute() {
    FileListRows rows(m_list);
    TFilterSet dialog(rows, m_filterMemory, m_prompter, m_frame.frameWidget());
    dialog.exec();
    refreshMarkedSummary();
}
