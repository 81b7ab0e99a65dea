// Tag reading over a large collection, an in-place text save and a rewrite of a 10 MB file.
// The files are made once into /tmp/zv-bench-tags with sox and lame and reused afterwards.
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/id3v2tag.h"
#include "metadata/readtags.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {
const QString kDir = QStringLiteral("/tmp/zv-bench-tags");
constexpr int kFiles = 10000;

bool run(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForStarted() && p.waitForFinished(120000) && p.exitCode() == 0;
}

QString filePath(int i) {
    return kDir + QStringLiteral("/lib/%1.mp3").arg(i, 5, 10, QLatin1Char('0'));
}

// One short tagged MP3, copied and retagged into kFiles files.
bool prepareCollection() {
    static bool ready = false;
    if (ready || QFile::exists(filePath(kFiles - 1)))
        return ready = true;
    QDir().mkpath(kDir + QStringLiteral("/lib"));
    const QString wav = kDir + QStringLiteral("/seed.wav");
    const QString seed = kDir + QStringLiteral("/seed.mp3");
    if (!run(QStringLiteral("sox"),
             {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("44100"),
              QStringLiteral("-c"), QStringLiteral("2"), wav, QStringLiteral("synth"),
              QStringLiteral("0.3"), QStringLiteral("sine"), QStringLiteral("440")}) ||
        !run(QStringLiteral("lame"),
             {QStringLiteral("--silent"), QStringLiteral("-b"), QStringLiteral("128"), wav, seed}))
        return false;
    TID3v2 v2;
    v2.SetTitle(QStringLiteral("Seed"));
    v2.SetArtist(QStringLiteral("Künstler"));
    v2.SetAlbum(QStringLiteral("Album"));
    if (!v2.SaveToFile(seed))
        return false;
    for (int i = 0; i < kFiles; ++i) {
        const QString path = filePath(i);
        QFile::remove(path);
        if (!QFile::copy(seed, path))
            return false;
        v2.SetTitle(QStringLiteral("Titel %1").arg(i));
        v2.SetTrack(quint16(i % 20 + 1));
        if (!v2.SaveToFile(path))
            return false;
    }
    return ready = true;
}

void BM_ReadTagsCollection(benchmark::State &state) {
    if (!prepareCollection()) {
        state.SkipWithError("could not make the files");
        return;
    }
    TID3v1 v1;
    TID3v2 v2;
    for (auto _ : state) {
        int tagged = 0;
        for (int i = 0; i < kFiles; ++i)
            tagged += ReadTags(filePath(i), false, v1, v2).TagKind == 2;
        if (tagged != kFiles)
            state.SkipWithError("a file was not read as tagged");
        benchmark::DoNotOptimize(tagged);
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_ReadTagsCollection)->Unit(benchmark::kMillisecond);

void BM_InPlaceTextSave(benchmark::State &state) {
    if (!prepareCollection()) {
        state.SkipWithError("could not make the files");
        return;
    }
    const QString path = kDir + QStringLiteral("/inplace.mp3");
    QFile::remove(path);
    QFile::copy(filePath(0), path);
    const qint64 size = QFileInfo(path).size();
    TID3v2 v2;
    v2.ReadFromFile(path);
    int n = 0;
    for (auto _ : state) {
        v2.SetTitle(QStringLiteral("Titel %1").arg(n++ % 100));
        if (!v2.SaveToFile(path))
            state.SkipWithError("save failed");
    }
    if (QFileInfo(path).size() != size)
        state.SkipWithError("the save was not in place");
}
BENCHMARK(BM_InPlaceTextSave)->Unit(benchmark::kMicrosecond);

void BM_Rewrite10MB(benchmark::State &state) {
    if (!prepareCollection()) {
        state.SkipWithError("could not make the files");
        return;
    }
    const QString path = kDir + QStringLiteral("/big.mp3");
    QFile seed(kDir + QStringLiteral("/seed.mp3"));
    if (!seed.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no seed");
        return;
    }
    const QByteArray audio = seed.readAll().mid(4096);
    QFile big(path);
    if (!big.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        state.SkipWithError("cannot write the big file");
        return;
    }
    while (big.size() < 10 * 1024 * 1024)
        big.write(audio);
    big.close();
    TID3v2Tag tag;
    tag.SetText(TID3v2FrameKind::Title, QStringLiteral("Groß"));
    tag.UsePadding = false; // always a full rewrite
    for (auto _ : state) {
        if (tag.WriteToFile(path) != 0)
            state.SkipWithError("rewrite failed");
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(BM_Rewrite10MB)->Unit(benchmark::kMillisecond);
} // namespace
