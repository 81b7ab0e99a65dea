#pragma once

#include "encoding/job.h"
#include "metadata/readtags.h"
#include "outside/audiopcmsource.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct TTagsData;

// The ID3v2 record a conversion to MP3 writes from an Ogg stream's comments ("NAME=value"):
// ARTIST, ALBUM, TITLE, TRACKNUMBER (a number, 1 when it is none), GENRE, DATE and COMMENT,
// names compared without regard to case, at most 255 characters each; a later comment of a
// name wins. TagKind 0 when there are no comments (nothing is then written).
TTagRecord OggCommentTags(const QList<QByteArray> &comments);
// The record from a WMA file's attributes: artist, album, title, track (1 when no number),
// year, genre, comment, composer, copyright, link and encoder; always written.
TTagRecord WmaAttributeTags(const TTagsData &attributes);

// One file of a conversion: the source decoded into a WAV file written here, or fed to lame
// for an MP3. Self-contained (its own decoder, encoder and output), so several may run at
// once on different threads; the caller hears of it only through the callbacks, which run on
// the converting thread.
//
// The output is built in a temporary file beside it and renamed over the target at the end:
// a file that fails never leaves a cut-off output nor harms an older file of that name.
// A cancelled file is kept as far as it got (a WAV with sizes that fit its data, an MP3 as
// far as lame wrote it) but does not count as converted.
class TFileConversion {
public:
    enum class Outcome {
        Converted,
        Failed,    // this file only: the log says why; the batch goes on
        Cancelled, // the output stays as far as it got
        Stop,      // the whole batch ends (not an Ogg Vorbis stream, lame does not start)
    };

    struct Request {
        // One of the eight conversions, or a single file fed to lame: JobEncode (any sound
        // file the engine decodes, to MP3) or JobDecode (an MP3, switches "--decode").
        JobKind kind = JobOggToWav;
        QString source;
        QString output;
        QString lamePath; // MP3 only
        QString switches;
    };

    struct Callbacks {
        // Between two blocks: false once the user cancelled (waits while the job is held).
        std::function<bool()> proceed;
        // Lines for the job log, as they come.
        std::function<void(const QStringList &lines)> log;
        // After each block: the stream position and length in bytes, and the bytes of it.
        std::function<void(qint64 position, qint64 length, qint64 block)> progress;
        // An error box that ends the batch ("Keine gültige OGG-Vorbis Datei.\rAbbruch!").
        std::function<void(const QString &text)> showError;
    };

    struct Report {
        Outcome outcome = Outcome::Failed;
        QString stopMessage; // Stop: the message box's text
        // Converted: what the file's summary lines show.
        qint64 outputBytes = 0;
        int rate = 0;
        int channels = 0;
        double minutes = 0.0;
        bool tagged = false;
    };

    // Bytes the decoder delivers per block: big enough that the per-block costs vanish,
    // small enough that progress and cancel follow within a fraction of a second.
    static constexpr qint64 BlockBytes = 64 * 1024;

    // Converts the file; a converted one ends its log lines with its summary block
    // ("Dateigröße", "Spielzeit", "Samplingrate", "Kanäle").
    static Report run(const Request &request, const Callbacks &callbacks);
};
