#pragma once

#include <QString>
#include <QStringList>

#include <utility>

// The cache of disc texts from earlier lookups and edits: data folder + "FreeDB.ini", one
// section per disc id (matched regardless of case) with Artist, Title (the album), Genre,
// Year, NumTracks, NumPlay and one key "0", "1", ... per track title.
class TFreeDBCache {
public:
    explicit TFreeDBCache(QString path) : m_path(std::move(path)) {}
    // data folder (ending in "/") + "FreeDB.ini"
    static QString pathIn(const QString &dataFolder);
    const QString &path() const { return m_path; }

    // The entry of `discId` as a list: artist, album, genre, year (each "-" when missing),
    // then NumTracks titles ("Error" for a missing one). Empty when the file or the section
    // is missing, cannot be read, or the entry claims more tracks than a CD holds (99): a
    // damaged file never gives more than a disc could use.
    QStringList ReadFreeDBCache(const QString &discId) const;

    // Writes the entry of `discId` (replacing an existing one) and saves the file by an
    // atomic replace; the other entries stay. False with the reason in `error` when the
    // file could not be written, or exists but cannot be read (it is left alone then).
    bool WriteToFreeDB_INI(const QString &discId, const QString &artist, const QString &album,
                           const QString &genre, const QString &year, const QStringList &titles,
                           QString *error = nullptr) const;

    // Most tracks an audio CD can have.
    static constexpr int MaxTracks = 99;

private:
    QString m_path;
};
