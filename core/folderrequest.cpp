#include "core/folderrequest.h"

#include "core/folderscan.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"

#include <QDir>
#include <QFileInfo>

namespace {
QString notFound(const QString &folder) {
    return QStringLiteral("Ordner \"%1\" wurde nicht gefunden!").arg(folder);
}
bool isFolder(const QString &folder) {
    const QString path = OrdnerExpand(folder);
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}
} // namespace

QString OrdnerDialogTitle(const QString &requested) {
    return requested.isEmpty() ? QStringLiteral("Ordner suchen...") : requested;
}

QString OrdnerStartFolder(const QString &startText, const QString &documentsFolder) {
    const QStringList parts = startText.split(QLatin1Char(';'));
    const QString last = OrdnerExpand(parts.isEmpty() ? QString() : parts.last().trimmed());
    if (!last.isEmpty() && isFolder(last))
        return withTrailingSlash(QDir::cleanPath(last));
    return documentsFolder;
}

QString OrdnerExpand(const QString &folder) {
    const QString text = folder.trimmed();
    if (text == QLatin1String("~"))
        return QDir::homePath();
    if (text.startsWith(QLatin1String("~/")))
        return QDir::homePath() + text.mid(1);
    return text;
}

bool OrdnerAccept(const QString &fieldText, Prompter &prompter, QString &result) {
    result.clear();
    const QString text = fieldText.trimmed();
    const QStringList folders = SplitStartFolders(text);
    if (folders.isEmpty()) {
        prompter.showError(notFound(text));
        return false;
    }
    if (!text.contains(QLatin1Char(';'))) {
        const QString path = OrdnerExpand(text);
        if (QDir::isAbsolutePath(path) && !QFileInfo::exists(path) &&
            prompter.askYesNo(
                QStringLiteral("Ordner %1 existiert nicht! Soll er jetzt angelegt werden?")
                    .arg(text)) &&
            !QDir().mkpath(path)) {
            prompter.showError(
                QStringLiteral("Ordner \"%1\" kann nicht erzeugt werden!").arg(text));
            return false;
        }
    }
    QStringList expanded;
    for (const QString &folder : folders) {
        if (!isFolder(folder)) {
            prompter.showError(notFound(folder));
            return false;
        }
        expanded << OrdnerExpand(folder);
    }
    result =
        withTrailingSlash(text.contains(QLatin1Char('~')) ? expanded.join(QLatin1Char(';')) : text);
    return true;
}

QString OrdnerCreateSub(const QString &parent, const QString &name, Prompter &prompter) {
    const QString trimmed = name.trimmed();
    const bool validName = !trimmed.isEmpty() && !trimmed.contains(QLatin1Char('/')) &&
                           trimmed != QLatin1String(".") && trimmed != QLatin1String("..");
    const QString path = withTrailingSlash(parent) + trimmed;
    if (!validName || !QFileInfo(parent).isDir() || !QDir(parent).mkdir(trimmed)) {
        prompter.showError(QStringLiteral("Ordner \"%1\" kann nicht erzeugt werden!").arg(path));
        return QString();
    }
    return withTrailingSlash(path);
}

bool OrdnerFavoriteUsable(const QString &favorite, const TOrdnerMode &mode, Prompter &prompter) {
    if (!mode.multipleFolders() && favorite.contains(QLatin1Char(';'))) {
        prompter.showError(QStringLiteral(
            "In dieser Ordnerauswahl ist ein mehrfach angabe von Ordern nicht erlaubt!"));
        return false;
    }
    for (const QString &folder : SplitStartFolders(favorite)) {
        if (!isFolder(folder)) {
            prompter.showError(notFound(folder));
            return false;
        }
    }
    return true;
}

QString OrdnerFieldWithPick(const QString &fieldText, const QString &picked,
                            const TOrdnerMode &mode) {
    const QString folder = withTrailingSlash(picked);
    if (!mode.multipleFolders())
        return folder;
    const qsizetype semicolon = fieldText.lastIndexOf(QLatin1Char(';'));
    return semicolon < 0 ? folder : fieldText.left(semicolon + 1) + folder;
}
