/*
 * Reads and changes which program opens a file type, partly through the xdg-mime tool and partly
 * by editing mimeapps.list directly. FileAssociations turns the user's choice for a kind into
 * queryDefault, setDefault and removeDefault calls and keeps the replaced program in the value
 * store. XdgMimeDefaults carries out such calls: run starts the tool, while editList reads the
 * file, passes its text through editMimeAppsList and writes it back only if it changed. The text
 * functions touch no files, so they work on any mimeapps.list content given to them.
 */
#include "outside/fileassociations.h"

#include "outside/atomicfile.h"
#include "outside/consoletool.h"
#include "outside/desktopentry.h"
#include "outside/uservaluestore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

const QByteArray defaultSection = "[Default Applications]";
const QByteArray removedSection = "[Removed Associations]";

QString commandFailedText(const QStringList &arguments) {
    return QStringLiteral("Der Befehl \"xdg-mime %1\" ist fehlgeschlagen. Die Verknüpfung wurde "
                          "nicht geändert.")
        .arg(arguments.join(QLatin1Char(' ')));
}

// A line of a mimeapps.list split into its key and value; false for headers, comments and
// lines without "=".
bool splitKeyLine(const QByteArray &line, QByteArray &key, QByteArray &value) {
    // Works on a trimmed copy, so indented lines and lines ending in a carriage return are
    // recognised too.
    const QByteArray trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith('#') || trimmed.startsWith('['))
        return false;
    // Only the first "=" separates, so a value may contain more of them. A line starting with "="
    // has no key and is rejected, while "audio/mpeg=" is accepted with an empty value.
    const qsizetype eq = trimmed.indexOf('=');
    if (eq <= 0)
        return false;
    key = trimmed.left(eq).trimmed();
    value = trimmed.mid(eq + 1).trimmed();
    return true;
}

bool isHeader(const QByteArray &line) {
    return line.trimmed().startsWith('[');
}

// Blank pieces are dropped, so the usual closing semicolon adds no empty id: "a.desktop;
// b.desktop;" gives two ids.
QList<QByteArray> idList(const QByteArray &value) {
    QList<QByteArray> ids;
    for (const QByteArray &id : value.split(';'))
        if (!id.trimmed().isEmpty())
            ids << id.trimmed();
    return ids;
}

// Ends each id with a semicolon, the last one included, which idList reads back unchanged.
QByteArray idLine(const QByteArray &key, const QList<QByteArray> &ids) {
    QByteArray line = key + '=';
    for (const QByteArray &id : ids)
        line += id + ';';
    return line;
}

bool containsType(const QStringList &types, const QByteArray &key) {
    return types.contains(QString::fromUtf8(key));
}

} // namespace

// The order of the MIME types matters: FileAssociations queries only the first one of a kind to
// find the current program, but sets or removes all of them. A kind therefore needs at least one
// type.
const QList<AssociationKind> &associationKinds() {
    static const QList<AssociationKind> kinds{
        {QStringLiteral("WAV"), {QStringLiteral("audio/x-wav"), QStringLiteral("audio/wav")}},
        {QStringLiteral("MP3"), {QStringLiteral("audio/mpeg")}},
        {QStringLiteral("OGG"),
         {QStringLiteral("audio/ogg"), QStringLiteral("audio/x-vorbis+ogg")}},
        {QStringLiteral("WMA"), {QStringLiteral("audio/x-ms-wma")}},
        {QStringLiteral("AAC"), {QStringLiteral("audio/aac")}},
        // The desktop calls every ".mp4" file video/mp4; audio/mp4 is the type of ".m4a".
        {QStringLiteral("MP4"), {QStringLiteral("video/mp4")}},
        {QStringLiteral("M4A"), {QStringLiteral("audio/mp4"), QStringLiteral("audio/x-m4a")}},
        {QStringLiteral("ZVT"), {QString::fromLatin1(ZelvanorePlaylistMimeType)}, true},
        {QStringLiteral("M3U"), {QStringLiteral("audio/x-mpegurl")}, true},
        {QStringLiteral("PLS"), {QStringLiteral("audio/x-scpls")}, true},
        {QStringLiteral("CSV"), {QStringLiteral("text/csv")}, true},
    };
    return kinds;
}

QStringList associationMimeTypes() {
    QStringList types;
    for (const AssociationKind &kind : associationKinds())
        for (const QString &type : kind.mimeTypes)
            if (!types.contains(type))
                types << type;
    return types;
}

// Returns the text with three changes: lines in the default section whose key is in dropDefaults
// disappear, whatever program they name; desktopId is added to the removed section for the types
// in removedAdd and taken out of it for those in removedDrop. A type in both removed lists is
// treated as an addition. Lines that need no change are copied byte for byte, so comments, order
// and foreign sections survive.
QByteArray editMimeAppsList(const QByteArray &text, const QStringList &dropDefaults,
                            const QString &desktopId, const QStringList &removedAdd,
                            const QStringList &removedDrop) {
    const QByteArray id = desktopId.toUtf8();
    QList<QByteArray> lines = text.split('\n');
    QList<QByteArray> out;
    // Types still without a line in a removed section; each one found below is struck off, and the
    // rest get new lines at the end.
    QStringList toAdd = removedAdd;
    qsizetype removedEnd = -1; // where a missing key of the first removed section goes
    enum class Section { Other, Defaults, Removed } section = Section::Other;
    bool firstRemovedSeen = false;
    bool inFirstRemoved = false;
    for (const QByteArray &line : lines) {
        if (isHeader(line)) {
            const QByteArray name = line.trimmed();
            section = name == defaultSection   ? Section::Defaults
                      : name == removedSection ? Section::Removed
                                               : Section::Other;
            // A file may repeat the section. Existing keys are edited in every copy, but new lines
            // go only into the first.
            inFirstRemoved = section == Section::Removed && !firstRemovedSeen;
            if (inFirstRemoved) {
                firstRemovedSeen = true;
                // The header itself is appended just below, hence the 1: a section without entries
                // gets its new lines directly after its header.
                removedEnd = out.size() + 1;
            }
            out << line;
            continue;
        }
        QByteArray key;
        QByteArray value;
        const bool keyLine = splitKeyLine(line, key, value);
        if (keyLine && section == Section::Defaults && containsType(dropDefaults, key))
            continue;
        if (keyLine && section == Section::Removed &&
            (containsType(removedAdd, key) || containsType(removedDrop, key))) {
            QList<QByteArray> ids = idList(value);
            const bool add = containsType(removedAdd, key);
            if (add) {
                toAdd.removeAll(QString::fromUtf8(key));
                // The id is already listed, so the line stays as written instead of being rebuilt
                // by idLine. That lets editList see an unchanged text and skip the write.
                if (ids.contains(id)) {
                    out << line;
                    if (inFirstRemoved)
                        removedEnd = out.size();
                    continue;
                }
                ids << id;
            } else {
                if (!ids.contains(id)) {
                    out << line;
                    if (inFirstRemoved)
                        removedEnd = out.size();
                    continue;
                }
                ids.removeAll(id);
                // Dropping the last id removes the whole line. With "a.desktop;b.desktop;" and
                // a.desktop to drop, the line is kept with b.desktop alone.
                if (ids.isEmpty())
                    continue;
            }
            out << idLine(key, ids);
        } else {
            out << line;
        }
        // Blank lines do not move the insertion point, so new entries land before the gap that
        // separates the next section. With the header at index 0, one entry at 1 and a blank line
        // at 2, the point stays at 2.
        if (inFirstRemoved && !line.trimmed().isEmpty())
            removedEnd = out.size();
    }
    if (toAdd.isEmpty())
        return out.join('\n');

    QList<QByteArray> added;
    for (const QString &type : toAdd)
        added << idLine(type.toUtf8(), {id});
    if (removedEnd >= 0) {
        // Adding i keeps the new lines in the order of toAdd, as each insertion pushes the
        // following ones down by one.
        for (qsizetype i = 0; i < added.size(); ++i)
            out.insert(removedEnd + i, added[i]);
        return out.join('\n');
    }
    // No removed section exists, so one is appended. The line break is added first if the last
    // line lacks one, or the header would be glued to it; an empty text simply starts with the
    // header.
    QByteArray result = out.join('\n');
    if (!result.isEmpty() && !result.endsWith('\n'))
        result += '\n';
    result += removedSection + '\n';
    for (const QByteArray &line : added)
        result += line + '\n';
    return result;
}

// Collects the ids from every removed section and every repeated key, so duplicates in the file
// stay in the result.
QStringList removedAssociations(const QByteArray &text, const QString &mimeType) {
    QStringList ids;
    bool inRemoved = false;
    for (const QByteArray &line : text.split('\n')) {
        if (isHeader(line)) {
            inRemoved = line.trimmed() == removedSection;
            continue;
        }
        QByteArray key;
        QByteArray value;
        if (inRemoved && splitKeyLine(line, key, value) && QString::fromUtf8(key) == mimeType)
            for (const QByteArray &id : idList(value))
                ids << QString::fromUtf8(id);
    }
    return ids;
}

XdgMimeDefaults::XdgMimeDefaults(QString configHome, int timeoutMs)
    : m_configHome(std::move(configHome)), m_timeoutMs(timeoutMs) {}

QString XdgMimeDefaults::configHomeFromSystem() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification demands, and
    // the default below the home directory applies.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString XdgMimeDefaults::mimeAppsListPath() const {
    return m_configHome + QStringLiteral("/mimeapps.list");
}

bool XdgMimeDefaults::run(const QStringList &arguments, QByteArray &output, QString &error) const {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (tool.isEmpty()) {
        error = QStringLiteral("Das Programm \"xdg-mime\" ist nicht installiert (Debian-Paket "
                               "\"xdg-utils\"). Die Verknüpfung wurde nicht geändert.");
        return false;
    }
    const ChildRun run = RunChild(tool, arguments, m_timeoutMs);
    // Handed over before the success check, so a caller gets the output of a failed command as
    // well. It stays untouched if the tool is not found.
    output = run.output;
    if (!run.ok) {
        error = commandFailedText(arguments);
        return false;
    }
    return true;
}

// A file that does not exist counts as empty text. If the edit then has nothing to add, the result
// is empty too and no file is created.
bool XdgMimeDefaults::editList(const QStringList &dropDefaults, const QString &desktopId,
                               const QStringList &removedAdd, const QStringList &removedDrop,
                               QString &error) const {
    const QString path = mimeAppsListPath();
    QByteArray text;
    QFile in(path);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            error = QStringLiteral("\"%1\" konnte nicht gelesen werden.")
                        .arg(QDir::toNativeSeparators(path));
            return false;
        }
        text = in.readAll();
        in.close();
    }
    const QByteArray edited =
        editMimeAppsList(text, dropDefaults, desktopId, removedAdd, removedDrop);
    if (edited == text)
        return true;
    if (!WriteFileAtomically(path, edited)) {
        error = QStringLiteral("\"%1\" konnte nicht geschrieben werden. Die Verknüpfung wurde "
                               "nicht geändert.")
                    .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

// Success with an empty desktopId means that the type has no default; false means that the tool
// could not be run or failed, with the reason in error.
bool XdgMimeDefaults::queryDefault(const QString &mimeType, QString &desktopId, QString &error) {
    QByteArray output;
    if (!run({QStringLiteral("query"), QStringLiteral("default"), mimeType}, output, error))
        return false;
    desktopId = QString::fromUtf8(output).trimmed();
    // xdg-mime falls back to any program that lists the type; one the user took away
    // from it is no default.
    if (!desktopId.isEmpty()) {
        QFile list(mimeAppsListPath());
        if (list.open(QIODevice::ReadOnly) &&
            removedAssociations(list.readAll(), mimeType).contains(desktopId))
            desktopId.clear();
    }
    return true;
}

// The tool runs first, and the list is edited only after it succeeded. The edit matters because
// queryDefault hides a program that is still in the removed section, even if it has just been made
// the default.
bool XdgMimeDefaults::setDefault(const QString &desktopId, const QStringList &mimeTypes,
                                 QString &error) {
    QByteArray output;
    if (!run(QStringList{QStringLiteral("default"), desktopId} + mimeTypes, output, error))
        return false;
    // A program made the default again is no longer kept away from the types; neither is
    // ours, which only "keine" keeps away.
    const QString ours = QString::fromLatin1(ZelvanoreDesktopId);
    if (desktopId != ours && !editList({}, ours, {}, mimeTypes, error))
        return false;
    return editList({}, desktopId, {}, mimeTypes, error);
}

// Deletes the default lines and also enters desktopId as removed. Without the second part, the
// fallback of xdg-mime could name the same program again on the next query.
bool XdgMimeDefaults::removeDefault(const QStringList &mimeTypes, const QString &desktopId,
                                    QString &error) {
    return editList(mimeTypes, desktopId, mimeTypes, {}, error);
}

// Makes a display name from the id alone: "my-PLAYER.desktop" becomes "My-player". The 8 is the
// length of ".desktop"; an empty id gives an empty name.
QString associationProgramName(const QString &desktopId) {
    QString name = desktopId;
    if (name.endsWith(QStringLiteral(".desktop")))
        name.chop(8);
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// Compares the first nine characters without regard to case, so ids with a suffix after the name
// count as ours too. A shorter id does not match.
bool isZelvanoreDesktopId(const QString &desktopId) {
    return desktopId.left(9).toUpper() == QStringLiteral("ZELVANORE");
}

FileAssociations::FileAssociations(MimeDefaults &defaults, UserValueStore &store,
                                   EnsureEntry ensureEntry)
    : m_defaults(defaults), m_store(store), m_ensureEntry(std::move(ensureEntry)) {}

// For the extension "MP3" the key is "ZELVANORE_MP3.BAK". choice and choose must both build it
// here to find the same entry.
QString FileAssociations::backupKey(const QString &extension) {
    return QStringLiteral("ZELVANORE_") + extension + QStringLiteral(".BAK");
}

// Sets selected to 0 for no default, 1 for ours and 2 for another program. In the last case
// otherId is the current program; otherwise it is the stored one, so that entry 2 can still be
// offered.
bool FileAssociations::choice(const AssociationKind &kind, AssociationChoice &result,
                              QString &error) const {
    result = {};
    QString current;
    if (!m_defaults.queryDefault(kind.mimeTypes.first(), current, error))
        return false;
    if (!current.isEmpty() && !isZelvanoreDesktopId(current)) {
        result.selected = 2;
        result.otherId = current;
    } else {
        result.selected = current.isEmpty() ? 0 : 1;
        const QString backup = m_store.value(backupKey(kind.extension)).toString();
        // One of our own ids in the store is not offered as the other program.
        if (!backup.isEmpty() && !isZelvanoreDesktopId(backup))
            result.otherId = backup;
    }
    result.otherName = associationProgramName(result.otherId);
    return true;
}

// Returns an empty string on success and a message for the user otherwise.
QString FileAssociations::choose(const AssociationKind &kind, int entry, const QString &otherId) {
    QString error;
    QString current;
    // Asked before anything changes, since afterwards the replaced program could no longer be
    // found out.
    if (!m_defaults.queryDefault(kind.mimeTypes.first(), current, error))
        return error;
    const bool keepCurrent = !current.isEmpty() && !isZelvanoreDesktopId(current);
    bool done = false;
    switch (entry) {
    case 0:
        done = m_defaults.removeDefault(kind.mimeTypes, QString::fromLatin1(ZelvanoreDesktopId),
                                        error);
        break;
    case 1:
        // The desktop entry has to be in place before xdg-mime is told to use it; if that fails,
        // the current default is left alone.
        if (m_ensureEntry) {
            error = m_ensureEntry();
            if (!error.isEmpty())
                return error;
        }
        done =
            m_defaults.setDefault(QString::fromLatin1(ZelvanoreDesktopId), kind.mimeTypes, error);
        break;
    case 2: {
        // An id passed by the caller wins over the stored one.
        const QString previous =
            otherId.isEmpty() ? m_store.value(backupKey(kind.extension)).toString() : otherId;
        if (previous.isEmpty())
            return QStringLiteral("Für \"%1\" ist kein früheres Programm bekannt.")
                .arg(kind.extension);
        done = m_defaults.setDefault(previous, kind.mimeTypes, error);
        break;
    }
    default:
        return QStringLiteral("Unbekannte Auswahl %1.").arg(entry);
    }
    if (!done)
        return error;
    // The handler that was replaced stays restorable as entry 2.
    if (entry != 2 && keepCurrent) {
        // Reached only after a successful change, so a failed attempt does not overwrite the
        // stored program. When ours or nothing was the default, the older backup is kept.
        m_store.setValue(backupKey(kind.extension), current);
        m_store.sync();
    }
    return {};
}
