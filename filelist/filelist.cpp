#include "filelist/filelist.h"

#include "core/fileoperations.h"
#include "core/numberformat.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/statusline.h"
#include "filelist/filemeasurejob.h"
#include "metadata/soundinfo.h"
#include "outside/readonlyfile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

// --- column formats -----------------------------------------------------------------

QString FileListCaption(int column) {
    static const char *const captions[FileListColumnCount] = {
        "Ordner", "File", "Grösse (kByte)", "Bitrate", "Samplingrate (Hz)", "Mode", "Länge (min)"};
    if (column < 0 || column >= FileListColumnCount)
        return {};
    return QString::fromUtf8(captions[column]);
}

QString FileListSizeText(qint64 bytes) {
    return NumberFormat::integer(qMax<qint64>(0, bytes) / 1000);
}

QString FileListSamplerateText(quint32 rate) {
    return NumberFormat::integer(rate);
}

namespace {

// A broken header may give NaN or absurd lengths; they count, and show, as 0.
double listedSeconds(double duration) {
    return duration >= 0 && duration <= 1e9 ? duration : 0; // NaN fails both tests
}

qint64 parseNonNegative(const QString &digits) {
    bool ok = false;
    const qint64 v = digits.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

// A number as the bitrate column and the quick filter's limit write it: the text up to the
// first blank, with ".", "," and ":" removed.
qint64 leadingNumber(const QString &text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    QString t = blank >= 0 ? text.left(blank) : text;
    t.remove(QLatin1Char('.'));
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(':'));
    return parseNonNegative(t);
}

// A number with "." grouping thousands ("44.100").
qint64 groupedNumber(QString text) {
    text.remove(QLatin1Char('.'));
    return parseNonNegative(text);
}

QString bitrateText(int bitrate, BitrateMode mode) {
    const QString number = QString::number(bitrate);
    switch (mode) {
    case BitrateMode::Cbr:
        return number + QStringLiteral(" CBR");
    case BitrateMode::Vbr:
        return number + QStringLiteral(" VBR");
    case BitrateMode::Abr:
        return number + QStringLiteral(" ABR");
    case BitrateMode::None:
        break;
    }
    return number;
}

BitrateMode bitrateModeOf(const QString &text) {
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    const QString suffix = blank >= 0 ? text.mid(blank + 1) : QString();
    if (suffix == QLatin1String("CBR"))
        return BitrateMode::Cbr;
    if (suffix == QLatin1String("VBR"))
        return BitrateMode::Vbr;
    if (suffix == QLatin1String("ABR"))
        return BitrateMode::Abr;
    return BitrateMode::None;
}

} // namespace

QString FileListLengthText(double seconds) {
    return NumberFormat::minutesSeconds(qint64(listedSeconds(seconds)));
}

QString FileListCellText(const TFileListRow &row, int column) {
    switch (column) {
    case ColOrdner:
        return row.folder;
    case ColFile:
        return row.fileName;
    case ColSize:
        return FileListSizeText(row.bytes);
    case ColBitrate:
        return bitrateText(row.bitrate, row.bitrateMode);
    case ColSamplerate:
        return FileListSamplerateText(row.samplerate);
    case ColMode:
        return row.channelMode;
    case ColLength:
        return row.lengthText.isEmpty() ? FileListLengthText(row.seconds) : row.lengthText;
    default:
        return {};
    }
}

void FileListSetCellText(TFileListRow &row, int column, const QString &text) {
    switch (column) {
    case ColOrdner:
        row.folder = text;
        break;
    case ColFile:
        row.fileName = text;
        break;
    case ColSize:
        row.bytes = qMin(groupedNumber(text), std::numeric_limits<qint64>::max() / 1000) * 1000;
        break;
    case ColBitrate:
        row.bitrate = int(qMin<qint64>(leadingNumber(text), std::numeric_limits<int>::max()));
        row.bitrateMode = bitrateModeOf(text);
        break;
    case ColSamplerate:
        row.samplerate =
            quint32(qMin<qint64>(groupedNumber(text), std::numeric_limits<quint32>::max()));
        break;
    case ColMode:
        row.channelMode = text;
        break;
    case ColLength:
        row.seconds = listedSeconds(double(NumberFormat::parseMinutesSeconds(text)));
        row.lengthText.clear();
        break;
    default:
        break;
    }
}

qint64 FileListNumericValue(const TFileListRow &row, int column) {
    switch (column) {
    case ColSize:
        return row.kbytes();
    case ColBitrate:
        return qMax(0, row.bitrate);
    case ColSamplerate:
        return row.samplerate;
    case ColLength: {
        const qint64 s = row.wholeSeconds();
        return s / 60 * 100 + s % 60;
    }
    default:
        return 0;
    }
}

quint8 FileListMeasure(const QString &path, Prompter &prompter, TFileListRow &row) {
    const SoundKind kind = SoundFileKind(path);
    // One open serves the size and every read of the reader; a file that is no sound file
    // is only looked up.
    ReadOnlyFile file(path);
    if (kind != NoSoundFile)
        file.open(QIODevice::ReadOnly);
    if (!file.exists())
        return InfoFileMissing;
    if (kind == NoSoundFile || !file.isRegularFile())
        return InfoNoValidHeader;
    row.kind = kind;
    row.bytes = file.size(); // the record's 32-bit size wraps above 4 GB
    switch (kind) {
    case WavFile: {
        TWAVRecord r;
        ReadWavInfo(file, r, prompter);
        if (r.Status != InfoMeasured)
            return r.Status;
        row.bitrate = r.Resolution;
        row.samplerate = r.Samplerate;
        row.channelMode = r.ChannelMode;
        row.seconds = listedSeconds(r.Duration);
        break;
    }
    case Mp3File: {
        MPEGRecord r;
        ReadMp3Info(file, r);
        if (r.Status != InfoMeasured)
            return r.Status;
        row.firstHeaderPosition = r.FirstHeaderPosition;
        row.bitrate = r.Bitrate;
        row.bitrateMode = r.VBR ? BitrateMode::Vbr : BitrateMode::Cbr;
        row.samplerate = r.Samplerate;
        row.channelMode = r.ChannelMode;
        row.seconds = listedSeconds(r.Duration);
        break;
    }
    case OggFile:
    case WmaFile:
    case AacFile:
    case Mp4File:
    case M4aFile: {
        TCompressedRecord r;
        ReadCompressedInfo(kind, file, r, prompter);
        if (r.Status != InfoMeasured)
            return r.Status;
        row.bitrate = r.Bitrate;
        if (kind == OggFile)
            row.bitrateMode = BitrateMode::Abr;
        else if (kind == AacFile)
            row.bitrateMode = r.VBR ? BitrateMode::Vbr : BitrateMode::Cbr;
        row.samplerate = r.Samplerate;
        row.channelMode = r.ChannelMode;
        row.seconds = listedSeconds(r.Duration);
        break;
    }
    case NoSoundFile:
        return InfoNoValidHeader;
    }
    return InfoMeasured;
}

bool FileListFilterPasses(const TFileListRow &row, int column, const QString &filterUpper) {
    const QString &f = filterUpper;
    if (f.isEmpty())
        return true;
    if (f.startsWith(QLatin1Char('<')) || f.startsWith(QLatin1Char('>'))) {
        const qint64 limit = leadingNumber(f.mid(1));
        if (limit != 0) {
            const qint64 value = FileListNumericValue(row, column);
            return f.startsWith(QLatin1Char('<')) ? value <= limit : value >= limit;
        }
    }
    const QString cellUpper = FileListCellText(row, column).toUpper();
    if (f.startsWith(QLatin1Char('#'))) {
        const QString rest = f.mid(1);
        return rest.isEmpty() || !cellUpper.contains(rest);
    }
    return cellUpper.contains(f);
}

QString FileListMarkedSummaryText(const FileListTotals &marked) {
    if (marked.count < 2)
        return {};
    return QStringLiteral("Anzahl markierter Dateien: %1 | Speicher: %2 Kb | Spielzeit: %3")
        .arg(marked.count)
        .arg(NumberFormat::integer(marked.kbytes), NumberFormat::duration(marked.seconds));
}

std::array<QString, 3> FileListTotalsTexts(const FileListTotals &all) {
    return {QString::number(all.count) + QStringLiteral(" Dateien"),
            NumberFormat::integer(all.kbytes) + QStringLiteral(" Kb"),
            NumberFormat::duration(all.seconds)};
}

// --- model -----------------------------------------------------------------------------

TFileListModel::TFileListModel(QObject *parent) : QAbstractTableModel(parent) {}

int TFileListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TFileListModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : FileListColumnCount;
}

QVariant TFileListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const TFileListRow &r = m_rows.at(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return FileListCellText(r, col);
    case Qt::TextAlignmentRole:
        if (col == ColSize || col == ColBitrate || col == ColSamplerate || col == ColLength)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return {};
    case Qt::ToolTipRole:
        if (col == ColOrdner || col == ColFile)
            return withTrailingSlash(r.folder) + r.fileName;
        return {};
    case Qt::DecorationRole:
        if (col == ColOrdner && m_showIcons && m_icons)
            return m_icons(r.kind);
        return {};
    case Qt::CheckStateRole:
        if (col == ColOrdner && m_cdMode)
            return r.checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case KindRole:
        return QVariant::fromValue(r.kind);
    default:
        return {};
    }
}

bool TFileListModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::CheckStateRole || !m_cdMode)
        return false;
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return FileListCaption(section);
    return {};
}

Qt::ItemFlags TFileListModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f =
        Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (m_cdMode && index.column() == ColOrdner)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

namespace {

// Reorders `rows` so that new row i is old row order[i], keeping persistent indexes
// (the selection) on their rows.
template <typename Model>
void applyOrder(Model *model, QList<TFileListRow> &rows, const std::vector<int> &order,
                const std::function<void(const QModelIndexList &, const QModelIndexList &)> &change,
                const QModelIndexList &persistent) {
    QList<int> newPos(rows.size());
    QList<TFileListRow> reordered;
    reordered.reserve(rows.size());
    for (int i = 0; i < int(order.size()); ++i) {
        newPos[order[i]] = i;
        reordered.append(std::move(rows[order[i]]));
    }
    rows = std::move(reordered);
    QModelIndexList to;
    to.reserve(persistent.size());
    for (const QModelIndex &idx : persistent)
        to << model->index(newPos.at(idx.row()), idx.column());
    change(persistent, to);
}

} // namespace

void TFileListModel::sort(int column, Qt::SortOrder sortOrder) {
    if (column < 0 || column >= FileListColumnCount || m_rows.size() < 2)
        return;
    const int n = int(m_rows.size());
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    const bool ascending = sortOrder == Qt::AscendingOrder;
    // Number columns go by whole kilobytes and whole seconds, as the cells show them, so
    // rows that look alike keep their order. The bitrate goes by its number, then by its
    // text ("128 CBR" before "128 VBR"); the text columns by their text alone.
    const bool byNumber =
        column == ColSize || column == ColBitrate || column == ColSamplerate || column == ColLength;
    const bool byText = !byNumber || column == ColBitrate;
    std::vector<qint64> numbers(n, 0);
    std::vector<QCollatorSortKey> texts;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    if (byText)
        texts.reserve(n);
    for (int i = 0; i < n; ++i) {
        const TFileListRow &row = m_rows.at(i);
        if (byNumber)
            numbers[i] = column == ColSize         ? row.kbytes()
                         : column == ColBitrate    ? qint64(row.bitrate)
                         : column == ColSamplerate ? qint64(row.samplerate)
                                                   : row.wholeSeconds();
        if (byText)
            texts.push_back(collator.sortKey(FileListCellText(row, column)));
    }
    const auto less = [&](int a, int b) {
        if (numbers[a] != numbers[b])
            return numbers[a] < numbers[b];
        return byText && texts[a].compare(texts[b]) < 0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    applyOrder(
        this, m_rows, order,
        [this](const QModelIndexList &from, const QModelIndexList &to) {
            changePersistentIndexList(from, to);
        },
        persistentIndexList());
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TFileListModel::moveRowList(QList<int> rows, int before) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.removeIf([this](int r) { return r < 0 || r >= m_rows.size(); });
    if (rows.isEmpty())
        return;
    before = qBound(0, before, int(m_rows.size()));
    std::vector<char> moving(m_rows.size(), 0);
    for (int r : rows)
        moving[r] = 1;
    std::vector<int> order;
    order.reserve(m_rows.size());
    for (int i = 0; i <= m_rows.size(); ++i) {
        if (i == before)
            order.insert(order.end(), rows.begin(), rows.end());
        if (i < m_rows.size() && !moving[i])
            order.push_back(i);
    }
    Q_EMIT layoutAboutToBeChanged();
    applyOrder(
        this, m_rows, order,
        [this](const QModelIndexList &from, const QModelIndexList &to) {
            changePersistentIndexList(from, to);
        },
        persistentIndexList());
    Q_EMIT layoutChanged();
}

void TFileListModel::appendRows(const QList<TFileListRow> &rows) {
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void TFileListModel::removeRowList(QList<int> rows) {
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    qsizetype i = 0;
    while (i < rows.size()) {
        // One removal per block of neighbouring rows.
        int last = rows.at(i);
        int first = last;
        while (i + 1 < rows.size() && rows.at(i + 1) == first - 1)
            first = rows.at(++i);
        ++i;
        if (first < 0 || last >= m_rows.size())
            continue;
        beginRemoveRows({}, first, last);
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
    }
}

void TFileListModel::clearRows() {
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TFileListModel::setRowText(int r, int column, const QString &text) {
    if (r < 0 || r >= m_rows.size() || column < 0 || column >= FileListColumnCount)
        return;
    FileListSetCellText(m_rows[r], column, text);
    Q_EMIT dataChanged(index(r, column), index(r, column));
}

void TFileListModel::setMeasuredValues(int r, const TFileListRow &measured) {
    if (r < 0 || r >= m_rows.size())
        return;
    TFileListRow &row = m_rows[r];
    row.bytes = measured.bytes;
    row.bitrate = measured.bitrate;
    row.bitrateMode = measured.bitrateMode;
    row.samplerate = measured.samplerate;
    row.channelMode = measured.channelMode;
    row.seconds = measured.seconds;
    row.kind = measured.kind;
    Q_EMIT dataChanged(index(r, ColSize), index(r, FileListColumnCount - 1));
}

void TFileListModel::setRowKey(int r, const QString &key) {
    if (r >= 0 && r < m_rows.size())
        m_rows[r].key = key;
}

void TFileListModel::setCdMode(bool on) {
    if (m_cdMode == on)
        return;
    beginResetModel();
    m_cdMode = on;
    endResetModel();
}

void TFileListModel::setChecked(int r, bool on) {
    if (r < 0 || r >= m_rows.size() || m_rows[r].checked == on)
        return;
    m_rows[r].checked = on;
    Q_EMIT dataChanged(index(r, 0), index(r, 0), {Qt::CheckStateRole});
    Q_EMIT checksChanged();
}

void TFileListModel::setAllChecked(bool on) {
    for (TFileListRow &row : m_rows)
        row.checked = on;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::CheckStateRole});
    Q_EMIT checksChanged();
}

void TFileListModel::setShowIcons(bool on) {
    if (m_showIcons == on)
        return;
    m_showIcons = on;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, 0), {Qt::DecorationRole});
}

// --- the list ----------------------------------------------------------------------------

TFileList::TFileList(Prompter &prompter, TSettingsRecord::Options &options, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_options(options), m_selection(&m_model),
      m_fileOperations(
          [](const FileOperationRequest &request) { return RunFileOperation(request); }) {
    m_options.fileListLastSortCol = qBound(0, m_options.fileListLastSortCol, 6);
    connect(&m_model, &TFileListModel::checksChanged, this, &TFileList::marksChanged);
}

QString TFileList::statusText(const QString &text) {
    if (m_status)
        m_status->ShowStatus(text);
    return text;
}

void TFileList::rebuildKeys() {
    m_keys.clear();
    m_keys.reserve(m_model.rows().size() + m_hidden.size());
    for (const TFileListRow &row : m_model.rows())
        if (!row.key.isEmpty())
            m_keys.insert(row.key);
    for (const TFileListRow &row : m_hidden)
        if (!row.key.isEmpty())
            m_keys.insert(row.key);
    m_keysValid = true;
}

void TFileList::afterRowsChanged() {
    m_keysValid = false;
    Q_EMIT listChanged();
    Q_EMIT playlistChanged();
}

int TFileList::AddFilesToFileList(const QStringList &paths) {
    if (paths.isEmpty() || m_adding)
        return 0;
    m_adding = true;
    if (!m_keysValid)
        rebuildKeys();
    if (m_progress)
        m_progress->addingStarted();
    statusText(QStringLiteral("Ermittle Soundfile-Informationen..."));

    const QString applyToAll = QStringLiteral("Antwort auf alle Dateien anwenden.");

    int result = 0;
    bool removeReadOnlyAll = false, keepReadOnlyAll = false, skipBadAll = false;
    QList<TFileListRow> pending;
    auto flush = [&] {
        m_model.appendRows(pending);
        pending.clear();
    };
    // The rows so far are visible behind a box that asks about the next file.
    const auto beforeAsking = [&] {
        flush();
        if (m_progress)
            m_progress->addingAsks();
    };
    const qsizetype count = paths.size();
    QStringList fullPaths;
    fullPaths.reserve(count);
    for (const QString &path : paths)
        fullPaths << QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // The worker measures ahead; what the user sees stays here in the files' order.
    FileMeasureJob measuring(fullPaths, m_keys);
    measuring.setTaskList(m_tasks, QStringLiteral("Dateien hinzufügen"));
    measuring.start();
    qsizetype i = 0;
    for (; i < count; ++i) {
        if (m_progress)
            m_progress->addingProgress(int((i + 1) * 100 / count));
        const QString &full = fullPaths.at(i);
        const QFileInfo info(full);
        if (!info.exists()) {
            result = InfoNoValidHeader;
            if (!m_options.openIgnoreNoFindFiles) {
                beforeAsking();
                const quint32 answer = m_prompter.messageDlgPL(
                    QStringLiteral("Datei \"%1\" nicht gefunden.").arg(full),
                    QStringLiteral("Abbrechen"),
                    QStringLiteral("Diese Fehlermeldung zukünftig ausschalten?"), QString(),
                    QString(), QStringLiteral("OK"));
                if (messageDlgPLChecked(answer))
                    m_options.openIgnoreNoFindFiles = true;
                if (messageDlgPLButton(answer) == 1)
                    break;
            }
            continue;
        }
        const std::optional<FileMeasurement> measured = measuring.waitFor(int(i));
        if (!measured)
            break;
        const QString &key = measured->key;
        if (m_keys.contains(key))
            continue;
        if (IsReadOnlyFile(full)) {
            bool removeProtection = removeReadOnlyAll;
            if (!removeReadOnlyAll && !keepReadOnlyAll) {
                beforeAsking();
                const quint32 answer = m_prompter.messageDlgPL(
                    QStringLiteral("Die Datei \"%1\" ist Schreibgeschützt!\r\rWas möchten Sie mit "
                                   "dem Schreibschutz der Datei tun?\r\rSchreibschutz "
                                   "entfernen?\rSchreibschutz nicht entfernen?\rDas Öffen "
                                   "abbrechen?")
                        .arg(full),
                    QStringLiteral("Abbrechen"), applyToAll, QString(),
                    QStringLiteral("Nicht entfernen"), QStringLiteral("Entfernen"));
                const int button = messageDlgPLButton(answer);
                if (button == 1)
                    break;
                removeProtection = button == 2;
                if (messageDlgPLChecked(answer)) {
                    removeReadOnlyAll = button == 2;
                    keepReadOnlyAll = button == 3;
                }
            }
            if (removeProtection)
                ClearReadOnly(full);
        }
        if (!measured->messages.isEmpty())
            beforeAsking();
        measured->showMessages(m_prompter);
        TFileListRow row = measured->row;
        const quint8 status = measured->status;
        if (status == InfoMeasured) {
            row.folder = withTrailingSlash(info.absolutePath());
            row.fileName = info.fileName();
            row.key = key;
            m_keys.insert(key);
            pending.append(std::move(row));
            if (pending.size() >= 500)
                flush();
            continue;
        }
        result = status;
        if (!skipBadAll) {
            beforeAsking();
            const quint32 answer =
                m_prompter.messageDlgPL(QStringLiteral("Fehler beim Öffnen des Soundfiles. \r") +
                                            SoundInfoStatusText(status, full) +
                                            QStringLiteral("\r\rWas möchten Sie jetzt tun?\r"),
                                        QStringLiteral("Abbrechen"), applyToAll, QString(),
                                        QString(), QStringLiteral("Datei überspringen"));
            if (messageDlgPLButton(answer) == 1)
                break;
            if (messageDlgPLChecked(answer))
                skipBadAll = true;
        }
    }
    // After an "Abbrechen" the files behind it need no measuring.
    if (i < count)
        measuring.cancel();
    measuring.waitForEnd();
    flush();
    resort();
    if (m_progress)
        m_progress->addingFinished();
    selectFirstIfNone();
    m_adding = false;
    Q_EMIT listChanged();
    Q_EMIT playlistChanged();
    return result;
}

namespace {
// WAV stands for AIFF as well (one kind); MP4 takes M4A along.
QList<SoundKind> scannedKinds(const QList<SoundKind> &kinds) {
    QList<SoundKind> wanted = kinds;
    if (wanted.contains(Mp4File) && !wanted.contains(M4aFile))
        wanted << M4aFile;
    return wanted;
}
} // namespace

bool TFileList::AddFilesByKinds(const QStringList &paths, const QList<SoundKind> &kinds,
                                bool confirm, const FolderScan &scan) {
    if (kinds.isEmpty())
        return false;
    const QList<SoundKind> wanted = scannedKinds(kinds);
    QStringList found;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir() || info.suffix().isEmpty()) {
            if (!info.isDir() || !scan)
                continue;
            bool cancelled = false;
            found << scan(path, wanted, cancelled);
            if (cancelled)
                break;
            continue;
        }
        if (wanted.contains(SoundFileKind(path)))
            found << path;
    }
    return addFound(found, kinds, confirm);
}

bool TFileList::AddFilesFromFolderText(const QString &startFolders, const QList<SoundKind> &kinds,
                                       bool confirm, const FolderScan &scan) {
    if (kinds.isEmpty() || !scan)
        return false;
    // One scan over the whole text: it splits the folders at ";" and counts them together.
    bool cancelled = false;
    return addFound(scan(startFolders, scannedKinds(kinds), cancelled), kinds, confirm);
}

bool TFileList::addFound(const QStringList &found, const QList<SoundKind> &kinds, bool confirm) {
    QStringList names;
    for (SoundKind k : kinds)
        if (k != NoSoundFile)
            names << SoundKindName(k);
    const QString joined = names.join(QStringLiteral(", "));
    if (found.isEmpty()) {
        m_prompter.showInfo(
            QStringLiteral("Keine Dateien mit dem Filter \"%1\" gefunden!").arg(joined));
        return false;
    }
    if (confirm && !m_prompter.askYesNo(QString::number(found.size()) +
                                        QStringLiteral(" Dateien mit dem Filter \"") + joined +
                                        QStringLiteral("\" gefunden!\rJetzt hinzufügen?")))
        return false;
    AddFilesToFileList(found);
    return true;
}

bool TFileList::FileListClear() {
    if (m_clearGuard && !m_clearGuard())
        return false;
    m_model.clearRows();
    m_hidden.clear();
    m_keys.clear();
    m_keysValid = true;
    Q_EMIT listChanged();
    Q_EMIT playlistChanged();
    return true;
}

void TFileList::showCdTracks(const QList<TFileListRow> &tracks) {
    m_model.clearRows();
    m_hidden.clear();
    m_keys.clear();
    m_keysValid = true;
    m_model.appendRows(tracks);
    Q_EMIT listChanged();
}

QString TFileList::fullPath(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    const TFileListRow &r = m_model.row(row);
    return withTrailingSlash(r.folder) + r.fileName;
}

QString TFileList::folder(int row) const {
    if (row < 0 || row >= rowCount())
        return {};
    return withTrailingSlash(m_model.row(row).folder);
}

QString TFileList::columnText(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= FileListColumnCount)
        return {};
    return FileListCellText(m_model.row(row), column);
}

qint64 TFileList::numericValue(int row, int column) const {
    return row >= 0 && row < rowCount() ? FileListNumericValue(m_model.row(row), column) : 0;
}

qint64 TFileList::lengthSeconds(int row) const {
    return row >= 0 && row < rowCount() ? m_model.row(row).wholeSeconds() : 0;
}

void TFileList::setColumnText(int row, int column, const QString &text) {
    m_model.setRowText(row, column, text);
    if (column == ColOrdner || column == ColFile)
        m_keysValid = false;
}

SoundKind TFileList::kind(int row) const {
    return row >= 0 && row < rowCount() ? m_model.row(row).kind : NoSoundFile;
}

// --- marks ---

void TFileList::setCdMode(bool on) {
    m_selection.clear();
    m_model.setCdMode(on);
    Q_EMIT marksChanged();
}

bool TFileList::isMarked(int row) const {
    if (row < 0 || row >= rowCount())
        return false;
    if (cdMode())
        return m_model.row(row).checked;
    return m_selection.isRowSelected(row, {});
}

QList<int> TFileList::markedRows() const {
    QList<int> out;
    const int n = rowCount();
    if (cdMode()) {
        for (int r = 0; r < n; ++r)
            if (m_model.row(r).checked)
                out << r;
        return out;
    }
    std::vector<char> marked(n, 0);
    for (const QItemSelectionRange &range : m_selection.selection())
        for (int r = qMax(0, range.top()); r <= range.bottom() && r < n; ++r)
            marked[r] = 1;
    for (int r = 0; r < n; ++r)
        if (marked[r])
            out << r;
    return out;
}

QStringList TFileList::markedPaths() const {
    QStringList out;
    for (int r : markedRows())
        out << fullPath(r);
    return out;
}

QStringList TFileList::allPaths() const {
    QStringList out;
    out.reserve(rowCount());
    for (int r = 0; r < rowCount(); ++r)
        out << fullPath(r);
    return out;
}

void TFileList::setMarked(int row, bool on) {
    if (row < 0 || row >= rowCount())
        return;
    if (cdMode()) {
        m_model.setChecked(row, on);
        return;
    }
    m_selection.select(m_model.index(row, 0),
                       (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
    Q_EMIT marksChanged();
}

namespace {

// The rows as a selection of whole-row blocks.
QItemSelection rowSelection(const QAbstractItemModel &model, const std::vector<char> &rows) {
    QItemSelection selection;
    const int n = int(rows.size());
    for (int r = 0; r < n;) {
        if (!rows[r]) {
            ++r;
            continue;
        }
        int last = r;
        while (last + 1 < n && rows[last + 1])
            ++last;
        selection.append(
            QItemSelectionRange(model.index(r, 0), model.index(last, FileListColumnCount - 1)));
        r = last + 1;
    }
    return selection;
}

} // namespace

void TFileList::markAll() {
    if (cdMode()) {
        m_model.setAllChecked(true);
        return;
    }
    m_selection.select(rowSelection(m_model, std::vector<char>(rowCount(), 1)),
                       QItemSelectionModel::ClearAndSelect);
    Q_EMIT marksChanged();
}

void TFileList::unmarkAll() {
    if (cdMode()) {
        m_model.setAllChecked(false);
        return;
    }
    m_selection.clearSelection();
    Q_EMIT marksChanged();
}

void TFileList::invertMarks() {
    const int n = rowCount();
    std::vector<char> rows(n, 1);
    for (int r : markedRows())
        rows[r] = 0;
    if (cdMode()) {
        for (int r = 0; r < n; ++r)
            m_model.setChecked(r, rows[r]);
        return;
    }
    m_selection.select(rowSelection(m_model, rows), QItemSelectionModel::ClearAndSelect);
    Q_EMIT marksChanged();
}

int TFileList::markKinds(const QList<SoundKind> &kinds) {
    const int n = rowCount();
    std::vector<char> rows(n, 0);
    int found = 0;
    for (int r = 0; r < n; ++r)
        if (kinds.contains(m_model.row(r).kind)) {
            rows[r] = 1;
            ++found;
        }
    if (cdMode()) {
        for (int r = 0; r < n; ++r)
            m_model.setChecked(r, rows[r]);
    } else {
        m_selection.select(rowSelection(m_model, rows), QItemSelectionModel::ClearAndSelect);
        Q_EMIT marksChanged();
    }
    return found;
}

void TFileList::selectFirstIfNone() {
    if (rowCount() == 0 || cdMode() || m_selection.hasSelection())
        return;
    m_selection.setCurrentIndex(m_model.index(0, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Q_EMIT marksChanged();
}

void TFileList::selectRow(int row) {
    if (row < 0 || row >= rowCount())
        return;
    m_selection.setCurrentIndex(m_model.index(row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    Q_EMIT marksChanged();
}

// --- sorting ---

bool TFileList::headerClicked(int column) {
    if (cdMode() || column < 0 || column >= FileListColumnCount)
        return false;
    if (m_options.fileListResort && column == m_options.fileListLastSortCol)
        m_options.fileListSortAscending = !m_options.fileListSortAscending;
    else if (column != m_options.fileListLastSortCol)
        m_options.fileListSortAscending = true;
    m_options.fileListResort = true;
    m_options.fileListLastSortCol = column;
    resort();
    return true;
}

void TFileList::resort() {
    if (!m_options.fileListResort || cdMode())
        return;
    m_model.sort(m_options.fileListLastSortCol,
                 m_options.fileListSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

bool TFileList::dragRows(const QList<int> &rows, int before) {
    if (cdMode() || rowCount() < 2 || rows.isEmpty())
        return false;
    m_model.moveRowList(rows, before);
    m_options.fileListResort = false;
    Q_EMIT playlistChanged();
    return true;
}

// --- totals ---

FileListTotals TFileList::totalsOf(const QList<int> &rows) const {
    FileListTotals t;
    for (int r : rows) {
        if (r < 0 || r >= rowCount())
            continue;
        const TFileListRow &row = m_model.row(r);
        ++t.count;
        t.kbytes += row.kbytes();
        t.seconds += row.wholeSeconds();
    }
    return t;
}

FileListTotals TFileList::totals() const {
    QList<int> all(rowCount());
    std::iota(all.begin(), all.end(), 0);
    return totalsOf(all);
}

// --- removing and file operations ---

void TFileList::removeMarked() {
    const QList<int> marked = markedRows();
    if (marked.isEmpty())
        return;
    m_model.removeRowList(marked);
    if (rowCount() == 0) {
        FileListClear();
        return;
    }
    const int next = qMin(marked.first(), rowCount() - 1);
    if (!cdMode())
        m_selection.setCurrentIndex(m_model.index(next, 0), QItemSelectionModel::ClearAndSelect |
                                                                QItemSelectionModel::Rows);
    afterRowsChanged();
    Q_EMIT marksChanged();
}

bool TFileList::trashMarked() {
    const QList<int> marked = markedRows();
    if (marked.isEmpty())
        return false;
    if (!m_prompter.askYesNo(QString::number(marked.size()) +
                             QStringLiteral(" Dateien in den Papierkorb verschieben?")))
        return false;
    statusText(QStringLiteral("Dateien werden gelöscht..."));
    const FileOperationResult result = trash(markedPaths());
    // A cancel is the user's choice, not a fault.
    const bool fault = !result.allArrived() && !result.cancelled;
    statusText(fault ? QStringLiteral("Es ist ein Fehler beim löschen aufgetreten!") : QString());
    return result.allArrived();
}

bool TFileList::trashFiles(const QStringList &paths) {
    return trash(paths).allArrived();
}

FileOperationResult TFileList::trash(const QStringList &paths) {
    const FileOperationResult result =
        m_fileOperations({FileOperationKind::Trash, paths, QString()});
    // Rows go only for files that really left; a file that stayed keeps its row.
    QSet<QString> gone;
    for (const QString &path : result.targets)
        if (!path.isEmpty())
            gone.insert(path);
    QList<int> remove;
    for (int r = 0; r < rowCount(); ++r)
        if (gone.contains(fullPath(r)))
            remove << r;
    if (!remove.isEmpty()) {
        m_model.removeRowList(remove);
        afterRowsChanged();
        Q_EMIT marksChanged();
    }
    return result;
}

bool TFileList::copyOrMoveMarked(const QString &target, bool move) {
    const QList<int> marked = markedRows();
    if (marked.isEmpty() || target.isEmpty())
        return false;
    const QString word = move ? QStringLiteral("Verschoben...") : QStringLiteral("Kopiert...");
    statusText(QStringLiteral("Dateien werden ") + word);
    QStringList paths;
    for (int r : marked)
        paths << fullPath(r);
    const FileOperationResult result =
        m_fileOperations({move ? FileOperationKind::Move : FileOperationKind::Copy, paths, target});
    const QStringList &targets = result.targets;
    if (move) {
        for (qsizetype i = 0; i < targets.size(); ++i) {
            if (targets.at(i).isEmpty())
                continue;
            setRowPath(marked.at(i), targets.at(i)); // a collision renamed it
        }
        m_keysValid = false;
        Q_EMIT playlistChanged();
    }
    statusText(QString());
    const bool ok = result.allArrived();
    // After a cancel the count says how many files went.
    if (result.cancelled && !ok) {
        m_prompter.showInfo(QString::number(result.arrived()) + QStringLiteral(" Dateien wurden ") +
                            word);
        return false;
    }
    if (ok)
        m_prompter.showInfo(QString::number(paths.size()) + QStringLiteral(" Dateien wurden ") +
                            word);
    else
        m_prompter.showError(QStringLiteral("Fehler beim ") + word);
    return ok;
}

void TFileList::setRowPath(int row, const QString &path) {
    const QFileInfo moved(path);
    m_model.setRowText(row, ColOrdner, withTrailingSlash(moved.absolutePath()));
    m_model.setRowText(row, ColFile, moved.fileName());
    m_model.setRowKey(row, moved.canonicalFilePath());
}

bool TFileList::fileMoved(const QString &oldPath, const QString &newPath) {
    for (int r = 0; r < rowCount(); ++r)
        if (fullPath(r) == oldPath) {
            setRowPath(r, newPath);
            m_keysValid = false;
            Q_EMIT playlistChanged();
            return true;
        }
    return false;
}

bool TFileList::fileChanged(const QString &path) {
    for (int r = 0; r < rowCount(); ++r)
        if (fullPath(r) == path) {
            TFileListRow measured;
            if (FileListMeasure(path, m_prompter, measured) != InfoMeasured)
                return false;
            m_model.setMeasuredValues(r, measured);
            Q_EMIT listChanged(); // the totals follow the new size
            return true;
        }
    return false;
}

bool TFileList::renameRow(int row, const QString &entered) {
    if (row < 0 || row >= rowCount())
        return false;
    if (!IsPlainFileName(entered)) // a name only, never a path elsewhere
        return false;
    const QString oldName = m_model.row(row).fileName;
    const QString newName = NameKeepingExtension(oldName, entered);
    if (!IsPlainFileName(newName))
        return false;
    if (!cdMode()) {
        const QString oldPath = fullPath(row);
        if (!RenameFile(oldPath, newName))
            return false;
        m_model.setRowKey(row, QFileInfo(folder(row) + newName).canonicalFilePath());
        m_keysValid = false;
    }
    m_model.setRowText(row, ColFile, newName);
    return true;
}

void TFileList::renameMarked(
    const std::function<bool(const QString &current, QString &entered)> &ask) {
    bool error = false;
    for (int r : markedRows()) {
        QString entered;
        if (!ask(columnText(r, ColFile), entered))
            break;
        if (!renameRow(r, entered)) {
            m_prompter.showError(QStringLiteral("Fehler beim Umbenannt..."));
            error = true;
        }
    }
    if (!error)
        Q_EMIT playlistChanged();
}

void TFileList::changeCaseOfMarked(NameCase mode) {
    bool changed = false;
    for (int r : markedRows()) {
        const QString oldName = columnText(r, ColFile);
        const QString newName = ChangeNameCase(oldName, mode);
        if (newName == oldName)
            continue;
        if (!cdMode()) {
            // A name the disk refuses (e.g. taken by another file) keeps the row on the
            // file it names; no message, as for the other case actions.
            if (!RenameFile(fullPath(r), newName))
                continue;
            m_model.setRowKey(r, QFileInfo(folder(r) + newName).canonicalFilePath());
            m_keysValid = false;
        }
        m_model.setRowText(r, ColFile, newName);
        changed = true;
    }
    if (changed)
        Q_EMIT playlistChanged();
}

// --- quick filter ---

bool TFileList::passesFilters(const TFileListRow &row) const {
    for (int c = 0; c < FileListColumnCount; ++c)
        if (!FileListFilterPasses(row, c, m_filters[c]))
            return false;
    return true;
}

QString TFileList::setFilterText(int column, const QString &text) {
    if (column < 0 || column >= FileListColumnCount)
        return {};
    QString f = text.trimmed().toUpper();
    if (f == QLatin1String("*"))
        f.clear();
    const bool loosening = f.isEmpty();
    m_filters[column] = f;
    statusText(loosening ? QStringLiteral("Filter wird zurückgesetzt...")
                         : QStringLiteral("Filter wird gesetzt..."));
    applyFilters();
    statusText(QString());
    return f;
}

void TFileList::applyFilters() {
    QList<int> hide;
    for (int r = 0; r < rowCount(); ++r)
        if (!passesFilters(m_model.row(r)))
            hide << r;
    QList<TFileListRow> back;
    QList<TFileListRow> stillHidden;
    for (TFileListRow &row : m_hidden)
        (passesFilters(row) ? back : stillHidden).append(std::move(row));
    m_hidden = std::move(stillHidden);
    for (int r : hide)
        m_hidden.append(m_model.row(r));
    m_model.removeRowList(hide);
    m_model.appendRows(back);
    if (!hide.isEmpty() || !back.isEmpty()) {
        resort();
        Q_EMIT listChanged();
        Q_EMIT marksChanged();
    }
}

void TFileList::clearFilters() {
    for (QString &f : m_filters)
        f.clear();
    if (m_hidden.isEmpty())
        return;
    statusText(QStringLiteral("Filter wird zurückgesetzt..."));
    applyFilters();
    statusText(QString());
}
