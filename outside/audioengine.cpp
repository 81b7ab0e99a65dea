/*
 * Bridges callers to the decoding module: the first request constructs the loader, and file
 * opening and frame counting then go through the engine it yields.
 */
#include "outside/audioengine.h"

#include "outside/audiolength.h"
#include "outside/programmodule.h"

namespace {

const ProgramModule &module() {
    // Static local: built on the first call, once even when threads race.
    static const ProgramModule loaded(AudioEngineModuleName, AudioEngineEntryPoint);
    return loaded;
}

} // namespace

AudioEngine *audioEngine() {
    return module().object<AudioEngine>();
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
