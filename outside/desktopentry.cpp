#include "outside/desktopentry.h"

#include "outside/atomicfile.h"
#include "outside/consoletool.h"
#include "outside/fileassociations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString entryComment =
    QStringLiteral("Encodieren, Rippen, Normalisieren, Konvertieren, Abspielen u.v.a.m");

QString dataHomeFromSystem() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

const QByteArray playlistMimePackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-zelvanore-playlist\">\n"
    "    <comment>Zelvanore-Wiedergabeliste</comment>\n"
    "    <comment xml:lang=\"de\">Zelvanore-Wiedergabeliste</comment>\n"
    "    <glob pattern=\"*.zvt\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

} // namespace

QString desktopExecArgument(const QString &argument) {
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    bool needsQuotes = argument.isEmpty();
    for (const QChar c : argument)
        needsQuotes = needsQuotes || reserved.contains(c);
    QString quoted;
    if (needsQuotes)
        quoted += QLatin1Char('"');
    for (const QChar c : argument) {
        if (needsQuotes && (c == QLatin1Char('"') || c == QLatin1Char('`') ||
                            c == QLatin1Char('$') || c == QLatin1Char('\\')))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%'); // a literal percent sign is not a field code
        quoted += c;
    }
    if (needsQuotes)
        quoted += QLatin1Char('"');
    // The value of the key is a string: its own escapes are undone before the quoting.
    QString value;
    for (const QChar c : quoted) {
        if (c == QLatin1Char('\\'))
            value += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            value += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            value += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            value += QStringLiteral("\\r");
        else
            value += c;
    }
    return value;
}

QByteArray desktopEntryText(const DesktopEntry &entry) {
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=Zelvanore\n");
    text += QStringLiteral("Comment=") + entryComment + QLatin1Char('\n');
    text +=
        QStringLiteral("Exec=") + desktopExecArgument(entry.programPath) + QStringLiteral(" %F\n");
    text += QStringLiteral("Icon=") + entry.iconName + QLatin1Char('\n');
    if (!entry.mimeTypes.isEmpty())
        text += QStringLiteral("MimeType=") + entry.mimeTypes.join(QLatin1Char(';')) +
                QStringLiteral(";\n");
    text += QStringLiteral("Categories=AudioVideo;Audio;\nTerminal=false\n");
    return text.toUtf8();
}

QString writeDesktopEntry(const QString &filePath, const DesktopEntry &entry, bool executable) {
    return writeDesktopFile(filePath, desktopEntryText(entry), executable);
}

QString writeDesktopFile(const QString &filePath, const QByteArray &text, bool executable) {
    if (!WriteFileAtomically(filePath, text))
        return QStringLiteral("\"%1\" konnte nicht geschrieben werden.")
            .arg(QDir::toNativeSeparators(filePath));
    if (executable) {
        QFile file(filePath);
        if (!file.setPermissions(file.permissions() | QFileDevice::ExeOwner))
            return QStringLiteral("\"%1\" konnte nicht ausführbar gemacht werden.")
                .arg(QDir::toNativeSeparators(filePath));
    }
    return {};
}

DesktopFolders DesktopFolders::fromSystem() {
    DesktopFolders folders;
    folders.dataHome = dataHomeFromSystem();
    folders.desktopFolder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return folders;
}

QString DesktopFolders::applicationsEntry() const {
    return dataHome + QStringLiteral("/applications/") + QLatin1String(ZelvanoreDesktopId);
}

QString DesktopFolders::desktopShortcut() const {
    return desktopFolder + QStringLiteral("/Zelvanore.desktop");
}

QString DesktopFolders::iconFile() const {
    return dataHome + QStringLiteral("/icons/hicolor/scalable/apps/zelvanore.svg");
}

QString DesktopFolders::mimePackage() const {
    return dataHome + QStringLiteral("/mime/packages/zelvanore.xml");
}

QString installDesktopIcon(const DesktopFolders &folders, const QString &iconSource) {
    QFile source(iconSource);
    if (!source.open(QIODevice::ReadOnly))
        return QStringLiteral("Das Symbol \"%1\" konnte nicht gelesen werden.").arg(iconSource);
    const QByteArray icon = source.readAll();
    QFile present(folders.iconFile());
    if (present.open(QIODevice::ReadOnly) && present.readAll() == icon)
        return {};
    if (!WriteFileAtomically(folders.iconFile(), icon))
        return QStringLiteral("\"%1\" konnte nicht geschrieben werden.")
            .arg(QDir::toNativeSeparators(folders.iconFile()));
    return {};
}

QString installPlaylistMimeType(const DesktopFolders &folders, int timeoutMs) {
    QFile present(folders.mimePackage());
    const bool current =
        present.open(QIODevice::ReadOnly) && present.readAll() == playlistMimePackage;
    present.close();
    if (!current && !WriteFileAtomically(folders.mimePackage(), playlistMimePackage))
        return QStringLiteral("\"%1\" konnte nicht geschrieben werden.")
            .arg(QDir::toNativeSeparators(folders.mimePackage()));
    if (current && QFileInfo::exists(folders.dataHome + QStringLiteral("/mime/mime.cache")))
        return {};
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    if (tool.isEmpty())
        return QStringLiteral("Das Programm \"update-mime-database\" ist nicht installiert "
                              "(Debian-Paket \"shared-mime-info\").");
    if (!RunChild(tool, {folders.dataHome + QStringLiteral("/mime")}, timeoutMs, true).ok)
        return QStringLiteral("Der Dateityp der Zelvanore-Wiedergabelisten konnte nicht "
                              "angemeldet werden (update-mime-database).");
    return {};
}

QString installApplicationEntry(const DesktopFolders &folders, const QString &programPath,
                                const QString &iconSource) {
    // Without its icon the entry still starts the program.
    installDesktopIcon(folders, iconSource);
    const QString typeError = installPlaylistMimeType(folders);
    if (!typeError.isEmpty())
        return typeError;
    return writeDesktopEntry(folders.applicationsEntry(),
                             DesktopEntry{programPath, associationMimeTypes()}, false);
}
