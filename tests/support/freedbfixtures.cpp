#include "support/freedbfixtures.h"

#include <QDir>
#include <QFile>
#include <QMap>

namespace FreeDBFixtures {

namespace {
const QStringList categories{"blues", "classical", "country", "data", "folk",      "jazz",
                             "misc",  "newage",    "reggae",  "rock", "soundtrack"};

bool append(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::Append) && file.write(bytes) == bytes.size();
}
} // namespace

QByteArray entryText(const Entry &entry, bool fileNameLine) {
    QByteArray text;
    if (fileNameLine)
        text += "#FILENAME=" + entry.discId.toLatin1() + "\n";
    text += "# xmcd\n#\n# Track frame offsets:\n";
    for (const qint32 offset : entry.offsets)
        text += "#\t" + QByteArray::number(offset) + "\n";
    if (entry.blankLine)
        text += "#\n";
    text += "# Disc length: " + QByteArray::number(entry.seconds) + " seconds\n#\n";
    text += "# Revision: 1\n# Submitted via: fixture\n#\n";
    text += "DISCID=" + entry.discId.toLatin1() + "\n";
    text += "DTITLE=" + entry.title.toUtf8() + "\n";
    text += "DYEAR=" + entry.year.toUtf8() + "\n";
    text += "DGENRE=" + entry.category.toUtf8() + "\n";
    for (int i = 0; i < entry.tracks.size(); ++i)
        text += "TTITLE" + QByteArray::number(i) + "=" + entry.tracks.at(i).toUtf8() + "\n";
    text += "EXTD=\n";
    for (int i = 0; i < entry.tracks.size(); ++i)
        text += "EXTT" + QByteArray::number(i) + "=\n";
    text += "PLAYORDER=\n";
    return text;
}

QString windowsFileName(const QString &discId) {
    const QString prefix = discId.left(2).toLower();
    if (prefix == QLatin1String("00"))
        return QStringLiteral("00to00");
    const QChar digit = prefix.at(0);
    return digit == QLatin1Char('0') ? QStringLiteral("01to0f")
                                     : QString(digit) + QStringLiteral("0to") + digit + 'f';
}

bool writeDatabase(const QString &folder, const QList<Entry> &entries, bool windows) {
    QDir root(folder);
    for (const QString &category : categories) {
        if (!root.mkpath(category))
            return false;
        if (windows && !append(root.filePath(category + "/00to00"), QByteArray()))
            return false;
    }
    for (const Entry &entry : entries) {
        const QString name = windows ? windowsFileName(entry.discId) : entry.discId;
        if (!append(root.filePath(entry.category + '/' + name), entryText(entry, windows)))
            return false;
    }
    return true;
}

} // namespace FreeDBFixtures
