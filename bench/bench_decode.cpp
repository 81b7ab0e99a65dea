// Decoding speed of the audio engine against the ffmpeg command line on the same files:
// ten minutes of each compressed kind, made once into /tmp by ffmpeg.

#include "outside/audiodecoder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <vector>

namespace {

const QString Folder = QStringLiteral("/tmp/zv-bench-decode");

struct Kind {
    const char *file;
    QStringList codec;
};

const std::vector<Kind> &kinds() {
    static const std::vector<Kind> k = {
        {"long.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"long.ogg", {"-c:a", "libvorbis", "-q:a", "5"}},
        {"long.wma", {"-c:a", "wmav2", "-b:a", "128k"}},
        {"long.aac", {"-c:a", "aac", "-b:a", "160k", "-f", "adts"}},
        {"long.m4a", {"-c:a", "aac", "-b:a", "160k"}},
    };
    return k;
}

QString pathOf(const Kind &k) {
    return Folder + QLatin1Char('/') + QLatin1String(k.file);
}

// Ten minutes of a chord with some noise, so the encoders have real work.
bool makeFile(const Kind &k) {
    if (QFileInfo(pathOf(k)).size() > 0)
        return true;
    QDir().mkpath(Folder);
    QStringList args{"-v", "error", "-y", "-f", "lavfi", "-i",
                     "aevalsrc=0.3*sin(440*2*PI*t)+0.2*sin(554*2*PI*t)+0.05*(random(0)-0.5)|"
                     "0.3*sin(330*2*PI*t)+0.2*sin(660*2*PI*t)+0.05*(random(1)-0.5):s=44100:d=600"};
    args << k.codec << pathOf(k);
    QProcess p;
    p.start("ffmpeg", args);
    return p.waitForFinished(-1) && p.exitCode() == 0;
}

void engineDecode(benchmark::State &state, const Kind &k) {
    if (!makeFile(k)) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    qint64 bytes = 0;
    std::vector<char> buffer(1240000);
    for (auto _ : state) {
        int error = 0;
        auto dec = AudioDecoder::open(pathOf(k), &error);
        if (!dec) {
            state.SkipWithError("engine cannot open the file");
            return;
        }
        benchmark::DoNotOptimize(dec->lengthBytes()); // the callers ask for it first
        qint64 n;
        while ((n = dec->read(buffer.data(), qint64(buffer.size()))) > 0)
            bytes += n;
    }
    state.SetBytesProcessed(bytes);
}

void ffmpegDecode(benchmark::State &state, const Kind &k) {
    if (!makeFile(k)) {
        state.SkipWithError("ffmpeg could not make the file");
        return;
    }
    qint64 bytes = 0;
    for (auto _ : state) {
        QProcess p;
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start("ffmpeg", {"-v", "error", "-i", pathOf(k), "-f", "s16le", "-"});
        while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
            p.waitForReadyRead(100);
            bytes += p.readAllStandardOutput().size();
        }
    }
    state.SetBytesProcessed(bytes);
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv); // QProcess wants an application object
    for (const Kind &k : kinds()) {
        benchmark::RegisterBenchmark((std::string("engine/") + k.file).c_str(), engineDecode, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime() // the ffmpeg child's work is not in our CPU time
            ->Iterations(3);
        benchmark::RegisterBenchmark((std::string("ffmpeg-cli/") + k.file).c_str(), ffmpegDecode, k)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime() // the ffmpeg child's work is not in our CPU time
            ->Iterations(3);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
