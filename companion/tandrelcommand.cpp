#include "companion/tandrelcommand.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Relative to where the file manager started the program; "." and ".." resolved.
QString absolute(const QString &path) {
    return path.isEmpty() ? path : QDir::cleanPath(QDir::current().absoluteFilePath(path));
}

} // namespace

TandrelCommand TandrelCommand::parse(const QStringList &arguments) {
    TandrelCommand c;
    const QString first = arguments.value(0);
    if (first == QLatin1String("-ZVT") || first == QLatin1String("-ZVTSubDir")) {
        c.action = first == QLatin1String("-ZVT") ? Action::Playlist : Action::PlaylistSubDirs;
        c.path = absolute(arguments.value(1));
        return c;
    }
    c.path = absolute(first);
    c.action = first.toUpper().endsWith(QLatin1String(".MP3")) ? Action::Decode : Action::Encode;
    return c;
}

QString TandrelCommand::outputPath() const {
    if (isPlaylist() || path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file; it is no extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString extension =
        action == Action::Decode ? QStringLiteral(".wav") : QStringLiteral(".mp3");
    return info.dir().filePath(base + extension);
}
