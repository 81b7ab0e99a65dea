#include "cd/ripjob.h"

#include "cd/accuraterip.h"
#include "cd/cdrominfo.h"
#include "core/basserrortext.h"
#include "core/cleanfilename.h"
#include "core/filewriteerror.h"
#include "core/prompter.h"
#include "core/writablefolder.h"
#include "encoding/encodejob.h"
#include "encoding/jobstart.h"
#include "encoding/lameinvocation.h"
#include "encoding/profile.h"
#include "encoding/prozessvar.h"
#include "metadata/coverfiles.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/replacefile.h"
#include "outside/audioencoderfeed.h"
#include "outside/audiowavheader.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <cstring>
#include <optional>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>

#include <memory>

// Any value other than RipOnly and RipToList gets the MP3 caption.
QString RipKindCaption(int kind) {
    switch (kind) {
    case RipOnly:
        return QStringLiteral("Nur Rippen");
    case RipToList:
        return QStringLiteral("Rippen zu Liste");
    default:
        return QStringLiteral("Rippen zu MP3");
    }
}

// A direct rip to MP3 gives "Audio-CD <Direct Rippen zu MP3> ", with the blank after the bracket
// left standing. With one-file on, "Direct " is left out even when the direct option is set,
// because a one-file rip writes a WAV.
QString RipWindowCaption(const TRipSettings &settings) {
    QString caption = QStringLiteral("Audio-CD <");
    if (settings.direct && !settings.oneFile)
        caption += QStringLiteral("Direct ");
    caption += RipKindCaption(settings.kind) + QStringLiteral("> ");
    if (settings.oneFile)
        caption += QStringLiteral("als komplettes File!");
    return caption.remove(QLatin1Char('&'));
}

// The steps build on each other: extension first, then cleaning, then underscores, so blanks that
// cleaning leaves are replaced too. With direct and underline on, "01 Song.wav" becomes
// "01_Song.mp3".
QString RipFileName(const TRipSettings &settings, const QString &fileCell, int tickedCount) {
    QString name = settings.oneFile
                       ? QStringLiteral("Komplett_Track 1 - Track %1.wav").arg(tickedCount)
                       : fileCell;
    if (settings.direct && !settings.oneFile) {
        // The last dot counts, so "Mr. X.wav" turns into "Mr. X.mp3". A dot at position 0 is not
        // taken as the start of an extension: ".wav" would become ".wav.mp3".
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        name = (dot > 0 ? name.left(dot) : name) + QStringLiteral(".mp3");
    }
    name = CleanFileName(name);
    if (settings.underline)
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

TRipSettings RipSettingsFor(const TSettingsRecord::Options &o, const TProfil &profil,
                            const TLameInstallation &lame, const TOrdnerVerwaltung &folders,
                            const TCDROMInfo &info) {
    TRipSettings s;
    s.kind = o.afterRipWork;
    s.direct = o.directRipandEncode;
    s.oneFile = o.ripCDToOneFile;
    s.noGap = o.ripCDNoGap;
    s.underline = o.filenameWithUnderline;
    s.beginCut = profil.cut.EnabledBeginCut;
    s.beginCutSeconds = profil.cut.BeginCutSek;
    s.endCut = profil.cut.EnabledEndCut;
    s.endCutSeconds = profil.cut.EndCutSek;
    s.read.retry = o.cdErrorReady;
    s.read.retries = o.cdErrorReadCount;
    s.read.autoSpeed = o.cdErrorAutoSpeed;
    s.lockTray = info.CanLock;
    s.ripFolder = info.RipFolder;
    // The direct rip runs lame with the switches and tag rule of an encode job.
    const TEncodeJobSettings encode =
        EncodeJobSettingsFor(JobEncode, profil, lame, o, false, folders);
    s.lamePath = encode.lamePath;
    s.switches = encode.switches;
    s.noHeaderWrite = encode.noHeaderWrite;
    // Passed on as it comes; the Worker's constructor brings it into the range 1 to 32.
    s.encoderCount = encode.encoderCount;
    return s;
}

bool RipReadsWholeTracks(const TRipSettings &settings) {
    return !settings.oneFile && !settings.noGap && !settings.beginCut && !settings.endCut;
}

TDiscTags RipDiscTags(const TCDROMInfo &info) {
    TDiscTags tags;
    tags.Artist = info.Artist;
    tags.Album = info.Album;
    tags.Year = info.Year;
    tags.Genre = info.Genre;
    tags.Titles = info.Titles;
    tags.TrackNumbers = info.TrackNumbers;
    tags.Comments = info.Comments;
    tags.Cover = info.Cover;
    return tags;
}

// Takes back the three per-track lists, the ones trackEnded reorders. Artist, album, year and
// genre hold for the whole disc and stay as the record has them.
void TakeRipDiscTags(TCDROMInfo &info, const TDiscTags &tags) {
    info.Titles = tags.Titles;
    info.TrackNumbers = tags.TrackNumbers;
    info.Comments = tags.Comments;
}

// --- the work ------------------------------------------------------------------------------

namespace {

// How one output ended.
enum class TrackEnd {
    // After reading, this is provisional in the direct mode: finishTrack can still turn it into
    // Cancelled or Fatal once lame's result or the commit is known.
    Done,
    Skipped,   // the overwrite question's "Überspringen": the old file counts as ripped
    Failed,    // this track only: its message was shown, the rip goes on
    Cancelled, // the user's cancel: the file is gone
    Fatal,     // lame or the disk gave up: its message was shown, the rip ends as cancelled
};

constexpr auto FatalRipText = "Es ist ein fehler beim Rippen aufgetreten!\rProzess wird beendet.";

// Both values go into one arg() call, so a "%2" inside the path is not mistaken for the second
// placeholder.
QString writeErrorText(const QString &path, int error) {
    return QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\r%2\r"
                          "Prozess wird beendet.")
        .arg(path, FileWriteErrorText(error, path));
}

// What the PCM of all tracks still waiting for their lame may take together: a disc read
// faster than lame encodes waits here instead of filling the memory.
struct PcmPool {
    // 268435456 bytes, which at the 176400 bytes per second of CD audio is about 25 minutes of
    // sound.
    static constexpr qint64 Limit = 256 * 1024 * 1024;
    // One mutex and one condition serve every queue of the rip, because a block taken by one
    // track's lame can make room for another track's push. The waiters wait for different things,
    // hence notify_all throughout: notify_one could wake a thread that has nothing to do.
    std::mutex mutex;
    std::condition_variable changed;
    // Equals the sum of m_held over the queues using the pool; whoever changes one must change the
    // other under the same lock.
    qint64 buffered = 0;
};

// One track's PCM on its way from the disc reader to the track's lame: the source the
// encoder feed reads from on the encoder's thread.
class TrackPcmQueue final : public AudioPcmSource {
public:
    TrackPcmQueue(PcmPool &pool, const AudioChannelInfo &info, qint64 length)
        : m_pool(pool), m_info(info), m_length(length) {}
    // Gives back what is still held; otherwise the pool would stay charged with bytes nobody can
    // read.
    ~TrackPcmQueue() override { drop(); }

    AudioChannelInfo info() const override { return m_info; }
    // The length before the begin and end cuts. With cuts on, fewer bytes arrive, so the end of
    // the data is told by close() and not by counting up to this.
    qint64 lengthBytes() override { return m_length; }
    int errorGetCode() const override { return aborted() ? AudioError::Unknown : AudioError::Ok; }

    // The encoder's side: waits for PCM; 0 once the track is read to its end, -1 when its
    // rest will not come.
    qint64 read(char *buffer, qint64 maxBytes) override {
        std::unique_lock lock(m_pool.mutex);
        // An abort wins over blocks still buffered, while a closed queue first hands out its
        // remaining blocks and then returns 0.
        m_pool.changed.wait(lock, [this] { return !m_blocks.empty() || m_closed || m_aborted; });
        if (m_aborted)
            return -1;
        qint64 got = 0;
        // Reads need not match the blocks. With blocks of 176400 bytes and reads of 65536, the
        // third read takes the last 45328 bytes of the first block and goes on into the next one
        // if it is there. When the queue holds less than asked for, the call returns the smaller
        // amount without waiting for more.
        while (got < maxBytes && !m_blocks.empty()) {
            const QByteArray &front = m_blocks.front();
            const qint64 n = qMin<qint64>(maxBytes - got, front.size() - m_offset);
            memcpy(buffer + got, front.constData() + m_offset, size_t(n));
            got += n;
            m_offset += n;
            if (m_offset == front.size()) {
                m_blocks.pop_front();
                m_offset = 0;
            }
        }
        m_held -= got;
        m_pool.buffered -= got;
        // Wakes the reader, which may be waiting in push for room in the pool.
        m_pool.changed.notify_all();
        return got;
    }

    // The reader's side. False once the encoder takes no more (lame did not start or died).
    bool push(const QByteArray &pcm) {
        std::unique_lock lock(m_pool.mutex);
        // A queue that holds nothing may always take a block: the pool is then held by
        // tracks whose lames are working it off.
        m_pool.changed.wait(lock, [this, &pcm] {
            // Because an empty queue is let through, the pool can exceed Limit by a block.
            // Watching m_gone releases the reader when the encoder ends while the pool is full.
            return m_gone || m_held == 0 || m_pool.buffered + pcm.size() <= PcmPool::Limit;
        });
        if (m_gone)
            return false;
        // A copy: the reader's block is read into again.
        m_blocks.emplace_back(pcm.constData(), pcm.size());
        m_held += pcm.size();
        m_pool.buffered += pcm.size();
        m_pool.changed.notify_all();
        return true;
    }
    // The track is read to its end.
    void close() { setFlag(m_closed); }
    // The rest of the track will not come: the encoder stops its lame.
    void abort() { setFlag(m_aborted); }
    // The encoder has ended and reads no more.
    void encoderGone() {
        // The flag has to be set before the blocks are dropped: from then on push refuses, so the
        // emptied queue stays empty and charges the pool with nothing more.
        setFlag(m_gone);
        drop();
    }
    // Takes the pool's mutex, which is not recursive, so it must not be called from code that
    // already holds it.
    bool aborted() const {
        std::lock_guard lock(m_pool.mutex);
        return m_aborted;
    }

private:
    // The flag changes under the mutex so that a thread which has just tested its wait condition,
    // but is not yet asleep, cannot miss the notification.
    void setFlag(bool &flag) {
        {
            std::lock_guard lock(m_pool.mutex);
            flag = true;
        }
        m_pool.changed.notify_all();
    }
    // May run twice, from encoderGone and from the destructor: m_held is 0 after the first run, so
    // the second takes nothing from the pool.
    void drop() {
        {
            std::lock_guard lock(m_pool.mutex);
            m_pool.buffered -= m_held;
            m_held = 0;
            m_blocks.clear();
        }
        m_pool.changed.notify_all();
    }

    // Held by reference: the pool must outlive each queue.
    PcmPool &m_pool;
    const AudioChannelInfo m_info;
    const qint64 m_length;
    std::deque<QByteArray> m_blocks; // guarded by the pool's mutex, as are the fields below
    qint64 m_offset = 0;             // into the first block
    qint64 m_held = 0;
    bool m_closed = false;
    bool m_aborted = false;
    bool m_gone = false;
};

// One track's lame, fed from its queue on a thread of its own (a QProcess belongs to the
// thread that made it). Pause and cancel reach it through the job's control.
class TrackEncoder {
public:
    enum class End { Done, Failed, Cancelled };

    TrackEncoder(PcmPool &pool, const AudioChannelInfo &info, qint64 length,
                 WorkerJob::Control &control)
        : m_queue(pool, info, length), m_control(control) {}
    // The thread works on this object's members, so it must have ended before they are destroyed.
    // The abort wakes it if it waits for PCM; without it the wait could last for ever on a queue
    // that was never closed.
    ~TrackEncoder() {
        if (m_thread) {
            m_queue.abort();
            m_thread->wait();
        }
    }

    // Starts lame on the encoder's thread; false when it could not be started.
    bool start(const QString &program, const QStringList &arguments) {
        // Program and arguments are captured by value, because the thread goes on running after
        // start has returned.
        m_thread.reset(QThread::create([this, program, arguments] { run(program, arguments); }));
        m_thread->start();
        std::unique_lock lock(m_mutex);
        // The predicate covers a thread that reports before this wait begins. On a failed start,
        // run still goes on to mark the queue as gone, and wait() then gives Failed.
        m_changed.wait(lock, [this] { return m_startKnown; });
        return m_started;
    }
    TrackPcmQueue &queue() { return m_queue; }
    // Polled by finishTracks without a lock, hence the atomic.
    bool ended() const { return m_ended.load(); }
    // Needs a start() before it, since the thread is made there. m_end is read without a lock,
    // which holds because the thread that wrote it has been joined.
    End wait() {
        m_thread->wait();
        return m_end;
    }

private:
    void run(const QString &program, const QStringList &arguments) {
        // Created here and not as a member, so that lame's process belongs to the thread that
        // feeds it.
        AudioEncoderFeed feed(m_queue);
        const bool started = feed.start(program, arguments);
        {
            std::lock_guard lock(m_mutex);
            m_started = started;
            m_startKnown = true;
        }
        m_changed.notify_all();
        m_end = started ? encode(feed) : End::Failed;
        m_queue.encoderGone();
        // Set last, so that whoever sees it finds the result stored and the queue released, and
        // wait() has next to nothing left to wait for.
        m_ended = true;
    }
    End encode(AudioEncoderFeed &feed) {
        for (;;) {
            // Tested before each block, so a pause or cancel takes effect within 64 KiB of PCM,
            // unless the thread is waiting in the queue at that moment.
            if (!m_control.proceed()) {
                feed.stop();
                return End::Cancelled;
            }
            const qint64 fed = feed.feedBlock(64 * 1024);
            // Zero means that the queue was closed and has been read empty; whether the track is
            // good then depends on how lame finishes.
            if (fed == 0)
                return feed.finish() ? End::Done : End::Failed;
            // A negative result has two causes: the rip gave up the track, which counts as
            // cancelled, or the feeding itself failed. The queue's abort flag tells them apart.
            if (fed < 0)
                return m_queue.aborted() ? End::Cancelled : End::Failed;
        }
    }

    TrackPcmQueue m_queue;
    WorkerJob::Control &m_control;
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_startKnown = false;
    bool m_started = false;
    End m_end = End::Failed;
    std::atomic_bool m_ended{false};
};

// A track read from the disc, waiting for its turn to be finished.
// A track read `offset` bytes later or earlier than its own start: `lead` in front (the
// previous track's end), then the track's reader from where it stands, at most
// `fromReader` bytes, then `tail` (the next track's start).
class ShiftedRead {
public:
    ShiftedRead(CdTrackReader &reader, QByteArray lead, qint64 fromReader, QByteArray tail)
        : m_reader(reader), m_lead(std::move(lead)), m_left(fromReader), m_tail(std::move(tail)) {}
    qint64 read(char *out, qint64 max) {
        if (m_leadAt < m_lead.size())
            return take(m_lead, m_leadAt, out, max);
        if (m_left > 0) {
            const qint64 got = m_reader.read(out, qMin(max, m_left));
            if (got > 0)
                m_left -= got;
            return got;
        }
        return take(m_tail, m_tailAt, out, max);
    }

private:
    static qint64 take(const QByteArray &from, qint64 &at, char *out, qint64 max) {
        const qint64 n = qMin(max, from.size() - at);
        std::memcpy(out, from.constData() + at, size_t(n));
        at += n;
        return n;
    }

    CdTrackReader &m_reader;
    QByteArray m_lead;
    qint64 m_leadAt = 0;
    qint64 m_left;
    QByteArray m_tail;
    qint64 m_tailAt = 0;
};

struct ReadTrack {
    int row = 0;
    QString path;
    TrackEnd end = TrackEnd::Done; // as far as the reading knows
    QString message;               // shown when it is finished
    std::unique_ptr<TReplaceFile> file;
    std::unique_ptr<TrackEncoder> encoder; // the direct mode
    std::optional<TRipChecksum> checksum;  // of a track read whole
};

} // namespace

class TRipJob::Worker {
public:
    Worker(TRipJob &job, Control &control)
        : m_job(job), m_control(control), m_disc(job.m_disc), m_rows(job.m_rows),
          m_settings(job.m_settings), m_tags(job.m_tags),
          m_encoders(m_settings.direct && !m_settings.oneFile
                         ? qBound(1, m_settings.encoderCount, 32)
                         : 1) {
        // With one-file on, direct is switched off here, so the rest of the Worker may test
        // m_settings.direct alone.
        m_settings.direct = m_settings.direct && !m_settings.oneFile;
        m_toc = m_disc.toc();
    }

    void run();

private:
    // Reads a track into its WAV file or its lame; finishTrack completes it in rip order.
    ReadTrack readTrack(int row, const QString &path);
    TrackEnd finishTrack(ReadTrack &track);
    // Finishes the tracks read, in rip order, until at most `keep` are left (those whose
    // lame has ended go too); false once the rip ends (a cancel or a fatal error).
    bool finishTracks(qsizetype keep);
    // What a track's end adds to the rip: the ripped list, the texts, its item.
    void trackEnded(int row, const QString &path, TrackEnd end);
    TrackEnd ripStream(const QString &path, int count);
    // The bytes of a track to rip: its length, without the next track's pause with no-gap.
    qint64 ripLength(int tocIndex, qint64 length) const;
    // Null with the message in `failure`.
    std::unique_ptr<CdTrackReader> openTrack(int row, QString *failure);
    // `bytes` of the audio beside track `tocIndex`: the end of the one before or the start
    // of the one after; silence where no audio track is. False when it cannot be read.
    bool neighbourBytes(int tocIndex, bool before, qint64 bytes, QByteArray &out);
    // Why a track ended early: the drive's read error, or too few bytes.
    QString readErrorText(int row, const CdTrackReader &reader, qint64 done, qint64 length) const;

    // Questions and boxes on the owning thread; the work waits for them.
    void showError(const QString &text);
    quint32 askOverwrite(const QString &path);

    // CDRipperProgress with the bytes of the current track read so far.
    void progress(qint64 position);
    // The display is captured by value, because the worker goes on changing m_display before the
    // owning thread gets to the posted call.
    void publish() {
        m_control.post([job = &m_job, d = m_display] { job->showDisplay(d); });
    }

    TRipJob &m_job;
    Control &m_control;
    CdDisc &m_disc;
    QList<TRipRow> m_rows;
    TRipSettings m_settings;
    TDiscTags m_tags;
    QList<CdTocEntry> m_toc;

    TRipDisplay m_display;
    qint64 m_totalKb = 0;
    qint64 m_currentKb = 0;
    // The total percentage reached when the current file began; progress adds the file's own share
    // to it.
    int m_totalAtFileStart = 0;

    const qsizetype m_encoders = 1;
    PcmPool m_pool;
    std::deque<ReadTrack> m_read; // read, not yet finished, in rip order
    QStringList m_ripped;
    QList<TRipChecksum> m_checksums;
    bool m_over = false; // a cancel or a fatal error ended the rip
};

void TRipJob::Worker::showError(const QString &text) {
    m_control.callAndWait([job = &m_job, text] { job->m_prompter.showError(text); });
}

quint32 TRipJob::Worker::askOverwrite(const QString &path) {
    // Owned by the call too: a cancel may end the wait before the answer comes.
    auto answer = std::make_shared<quint32>(messageDlgPLResult(1, false));
    const QString text =
        QStringLiteral("Datei \"%1\" ist schon vorhanden!\rWas möchten Sie mit der Datei tun?")
            .arg(path);
    const bool answered = m_control.callAndWait([job = &m_job, text, answer] {
        *answer = job->m_prompter.messageDlgPL(
            text, QStringLiteral("Abbrechen"), QStringLiteral("Antwort auf alle Dateien anwenden."),
            QString(), QStringLiteral("Überspringen"), QStringLiteral("Überschreiben"));
        // Cancelling here, on the owning thread and before the wait ends, means the flag is
        // already set when run tests it after the question.
        if (messageDlgPLButton(*answer) == 1)
            job->cancel();
    });
    // Without an answer the shared value is not read, since the dialog's call might still write
    // it; the result is then button 1, the same as "Abbrechen".
    return answered ? *answer : messageDlgPLResult(1, false);
}

// Works in units of 1000 bytes and whole percents. With a 30000 kB track in a 120000 kB rip,
// position 15000000 gives 50 for the file and 50 * 30000 / 100 * 100 / 120000 = 12 on top of the
// total at the file's start. Sizes of 0 leave the bars where they were instead of dividing by
// zero, and both bars are held within 0 to 100.
void TRipJob::Worker::progress(qint64 position) {
    const qint64 kb = position / 1000;
    int file = m_currentKb > 0 ? int(kb * 100 / m_currentKb) : 0;
    file = qBound(0, file, 100);
    qint64 total = m_totalAtFileStart;
    if (m_totalKb > 0)
        total += qint64(file) * m_currentKb / 100 * 100 / m_totalKb;
    m_display.fileBar = file;
    m_display.totalBar = int(qBound(qint64(0), total, qint64(100)));
    m_display.filePercentText = QString::number(file) + QLatin1Char('%');
    m_display.totalPercentText = QString::number(m_display.totalBar) + QLatin1Char('%');
    publish();
}

QString TRipJob::Worker::readErrorText(int row, const CdTrackReader &reader, qint64 done,
                                       qint64 length) const {
    const int toc = m_rows.at(row).tocIndex;
    // The number the disc gives the track, or the row's position counted from 1 when the row has
    // no valid entry in the table of contents.
    const int number = toc >= 0 && toc < m_toc.size() ? m_toc.at(toc).number : row + 1;
    const QString why =
        reader.errorGetCode() != 0
            ? reader.errorText()
            : QStringLiteral("Es wurden nur %1 von %2 Bytes gelesen.").arg(done).arg(length);
    // The number is put in first and the two texts together in one call, so a "%3" in a file name
    // stays as it is.
    return QStringLiteral("Track %1 (\"%2\") konnte nicht gelesen werden:\r%3")
        .arg(number)
        .arg(m_rows.at(row).fileName, why);
}

// The pause is stored with the track that follows it, so the length shrinks by the next entry's
// pregap: 150 sectors of 2352 bytes take off 352800 bytes, two seconds. The last track has no
// successor and keeps its length. A pause longer than the track gives 0, which leads to an output
// without sound data, not to an error.
qint64 TRipJob::Worker::ripLength(int tocIndex, qint64 length) const {
    if (m_settings.noGap && tocIndex >= 0 && tocIndex + 1 < m_toc.size())
        length -= qint64(m_toc.at(tocIndex + 1).pregapSectors) * CdSectorBytes;
    return qMax<qint64>(0, length);
}

bool TRipJob::Worker::neighbourBytes(int tocIndex, bool before, qint64 bytes, QByteArray &out) {
    out = QByteArray(bytes, '\0');
    const int index = before ? tocIndex - 1 : tocIndex + 1;
    if (index < 0 || index >= m_toc.size() || !m_toc.at(index).audio)
        return true;
    int error = 0;
    const std::unique_ptr<CdTrackReader> reader = m_disc.openTrack(index, m_settings.read, &error);
    if (!reader)
        return false;
    const qint64 length = reader->lengthBytes();
    const qint64 n = qMin(bytes, length);
    qint64 from = before ? length - n : 0;
    if (!reader->setPosition(from))
        return false;
    // The seek lands on the start of the sector holding `from`.
    from -= reader->position();
    QByteArray skip(from, Qt::Uninitialized);
    if (from > 0 && reader->read(skip.data(), from) != from)
        return false;
    char *target = out.data() + (before ? bytes - n : 0);
    return reader->read(target, n) == n;
}

std::unique_ptr<CdTrackReader> TRipJob::Worker::openTrack(int row, QString *failure) {
    int error = 0;
    std::unique_ptr<CdTrackReader> reader =
        m_disc.openTrack(m_rows.at(row).tocIndex, m_settings.read, &error);
    if (!reader)
        *failure = QStringLiteral("Fehlermeldung: ") + BassErrorText(error);
    return reader;
}

void TRipJob::Worker::run() {
    // Step 2: the folder.
    const QString folder = m_settings.ripFolder;
    if (!QFileInfo(folder).isDir())
        QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        showError(QStringLiteral("Verzeichnis \"%1\" konnte nicht erstellt werden!").arg(folder));
        return;
    }
    if (!isFolderWritable(folder)) {
        m_control.callAndWait(
            [job = &m_job, folder] { checkFolderWritable(folder, job->m_prompter); });
        return;
    }

    // Step 3: what to rip.
    if (m_settings.oneFile)
        for (TRipRow &row : m_rows)
            row.ticked = true;
    int count = 0;
    for (const TRipRow &row : std::as_const(m_rows)) {
        if (row.ticked) {
            m_totalKb += row.sizeKb;
            ++count;
        }
    }

    bool overwriteAll = false;
    bool skipAll = false;
    int ticked = 0;
    for (int p = 0; p < m_rows.size() && m_control.proceed(); ++p) {
        if (!m_rows.at(p).ticked)
            continue;
        ++ticked;
        const QString name = RipFileName(m_settings, m_rows.at(p).fileName, count);
        const QString path = folder + name;
        if (!m_settings.oneFile)
            m_currentKb = m_rows.at(p).sizeKb;
        m_display.positionText = QStringLiteral("%1/%2").arg(ticked).arg(count);
        m_display.folderText = folder;
        m_display.fileText = name;
        m_display.fileHint = QStringLiteral("Ordner: %1\nFilename: %2").arg(folder, name);
        publish();

        bool skip = skipAll;
        if (!overwriteAll && !skipAll && QFileInfo::exists(path)) {
            const quint32 answer = askOverwrite(path);
            const int button = messageDlgPLButton(answer);
            const bool all = messageDlgPLChecked(answer);
            if (button == 2 && all)
                overwriteAll = true;
            if (button == 3) {
                skip = true;
                skipAll = all;
            }
        }
        if (m_control.cancelFlag()->load())
            break;

        if (skip || m_settings.oneFile) {
            ReadTrack track;
            track.row = p;
            track.path = path;
            track.end = skip ? TrackEnd::Skipped : ripStream(path, count);
            m_read.push_back(std::move(track));
        } else {
            m_read.push_back(readTrack(p, path));
        }
        m_totalAtFileStart = m_display.totalBar;
        // The next track needs a free lame.
        if (!finishTracks(m_encoders - 1) || m_settings.oneFile)
            break;
    }
    finishTracks(0);
    // The disc's cover becomes the folder picture of what was ripped.
    if (!m_tags.Cover.isEmpty() && !m_ripped.isEmpty())
        for (const QString &failure : WriteCoverToFolder(m_tags.Cover, folder).failures)
            showError(failure);

    m_display.totalBar = 100;
    m_display.totalPercentText = QStringLiteral("100%");
    publish();
    m_control.post([job = &m_job, ripped = m_ripped, tags = m_tags, sums = m_checksums] {
        job->m_result.rippedFiles = ripped;
        job->m_result.checksums = sums;
        job->m_result.discTags = tags;
        job->m_result.cancelled = job->cancelRequested();
        Q_EMIT job->ripFinished(job->m_result);
    });
}

bool TRipJob::Worker::finishTracks(qsizetype keep) {
    while (!m_read.empty() && (qsizetype(m_read.size()) > keep ||
                               (m_read.front().encoder && m_read.front().encoder->ended()))) {
        ReadTrack track = std::move(m_read.front());
        m_read.pop_front();
        // After the end of the rip the tracks still encoding are dropped unseen.
        if (m_over) {
            if (track.encoder)
                track.encoder->queue().abort();
            continue;
        }
        const TrackEnd end = finishTrack(track);
        if (end == TrackEnd::Fatal)
            m_control.post([job = &m_job] { job->cancel(); });
        if (end == TrackEnd::Done && track.checksum)
            m_checksums << *track.checksum;
        trackEnded(track.row, track.path, end);
        m_over = end == TrackEnd::Fatal || end == TrackEnd::Cancelled;
    }
    return !m_over;
}

// Failed tracks do not enter the list, so k can lag behind the row. If rows 0 and 2 are ripped,
// row 2 is the second file and its texts move from entry 3 to entry 2. As k is at most row + 1, no
// entry of a later row is overwritten.
void TRipJob::Worker::trackEnded(int row, const QString &path, TrackEnd end) {
    if (end == TrackEnd::Done || end == TrackEnd::Skipped) {
        m_ripped << path;
        if (m_settings.kind == RipToMp3) {
            // Entry k describes the k-th listed file; entries above it are still unread.
            const int k = int(m_ripped.size());
            for (QStringList *list : {&m_tags.Titles, &m_tags.TrackNumbers, &m_tags.Comments})
                if (row + 1 < list->size())
                    (*list)[k] = list->at(row + 1);
        }
    }
    // A one-file rip reports the whole disc as item 0. A cancelled track gets no outcome at all.
    const int item = m_settings.oneFile ? 0 : row;
    if (end == TrackEnd::Skipped)
        m_control.item(item, JobItemOutcome::Skipped);
    else if (end == TrackEnd::Done)
        m_control.item(item, JobItemOutcome::Ok);
    else if (end != TrackEnd::Cancelled)
        m_control.item(item, JobItemOutcome::Failed, path);
}

TrackEnd TRipJob::Worker::finishTrack(ReadTrack &track) {
    if (track.encoder) {
        if (track.end != TrackEnd::Done)
            track.encoder->queue().abort();
        const TrackEncoder::End encoded = track.encoder->wait();
        if (track.end == TrackEnd::Done && encoded == TrackEncoder::End::Cancelled) {
            track.end = TrackEnd::Cancelled;
        } else if (track.end == TrackEnd::Done && encoded == TrackEncoder::End::Failed) {
            track.end = TrackEnd::Fatal;
            track.message = QString::fromLatin1(FatalRipText);
        }
    }
    if (track.end == TrackEnd::Done && track.file && !track.file->commit()) {
        track.end = TrackEnd::Fatal;
        track.message = writeErrorText(track.path, track.file->error());
    }
    if (!track.message.isEmpty())
        showError(track.message);
    if (track.end == TrackEnd::Done && track.encoder) {
        // The row's own entry: the texts are reordered only after its track.
        TEncodeID3Tag tag;
        Set_LAME_ID3Tag_Parameter(track.path, track.row + 1, m_settings.noHeaderWrite, tag,
                                  &m_tags);
        TID3v1 v1;
        TID3v2 v2;
        WriteJobTags(tag, v1, v2);
        if (!m_settings.noHeaderWrite && !m_tags.Cover.isEmpty())
            for (const QString &failure : WriteCoverToMp3s(m_tags.Cover, {track.path}).failures)
                showError(failure);
    }
    return track.end;
}

ReadTrack TRipJob::Worker::readTrack(int row, const QString &path) {
    ReadTrack track;
    track.row = row;
    track.path = path;
    const auto ended = [&track](TrackEnd end, const QString &message = QString()) {
        track.end = end;
        track.message = message;
        return std::move(track);
    };
    QString failure;
    const std::unique_ptr<CdTrackReader> reader = openTrack(row, &failure);
    if (!reader)
        return ended(TrackEnd::Failed, failure);
    const qint64 length = ripLength(m_rows.at(row).tocIndex, reader->lengthBytes());
    const AudioChannelInfo info = reader->info();
    const qint64 bytesPerSecond = info.bytesPerSecond();

    track.file = std::make_unique<TReplaceFile>(path);
    TReplaceFile &file = *track.file;
    if (!file.open())
        return ended(TrackEnd::Fatal, writeErrorText(path, file.error()));
    if (m_settings.direct) {
        if (m_settings.lamePath.isEmpty())
            return ended(TrackEnd::Fatal, QString::fromLatin1(FatalRipText));
        track.encoder = std::make_unique<TrackEncoder>(m_pool, info, length, m_control);
        const QStringList args =
            lameStreamJobArguments(m_settings.lamePath, m_settings.switches, file.temporaryPath());
        if (!track.encoder->start(args.first(), args.mid(1)))
            return ended(TrackEnd::Fatal, QString::fromLatin1(FatalRipText));
    } else {
        file.write(audioWavHeader(info, 0));
    }
    TrackEncoder *const encoder = track.encoder.get();
    // The disc's first track and its last audio track leave out five sectors.
    const int tocIndex = m_rows.at(row).tocIndex;
    qsizetype lastAudio = m_toc.size() - 1;
    while (lastAudio > 0 && !m_toc.at(lastAudio).audio)
        --lastAudio;
    std::optional<TAccurateRipChecksum> checksum;
    if (m_settings.checksums && RipReadsWholeTracks(m_settings))
        checksum.emplace(length / 4, tocIndex == 0, tocIndex == lastAudio);
    // The drive's read offset: the track's window moves by that many samples.
    const qint64 shift = qint64(qBound(-TRipSettings::MaxReadOffset, m_settings.readOffset,
                                       TRipSettings::MaxReadOffset)) *
                         4;
    QByteArray lead, tail;
    qint64 fromReader = length;
    if (shift > 0) {
        const qint64 available = reader->lengthBytes() - shift;
        fromReader = qBound<qint64>(0, available, length);
        bool ok = neighbourBytes(tocIndex, false, length - fromReader, tail) &&
                  reader->setPosition(shift);
        QByteArray skipped(shift - reader->position(), Qt::Uninitialized);
        ok = ok && reader->read(skipped.data(), skipped.size()) == skipped.size();
        if (!ok)
            return ended(TrackEnd::Failed, readErrorText(row, *reader, 0, length));
    } else if (shift < 0) {
        if (!neighbourBytes(tocIndex, true, qMin(-shift, length), lead))
            return ended(TrackEnd::Failed, readErrorText(row, *reader, 0, length));
        fromReader = length - lead.size();
    }
    ShiftedRead shifted(*reader, lead, fromReader, tail);
    if (m_settings.lockTray)
        m_disc.door(CdDisc::Door::Lock);
    QByteArray block(bytesPerSecond, Qt::Uninitialized);
    qint64 done = 0;
    qint64 written = 0;
    bool pending = m_settings.beginCut;
    bool dropping = false;
    bool readFailed = false;
    bool outputFailed = false;
    bool cancelled = false;
    while (done < length) {
        if (!m_control.proceed()) {
            cancelled = true;
            break;
        }
        const qint64 got = shifted.read(block.data(), qMin<qint64>(block.size(), length - done));
        if (got < 0)
            readFailed = true;
        if (got <= 0)
            break;
        done += got;
        if (checksum)
            checksum->add(block.constData(), got);
        if (pending && done >= (m_settings.beginCutSeconds + 1) * bytesPerSecond)
            pending = false;
        if (m_settings.endCut && !dropping)
            dropping = done >= length - (m_settings.endCutSeconds - 1) * bytesPerSecond;
        if (!pending && !dropping) {
            const QByteArray pcm = QByteArray::fromRawData(block.constData(), got);
            if (encoder ? !encoder->queue().push(pcm) : !file.write(pcm)) {
                outputFailed = true;
                break;
            }
            written += got;
        }
        progress(done);
    }
    if (m_settings.lockTray)
        m_disc.door(CdDisc::Door::Unlock);

    if (cancelled)
        return ended(TrackEnd::Cancelled);
    if (outputFailed)
        return ended(TrackEnd::Fatal, encoder ? QString::fromLatin1(FatalRipText)
                                              : writeErrorText(path, file.error()));
    if (readFailed || done < length)
        return ended(TrackEnd::Failed, readErrorText(row, *reader, done, length));
    if (encoder)
        encoder->queue().close();
    else if (!file.writeAt(0, audioWavHeader(info, written)))
        return ended(TrackEnd::Fatal, writeErrorText(path, file.error()));
    if (checksum)
        track.checksum = TRipChecksum{tocIndex, checksum->v1(), checksum->v2()};
    return track;
}

// Joins the tracks in row order behind one header. It takes rows 0 to count - 1, which fits
// because run has ticked every row for this mode. The begin and end cuts are not applied here. A
// track that cannot be opened or read ends the whole file, and the early returns leave it
// uncommitted.
TrackEnd TRipJob::Worker::ripStream(const QString &path, int count) {
    TReplaceFile file(path);
    bool headerWritten = false;
    AudioChannelInfo info;
    qint64 written = 0;
    bool cancelled = false;
    for (int t = 0; t < count && !cancelled; ++t) {
        QString failure;
        const std::unique_ptr<CdTrackReader> reader = openTrack(t, &failure);
        if (!reader) {
            showError(failure);
            return TrackEnd::Failed;
        }
        // The first track's format is used for the header and the block size of the whole file.
        if (!headerWritten) {
            info = reader->info();
            if (!file.open() || !file.write(audioWavHeader(info, 0))) {
                showError(writeErrorText(path, file.error()));
                return TrackEnd::Fatal;
            }
            headerWritten = true;
        }
        m_currentKb = m_rows.at(t).sizeKb;
        m_display.positionText = QStringLiteral("%1/%2").arg(t + 1).arg(count);
        const qint64 length = ripLength(m_rows.at(t).tocIndex, reader->lengthBytes());
        QByteArray block(info.bytesPerSecond(), Qt::Uninitialized);
        if (m_settings.lockTray)
            m_disc.door(CdDisc::Door::Lock);
        qint64 done = 0;
        bool readFailed = false;
        bool writeFailed = false;
        while (done < length) {
            if (!m_control.proceed()) {
                cancelled = true;
                break;
            }
            const qint64 got =
                reader->read(block.data(), qMin<qint64>(block.size(), length - done));
            if (got < 0)
                readFailed = true;
            if (got <= 0)
                break;
            if (!file.write(QByteArray::fromRawData(block.constData(), got))) {
                writeFailed = true;
                break;
            }
            done += got;
            written += got;
            progress(done);
        }
        if (m_settings.lockTray)
            m_disc.door(CdDisc::Door::Unlock);
        if (writeFailed) {
            showError(writeErrorText(path, file.error()));
            return TrackEnd::Fatal;
        }
        // A cancel also leaves the track short, so it is excluded before the length is judged.
        if (!cancelled && (readFailed || done < length)) {
            showError(readErrorText(t, *reader, done, length));
            return TrackEnd::Failed;
        }
        m_totalAtFileStart = m_display.totalBar;
    }
    if (cancelled)
        return TrackEnd::Cancelled;
    // The header receives the sum of all tracks' bytes, and this must come before the commit,
    // which puts the file under its final name.
    if (!file.writeAt(0, audioWavHeader(info, written)) || !file.commit()) {
        showError(writeErrorText(path, file.error()));
        return TrackEnd::Fatal;
    }
    return TrackEnd::Done;
}

// --- the job on the owning thread ------------------------------------------------------------

TRipJob::TRipJob(CdDisc &disc, const QList<TRipRow> &rows, const TRipSettings &settings,
                 const TDiscTags &tags, Prompter &prompter, QObject *parent)
    : WorkerJob(
          [this](Control &control) {
              // Made anew for each run, so its copies of rows, settings and tags, and its
              // counters, start fresh.
              Worker worker(*this, control);
              worker.run();
          },
          parent),
      m_disc(disc), m_rows(rows), m_settings(settings), m_tags(tags), m_prompter(prompter) {}

TRipJob::~TRipJob() = default;

// State and clock are reset before the base class starts the work, because the displays the worker
// posts are measured against m_start.
void TRipJob::beginWork() {
    m_display = TRipDisplay();
    m_result = TRipResult();
    m_start = QDateTime::currentDateTime();
    m_heldSince = QDateTime();
    Q_EMIT displayChanged(m_display);
    WorkerJob::beginWork();
}

bool TRipJob::pauseWork() {
    m_heldSince = QDateTime::currentDateTime();
    return WorkerJob::pauseWork();
}

// Moves the start forward by the pause: started at 10:00:00 and held from 10:02:00 to 10:02:30,
// the rip counts from 10:00:30. Without a noted pause the start stays as it is.
void TRipJob::resumeWork() {
    if (m_heldSince.isValid())
        m_start = m_start.addMSecs(m_heldSince.msecsTo(QDateTime::currentDateTime()));
    m_heldSince = QDateTime();
    WorkerJob::resumeWork();
}

bool TRipJob::requestCancel() {
    if (!isRunning() || cancelRequested())
        return cancelRequested();
    // Remembered so that a "no" leaves a rip that was already paused on hold instead of setting it
    // going.
    const bool wasPaused = isPaused();
    pause();
    const bool yes = m_prompter.askYesNo(QStringLiteral("CD-Rippen Abbrechen?"));
    if (yes)
        cancel();
    else if (!wasPaused)
        resume();
    return yes;
}

void TRipJob::showDisplay(const TRipDisplay &display) {
    // The worker's copy comes with empty time texts, so the last estimate must be saved before the
    // display is replaced.
    const QString estimate = m_display.estimateText;
    m_display = display;
    const qint64 elapsed = m_start.secsTo(QDateTime::currentDateTime());
    m_display.elapsedText = FormatJobTime(elapsed);
    // A new estimate is made when the file bar is a multiple of 4; in between the old text stays.
    // After 60 seconds at 20 percent it is 60 * 100 / 20.1, so 298 seconds. The added 0.1 avoids a
    // division by zero at 0 percent.
    m_display.estimateText = display.fileBar % 4 == 0
                                 ? FormatJobTime(qint64(elapsed * 100 / (display.totalBar + 0.1)))
                                 : estimate;
    m_display.applicationTitle = m_display.totalPercentText + QStringLiteral(" - Zelvanore");
    reportProgress(m_display.totalBar, 100,
                   QStringLiteral("Rippen: %1 %2").arg(m_display.positionText, m_display.fileText));
    Q_EMIT displayChanged(m_display);
}
