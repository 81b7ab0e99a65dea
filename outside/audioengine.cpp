#include "outside/audioengine.h"

#include "outside/audiolength.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace {

struct LoadedEngine {
    // Destroying a QLibrary leaves its library loaded: decoders the module made live on.
    std::unique_ptr<QLibrary> library;
    AudioEngine *engine = nullptr;
    QString error;
};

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

LoadedEngine load() {
    using Entry = AudioEngine *(*)();
    LoadedEngine result;
    QStringList tried;
    for (const QString &folder : moduleFolders()) {
        const QString path = QDir(folder).filePath(QLatin1String(AudioEngineModuleName));
        if (!QFileInfo(path).isFile()) {
            tried << path;
            continue;
        }
        result.library = std::make_unique<QLibrary>(path);
        result.library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto entry = reinterpret_cast<Entry>(result.library->resolve(AudioEngineEntryPoint));
        if (entry && (result.engine = entry()))
            return result;
        tried << path + QStringLiteral(": ") + result.library->errorString();
        result.library.reset();
    }
    result.error = tried.join(QLatin1Char('\n'));
    return result;
}

const LoadedEngine &loaded() {
    static const LoadedEngine engine = load();
    return engine;
}

} // namespace

AudioEngine *audioEngine() {
    return loaded().engine;
}

QString audioEngineLoadError() {
    return loaded().error;
}

std::unique_ptr<AudioDecoder> AudioDecoder::open(const QString &path, int *error) {
    AudioEngine *engine = audioEngine();
    if (!engine) {
        if (error)
            *error = AudioError::Init;
        return nullptr;
    }
    return engine->openDecoder(path, error);
}

qint64 audioCountSampleFrames(const QString &path, int rate) {
    AudioEngine *engine = audioEngine();
    return engine ? engine->countSampleFrames(path, rate) : -1;
}
