#include "core/folderscan.h"

#include "core/ordnerverwaltung.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <vector>

QStringList SoundKindScanNames(const QList<SoundKind> &kinds) {
    QStringList names;
    for (SoundKind kind : kinds) {
        const QString name = SoundKindName(kind);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    return names;
}

bool WildcardMatch(QStringView pattern, QStringView name, Qt::CaseSensitivity cs) {
    // Greedy matcher with one backtrack point: linear in practice, no recursion.
    qsizetype p = 0, n = 0, starP = -1, starN = 0;
    auto same = [cs](QChar a, QChar b) {
        return cs == Qt::CaseSensitive ? a == b : a.toCaseFolded() == b.toCaseFolded();
    };
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('*')) {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == QLatin1Char('?') || same(pattern[p], name[n]))) {
            ++p;
            ++n;
        } else if (starP >= 0) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('*'))
        ++p;
    return p == pattern.size();
}

QStringList SplitStartFolders(const QString &startFolders) {
    QStringList folders;
    for (const QString &part : startFolders.split(QLatin1Char(';'))) {
        const QString folder = part.trimmed();
        if (!folder.isEmpty())
            folders << folder;
    }
    return folders;
}

namespace {

bool isCancelled(const std::atomic_bool *cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// Sub-folders in listing order; hidden ones too, as the file system search shows them.
QStringList subFolderNames(const QString &folder) {
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                                  QDir::Name | QDir::IgnoreCase);
}

// True the first time a folder is met; symbolic links resolve to the same real folder.
bool firstVisit(const QString &folder, QSet<QString> &visited) {
    QString key = QFileInfo(folder).canonicalFilePath();
    if (key.isEmpty())
        key = QDir::cleanPath(QDir(folder).absolutePath());
    if (visited.contains(key))
        return false;
    visited.insert(key);
    return true;
}

// Depth-first walk in listing order; `visit` returns false to stop the whole walk.
template <typename Visit>
bool walkTree(const QString &start, bool subFolders, QSet<QString> &visited,
              const std::atomic_bool *cancel, Visit visit) {
    std::vector<QString> stack{withTrailingSlash(start)};
    while (!stack.empty()) {
        if (isCancelled(cancel))
            return false;
        const QString folder = std::move(stack.back());
        stack.pop_back();
        if (!firstVisit(folder, visited))
            continue;
        if (!visit(folder))
            return false;
        if (!subFolders)
            continue;
        const QStringList subs = subFolderNames(folder);
        for (auto it = subs.crbegin(); it != subs.crend(); ++it)
            stack.push_back(folder + *it + QLatin1Char('/'));
    }
    return !isCancelled(cancel);
}

QStringList startFoldersOf(const FolderScanRequest &request) {
    return request.singleStartFolder ? QStringList{request.startFolders}
                                     : SplitStartFolders(request.startFolders);
}

} // namespace

int CountScanFolders(const FolderScanRequest &request, const std::atomic_bool *cancel,
                     const FolderScanProgress &progress) {
    int count = 0;
    QSet<QString> visited;
    for (const QString &start : startFoldersOf(request)) {
        if (!QFileInfo(start).isDir())
            continue;
        const bool goOn =
            walkTree(start, request.subFolders, visited, cancel, [&](const QString &) {
                ++count;
                if (progress.folderCounted)
                    progress.folderCounted(count);
                return true;
            });
        if (!goOn)
            break;
    }
    return count;
}

FolderScanResult CollectScanFiles(const FolderScanRequest &request, const std::atomic_bool *cancel,
                                  const FolderScanProgress &progress) {
    FolderScanResult result;
    QStringList patterns;
    Qt::CaseSensitivity cs = Qt::CaseInsensitive;
    if (!request.patternOverride.isEmpty()) {
        // A name looked up for a missing file must be that file, and Linux names differ
        // by case.
        patterns << request.patternOverride;
        cs = Qt::CaseSensitive;
    } else {
        for (const QString &kind : request.kindNames)
            patterns << QStringLiteral("*.") + kind;
    }

    int done = 0;
    QSet<QString> visited;
    auto visit = [&](const QString &folder) {
        const QStringList files =
            QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString &pattern : patterns) {
            for (const QString &name : files) {
                if (isCancelled(cancel))
                    return false;
                if (!WildcardMatch(pattern, name, cs))
                    continue;
                const QString path = folder + name;
                result.found << path;
                if (progress.fileFound)
                    progress.fileFound(path);
            }
        }
        ++done;
        if (progress.folderDone)
            progress.folderDone(done);
        return true;
    };

    for (const QString &start : startFoldersOf(request)) {
        if (!QFileInfo(start).isDir())
            break;
        if (!walkTree(start, request.subFolders, visited, cancel, visit))
            break;
    }
    result.cancelled = isCancelled(cancel);
    return result;
}

FolderScanResult RunFolderScan(const FolderScanRequest &request, const std::atomic_bool *cancel,
                               const FolderScanProgress &progress) {
    const int count = CountScanFolders(request, cancel, progress);
    FolderScanResult result;
    if (!isCancelled(cancel))
        result = CollectScanFiles(request, cancel, progress);
    result.foldersCounted = count;
    result.cancelled = isCancelled(cancel);
    return result;
}
