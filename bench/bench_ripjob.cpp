// The rip job against the cheapest ways to the same WAV: a 10-minute CUE/BIN image ripped to
// WAV through TRipJob (reader, progress, temporary file and rename, sync), a plain copy of the
// BIN's bytes, and ffmpeg reading the BIN as raw 16-bit stereo. The rip should stay close to
// the copy and well ahead of ffmpeg; bytes per second are the BIN's bytes.

#include "cd/ripjob.h"
#include "outside/cddisc.h"

#include "qtbenchmain.h"
#include "silentprompter.h"
#include "support/cdimagefixtures.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString Folder = QStringLiteral("/tmp/zv-bench-ripjob");
constexpr int Sectors = 10 * 60 * 75;

QString cuePath() {
    return Folder + QStringLiteral("/cd.cue");
}
QString binPath() {
    return Folder + QStringLiteral("/cd.bin");
}
qint64 binBytes() {
    return qint64(Sectors) * CdSectorBytes;
}

// One track of ten minutes, written once and kept between runs.
bool makeImage() {
    if (QFileInfo(binPath()).size() == binBytes())
        return true;
    CdImageFixtures::Disc d;
    d.tracks = {{Sectors, 440, true, 0, QStringLiteral("Lang"), {}}};
    return !CdImageFixtures::writeImage(Folder, QStringLiteral("cd"), d).isEmpty();
}

void BM_RipJob(benchmark::State &state) {
    if (!makeImage()) {
        state.SkipWithError("the image could not be written");
        return;
    }
    int error = 0;
    auto disc = CdDisc::open(cuePath(), &error);
    if (!disc) {
        state.SkipWithError("the image could not be opened");
        return;
    }
    SilentPrompter prompter;
    TRipSettings s;
    s.kind = RipOnly;
    s.ripFolder = Folder + QStringLiteral("/out/");
    const QList<TRipRow> rows{{QStringLiteral("Lang.wav"), binBytes() / 1000, true, 0}};
    for (auto _ : state) {
        TRipJob job(*disc, rows, s, TDiscTags(), prompter);
        QEventLoop loop;
        QObject::connect(&job, &BackgroundJob::finished, &loop, &QEventLoop::quit);
        job.start();
        loop.exec();
        if (job.result().rippedFiles.size() != 1)
            state.SkipWithError("the rip did not produce its file");
    }
    state.SetBytesProcessed(state.iterations() * binBytes());
}

void BM_PlainCopy(benchmark::State &state) {
    if (!makeImage()) {
        state.SkipWithError("the image could not be written");
        return;
    }
    const QString target = Folder + QStringLiteral("/copy.bin");
    for (auto _ : state) {
        QFile::remove(target);
        if (!QFile::copy(binPath(), target))
            state.SkipWithError("copy failed");
    }
    state.SetBytesProcessed(state.iterations() * binBytes());
}

void BM_Ffmpeg(benchmark::State &state) {
    if (!makeImage()) {
        state.SkipWithError("the image could not be written");
        return;
    }
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("ffmpeg"),
                {"-v", "error", "-y", "-f", "s16le", "-ar", "44100", "-ac", "2", "-i", binPath(),
                 Folder + QStringLiteral("/ffmpeg.wav")});
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            state.SkipWithError("ffmpeg failed or is missing");
    }
    state.SetBytesProcessed(state.iterations() * binBytes());
}

} // namespace

BENCHMARK(BM_RipJob)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Ffmpeg)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

ZV_QT_BENCHMARK_MAIN()
