#pragma once

#include <QString>
#include <QtGlobal>

// The 128-byte ID3v1 record at the end of an MP3 file and the Lyrics3 version 2 block
// that may stand in front of it. Texts are ISO-8859-1 in the file, QString in memory.
//
// Every write builds the new file in a temporary file beside the original and replaces
// it by an atomic rename, so a failed write leaves the original as it was. Bytes behind
// the audio that this class does not own (an APEv2 tag, unknown data) are kept; an ID3v2
// tag at the start of the file is copied unchanged.
//
// One object serves the whole program run from the user-interface thread.
class TID3v1 {
public:
    // Why the last ReadFromFile / SaveToFile / RemoveFromFile answered false.
    enum class Status {
        Ok,
        NotFound,   // the file does not exist
        ReadError,  // could not be opened or read
        ReadOnly,   // the folder takes no new file; nothing was written
        WriteError, // the new file could not be written completely; original untouched
    };

    // What RemoveFromFile cuts off.
    enum class RemoveScope {
        ID3v1AndLyrics3, // the ID3v1 record and the Lyrics3 block in front of it
        ID3v1Only,       // only the ID3v1 record; a Lyrics3 block stays
    };

    static constexpr quint8 NoGenre = 255;
    static constexpr int FieldLength = 30;

    TID3v1();

    // Resets the fields, then reads the record and the Lyrics3 block. False only when
    // the file could not be read; a file without a tag answers true with Exists false.
    bool ReadFromFile(const QString &path);
    // Replaces the ID3v1 record and the Lyrics3 block of the file by the fields (the
    // Lyrics3 block only when due, see lyrics3Due). Sets Exists.
    bool SaveToFile(const QString &path);
    // Cuts the ID3v1 record (and, by default, the Lyrics3 block) off the file. The field
    // values stay as they are; only Exists and LyricsExists are cleared.
    bool RemoveFromFile(const QString &path, RemoveScope scope = RemoveScope::ID3v1AndLyrics3);

    // Back to the state after construction.
    void clear();

    Status lastStatus() const { return m_status; }
    // Why, for the user; empty after success.
    QString lastErrorText() const { return m_errorText; }

    bool exists() const { return m_exists; }
    // 1 = ID3v1.0, 2 = ID3v1.1.
    quint8 versionID() const { return m_versionID; }

    // The long (Lyrics3) value when there is one, else the short value.
    QString title() const;
    QString artist() const;
    QString album() const;
    QString comment() const;
    // Trailing blanks and control characters are removed; a value over 30 characters is
    // also kept in the matching Ext field (written to Lyrics3), else that field is cleared.
    void setTitle(const QString &value);
    void setArtist(const QString &value);
    void setAlbum(const QString &value);
    void setComment(const QString &value);

    QString year() const { return m_year; }
    // Keeps at most 4 characters after removing trailing blanks.
    void setYear(const QString &value);

    quint8 track() const { return m_track; } // 0 = none
    void setTrack(quint8 track) { m_track = track; }
    quint8 genreID() const { return m_genreID; } // 255 = none
    void setGenreID(quint8 id) { m_genreID = id; }
    // GenreNames()[genreID] when below 148, else empty.
    QString genre() const;

    bool lyricsExists() const { return m_lyricsExists; }
    // The six-digit block size found in the file (or last written).
    qint32 lyricsSize() const { return m_lyricsSize; }
    QString extTitle() const { return m_extTitle; }
    QString extArtist() const { return m_extArtist; }
    QString extAlbum() const { return m_extAlbum; }
    QString extComment() const { return m_extComment; }
    QString imageLink() const { return m_imageLink; }
    void setImageLink(const QString &value) { m_imageLink = value; }
    QString author() const { return m_author; }
    void setAuthor(const QString &value) { m_author = value; }
    QString lyrics() const { return m_lyrics; }
    void setLyrics(const QString &value) { m_lyrics = value; }

    // Whether SaveToFile writes a Lyrics3 block: lyrics or an author, or an image link
    // together with a long value.
    bool lyrics3Due() const;

private:
    bool rewrite(const QString &path, bool writeTags, RemoveScope scope);

    Status m_status = Status::Ok;
    QString m_errorText;
    bool m_exists = false;
    quint8 m_versionID = 1;
    QString m_title, m_artist, m_album;
    QString m_year;
    QString m_comment;
    quint8 m_track = 0;
    quint8 m_genreID = NoGenre;
    bool m_lyricsExists = false;
    qint32 m_lyricsSize = 0;
    QString m_extArtist, m_extAlbum, m_extTitle, m_extComment;
    QString m_imageLink;
    QString m_author;
    QString m_lyrics;
};
