#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Prompter;

// What a batch job makes of its inputs.
enum JobKind : quint8 {
    JobOggToWav = 0,
    JobOggToMp3 = 1,
    JobWmaToWav = 2,
    JobWmaToMp3 = 3,
    JobMp4ToWav = 4,
    JobMp4ToMp3 = 5,
    JobAacToWav = 6,
    JobAacToMp3 = 7,
    JobEncode = 8,   // WAV/AIFF → MP3
    JobDecode = 9,   // MP3 → WAV
    JobReEncode = 10 // MP3 → MP3
};

// The job list: built with the input paths; while the job runs each entry is replaced by
// its output path when that file starts. `total` is the sum of the inputs' kilobytes.
struct TJobList {
    QStringList paths;
    qint64 total = 0;
    void Clear() {
        paths.clear();
        total = 0;
    }
};

// Output path of `input`: beside the source when `besideSource`, else `encodeFolder` +
// the input's file name; ".wav" for kinds 0, 2, 4, 6 and 9, unchanged for 10, else ".mp3".
QString OutputNameFor(const QString &input, JobKind kind, bool besideSource,
                      const QString &encodeFolder);

// `output`'s folder + the input's folder without its root "/" + `output`'s file name; the
// folder is created with its parents. Empty when it cannot be created.
QString MirrorSourceFolder(const QString &output, const QString &input);

// A re-encode output that already exists: "name_Recode.MP3" beside it.
QString RecodeNameFor(const QString &output);

// The job log: logFolder + "Zelvanore_Encode_LogFile_dd.MM.yyyy_HH.mm.ss.log".
QString JobLogFileName(const QString &logFolder, const QDateTime &when);
// Writes the log lines (UTF-8, one a line) through a temporary file; false on failure.
bool SaveJobLog(const QString &fileName, const QStringList &lines);

// What the job list builder needs of the settings.
struct JobListSettings {
    bool besideSource = false; // UseEAOrdner
    bool subFolder = false;    // cb_EncodeCreateSubordner
    QString encodeFolder;
    int minSlider = 10; // bitrate sliders, 1..18
    int maxSlider = 18;
    bool expertOrPreset = false; // expert switches or a preset fix the bitrate themselves
};

// The bitrate (kbit/s) of a slider position 1..18; 0 outside.
int SliderBitrate(int position);

// Builds the job list of `kind` from `paths` (all rows, or the marked ones), reading
// each input's info first so that a file lame cannot read is reported, not encoded.
// Messages and the overwrite question go through `prompter`. True when the job may run.
bool Fill_With_Filter_To_WAVMP3List(JobKind kind, bool askOverwrite, const QStringList &paths,
                                    const JobListSettings &settings, Prompter &prompter,
                                    TJobList &jobList);

// Whether a path is an input of `kind` (by its extension).
bool IsJobInput(JobKind kind, const QString &path);
