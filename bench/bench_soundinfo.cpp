// Reading the audio info of a few hundred files, as adding a folder to the file list does.
// The files are made once into /tmp/zv-bench-soundinfo (lame and ffmpeg) and reused.
#include "metadata/soundinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCopies = 300;
const QString kFolder = QStringLiteral("/tmp/zv-bench-soundinfo");

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(300000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString sine(const QString &name, const QStringList &codec) {
    const QString out = kFolder + QLatin1Char('/') + name;
    if (QFile::exists(out))
        return out;
    run(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                              "sine=frequency=440:duration=180", "-ac", "2"} +
                                      codec + QStringList{out});
    return out;
}

// The same 3-minute song copied under kCopies names, so every read opens a new file.
QStringList files(const QString &ext) {
    QDir().mkpath(kFolder);
    QString base;
    if (ext == QLatin1String("mp3")) {
        const QString wav = sine(QStringLiteral("base.wav"), {});
        base = kFolder + QStringLiteral("/base.mp3");
        if (!QFile::exists(base))
            run(QStringLiteral("lame"), {"--silent", "-V", "2", wav, base});
        QFile::remove(wav);
    } else if (ext == QLatin1String("ogg")) {
        base = sine(QStringLiteral("base.ogg"), {"-c:a", "libvorbis"});
    } else {
        base = sine(QStringLiteral("base.aac"), {"-c:a", "aac", "-f", "adts"});
    }
    QStringList list;
    for (int i = 0; i < kCopies; ++i) {
        const QString copy = kFolder + QStringLiteral("/%1-%2.%3").arg(ext).arg(i).arg(ext);
        if (!QFile::exists(copy))
            QFile::copy(base, copy);
        list << copy;
    }
    return list;
}

template <typename Record>
void readAll(benchmark::State &state, const QString &ext,
             void (*reader)(const QString &, Record &)) {
    const QStringList list = files(ext);
    Record record;
    for (auto _ : state) {
        for (const QString &path : list) {
            reader(path, record);
            if (record.Status != 0)
                state.SkipWithError("a file was not measured");
            benchmark::DoNotOptimize(record.Duration);
        }
    }
    state.SetItemsProcessed(state.iterations() * list.size());
}

void BM_ReadMp3Info(benchmark::State &state) {
    readAll<MPEGRecord>(state, QStringLiteral("mp3"), ReadMp3Info);
}
void BM_ReadOggInfo(benchmark::State &state) {
    readAll<TOGGRecord>(state, QStringLiteral("ogg"), ReadOggInfo);
}
void BM_ReadAacInfo(benchmark::State &state) {
    readAll<TMP4Record>(state, QStringLiteral("aac"), ReadAacInfo);
}

// A damaged 20 MB file made only of false frame headers: the search must read it once.
void BM_FalseSyncMp3(benchmark::State &state) {
    QDir().mkpath(kFolder);
    const QString path = kFolder + QStringLiteral("/false-syncs.mp3");
    if (!QFile::exists(path)) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(QByteArray("\xFF\xFB\x90\x00", 4).repeated(5 * 1024 * 1024)) < 0)
            state.SkipWithError("cannot write the file");
    }
    MPEGRecord record;
    for (auto _ : state) {
        ReadMp3Info(path, record);
        benchmark::DoNotOptimize(record.Duration);
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}

} // namespace

BENCHMARK(BM_FalseSyncMp3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadMp3Info)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadOggInfo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAacInfo)->Unit(benchmark::kMillisecond);
