#include "cd/freedbcache.h"

#include "core/inifile.h"
#include "core/ordnerverwaltung.h"

QString TFreeDBCache::pathIn(const QString &dataFolder) {
    return withTrailingSlash(dataFolder) + QStringLiteral("FreeDB.ini");
}

QStringList TFreeDBCache::ReadFreeDBCache(const QString &discId) const {
    IniFile ini;
    if (discId.isEmpty() || ini.load(m_path) != IniFile::LoadStatus::Ok || !ini.hasSection(discId))
        return {};
    const int count = ini.readInteger(discId, QStringLiteral("NumTracks"), 0);
    if (count < 0 || count > MaxTracks)
        return {};
    const QString missing = QStringLiteral("-");
    QStringList list{ini.readString(discId, QStringLiteral("Artist"), missing),
                     ini.readString(discId, QStringLiteral("Title"), missing),
                     ini.readString(discId, QStringLiteral("Genre"), missing),
                     ini.readString(discId, QStringLiteral("Year"), missing)};
    for (int n = 0; n < count; ++n)
        list << ini.readString(discId, QString::number(n), QStringLiteral("Error"));
    return list;
}

bool TFreeDBCache::WriteToFreeDB_INI(const QString &discId, const QString &artist,
                                     const QString &album, const QString &genre,
                                     const QString &year, const QStringList &titles,
                                     QString *error) const {
    IniFile ini;
    const IniFile::LoadStatus loaded = ini.load(m_path);
    if (loaded != IniFile::LoadStatus::Ok && loaded != IniFile::LoadStatus::Missing) {
        // Writing now would replace every other disc's entry with this one.
        if (error)
            *error = QStringLiteral("\"%1\" kann nicht gelesen werden.").arg(m_path);
        return false;
    }
    // The section is the program's own: old title keys of a longer entry must not stay.
    ini.eraseSection(discId);
    ini.writeString(discId, QStringLiteral("Artist"), artist);
    ini.writeString(discId, QStringLiteral("Title"), album);
    ini.writeString(discId, QStringLiteral("Genre"), genre);
    ini.writeString(discId, QStringLiteral("Year"), year);
    ini.writeInteger(discId, QStringLiteral("NumTracks"), int(titles.size()));
    ini.writeInteger(discId, QStringLiteral("NumPlay"), int(titles.size()));
    for (qsizetype n = 0; n < titles.size(); ++n)
        ini.writeString(discId, QString::number(n), titles.at(n));
    return ini.save(m_path, error);
}
