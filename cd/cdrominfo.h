#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The selected drive and the disc in it: one per program run, owned by the application and
// handed to whoever needs it; tests make their own. The five track arrays run from index 1
// to TrackCount (element 0 is not used); row k of the file list in CD mode is element
// k + 1.
struct TCDROMInfo {
    // Capability flags of ReadWriteFlags.
    static constexpr quint32 ReadsAudioFlag = 0x01000000;
    static constexpr quint32 AccurateStreamFlag = 0x02000000;
    // Speeds above this are reported as MaxSpeedClamped.
    static constexpr quint32 MaxSpeedLimit = 9200;
    static constexpr quint32 MaxSpeedClamped = 9173;

    QString Description; // vendor, product and revision, joined by single blanks
    int DriveCount = 0;
    int TrackCount = 0; // audio tracks listed; 0 when no disc is read or after a rip
    int DriveIndex = 0; // selected drive, counted from 0
    // The drive as the messages and captions name it: the device's name ("sr0") or an
    // image's file name. Takes the place of a drive letter.
    QString DriveName;
    QString Device; // the device path or the image's CUE file
    QString Album;
    QString Artist;
    QString Genre;
    QString Year;             // at most 4 characters
    QStringList Titles;       // at most 255 characters each
    QStringList TrackNumbers; // at most 4
    QStringList LengthTexts;  // "mm:ss", at most 15
    QList<int> LengthSeconds;
    QStringList Comments; // per-track comments from the tag editor
    // Where each listed track is in the disc's table of contents (data tracks are not
    // listed, so the two numberings differ on a mixed-mode disc).
    QList<int> TocIndex;
    bool Ripping = false;
    quint32 ReadWriteFlags = 0;
    bool CanOpen = false;
    bool CanLock = false;
    bool CanReadCDText = false;
    quint32 MaxSpeed = 0;  // kilobytes per second
    quint32 CacheSize = 0; // kilobytes
    QString DiscId;        // eight upper-case hexadecimal digits
    QString RipFolder;     // with a trailing "/"
    // The front cover of the release that named the disc, as JPEG (MusicBrainz); empty when
    // none. The rip writes it as the folder picture and into the tags of direct MP3s.
    QByteArray Cover;

    // Sizes the five arrays (and TocIndex) to `tracks` + 1 empty elements.
    void resizeArrays(int tracks);
    // Empties the five arrays (leaving CD mode, after a rip to list or MP3).
    void clearArrays();
    // Stores a year cut to 4 characters.
    void setYear(const QString &year) { Year = year.left(4); }
};
