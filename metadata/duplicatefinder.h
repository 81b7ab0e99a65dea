#pragma once

#include "core/backgroundjob.h"
#include "core/folderscan.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

// How two sound files are found to be duplicates of each other.
enum class DuplicateMethod {
    Name, // equal file names, optionally without extension or with a size check
    Size, // equal sizes, or sizes within the tolerance
    Tags, // equal title, artist and album
    Crc,  // equal size and equal CRC-32 of the whole file
};

struct DuplicateOptions {
    DuplicateMethod method = DuplicateMethod::Name;
    // Files of different extensions are compared too; with Name, "Song.wav" meets "Song.mp3".
    bool ignoreExtensions = false;
    // Name: the sizes must match as well, within `sizeTolerance` bytes (0 = equal).
    bool sizeCheck = false;
    qint64 sizeTolerance = 0; // also for Size
    // Tags: an empty title, artist or album of the other file counts as equal.
    bool emptyFieldsMatch = false;
    // Tags: ID3v1 values are compared with ID3v2 values too.
    bool ignoreTagVersions = false;
    // Size bounds in kByte (1 kByte = 1000 bytes); 0 = no bound.
    qint64 minKByte = 0;
    qint64 maxKByte = 0;
};

// One file of a group, with what the result shows of it.
struct DuplicateEntry {
    QString path;
    QStringList reasons; // empty for the head
    qint64 size = 0;
    // Filled by AddDuplicateDetails: the playing time by the file's kind, the creation date.
    double seconds = 0;
    QDate created;
};

// The first file found and the files found to be its duplicates, in the order found.
struct DuplicateGroup {
    DuplicateEntry head;
    QList<DuplicateEntry> duplicates;
};

// The reasons as the result shows them.
namespace DuplicateReason {
inline const QString name = QStringLiteral("Dateiname identisch");
inline const QString nameWithoutExt = QStringLiteral("Dateiname identisch OHNE Datei-Ext");
inline const QString sizeEqual = QStringLiteral("Dateigröße identisch");
inline const QString sizeNear = QStringLiteral("Dateigröße mit Differenz OK");
inline const QString tags = QStringLiteral("ID3-Tag identisch");
inline const QString checksum = QStringLiteral("Prüfsumme identisch");
} // namespace DuplicateReason

// Where a comparison stands: outer file `done` of `total`; `remainingSeconds` is -1 until
// an estimate exists.
struct DuplicateProgress {
    int done = 0;
    int total = 0;
    qint64 remainingSeconds = -1;
    QString current;
};

// Compares every file with every other. Each file not yet placed as a duplicate is taken
// in turn; every other file that matches it becomes its duplicate, the taken file the
// head of the group. A placed file is never taken later, so it never becomes a head, but
// it can still be found again under another head. Sizes and checksums are found at most
// once per file, and a checksum only for a file that has another file of its size.
// Files that are gone or cannot be read are left out.
class DuplicateFinder {
public:
    using ProgressFn = std::function<void(const DuplicateProgress &)>;

    DuplicateFinder(const QStringList &files, const DuplicateOptions &options);
    ~DuplicateFinder();

    // The groups in the order of their heads; empty when `cancel` became true.
    QList<DuplicateGroup> run(const std::atomic_bool *cancel = nullptr,
                              const ProgressFn &progress = {});

private:
    struct FileData;
    bool inBounds(int file);
    bool sizeMatches(int a, int b, QStringList &reasons) const;
    bool checksumOf(int file, quint32 &crc);
    bool tagsMatch(int a, int b);
    bool qualifiesForTags(int file);
    bool pairMatches(int a, int b, QStringList &reasons);
    QList<int> candidatesFor(int a) const;
    DuplicateEntry entryFor(int file) const;

    QStringList m_files;
    DuplicateOptions m_options;
    std::vector<FileData> m_data;
    // Positions sorted by size, for the size-based methods; by name key for Name.
    QList<int> m_bySize;
    QHash<QString, QList<int>> m_byName;
    const std::atomic_bool *m_cancel = nullptr;
};

// Reads the playing time and the creation date of every entry (the window shows them; a
// reader may have to scan a whole file for its length, so only the found files are read).
void AddDuplicateDetails(QList<DuplicateGroup> &groups, const std::atomic_bool *cancel = nullptr);

// The duplicate search of the window: the folder search, then the comparison, on a worker
// thread. A cancel in either step leaves an empty result.
class DuplicateSearchJob : public WorkerJob {
    Q_OBJECT
public:
    explicit DuplicateSearchJob(QObject *parent = nullptr);

    // Taken at the next start.
    void setRequest(const FolderScanRequest &scan, const DuplicateOptions &options) {
        m_scan = scan;
        m_options = options;
    }
    // Valid once the job has finished.
    const QList<DuplicateGroup> &groups() const { return m_groups; }
    int filesFound() const { return m_filesFound; }

Q_SIGNALS:
    // The folder search found `count` files so far.
    void filesCollected(int count);
    // The search is over: `count` files will be compared.
    void comparing(int count);
    void compareProgress(const DuplicateProgress &progress);

protected:
    void beginWork() override;

private:
    void search(Control &control);

    FolderScanRequest m_scan;
    DuplicateOptions m_options;
    FolderScanRequest m_takenScan;
    DuplicateOptions m_takenOptions;
    QList<DuplicateGroup> m_groups;
    int m_filesFound = 0;
};

// The result as an HTML 4.01 Transitional page in ISO-8859-1, every value escaped.
QByteArray DuplicateHtmlPage(const QList<DuplicateGroup> &groups);
// Writes the page through an atomic replace; false with `error` (German) on failure.
bool SaveDuplicateHtml(const QString &path, const QList<DuplicateGroup> &groups, QString &error);

// "%d:%2.2d" minutes and seconds of a playing time.
QString DuplicateLengthText(double seconds);
