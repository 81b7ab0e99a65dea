#include "encoding/job.h"
#include "core/bulogfile.h"

#include "core/prompter.h"
#include "metadata/soundfile.h"
#include "metadata/soundinfo.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <array>

namespace {

QString withSlash(const QString &folder) {
    return folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder
                                                                 : folder + QLatin1Char('/');
}

bool makesWav(JobKind kind) {
    return kind == JobOggToWav || kind == JobWmaToWav || kind == JobMp4ToWav ||
           kind == JobAacToWav || kind == JobDecode;
}

QString kindNameFor(JobKind kind) {
    switch (kind) {
    case JobOggToWav:
    case JobOggToMp3:
        return QStringLiteral("OGG");
    case JobWmaToWav:
    case JobWmaToMp3:
        return QStringLiteral("WMA");
    case JobMp4ToWav:
    case JobMp4ToMp3:
        return QStringLiteral("M4A");
    case JobAacToWav:
    case JobAacToMp3:
        return QStringLiteral("AAC");
    case JobEncode:
        return QStringLiteral("WAV");
    default:
        return QStringLiteral("MP3");
    }
}

struct InputInfo {
    quint8 status = InfoMeasured;
    quint32 samplerate = 0;
};

InputInfo readInputInfo(const QString &path) {
    InputInfo info;
    QuietPrompter quiet;
    const SoundKind kind = SoundFileKind(path);
    if (kind == WavFile) {
        TWAVRecord r;
        ReadWavInfo(path, r, quiet);
        info = {r.Status, r.Samplerate};
    } else if (kind == Mp3File) {
        MPEGRecord r;
        ReadMp3Info(path, r);
        info = {r.Status, r.Samplerate};
    } else {
        TCompressedRecord r;
        ReadCompressedInfo(kind, path, r, quiet);
        info = {r.Status, r.Samplerate};
    }
    // The engine reports a file it cannot open by leaving the sampling rate at 0.
    if (info.status == InfoMeasured && info.samplerate == 0)
        info.status = InfoNoValidHeader;
    return info;
}

} // namespace

QString OutputNameFor(const QString &input, JobKind kind, bool besideSource,
                      const QString &encodeFolder) {
    const QFileInfo in(input);
    QString output = besideSource ? input : withSlash(encodeFolder) + in.fileName();
    if (kind == JobReEncode)
        return output;
    const QString extension = makesWav(kind) ? QStringLiteral(".wav") : QStringLiteral(".mp3");
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = output.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        output.truncate(dot);
    return output + extension;
}

QString MirrorSourceFolder(const QString &output, const QString &input) {
    const QFileInfo out(output);
    QString sourceFolder = withSlash(QFileInfo(input).absolutePath());
    if (sourceFolder.startsWith(QLatin1Char('/')))
        sourceFolder.remove(0, 1); // the root, as a drive part would be dropped
    const QString folder = withSlash(out.path()) + sourceFolder;
    if (!QDir().mkpath(folder))
        return QString();
    return folder + out.fileName();
}

QString RecodeNameFor(const QString &output) {
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = output.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > slash ? output.left(dot) : output;
    return stem + QStringLiteral("_Recode.MP3");
}

QString JobLogFileName(const QString &logFolder, const QDateTime &when) {
    return LogFileNameFor(logFolder, QStringLiteral("Zelvanore_Encode_LogFile"), when);
}

bool SaveJobLog(const QString &fileName, const QStringList &lines) {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString &line : lines)
        file.write((line + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

int SliderBitrate(int position) {
    static constexpr std::array<int, 18> rates{8,  16,  24,  32,  40,  48,  56,  64,  80,
                                               96, 112, 128, 144, 160, 192, 224, 256, 320};
    return position >= 1 && position <= 18 ? rates[size_t(position - 1)] : 0;
}

bool IsJobInput(JobKind kind, const QString &path) {
    const SoundKind k = SoundFileKind(path);
    switch (kind) {
    case JobOggToWav:
    case JobOggToMp3:
        return k == OggFile;
    case JobWmaToWav:
    case JobWmaToMp3:
        return k == WmaFile;
    case JobMp4ToWav:
    case JobMp4ToMp3:
        return k == Mp4File || k == M4aFile;
    case JobAacToWav:
    case JobAacToMp3:
        return k == AacFile;
    case JobEncode:
        return k == WavFile;
    case JobDecode:
    case JobReEncode:
        return k == Mp3File;
    }
    return false;
}

bool Fill_With_Filter_To_WAVMP3List(JobKind kind, bool askOverwrite, const QStringList &paths,
                                    const JobListSettings &settings, Prompter &prompter,
                                    TJobList &jobList) {
    jobList.Clear();

    bool anyInput = false;
    for (const QString &path : paths) {
        if (IsJobInput(kind, path) && QFileInfo::exists(path)) {
            anyInput = true;
            break;
        }
    }
    if (!anyInput) {
        prompter.showError(QStringLiteral("Keine Dateien für diese Funktion gefunden!\rEs müssen "
                                          "*.%1-Dateien in der Liste enthalten sein!")
                               .arg(kindNameFor(kind)));
        return false;
    }

    const bool checkBitrate = kind == JobEncode && !settings.expertOrPreset &&
                              (settings.minSlider >= 15 || settings.maxSlider >= 15);
    bool overwriteAllowed = false;
    for (const QString &path : paths) {
        if (!QFileInfo::exists(path)) {
            prompter.showError(
                QStringLiteral("Datei \"%1\" nicht gefunden.\rDatei wird übersprungen.").arg(path));
            continue;
        }
        if (!IsJobInput(kind, path))
            continue;
        const InputInfo info = readInputInfo(path);
        if (info.status != InfoMeasured) {
            // lame would take such a file without complaint and write noise or nothing.
            prompter.showError(SoundInfoStatusText(info.status, path) +
                               QStringLiteral("\rDatei wird übersprungen."));
            continue;
        }

        if (askOverwrite && !overwriteAllowed) {
            QString output =
                OutputNameFor(path, kind, settings.besideSource, settings.encodeFolder);
            if (settings.subFolder) {
                const QString mirrored = MirrorSourceFolder(output, path);
                if (!mirrored.isEmpty())
                    output = mirrored;
            }
            if (QFileInfo::exists(output)) {
                if (!prompter.askYesNo(QStringLiteral("\"") + output +
                                       QStringLiteral("\" ist schon vorhanden!\rSollen ALLE schon "
                                                      "vorhanden Dateien überschrieben werden?"))) {
                    jobList.Clear();
                    return false;
                }
                overwriteAllowed = true;
            }
        }

        jobList.paths << path;
        jobList.total += QFileInfo(path).size() / 1000;

        if (checkBitrate && info.samplerate < 32000) {
            const int rate =
                SliderBitrate(settings.minSlider >= 15 ? settings.minSlider : settings.maxSlider);
            prompter.showError(
                QStringLiteral("In den [Optionen] wurde %1 kbps gewählt.\rLame unterstützt das ab "
                               "einer Samplingrate von 32.000 Hz, das erfüllt die Datei \"%2\" "
                               "nicht!\r\rLöschen Sie die Datei aus der Liste oder stellen Sie auf "
                               "maximal 160 kbps!\rEncoding wird abgebrochen.")
                    .arg(QString::number(rate), path));
            jobList.Clear();
            return false;
        }
    }
    return !jobList.paths.isEmpty();
}
