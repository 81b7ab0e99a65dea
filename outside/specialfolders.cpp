#include "outside/specialfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString located(QStandardPaths::StandardLocation location, const QString &fallback) {
    QString path = QStandardPaths::writableLocation(location);
    if (path.isEmpty())
        path = QDir::homePath() + QLatin1Char('/') + fallback;
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}
} // namespace

SpecialFolders SpecialFolders::fromSystem() {
    SpecialFolders f;
    f.documents = located(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
    f.music = located(QStandardPaths::MusicLocation, QStringLiteral("Music"));
    f.genericData = located(QStandardPaths::GenericDataLocation, QStringLiteral(".local/share"));
    return f;
}
