/*
 * Connects TPlayer to the MPRIS service in both directions. Commands from the bus go to the player
 * or change the repeat and random options, while the player's two signals come back through
 * followState and followPosition. followState keeps m_track, the copy of the song that
 * currentTrack hands out, and replaces it together with its cover file when the path changes.
 * m_lastPositionUs and m_sinceLastPosition belong together: they tell where the song should be by
 * now, so they have to be renewed as a pair.
 */
#include "player/playermpris.h"

#include "core/settingsrecord.h"
#include "player/player.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
// A position further than this from where playing on would have put it is a jump.
constexpr qint64 kJumpToleranceUs = 1'500'000;
} // namespace

TPlayerMpris::TPlayerMpris(TPlayer &player, TSettingsRecord &settings, Hooks hooks,
                           const QString &coverFolder, QObject *parent)
    : QObject(parent), m_player(player), m_settings(settings), m_hooks(std::move(hooks)),
      m_coverFolder(coverFolder), m_service(std::make_unique<MprisService>(*this)) {
    connect(&m_player, &TPlayer::stateChanged, this, &TPlayerMpris::followState);
    connect(&m_player, &TPlayer::positionChanged, this, &TPlayerMpris::followPosition);
    // An elapsed timer has no defined reading until it is started, and followPosition may read it
    // before any song change.
    m_sinceLastPosition.start();
}

TPlayerMpris::~TPlayerMpris() {
    // Only a picture in the cover folder is deleted; one found beside the songs stays. The test
    // for an empty folder name matters because every path starts with an empty string.
    if (!m_track.coverPath.startsWith(m_coverFolder) || m_coverFolder.isEmpty())
        return;
    QFile::remove(m_track.coverPath);
}

bool TPlayerMpris::start(const QDBusConnection &connection) {
    // Fills m_track first, so that the service has the current song when it is published.
    followState();
    return m_service->start(connection);
}

void TPlayerMpris::play() {
    m_player.play();
}
void TPlayerMpris::pause() {
    m_player.pause();
}
void TPlayerMpris::playPause() {
    m_player.playPause();
}
void TPlayerMpris::stop() {
    m_player.stop();
}
void TPlayerMpris::next() {
    m_player.next();
}
void TPlayerMpris::previous() {
    m_player.previous();
}

void TPlayerMpris::setPositionUs(qint64 positionUs) {
    m_player.setPositionUs(positionUs);
    // The service announces jumps asked for over the bus itself.
    m_lastPositionUs = m_player.positionUs();
    m_sinceLastPosition.restart();
}

bool TPlayerMpris::openFile(const QString &) {
    // Songs come from the file list; the bus cannot add to it.
    return false;
}

void TPlayerMpris::raise() {
    if (m_hooks.raise)
        m_hooks.raise();
}

void TPlayerMpris::quit() {
    if (m_hooks.quit)
        m_hooks.quit();
}

void TPlayerMpris::setLoopStatus(MprisLoopStatus status) {
    // The program repeats the whole list only; a request to repeat one song repeats it.
    const bool repeat = status != MprisLoopStatus::None;
    // Every status other than None means repeat, so a change between two of them ends here without
    // a hook call or an update.
    if (repeat == m_settings.options.repeatPlay)
        return;
    m_settings.options.repeatPlay = repeat;
    if (m_hooks.settingsChanged)
        m_hooks.settingsChanged();
    m_service->update();
}

void TPlayerMpris::setShuffle(bool on) {
    if (on == m_settings.options.randomPlay)
        return;
    m_settings.options.randomPlay = on;
    if (m_hooks.settingsChanged)
        m_hooks.settingsChanged();
    m_service->update();
}

MprisPlaybackStatus TPlayerMpris::playbackStatus() const {
    switch (m_player.status()) {
    case TPlayer::Status::Playing:
        return MprisPlaybackStatus::Playing;
    case TPlayer::Status::Paused:
        return MprisPlaybackStatus::Paused;
    case TPlayer::Status::Stopped:
        break;
    }
    return MprisPlaybackStatus::Stopped;
}

qint64 TPlayerMpris::positionUs() const {
    return m_player.status() == TPlayer::Status::Stopped ? 0 : m_player.positionUs();
}

MprisLoopStatus TPlayerMpris::loopStatus() const {
    return m_settings.options.repeatPlay ? MprisLoopStatus::Playlist : MprisLoopStatus::None;
}

bool TPlayerMpris::shuffle() const {
    return m_settings.options.randomPlay;
}

void TPlayerMpris::followState() {
    const PlayerTrack now =
        m_player.status() == TPlayer::Status::Stopped ? PlayerTrack() : m_player.currentTrack();
    // A song is recognised by its path alone: the same file started again, with no stop seen in
    // between, keeps its id and cover. Stopped gives an empty path, which clears the track.
    if (now.path != m_track.filePath) {
        const QString oldCover = m_track.coverPath;
        MprisTrack track;
        if (!now.path.isEmpty()) {
            // Taken before coverFileFor runs, which names the file after m_nextTrackId - 1: the
            // first song gets id 1, the counter moves to 2 and the picture is called cover-1.
            track.id = m_nextTrackId++;
            track.title = now.title.isEmpty() ? QFileInfo(now.path).completeBaseName() : now.title;
            if (!now.artist.isEmpty())
                track.artists = QStringList{now.artist};
            track.album = now.album;
            track.filePath = now.path;
            track.coverPath = coverFileFor(now.path);
        }
        if (oldCover != track.coverPath && !m_coverFolder.isEmpty() &&
            oldCover.startsWith(m_coverFolder))
            QFile::remove(oldCover);
        m_track = track;
        m_lastPositionUs = 0;
        m_sinceLastPosition.restart();
    }
    // The length is known once the stream is open.
    m_track.lengthUs = m_track.id < 0 ? 0 : qMax<qint64>(0, m_player.lengthUs());
    m_service->update();
}

void TPlayerMpris::followPosition() {
    if (m_player.currentTrack().path != m_track.filePath)
        followState();
    const qint64 position = positionUs();
    qint64 expected = m_lastPositionUs;
    // Milliseconds become microseconds. From 10 s, a call 500 ms later expects 10.5 s; a reading
    // of 11 s passes as playing on, 30 s is announced as a jump. While paused the expected
    // position stands still.
    if (m_player.status() == TPlayer::Status::Playing)
        expected += m_sinceLastPosition.elapsed() * 1000;
    if (m_track.id >= 0 && qAbs(position - expected) > kJumpToleranceUs)
        m_service->seeked(position);
    m_lastPositionUs = position;
    m_sinceLastPosition.restart();
}

QString TPlayerMpris::coverFileFor(const QString &path) {
    bool unchanged = false;
    const TCoverShown cover = m_covers.coverFor(path, &unchanged);
    if (cover.source == TCoverShown::Source::Folder)
        return m_covers.folderPicture();
    if (cover.source != TCoverShown::Source::Mp3 || cover.bytes.isEmpty() ||
        m_coverFolder.isEmpty() || !QDir().mkpath(m_coverFolder))
        return QString();
    // A name per song, so that panels that keep pictures by their address show the new one.
    const QString file = QDir(m_coverFolder)
                             .filePath(QStringLiteral("cover-%1.%2")
                                           .arg(m_nextTrackId - 1)
                                           .arg(QString::fromLatin1(cover.format).toLower()));
    // QSaveFile gives the file its final name only on commit, so a failed write leaves no half
    // picture under that name.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(cover.bytes) != cover.bytes.size() ||
        !out.commit())
        return QString();
    return file;
}
