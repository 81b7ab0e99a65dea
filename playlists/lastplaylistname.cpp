/*
 * Keeps the current playlist's name with its change mark; each call stores the name, adjusts the
 * mark by mode and then signals the title.
 */
#include "playlists/lastplaylistname.h"

#include <QFileInfo>

TLastPlaylistName::TLastPlaylistName(const QString &playlistFolder, QObject *parent)
    : QObject(parent), m_folder(playlistFolder) {}

QString TLastPlaylistName::name() const {
    return m_name.isEmpty() ? m_folder + unnamedFileName() : m_name;
}

void TLastPlaylistName::LastPlaylistName_Add_and_Set(const QString &name, int mode) {
    m_name = name;
    const bool closed = mode == NoPlaylist || name.isEmpty();
    if (closed) {
        m_name.clear();
    } else if (mode == MarkChanged) {
        if (!m_name.contains(QLatin1Char('*')))
            m_name += QLatin1Char('*');
    } else if (mode == MarkSaved) {
        if (m_name.contains(QLatin1Char('*')))
            m_name.chop(1);
    }
    // m_name is final before either signal, so slots can read name() and path(); playlistClosed
    // comes first, and nameSet follows in every case.
    if (closed)
        Q_EMIT playlistClosed();
    Q_EMIT nameSet(windowTitle());
}

QString TLastPlaylistName::path() const {
    QString p = name();
    if (p.endsWith(QLatin1Char('*')))
        p.chop(1);
    return p;
}

bool TLastPlaylistName::isUnnamed() const {
    return QFileInfo(path()).fileName().toUpper() == unnamedFileName().toUpper();
}
