#include "outside/programmodule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

QStringList moduleFolders() {
    const QString chosen = qEnvironmentVariable("ZELVANORE_MODULE_DIR");
    if (!chosen.isEmpty())
        return {chosen};
    QStringList folders;
    if (QCoreApplication::instance())
        folders << QCoreApplication::applicationDirPath();
    folders << QStringLiteral(ZV_MODULE_DIR);
    folders.removeDuplicates();
    return folders;
}

} // namespace

ProgramModule::ProgramModule(const char *fileName, const char *entryPoint) {
    QStringList tried;
    for (const QString &folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(QLatin1String(fileName));
        if (!QFileInfo(path).isFile()) {
            tried << path;
            continue;
        }
        m_library = std::make_unique<QLibrary>(path);
        m_library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        if ((m_entry = m_library->resolve(entryPoint)))
            return;
        tried << path + QStringLiteral(": ") + m_library->errorString();
        m_library.reset();
    }
    m_error = tried.join(QLatin1Char('\n'));
}
