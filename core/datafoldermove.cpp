#include "core/datafoldermove.h"

#include "core/crc32.h"
#include "core/fileoperations.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/writablefolder.h"
#include "outside/uservaluestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// One entry of the folder tree, relative to the folder moved.
struct Entry {
    enum class Kind { Folder, File, Link, Other };
    QString relative; // "Profile/Std.zpf"
    Kind kind = Kind::File;
    qint64 size = 0;
};

QString canonicalFolder(const QString &path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QString() : withTrailingSlash(canonical);
}

// Parents before their children, so a folder is made before what goes into it.
void collect(const QString &root, const QString &relative, QList<Entry> &entries) {
    const QDir dir(root + relative);
    const QFileInfoList infos = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : infos) {
        Entry entry;
        entry.relative = relative + info.fileName();
        if (info.isSymLink()) {
            entry.kind = Entry::Kind::Link;
        } else if (info.isDir()) {
            entry.kind = Entry::Kind::Folder;
        } else if (info.isFile()) {
            entry.size = info.size();
        } else {
            entry.kind = Entry::Kind::Other;
        }
        entries.append(entry);
        if (entry.kind == Entry::Kind::Folder)
            collect(root, entry.relative + QLatin1Char('/'), entries);
    }
}

qint64 totalSize(const QList<Entry> &entries) {
    qint64 total = 0;
    for (const Entry &entry : entries)
        total += entry.size;
    return total;
}

QString sizeText(qint64 bytes) {
    return QLocale(QLocale::German).formattedDataSize(bytes);
}

bool sameContent(const QString &a, const QString &b, const std::atomic_bool *cancel) {
    if (QFileInfo(a).size() != QFileInfo(b).size())
        return false;
    quint32 crcA = 0;
    quint32 crcB = 0;
    return FileCrc32(a, crcA, cancel) && FileCrc32(b, crcB, cancel) && crcA == crcB;
}

bool copyLink(const QString &from, const QString &to) {
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(from.toStdString(), error);
    if (error)
        return false;
    std::filesystem::create_symlink(link, to.toStdString(), error);
    if (error)
        return false;
    return std::filesystem::read_symlink(to.toStdString(), error) == link && !error;
}

} // namespace

void RebaseFolders(TOrdnerVerwaltung &folders, const QString &oldFolder, const QString &newFolder) {
    const QString from = withTrailingSlash(oldFolder);
    const QString to = withTrailingSlash(newFolder);
    for (QString *path :
         {&folders.encodeFolder, &folders.ripFolder, &folders.localFreeDBFolder,
          &folders.autoProfile, &folders.quickEncodeProfile, &folders.profileFolder,
          &folders.pluginFolder, &folders.logFolder, &folders.playlistFolder,
          &folders.myMusicFolder, &folders.dataFolder, &folders.lastProfileFolder,
          &folders.lastPlaylistFolder, &folders.lastOpenFolder, &folders.lastChosenFolder})
        if (path->startsWith(from) || *path == oldFolder)
            *path = to + path->mid(qMin(from.size(), path->size()));
}

DataFolderMove::DataFolderMove(const QString &source, const QString &target)
    : m_source(source.isEmpty() ? QString() : canonicalFolder(source)),
      m_target(target.isEmpty() ? QString() : canonicalFolder(target)),
      m_freeSpace(&DataFolderMove::systemFreeSpace) {
    // A folder that does not exist keeps its name for the messages.
    if (m_source.isEmpty())
        m_source = withTrailingSlash(source);
    if (m_target.isEmpty())
        m_target = withTrailingSlash(target);
}

qint64 DataFolderMove::systemFreeSpace(const QString &folder) {
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString DataFolderMove::refusal() const {
    if (!QFileInfo(m_source).isDir())
        return QStringLiteral("Der Zelvanore Root-Ordner \"%1\" existiert nicht!").arg(m_source);
    if (!QFileInfo(m_target).isDir())
        return QStringLiteral("Der Ordner \"%1\" existiert nicht!").arg(m_target);
    if (m_source == m_target)
        return QStringLiteral("Der Ordner \"%1\" ist bereits der Zelvanore Root-Ordner!")
            .arg(m_target);
    if (m_target.startsWith(m_source))
        return QStringLiteral("Der Ordner \"%1\" liegt im Zelvanore Root-Ordner \"%2\"!\r"
                              "Ein Ordner kann nicht in sich selbst verschoben werden.")
            .arg(m_target, m_source);
    if (m_source.startsWith(m_target))
        return QStringLiteral("Der Zelvanore Root-Ordner \"%1\" liegt im Ordner \"%2\"!\r"
                              "Wählen Sie einen Ordner außerhalb des Root-Ordners.")
            .arg(m_source, m_target);
    QList<Entry> entries;
    collect(m_source, QString(), entries);
    const qint64 needed = totalSize(entries);
    const qint64 free = m_freeSpace ? m_freeSpace(m_target) : -1;
    if (free >= 0 && needed > free)
        return QStringLiteral("Im Ordner \"%1\" ist nicht genug Speicherplatz frei!\r"
                              "Benötigt: %2, frei: %3.")
            .arg(m_target, sizeText(needed), sizeText(free));
    return QString();
}

DataFolderMoveResult DataFolderMove::run(const std::atomic_bool *cancel,
                                         const Progress &progress) const {
    DataFolderMoveResult result;
    if (const QString why = refusal(); !why.isEmpty()) {
        result.status = DataFolderMoveResult::Status::Refused;
        result.message = why;
        return result;
    }
    QList<Entry> entries;
    collect(m_source, QString(), entries);
    const qint64 total = totalSize(entries);
    qint64 done = 0;

    // Where each entry went, and what this move made (only that is taken back).
    QHash<QString, QString> placed; // relative folder path -> target folder path
    placed.insert(QString(), m_target);
    QStringList madeFiles;
    QStringList madeFolders;
    QList<const Entry *> copied;

    const auto rollBack = [&] {
        for (auto it = madeFiles.crbegin(); it != madeFiles.crend(); ++it)
            QFile::remove(*it);
        for (auto it = madeFolders.crbegin(); it != madeFolders.crend(); ++it)
            QDir().rmdir(*it);
    };
    const auto fail = [&](const QString &message) {
        rollBack();
        result.status = DataFolderMoveResult::Status::Failed;
        result.message = message;
        result.files = 0;
        return result;
    };

    for (const Entry &entry : entries) {
        if (cancel && cancel->load()) {
            rollBack();
            result.status = DataFolderMoveResult::Status::Cancelled;
            result.files = 0;
            return result;
        }
        const QString from = m_source + entry.relative;
        const int slash = entry.relative.lastIndexOf(QLatin1Char('/'));
        const QString parent = slash < 0 ? QString() : entry.relative.left(slash);
        const QString name = entry.relative.mid(slash + 1);
        const QString targetFolder = placed.value(parent);
        if (targetFolder.isEmpty())
            return fail(QStringLiteral("Ordner für \"%1\" fehlt.").arg(from));
        if (progress)
            progress(done, total, from);

        switch (entry.kind) {
        case Entry::Kind::Folder: {
            const QFileInfo there(targetFolder + name);
            if (there.isDir() && !there.isSymLink()) {
                placed.insert(entry.relative, withTrailingSlash(there.absoluteFilePath()));
                break; // merged into the folder that is there already
            }
            const QString made = targetFolder + CollisionFreeName(targetFolder, name);
            if (!QDir().mkdir(made))
                return fail(QStringLiteral("Kann Ordner %1 nicht anlegen!").arg(made));
            madeFolders.append(made);
            placed.insert(entry.relative, withTrailingSlash(made));
            break;
        }
        case Entry::Kind::File: {
            const QString to = targetFolder + CollisionFreeName(targetFolder, name);
            if (!QFile::copy(from, to))
                return fail(QStringLiteral("\"%1\" kann nicht kopiert werden.").arg(from));
            madeFiles.append(to);
            if (!sameContent(from, to, cancel)) {
                if (cancel && cancel->load())
                    continue; // the cancel is taken at the next entry
                return fail(QStringLiteral("Die Kopie von \"%1\" weicht ab.").arg(from));
            }
            done += entry.size;
            copied.append(&entry);
            break;
        }
        case Entry::Kind::Link: {
            const QString to = targetFolder + CollisionFreeName(targetFolder, name);
            if (!copyLink(from, to))
                return fail(QStringLiteral("\"%1\" kann nicht kopiert werden.").arg(from));
            madeFiles.append(to);
            copied.append(&entry);
            break;
        }
        case Entry::Kind::Other:
            return fail(QStringLiteral("\"%1\" ist keine Datei und kein Ordner.").arg(from));
        }
    }
    if (cancel && cancel->load()) {
        rollBack();
        result.status = DataFolderMoveResult::Status::Cancelled;
        return result;
    }
    if (progress)
        progress(total, total, QString());

    // Every copy is in place and checked: only now do the originals go.
    for (const Entry *entry : copied) {
        const QString path = m_source + entry->relative;
        if (!QFile::remove(path))
            result.leftBehind.append(path);
    }
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        if (it->kind == Entry::Kind::Folder && !QDir().rmdir(m_source + it->relative) &&
            QFileInfo::exists(m_source + it->relative))
            result.leftBehind.append(m_source + it->relative);
    result.status = DataFolderMoveResult::Status::Moved;
    result.files = int(copied.size());
    return result;
}

DataFolderMoveJob::DataFolderMoveJob(QObject *parent)
    : WorkerJob([this](Control &control) { work(control); }, parent) {}

void DataFolderMoveJob::setMove(const DataFolderMove &move) {
    m_move = move;
}

void DataFolderMoveJob::work(Control &control) {
    const DataFolderMove move = m_move;
    const DataFolderMoveResult result =
        move.run(control.cancelFlag(), [&control](qint64 done, qint64 total, const QString &path) {
            control.progress(done, total, path);
        });
    // The result belongs to the owning thread; it is handed over behind the reports.
    control.post([this, result] { m_result = result; });
}

DataFolderChange::DataFolderChange(Prompter &prompter, UserValueStore &values, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_values(values),
      m_freeSpace(&DataFolderMove::systemFreeSpace) {
    connect(&m_job, &BackgroundJob::finished, this, &DataFolderChange::jobFinished);
}

QString DataFolderChange::restartText() {
    return QStringLiteral("Die Änderung wird erst nach einem Neustart von Zelvanore wirksam!");
}

QString DataFolderChange::moveQuestion(const QString &oldFolder, const QString &newFolder) {
    return QStringLiteral("Wollen Sie jetzt den Zelvanore Root-Ordner \"%1\" nach \"%2\" "
                          "verschieben?")
        .arg(oldFolder, newFolder);
}

QString DataFolderChange::moveFailedText() {
    return QStringLiteral("Fehler beim verschieben der Zelvanore Root-Daten!");
}

bool DataFolderChange::choose(const QString &currentFolder, const QString &chosen) {
    if (chosen.isEmpty() || m_job.isRunning())
        return false;
    const QString folder = withTrailingSlash(chosen);
    if (!checkFolderWritable(folder, m_prompter))
        return false;
    m_prompter.showInfo(restartText());
    m_previousValue = m_values.userDataDir();
    m_values.setUserDataDir(folder);
    m_values.sync();
    if (!m_prompter.askYesNo(moveQuestion(currentFolder, folder)))
        return false;

    DataFolderMove move(currentFolder, folder);
    move.setFreeSpace(m_freeSpace);
    if (const QString why = move.refusal(); !why.isEmpty()) {
        // Nothing was touched; the next start keeps the folder the data is in.
        restorePreviousValue();
        m_prompter.showError(why);
        return false;
    }
    m_oldFolder = withTrailingSlash(currentFolder);
    m_newFolder = folder;
    m_job.setMove(move);
    return m_job.start();
}

void DataFolderChange::restorePreviousValue() {
    if (m_previousValue.isEmpty())
        reset(); // there was none: the default folder holds again
    else {
        m_values.setUserDataDir(m_previousValue);
        m_values.sync();
    }
}

void DataFolderChange::reset() {
    m_values.remove(QStringLiteral("UserDefZelvanoreDataDir"));
    m_values.sync();
}

void DataFolderChange::jobFinished() {
    const DataFolderMoveResult &result = m_job.result();
    const bool ok = result.moved();
    if (!ok) {
        restorePreviousValue();
        if (result.status != DataFolderMoveResult::Status::Cancelled) {
            QString text = moveFailedText();
            if (!result.message.isEmpty())
                text += QStringLiteral("\r") + result.message;
            m_prompter.showError(text);
        }
    }
    Q_EMIT moveEnded(ok, m_oldFolder, m_newFolder);
}
