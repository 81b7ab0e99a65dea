/*
 * Finds groups of duplicate files in a list by name, size, checksum or tags, and writes the groups
 * as an HTML table. DuplicateFinder::run indexes the files by size and name, tries each file not
 * yet listed as a duplicate as the head of a group, and lets candidatesFor narrow the partners
 * that pairMatches then tests. What these tests read is cached per file in FileData.
 * DuplicateSearchJob collects the files, runs a finder on copies of its settings and posts the
 * results back. Playing times and dates are added last, so only files in a group are opened for
 * them.
 */
#include "metadata/duplicatefinder.h"

#include "core/crc32.h"
#include "core/htmltext.h"
#include "core/numberformat.h"
#include "core/programaddresses.h"
#include "core/prompter.h"
#include "id3v1.h"
#include "id3v2.h"
#include "metadata/readtags.h"
#include "metadata/soundinfo.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace {
// The length comes from the reader that fits the file's kind, each with its own record type; a
// file that is no sound file counts as 0 seconds.
double playingSeconds(const QString &path) {
    QuietPrompter quiet;
    const SoundKind kind = SoundFileKind(path);
    if (kind == WavFile) {
        TWAVRecord record;
        ReadWavInfo(path, record, quiet);
        return record.Duration;
    }
    if (kind == Mp3File) {
        MPEGRecord record;
        ReadMp3Info(path, record);
        return record.Duration;
    }
    if (kind == NoSoundFile)
        return 0;
    TCompressedRecord record;
    ReadCompressedInfo(kind, path, record, quiet);
    return record.Duration;
}

struct TagFields {
    QString title, artist, album;
    bool any() const { return !title.isEmpty() || !artist.isEmpty() || !album.isEmpty(); }
    bool all() const { return !title.isEmpty() && !artist.isEmpty() && !album.isEmpty(); }
};

// Counts the fields that agree, 0 to 3, ignoring case. Two empty fields count as equal, so 3 alone
// does not prove that there was any text to compare.
int equalFields(const TagFields &a, const TagFields &b) {
    const auto same = [](const QString &x, const QString &y) {
        return x.compare(y, Qt::CaseInsensitive) == 0;
    };
    return int(same(a.title, b.title)) + int(same(a.artist, b.artist)) +
           int(same(a.album, b.album));
}

// Fills the gaps in `fields`, but leaves a wholly empty set alone: otherwise a tag without any
// text would take over all three values and then equal the tag it was filled from.
void fillEmpty(TagFields &fields, const TagFields &from) {
    if (!fields.any())
        return;
    for (auto member : {&TagFields::title, &TagFields::artist, &TagFields::album})
        if ((fields.*member).isEmpty())
            fields.*member = from.*member;
}

// Keeps the slash at the end; a path without a slash gives an empty folder.
QString folderOf(const QString &path) {
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash + 1);
}

QString nameOf(const QString &path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Removes the last extension only: "a.b.mp3" gives "a.b". A name whose only dot comes first, such
// as ".mp3", is kept whole instead of becoming empty.
QString baseNameOf(const QString &path) {
    const QString name = nameOf(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

QString suffixOf(const QString &path) {
    const QString name = nameOf(path);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}
} // namespace

// What is known about one file. The entry at index i of m_data belongs to the path at index i of
// m_files, and files are passed around as that index.
struct DuplicateFinder::FileData {
    qint64 size = -1; // -1: gone or unreadable, the file takes no part
    // Set once the file is listed as a duplicate. It keeps the file from heading a group of its
    // own, but not from being listed under a later head too.
    bool placed = false;
    enum class Crc { Unknown, Known, Failed } crcState = Crc::Unknown;
    quint32 crc = 0;
    bool tagsRead = false;
    bool hasV1 = false;
    bool hasV2 = false;
    TagFields v1, v2;
};

DuplicateFinder::DuplicateFinder(const QStringList &files, const DuplicateOptions &options)
    : m_files(files), m_options(options), m_data(files.size()) {}

// Defined here because destroying m_data needs the complete FileData.
DuplicateFinder::~DuplicateFinder() = default;

// Both limits are inclusive, in units of 1000 bytes rounded down, and a limit of 0 or less is off.
// A file of 5999 bytes counts as 5: it passes a maximum of 5 and fails a minimum of 6.
bool DuplicateFinder::inBounds(int file) {
    const qint64 kByte = m_data[file].size / 1000;
    if (m_options.minKByte > 0 && kByte < m_options.minKByte)
        return false;
    return m_options.maxKByte <= 0 || kByte <= m_options.maxKByte;
}

// The tolerance is exclusive: with 100, a difference of 99 bytes is near and 100 is no match. The
// checksum method accepts equal sizes only. The reason is appended to what the caller already has.
bool DuplicateFinder::sizeMatches(int a, int b, QStringList &reasons) const {
    const qint64 difference = qAbs(m_data[a].size - m_data[b].size);
    const qint64 tolerance = m_options.method == DuplicateMethod::Crc ? 0 : m_options.sizeTolerance;
    if (difference == 0) {
        reasons << DuplicateReason::sizeEqual;
        return true;
    }
    if (tolerance > 0 && difference < tolerance) {
        reasons << DuplicateReason::sizeNear;
        return true;
    }
    return false;
}

// Reads a file at most once to the end, however many pairs it is in. `crc` means something only
// when the result is true.
bool DuplicateFinder::checksumOf(int file, quint32 &crc) {
    FileData &data = m_data[file];
    if (data.crcState == FileData::Crc::Unknown) {
        if (FileCrc32(m_files[file], data.crc, m_cancel))
            data.crcState = FileData::Crc::Known;
        else if (!(m_cancel && m_cancel->load()))
            data.crcState = FileData::Crc::Failed;
    }
    crc = data.crc;
    return data.crcState == FileData::Crc::Known;
}

// Reads the tags on the first call and answers from the cache afterwards. A file qualifies when at
// least one of its tags has a title, artist or album.
bool DuplicateFinder::qualifiesForTags(int file) {
    FileData &data = m_data[file];
    if (!data.tagsRead) {
        data.tagsRead = true;
        // Each finder has its own tag objects: it runs on a thread of its own.
        TID3v1 v1;
        TID3v2 v2;
        const TTagRecord tags = ReadTags(m_files[file], false, v1, v2);
        // Bit 0 stands for a V1 tag and bit 1 for a V2 tag, so 3 means both. 255 has both bits set
        // as well and must be sorted out first.
        if (tags.TagKind != 255) {
            data.hasV1 = tags.TagKind & 1;
            data.hasV2 = tags.TagKind & 2;
        }
        if (data.hasV1)
            data.v1 = {tags.V1Title, tags.V1Artist, tags.V1Album};
        if (data.hasV2)
            data.v2 = {tags.V2Title, tags.V2Artist, tags.V2Album};
    }
    return (data.hasV1 && data.v1.any()) || (data.hasV2 && data.v2.any());
}

// Expects that qualifiesForTags(a) has already run, as it has in run(), because the cached tags of
// `a` are used without reading them here.
bool DuplicateFinder::tagsMatch(int a, int b) {
    if (!qualifiesForTags(b))
        return false;
    const FileData &A = m_data[a];
    // Copies, because filling the gaps for this pair must not change the cached tags that later
    // pairs are compared with.
    TagFields b1 = m_data[b].v1;
    TagFields b2 = m_data[b].v2;
    const bool bHasV1 = m_data[b].hasV1;
    const bool bHasV2 = m_data[b].hasV2;
    if (m_options.emptyFieldsMatch) {
        if (bHasV1)
            fillEmpty(b1, A.v1);
        if (bHasV2)
            fillEmpty(b2, A.v2);
    }
    if (bHasV1 && bHasV2) {
        if (!(b1.any() || !b2.title.isEmpty() || !b2.artist.isEmpty()) || b2.album.isEmpty())
            return false;
    } else if (bHasV1) {
        // With only one kind of tag, all three fields must hold text once the gaps are filled; two
        // missing albums would otherwise count as equal.
        if (!b1.all())
            return false;
    } else if (!b2.all()) {
        return false;
    }

    const bool versions = m_options.ignoreTagVersions;
    // All three fields must agree within one comparison: `equal` is assigned, not added up, so
    // title and artist from one tag version and the album from the other do not make 3.
    // Comparisons across versions need ignoreTagVersions.
    int equal = 0;
    if (A.hasV1 && bHasV1) {
        equal = equalFields(A.v1, b1);
        if (equal < 3 && versions && bHasV2)
            equal = equalFields(A.v1, b2);
    }
    if (equal < 3 && A.hasV2) {
        equal = 0;
        if (bHasV2)
            equal = equalFields(A.v2, b2);
        if (equal < 3 && versions && bHasV1)
            equal = equalFields(A.v2, b1);
    }
    return equal == 3;
}

// Checks only `b` for existence and size limits, since run() has done so for `a`. The cheap tests
// come before those that read the files. `reasons` may hold entries even when the result is false,
// so each pair needs a fresh list.
bool DuplicateFinder::pairMatches(int a, int b, QStringList &reasons) {
    const QString &pathA = m_files[a];
    const QString &pathB = m_files[b];
    if (m_data[b].size < 0)
        return false;
    if (!m_options.ignoreExtensions &&
        suffixOf(pathA).compare(suffixOf(pathB), Qt::CaseInsensitive) != 0)
        return false;
    if (!inBounds(b))
        return false;
    switch (m_options.method) {
    case DuplicateMethod::Name:
        if (nameOf(pathA).compare(nameOf(pathB), Qt::CaseInsensitive) == 0)
            reasons << DuplicateReason::name;
        else if (m_options.ignoreExtensions &&
                 baseNameOf(pathA).compare(baseNameOf(pathB), Qt::CaseInsensitive) == 0)
            reasons << DuplicateReason::nameWithoutExt;
        else
            return false;
        return !m_options.sizeCheck || sizeMatches(a, b, reasons);
    case DuplicateMethod::Size:
        return sizeMatches(a, b, reasons);
    case DuplicateMethod::Tags:
        if (!tagsMatch(a, b))
            return false;
        reasons << DuplicateReason::tags;
        return true;
    case DuplicateMethod::Crc: {
        if (!sizeMatches(a, b, reasons))
            return false;
        quint32 crcA = 0;
        quint32 crcB = 0;
        // Reached only for files of equal size, which spares reading most others; `b` is not read
        // when `a` has no checksum.
        if (!checksumOf(a, crcA) || !checksumOf(b, crcB) || crcA != crcB)
            return false;
        // Replaces the equal size noted by sizeMatches, so the checksum is the only reason given.
        reasons = QStringList{DuplicateReason::checksum};
        return true;
    }
    }
    return false;
}

// Gives a superset of the matches in ascending list order, possibly with `a` itself, which run()
// skips. Tags have no index, so that method compares with every file.
QList<int> DuplicateFinder::candidatesFor(int a) const {
    QList<int> candidates;
    switch (m_options.method) {
    case DuplicateMethod::Tags:
        candidates.reserve(m_files.size());
        for (int b = 0; b < m_files.size(); ++b)
            candidates << b;
        return candidates;
    case DuplicateMethod::Name:
        // Only files of the same name, or of the same name without extension, can match.
        candidates = m_byName.value(nameOf(m_files[a]).toCaseFolded());
        if (m_options.ignoreExtensions)
            candidates += m_byName.value(QLatin1Char('/') + baseNameOf(m_files[a]).toCaseFolded());
        break;
    case DuplicateMethod::Size:
    case DuplicateMethod::Crc: {
        // Only sizes closer than the tolerance can match: a range of the sorted sizes.
        const qint64 size = m_data[a].size;
        // One less than the tolerance, because sizeMatches wants a smaller difference: with
        // tolerance 100 and size 5000 the range is 4901 to 5099, both included.
        const qint64 reach = m_options.method == DuplicateMethod::Crc
                                 ? 0
                                 : qMax<qint64>(0, m_options.sizeTolerance - 1);
        const auto bySize = [this](int file, qint64 value) { return m_data[file].size < value; };
        // The binary search relies on m_bySize being sorted by size, which run() does before its
        // first call.
        auto it = std::lower_bound(m_bySize.begin(), m_bySize.end(), size - reach, bySize);
        for (; it != m_bySize.end() && m_data[*it].size <= size + reach; ++it)
            candidates << *it;
        break;
    }
    }
    // The order of the list decides the order of the duplicates.
    std::sort(candidates.begin(), candidates.end());
    // A file with the same full name is found under both name keys and so appears twice; unique
    // only removes neighbours and needs the sorting above.
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    return candidates;
}

DuplicateEntry DuplicateFinder::entryFor(int file) const {
    DuplicateEntry entry;
    entry.path = m_files[file];
    entry.size = m_data[file].size;
    return entry;
}

// The flag, which may be null, is tested once per group. After a cancel the remaining groups keep
// their entries without details, so the caller has to check for it.
void AddDuplicateDetails(QList<DuplicateGroup> &groups, const std::atomic_bool *cancel) {
    const auto add = [](DuplicateEntry &entry) {
        entry.seconds = playingSeconds(entry.path);
        entry.created = FileDateOf(entry.path);
    };
    for (DuplicateGroup &group : groups) {
        if (cancel && cancel->load())
            return;
        add(group.head);
        for (DuplicateEntry &entry : group.duplicates)
            add(entry);
    }
}

// Meant for one call per finder: the indexes and the placed flags are not reset. A cancelled run
// returns no groups at all, not the ones found so far.
QList<DuplicateGroup> DuplicateFinder::run(const std::atomic_bool *cancel,
                                           const ProgressFn &progress) {
    m_cancel = cancel;
    const auto cancelled = [cancel] { return cancel && cancel->load(); };
    const int count = int(m_files.size());
    for (int i = 0; i < count; ++i) {
        const QFileInfo info(m_files[i]);
        m_data[i].size = info.isFile() && info.isReadable() ? info.size() : -1;
        if (m_data[i].size < 0)
            continue;
        m_bySize << i;
        m_byName[nameOf(m_files[i]).toCaseFolded()] << i;
        // The slash keeps the two kinds of key apart, as no file name contains one: "Song.mp3" is
        // stored as "song.mp3" and "/song", while a file called "song" has the name key "song".
        if (m_options.ignoreExtensions)
            m_byName[QLatin1Char('/') + baseNameOf(m_files[i]).toCaseFolded()] << i;
    }
    std::stable_sort(m_bySize.begin(), m_bySize.end(),
                     [this](int x, int y) { return m_data[x].size < m_data[y].size; });

    QList<DuplicateGroup> groups;
    // `reasons` runs parallel to it, with an empty list at position 0 for the head, so one index
    // serves both.
    QList<QList<int>> members; // per group: the head, then its duplicates
    QList<QList<QStringList>> reasons;
    QElapsedTimer sinceStart;
    sinceStart.start();
    // The estimate is renewed every few steps (an outer file or a comparison each).
    int steps = 4;
    // In seconds; -1 until there is a first estimate.
    qint64 remaining = -1;
    for (int a = 0; a < count && !cancelled(); ++a) {
        if (m_data[a].placed || m_data[a].size < 0 || !inBounds(a))
            continue;
        if (m_options.method == DuplicateMethod::Tags && !qualifiesForTags(a))
            continue;
        QElapsedTimer thisFile;
        thisFile.start();
        ++steps;
        int group = -1;
        for (const int b : candidatesFor(a)) {
            if (cancelled())
                break;
            if (b == a)
                continue;
            ++steps;
            QStringList why;
            if (!pairMatches(a, b, why))
                continue;
            // The group is opened at the first match, so a file without duplicates leaves no group
            // behind.
            if (group < 0) {
                group = int(members.size());
                members.append(QList<int>{a});
                reasons.append(QList<QStringList>{QStringList()});
            }
            members[group] << b;
            reasons[group] << why;
            m_data[b].placed = true;
        }
        // Assumes that every file takes as long as this one: 50 ms for each of 2000 files makes
        // 100 s, less 20 s already spent leaves 80 s. It is never below 0.
        if (steps > 5) {
            steps = 0;
            remaining = qMax<qint64>(0, (thisFile.elapsed() * count - sinceStart.elapsed()) / 1000);
        }
        if (progress)
            progress({a + 1, count, remaining, m_files[a]});
    }
    if (cancelled())
        return {};
    for (int g = 0; g < members.size(); ++g) {
        DuplicateGroup group;
        group.head = entryFor(members[g].first());
        for (int k = 1; k < members[g].size(); ++k) {
            DuplicateEntry entry = entryFor(members[g][k]);
            entry.reasons = reasons[g][k];
            group.duplicates << entry;
        }
        groups << group;
    }
    return groups;
}

DuplicateSearchJob::DuplicateSearchJob(QObject *parent)
    : WorkerJob([this](Control &control) { search(control); }, parent) {}

// The search reads only these copies, so settings changed while it runs count for the next one.
// Clearing the groups here means that a cancelled search ends with none.
void DuplicateSearchJob::beginWork() {
    m_takenScan = m_scan;
    m_takenOptions = m_options;
    m_groups.clear();
    m_filesFound = 0;
    WorkerJob::beginWork();
}

void DuplicateSearchJob::search(Control &control) {
    // Reports cross to the window's thread at most every 100 ms.
    QElapsedTimer lastReport;
    lastReport.start();
    int found = 0;
    FolderScanProgress scanProgress;
    scanProgress.fileFound = [&](const QString &) {
        control.proceed();
        ++found;
        if (lastReport.elapsed() >= 100) {
            lastReport.restart();
            // `found` is captured by value because the counter goes on while the report waits.
            control.post([this, found] { Q_EMIT filesCollected(found); });
        }
    };
    const FolderScanResult scan = CollectScanFiles(m_takenScan, control.cancelFlag(), scanProgress);
    if (scan.cancelled || !control.proceed())
        return;
    const int count = int(scan.found.size());
    control.post([this, count] {
        m_filesFound = count;
        Q_EMIT comparing(count);
    });

    DuplicateFinder finder(scan.found, m_takenOptions);
    QList<DuplicateGroup> groups =
        finder.run(control.cancelFlag(), [&](const DuplicateProgress &progress) {
            control.proceed();
            // The report for the last file passes even within the 100 ms, so the display can reach
            // the end.
            if (lastReport.elapsed() < 100 && progress.done < progress.total)
                return;
            lastReport.restart();
            control.progress(progress.done, progress.total, progress.current);
            control.post([this, progress] { Q_EMIT compareProgress(progress); });
        });
    AddDuplicateDetails(groups, control.cancelFlag());
    if (!control.proceed())
        return;
    // The member is set in a posted function, like m_filesFound, and not directly from the search.
    control.post([this, groups = std::move(groups)] { m_groups = groups; });
}

// Whole minutes and seconds, cut off and without hours: 125.9 gives "2:05" and 3725 gives "62:05".
// Negative, not-a-number and huge values give "0:00", as converting them to an integer could be
// undefined.
QString DuplicateLengthText(double seconds) {
    const qint64 whole = seconds > 0 && seconds < 1e9 ? qint64(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

namespace {
// The order must match the cells in htmlRow, and the number of columns the colspan in
// DuplicateHtmlPage.
const QStringList &columnNames() {
    static const QStringList names{QStringLiteral("Ordner"),      QStringLiteral("Dubletten"),
                                   QStringLiteral("Länge (min)"), QStringLiteral("Größe (Byte)"),
                                   QStringLiteral("Erstellt am"), QStringLiteral("Grund")};
    return names;
}

QString htmlRow(const DuplicateEntry &entry, bool bold) {
    const QStringList cells{folderOf(entry.path),
                            nameOf(entry.path),
                            DuplicateLengthText(entry.seconds),
                            NumberFormat::integer(entry.size),
                            entry.created.toString(QStringLiteral("dd.MM.yyyy")),
                            entry.reasons.join(QStringLiteral(", "))};
    QString row = QStringLiteral("<tr>");
    for (const QString &cell : cells) {
        // The placeholder is already HTML and must not be escaped. It fills the reason cell of a
        // head, which has no reasons.
        const QString text = cell.isEmpty() ? QStringLiteral("&nbsp;") : HtmlEscapeLatin1(cell);
        row += bold ? QStringLiteral("<td><b>%1</b></td>").arg(text)
                    : QStringLiteral("<td>%1</td>").arg(text);
    }
    return row + QStringLiteral("</tr>\n");
}
} // namespace

QByteArray DuplicateHtmlPage(const QList<DuplicateGroup> &groups) {
    // Already HTML, with its umlaut as an entity, so it goes into the page unescaped.
    const QString title = QStringLiteral("Zelvanore - Dubletten &Uuml;bersicht");
    const QString web = HtmlEscapeLatin1(ZelvanoreHomepageUrl());
    QString page = HtmlPageStart(title, QStringLiteral("Arial"));
    page += QStringLiteral("<h1>%1</h1>\n").arg(title);
    page += QStringLiteral("<table border=\"1\" rules=\"groups\" width=\"100%\">\n"
                           "<thead><tr bgcolor=\"#aaaaaa\">");
    for (const QString &name : columnNames())
        page += QStringLiteral("<th><b>%1</b></th>").arg(HtmlEscapeLatin1(name));
    page += QStringLiteral("</tr></thead>\n");
    int files = 0;
    for (int g = 0; g < groups.size(); ++g) {
        page +=
            g % 2 ? QStringLiteral("<tbody bgcolor=\"#EBEBDC\">\n") : QStringLiteral("<tbody>\n");
        page += QStringLiteral("<tr><td colspan=\"6\">&nbsp;</td></tr>\n");
        page += htmlRow(groups[g].head, true);
        for (const DuplicateEntry &entry : groups[g].duplicates)
            page += htmlRow(entry, false);
        page += QStringLiteral("</tbody>\n");
        // Counts the head and its duplicates: groups with 1 and 2 duplicates give 2 + 3 = 5. A
        // file listed in two groups counts twice.
        files += 1 + int(groups[g].duplicates.size());
    }
    page += QStringLiteral("</table>\nAnzahl Dateien: %1<br>\n").arg(files);
    page += QStringLiteral("<a href=\"%1\">Zelvanore</a> - %1\n</body>\n</html>\n").arg(web);
    // Every value went through the Latin-1 escaping, so nothing is lost here.
    return page.toLatin1();
}

// QSaveFile writes to a temporary file that replaces the target only in commit(), so a failure
// before that leaves an existing file as it was. `error` is set only on failure.
bool SaveDuplicateHtml(const QString &path, const QList<DuplicateGroup> &groups, QString &error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(DuplicateHtmlPage(groups)) < 0 ||
        !file.commit()) {
        // Both values go in with one arg call, so a "%2" within the path is not taken for a
        // placeholder.
        error = QStringLiteral("Die Datei %1 konnte nicht gespeichert werden:\n%2")
                    .arg(path, file.errorString());
        return false;
    }
    return true;
}
