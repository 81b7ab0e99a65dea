#include "player/player.h"

#include "core/bassreinit.h"
#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "filelist/filelist.h"
#include "metadata/readtags.h"
#include "outside/audiodecoder.h"
#include "outside/audiooutput.h"
#include "outside/audioplaystream.h"
#include "player/playerlist.h"
#include "player/playertext.h"

#include <QFileInfo>

namespace {
const QString kIdleTime = QStringLiteral("00:00:00");

// The Vorbis-comment value `name` from a decoder's tags.
QString tagValue(const QList<QByteArray> &tags, const char *name) {
    const QByteArray prefix = QByteArray(name) + '=';
    for (const QByteArray &tag : tags)
        if (tag.toUpper().startsWith(prefix))
            return QString::fromUtf8(tag.mid(prefix.size()));
    return {};
}
} // namespace

TPlayer::TPlayer(const Context &context, QObject *parent)
    : QObject(parent), m_list(context.list), m_output(context.output), m_flags(context.flags),
      m_options(context.options), m_prompter(context.prompter), m_id3v1(context.id3v1),
      m_id3v2(context.id3v2), m_random(systemRandom()) {
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &TPlayer::PlayerTimerTimer);
}

TPlayer::~TPlayer() = default;

PlayOrder TPlayer::order() const {
    return {m_options.randomPlay, m_options.repeatPlay, m_options.shutDownAfterLastSong};
}

void TPlayer::setPlayMode(bool on) {
    if (!on) {
        PlayerStopExecute();
        m_played.clear();
    }
    m_playMode = on;
    Q_EMIT stateChanged();
}

bool TPlayer::ensureOutput() {
    if (!m_flags.soundOutputAvailable)
        return false;
    // A conversion may have left the output decode-only; playing needs a device. The
    // default device is the one the desktop plays on.
    if (m_output.isInitialised() && m_output.device() != 0 && m_output.isStarted())
        return true;
    return bassReInitSucceeded(BassReInit(1, true, m_output, m_prompter));
}

void TPlayer::PlayerPlayExecute() {
    if (!m_flags.soundOutputAvailable || m_list.rowCount() == 0) {
        Q_EMIT stateChanged();
        return;
    }
    if (m_options.shutDownAfterLastSong)
        m_prompter.showInfo(ShutdownAfterLastSongInfo());
    ensureOutput();
    if (m_list.selectedRow() < 0)
        m_list.selectRow(0);
    m_played.clear();
    m_dragging = false;
    const int selected = m_list.selectedRow();
    songChange(selected, selected);
}

void TPlayer::songChange(int target, int previous) {
    Q_UNUSED(previous) // selecting the target deselects it
    PlayerStopExecute();
    if (m_list.rowCount() == 0)
        return;
    if (m_list.selectedRow() < 0)
        m_list.selectRow(0);
    const SongChoice choice = chooseSong(target, m_list, m_played, order(), m_random);
    m_list.selectRow(choice.row);
    playSelected(choice.play);
}

std::unique_ptr<AudioPcmSource> TPlayer::openSource(int row, int *error) const {
    if (m_list.cdMode()) {
        if (!m_cdOpener) {
            *error = AudioError::Device;
            return {};
        }
        return m_cdOpener(row, error);
    }
    std::unique_ptr<AudioPcmSource> decoder = AudioDecoder::open(m_list.fullPath(row), error);
    return decoder;
}

void TPlayer::playSelected(bool play) {
    if (!play) {
        PlayerStopExecute();
        afterEndOfList();
        return;
    }
    m_timer.start();
    const int row = m_list.selectedRow();
    const QString path = m_list.fullPath(row);
    int error = AudioError::Ok;
    std::unique_ptr<AudioPcmSource> source;
    if (row >= 0)
        source = openSource(row, &error);
    else
        error = AudioError::FileOpen;
    if (source)
        m_stream = AudioPlayStream::open(m_output, std::move(source), &error);
    m_position = 0;
    m_sliderLength = m_stream ? m_stream->lengthBytes() : 0;
    if (m_sliderLength <= 0)
        m_sliderLength = 1;
    if (error == AudioError::Ok && m_stream && !m_stream->play(false))
        error = m_stream->errorGetCode();
    if (error != AudioError::Ok || !m_stream) {
        m_prompter.showError(PlayErrorText(path, error));
        PlayerStopExecute();
        return;
    }
    m_preview = false;
    songStarted(row, path);
}

void TPlayer::songStarted(int row, const QString &path) {
    m_fileName = row >= 0 ? m_list.columnText(row, ColFile) : QFileInfo(path).fileName();
    if (m_fileName.isEmpty())
        m_fileName = QFileInfo(path).fileName();
    m_track = readTrack(row, path);
    m_queued.reset();
    m_queueTried = false;
    m_handOversSeen = m_stream ? m_stream->handOvers() : 0;
    Q_EMIT stateChanged();
    Q_EMIT positionChanged();
    if (row >= 0)
        Q_EMIT songShown(row);
}

void TPlayer::afterEndOfList() {
    if (!m_withArguments) {
        if (m_options.shutDownAfterLastSong) {
            m_flags.shutdownAfterJobRequested = true; // acted on when the program has closed
            Q_EMIT closeRequested();
        }
        return;
    }
    const int choice = m_options.quitAfterRunoverShell;
    if (choice == 0 || choice == 2)
        Q_EMIT closeRequested();
}

void TPlayer::releaseStream() {
    if (m_stream)
        m_stream->stop();
    m_stream.reset();
    // A song chosen for the hand-over that never came was not played.
    if (m_queued)
        m_played = m_queued->playedBefore;
    m_queued.reset();
    m_preview = false;
}

void TPlayer::PlayerStopExecute() {
    m_timer.stop();
    releaseStream();
    m_position = 0;
    m_sliderLength = 1;
    m_timeLabel = kIdleTime;
    m_fileName.clear();
    m_track = {};
    Q_EMIT stateChanged();
    Q_EMIT positionChanged();
}

void TPlayer::PlayerPauseExecute() {
    if (!m_stream)
        return;
    if (m_stream->activity() == AudioActivity::Paused)
        m_stream->play(false);
    else
        m_stream->pause();
    Q_EMIT stateChanged();
}

void TPlayer::PlayerNextExecute() {
    changeBy(1);
}

void TPlayer::PlayerBeforExecute() {
    changeBy(-1);
}

void TPlayer::changeBy(int step) {
    if (m_list.rowCount() == 0) {
        PlayerStopExecute();
        return;
    }
    if (m_list.selectedRow() < 0)
        m_list.selectRow(0);
    const int selected = m_list.selectedRow();
    songChange(selected + step, selected);
}

void TPlayer::PlayOneSongExecute() {
    if (m_playMode) {
        PlayerPlayExecute();
        return;
    }
    if (m_stream && m_stream->activity() != AudioActivity::Stopped) {
        PlayerStopExecute();
        return;
    }
    PlayerStopExecute();
    if (!m_flags.soundOutputAvailable || m_list.rowCount() == 0)
        return;
    ensureOutput();
    if (m_list.selectedRow() < 0)
        m_list.selectRow(0);
    const int row = m_list.selectedRow();
    const QString path = m_list.fullPath(row);
    int error = AudioError::Ok;
    std::unique_ptr<AudioPcmSource> source = openSource(row, &error);
    if (source)
        m_stream = AudioPlayStream::open(m_output, std::move(source), &error);
    if (error == AudioError::Ok && m_stream && !m_stream->play(true))
        error = m_stream->errorGetCode();
    if (error != AudioError::Ok || !m_stream) {
        m_stream.reset();
        m_prompter.showError(PlayErrorText(path, error));
        Q_EMIT stateChanged();
        return;
    }
    m_preview = true;
    m_sliderLength = qMax<qint64>(1, m_stream->lengthBytes());
    // The timer only notices the end of the preview here; it never advances.
    m_timer.start();
    m_track = readTrack(row, path);
    Q_EMIT stateChanged();
}

void TPlayer::rowActivated(int row) {
    if (row < 0 || row >= m_list.rowCount() || !m_flags.soundOutputAvailable)
        return;
    if (!m_playMode) {
        m_list.selectRow(row);
        PlayOneSongExecute();
        return;
    }
    m_dragging = false;
    songChange(row, m_list.selectedRow());
}

void TPlayer::PlayerTimerTimer() {
    if (!m_stream) {
        m_timer.stop();
        return;
    }
    if (m_stream->deviceLost()) {
        // No later song could be heard either: the player stops and says why.
        const QString path = m_track.path;
        PlayerStopExecute();
        m_prompter.showError(PlayErrorText(path, AudioError::Driver));
        return;
    }
    if (m_preview) {
        if (m_stream->activity() == AudioActivity::Stopped)
            PlayerStopExecute();
        return;
    }
    takeHandOver();
    readPosition();
    const AudioActivity activity = m_stream->activity();
    if (activity == AudioActivity::Playing &&
        m_stream->bytesToSeconds(m_sliderLength - m_position) <= QueueAheadSeconds)
        queueNextSong();
    if (activity == AudioActivity::Stopped)
        PlayerNextExecute();
}

void TPlayer::queueNextSong() {
    if (m_queued || m_queueTried)
        return;
    m_queueTried = true;
    const int selected = m_list.selectedRow();
    if (selected < 0)
        return;
    auto queued = std::make_unique<Queued>();
    queued->playedBefore = m_played;
    const SongChoice choice = chooseSong(selected + 1, m_list, m_played, order(), m_random);
    if (!choice.play) {
        // The end of the list: the timer stops there when the song has ended.
        m_played = queued->playedBefore;
        return;
    }
    int error = AudioError::Ok;
    std::unique_ptr<AudioPcmSource> source = openSource(choice.row, &error);
    // Another format needs another device: that song starts the usual way at the end.
    if (!source || !m_stream->queueNext(source)) {
        m_played = queued->playedBefore;
        return;
    }
    queued->row = choice.row;
    queued->path = m_list.fullPath(choice.row);
    m_queued = std::move(queued);
}

void TPlayer::takeHandOver() {
    const int handOvers = m_stream->handOvers();
    if (handOvers == m_handOversSeen || !m_queued)
        return;
    // The list may have changed since the song was queued: the row follows its path.
    int row = m_queued->row;
    if (row >= m_list.rowCount() || m_list.fullPath(row) != m_queued->path) {
        row = -1;
        for (int r = 0; r < m_list.rowCount() && row < 0; ++r)
            if (m_list.fullPath(r) == m_queued->path)
                row = r;
    }
    const QString path = m_queued->path;
    if (row >= 0)
        m_list.selectRow(row);
    m_sliderLength = qMax<qint64>(1, m_stream->lengthBytes());
    songStarted(row, path);
}

void TPlayer::sliderReleased(int left) {
    m_dragging = false;
    if (!m_stream)
        return;
    m_stream->setPosition(SeekBytesFor(left, m_sliderLength, SliderSpan));
    readPosition();
}

void TPlayer::readPosition() {
    m_position = m_stream->position();
    const double seconds = m_stream->bytesToSeconds(m_position);
    if (seconds >= 0)
        m_timeLabel = PlayTimeText(seconds);
    Q_EMIT positionChanged();
}

int TPlayer::sliderLeft() const {
    return SliderLeftFor(m_position, m_sliderLength, SliderSpan);
}

TPlayer::Buttons TPlayer::buttons() const {
    Buttons b;
    if (!m_flags.soundOutputAvailable)
        return b;
    if (isPlaying()) {
        b.stop = b.pause = b.previous = b.next = true;
        b.pauseChecked = m_stream->activity() == AudioActivity::Paused;
    } else {
        b.play = m_list.rowCount() > 0;
    }
    return b;
}

QString TPlayer::windowTitle() const {
    if (isPlaying() && !m_fileName.isEmpty())
        return QStringLiteral("Zelvanore - ") + m_fileName;
    return m_idleTitle ? m_idleTitle() : QStringLiteral("Zelvanore");
}

QString TPlayer::positionHint() const {
    return isPlaying() ? m_fileName : QStringLiteral("no Play");
}

QString TPlayer::trayInfoText() const {
    if (!m_options.showIconPlayInfoPopUp)
        return {};
    return TrayPlayInfoText(m_list, m_list.selectedRow(), m_timeLabel,
                            m_playlistPath ? m_playlistPath() : QString());
}

// --- media keys ---

void TPlayer::play() {
    if (m_stream && m_stream->activity() == AudioActivity::Paused) {
        PlayerPauseExecute();
        return;
    }
    if (isPlaying() && m_stream->activity() == AudioActivity::Playing)
        return;
    if (!m_playMode)
        setPlayMode(true);
    PlayerPlayExecute();
}

void TPlayer::pause() {
    if (m_stream && m_stream->activity() == AudioActivity::Playing)
        PlayerPauseExecute();
}

void TPlayer::playPause() {
    if (m_stream && m_stream->activity() != AudioActivity::Stopped)
        PlayerPauseExecute();
    else
        play();
}

void TPlayer::seekBy(qint64 offsetUs) {
    if (!m_stream)
        return;
    const qint64 target = positionUs() + offsetUs;
    if (target >= lengthUs()) {
        PlayerNextExecute();
        return;
    }
    setPositionUs(qMax<qint64>(0, target));
}

void TPlayer::setPositionUs(qint64 positionUs) {
    if (!m_stream || positionUs < 0)
        return;
    if (m_stream->setPosition(m_stream->secondsToBytes(double(positionUs) / 1e6)))
        readPosition();
}

TPlayer::Status TPlayer::status() const {
    if (!m_stream)
        return Status::Stopped;
    switch (m_stream->activity()) {
    case AudioActivity::Playing:
        return Status::Playing;
    case AudioActivity::Paused:
        return Status::Paused;
    case AudioActivity::Stopped:
        break;
    }
    return Status::Stopped;
}

qint64 TPlayer::positionUs() const {
    return m_stream ? qint64(m_stream->bytesToSeconds(m_stream->position()) * 1e6) : 0;
}

qint64 TPlayer::lengthUs() const {
    return m_stream ? qint64(m_stream->bytesToSeconds(m_sliderLength) * 1e6) : 0;
}

PlayerTrack TPlayer::readTrack(int row, const QString &path) const {
    PlayerTrack track;
    track.path = path;
    if (m_list.cdMode() || row < 0) {
        track.title = m_fileName;
        return track;
    }
    if (m_list.kind(row) == Mp3File && m_id3v1 && m_id3v2) {
        const TTagRecord tags = ReadTags(path, false, *m_id3v1, *m_id3v2);
        track.title = tags.V2Title.isEmpty() ? tags.V1Title : tags.V2Title;
        track.artist = tags.V2Artist.isEmpty() ? tags.V1Artist : tags.V2Artist;
        track.album = tags.V2Album.isEmpty() ? tags.V1Album : tags.V2Album;
    } else if (m_list.kind(row) != Mp3File) {
        int error = 0;
        if (auto decoder = AudioDecoder::open(path, &error)) {
            const QList<QByteArray> tags = decoder->tags();
            track.title = tagValue(tags, "TITLE");
            track.artist = tagValue(tags, "ARTIST");
            track.album = tagValue(tags, "ALBUM");
        }
    }
    if (track.title.isEmpty())
        track.title = QFileInfo(path).completeBaseName();
    return track;
}
