#pragma once

#include <QObject>
#include <QString>

// `LastPlaylistName`: the path of the current playlist, with a trailing "*" while the file
// list differs from the file. Without a playlist it is the playlist folder + "ohne Namen.zvt".
class TLastPlaylistName : public QObject {
    Q_OBJECT
public:
    enum Mode {
        Keep = 0,        // only set the name
        MarkChanged = 1, // append "*" unless there is one
        MarkSaved = 2,   // drop the "*"
        NoPlaylist = 3,  // no playlist: the "ohne Namen.zvt" name
    };

    // `playlistFolder` (ending with "/") is referenced, not copied: the folder the settings
    // load later is the one the name follows.
    explicit TLastPlaylistName(const QString &playlistFolder, QObject *parent = nullptr);

    void LastPlaylistName_Add_and_Set(const QString &name, int mode);
    // The current name marked as changed (mode 1 on itself).
    void markChanged() { LastPlaylistName_Add_and_Set(name(), MarkChanged); }

    QString name() const;
    // The name without its "*".
    QString path() const;
    bool isChanged() const { return name().contains(QLatin1Char('*')); }
    // True while there is no playlist file (the name is "ohne Namen.zvt").
    bool isUnnamed() const;
    QString windowTitle() const { return QStringLiteral("Zelvanore - ") + name(); }
    static QString unnamedFileName() { return QStringLiteral("ohne Namen.zvt"); }

Q_SIGNALS:
    // After every call: the window title and the totals follow.
    void nameSet(const QString &windowTitle);
    // Mode 3 (or an empty name): the tree box loses its selection, `PlaylistErase` is
    // disabled and the file list gets the focus.
    void playlistClosed();

private:
    const QString &m_folder;
    QString m_name; // empty: no playlist
};
