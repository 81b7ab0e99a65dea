// The disc texts from outside: the bytes as FreeDB.ini (every entry read back) and as the
// disc's CD-Text (texts split at NUL). Whatever they hold, the rip folder and the track
// names made from them stay below the rip folder.
#include "cd/cdtext.h"
#include "cd/freedbcache.h"
#include "cd/ripnaming.h"
#include "core/inifile.h"
#include "fuzzinput.h"

#include <QDir>
#include <QFile>

#include <cstdlib>

namespace {
void checkNames(const QStringList &texts) {
    if (texts.size() < 4)
        return;
    TCDROMInfo info;
    info.TrackCount = int(texts.size()) - 4;
    info.resizeArrays(info.TrackCount);
    TSettingsRecord settings;
    settings.options.createRipSubOrdner = QStringLiteral("%I\\%A/%G %J");
    TOrdnerVerwaltung folders;
    folders.ripFolder = QStringLiteral("/rip/");
    TCdNaming naming(info, settings, folders);
    naming.Set_CDROMInfoEditRipTo(texts.at(0), texts.at(1), texts.at(2), texts.at(3));
    if (!QDir::cleanPath(info.RipFolder).startsWith(QLatin1String("/rip/")))
        std::abort();
    for (int n = 1; n <= info.TrackCount; ++n) {
        const QString name =
            naming.ReplaceRipSongString(n, info.Artist, info.Album, texts.at(n + 3), info.Year,
                                        info.Genre, QStringLiteral("%I - [%N] - %T"));
        if (name.contains(QLatin1Char('/')) || name == QLatin1String(".."))
            std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzBytes(data, size);

    QStringList cdText;
    for (const QByteArray &part : bytes.split('\0'))
        cdText << QString::fromUtf8(part);
    if (CdTextIsUsable(cdText))
        checkNames(CdTextDiscTexts(cdText, 20));

    const QString path = fuzzFile(data, size, "ini");
    const TFreeDBCache cache(path);
    for (const QString &section : IniFile::parse(bytes).sections())
        checkNames(cache.ReadFreeDBCache(section));
    QFile::remove(path);
    return 0;
}
