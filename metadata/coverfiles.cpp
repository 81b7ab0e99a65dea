#include "metadata/coverfiles.h"

#include "core/ordnerverwaltung.h"
#include "core/prompter.h"
#include "core/writablefolder.h"
#include "metadata/id3v2tag.h"
#include "metadata/soundfile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>

namespace {

const QString FolderCoverName = QStringLiteral("Folder.jpg");
const QString SmallCoverName = QStringLiteral("AlbumArtSmall.jpg");

QString tagFailure(const QString &path, const QString &reason) {
    return QStringLiteral("Das Cover von \"%1\" konnte nicht geändert werden:\r%2")
        .arg(path, reason);
}

QString damagedText(const QString &path) {
    return tagFailure(path, QStringLiteral("Das ID3v2-Tag ist beschädigt."));
}

QString resultText(int code, const TID3v2Tag &tag) {
    switch (code) {
    case id3v2::FileMissing:
        return QStringLiteral("Die Datei ist nicht vorhanden.");
    case id3v2::TempFileNotCreated:
    case id3v2::NotOpenedForWriting:
    case id3v2::WriteError:
    case id3v2::CopyIncomplete:
        return QStringLiteral("Die Datei kann nicht geschrieben werden.");
    case id3v2::NotOpenedForReading:
    case id3v2::ReadError:
        return QStringLiteral("Die Datei kann nicht gelesen werden.");
    case id3v2::BadVersion:
    case id3v2::CompressedTag:
        return QStringLiteral("Das ID3v2-Tag hat eine unbekannte Form.");
    default:
        return tag.LastError.isEmpty() ? QStringLiteral("Fehler %1.").arg(code) : tag.LastError;
    }
}

// Reads the tag of an MP3 file for a change; a file without tag gets a new one. A tag
// whose frames could not all be read is refused: writing it back would lose the rest.
bool readTagForChange(const QString &path, TID3v2Tag &tag, QStringList &failures) {
    const int code = tag.ReadFromFile(path);
    if (code == id3v2::NoTag) {
        tag.Clear();
        return true;
    }
    if (code != id3v2::Done) {
        failures << tagFailure(path, resultText(code, tag));
        return false;
    }
    if (tag.Damaged) {
        failures << damagedText(path);
        return false;
    }
    return true;
}

bool writeTag(const QString &path, TID3v2Tag &tag, TCoverFilesReport &report) {
    const int code = tag.WriteToFile(path);
    if (code != id3v2::Done) {
        report.failures << tagFailure(path, resultText(code, tag));
        return false;
    }
    report.changedFiles << path;
    return true;
}

bool isMp3File(const QString &path) {
    return QFileInfo(path).isFile() && SoundFileKind(path) == Mp3File;
}

bool writeWhole(const QString &path, const QByteArray &bytes, QString *error) {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    if (error)
        *error = QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden:\r%2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
    return false;
}

bool removeFile(const QString &path, QStringList &failures) {
    QFile file(path);
    if (!file.exists() || file.remove())
        return true;
    failures << QStringLiteral("Die Datei \"%1\" konnte nicht gelöscht werden:\r%2")
                    .arg(path, file.errorString());
    return false;
}

} // namespace

QString FolderCoverPath(const QString &folder) {
    return withTrailingSlash(folder) + FolderCoverName;
}

QString SmallFolderCoverPath(const QString &folder) {
    return withTrailingSlash(folder) + SmallCoverName;
}

QByteArray CoverJpegBytes(const QByteArray &picture, QString *error) {
    const auto refuse = [error](const QString &why) {
        if (error)
            *error = why;
        return QByteArray();
    };
    if (picture.size() > MaxCoverBytes)
        return refuse(QStringLiteral("Das Bild ist zu groß."));
    QBuffer buffer;
    buffer.setData(picture);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.width() > MaxCoverSide || size.height() > MaxCoverSide)
        return refuse(QStringLiteral("Das Bild ist zu groß."));
    const QByteArray format = reader.format();
    // Decoded in full, so a damaged picture is never stored as a cover.
    const QImage image = reader.read();
    if (image.isNull())
        return refuse(QStringLiteral("Das Bild kann nicht gelesen werden."));
    if (format == "jpeg")
        return picture;
    QByteArray jpeg;
    QBuffer out(&jpeg);
    out.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_RGB32).save(&out, "JPEG", 90))
        return refuse(QStringLiteral("Das Bild kann nicht als JPEG gespeichert werden."));
    return jpeg;
}

TCoverErase AskCoverErase(Prompter &prompter) {
    const quint32 answer = prompter.messageDlgPL(
        QStringLiteral(
            "\rWelche Cover sollen gelöscht werden?\r\r- Beide Cover, in MP3 Dateien und "
            "die im Ordner.\r- Nur die Ordner-Cover.\r- Nur die Cover in MP3-Dateien."),
        QStringLiteral("Abbrechen"), QString(), QStringLiteral("Nur in MP3"),
        QStringLiteral("Nur Ordner-Cover"), QStringLiteral("MP3+Ordner-Cover"));
    switch (messageDlgPLButton(answer)) {
    case 2:
        return TCoverErase::Both;
    case 3:
        return TCoverErase::FolderOnly;
    case 4:
        return TCoverErase::Mp3Only;
    default:
        return TCoverErase::Cancel;
    }
}

TCoverFilesReport EraseCovers(const QStringList &paths, TCoverErase which) {
    TCoverFilesReport report;
    if (which == TCoverErase::Cancel)
        return report;
    if (which != TCoverErase::Mp3Only) {
        QSet<QString> folders;
        for (const QString &path : paths)
            folders.insert(QFileInfo(path).absolutePath());
        for (const QString &folder : folders) {
            const QString large = FolderCoverPath(folder);
            const QString small = SmallFolderCoverPath(folder);
            if (QFileInfo::exists(large) || QFileInfo::exists(small)) {
                removeFile(small, report.failures);
                removeFile(large, report.failures);
            }
        }
    }
    if (which != TCoverErase::FolderOnly) {
        for (const QString &path : paths) {
            if (!isMp3File(path))
                continue;
            TID3v2Tag tag;
            const int code = tag.ReadFromFile(path);
            if (code == id3v2::NoTag)
                continue;
            if (code != id3v2::Done) {
                report.failures << tagFailure(path, resultText(code, tag));
                continue;
            }
            QByteArray bytes;
            QString mime;
            tag.GetPicture(bytes, QString(), mime);
            if (mime.isEmpty())
                continue; // no picture with an empty description: nothing to delete
            if (tag.Damaged) {
                report.failures << damagedText(path);
                continue;
            }
            tag.SetPicture(QStringLiteral("*"), 0, std::nullopt, QString());
            writeTag(path, tag, report);
        }
    }
    return report;
}

TCoverFilesReport WriteCoverToFolder(const QByteArray &picture, const QString &folder) {
    TCoverFilesReport report;
    QString error;
    const QByteArray jpeg = CoverJpegBytes(picture, &error);
    if (jpeg.isEmpty()) {
        report.failures << error;
        return report;
    }
    for (const QString &path : {SmallFolderCoverPath(folder), FolderCoverPath(folder)})
        if (!writeWhole(path, jpeg, &error))
            report.failures << error;
    return report;
}

TCoverFilesReport WriteCoverToMp3s(const QByteArray &picture, const QStringList &paths) {
    TCoverFilesReport report;
    QString error;
    const QByteArray jpeg = CoverJpegBytes(picture, &error);
    if (jpeg.isEmpty()) {
        report.failures << error;
        return report;
    }
    for (const QString &path : paths) {
        if (!isMp3File(path))
            continue;
        TID3v2Tag tag;
        if (!readTagForChange(path, tag, report.failures))
            continue;
        tag.SetPicture(QStringLiteral("image/jpeg"), 0, jpeg, QStringLiteral("*"));
        writeTag(path, tag, report);
    }
    return report;
}

bool PrepareCoverFolder(QString &folder, Prompter &prompter,
                        const std::function<QString(const QString &current)> &chooseFolder) {
    while (!QFileInfo(folder).isDir()) {
        const quint32 answer = prompter.messageDlgPL(
            QStringLiteral("Der Ordner \"%1\" ist nicht vorhanden!\r\rWas möchten Sie tun?\r\r"
                           "Ordner anlegen?\rOrdner wechseln?\rSpeichern abbrechen?")
                .arg(folder),
            QStringLiteral("Abbrechen"), QString(), QString(), QStringLiteral("Wechseln"),
            QStringLiteral("Anlegen"));
        switch (messageDlgPLButton(answer)) {
        case 2:
            if (!QDir().mkpath(folder)) {
                prompter.showError(
                    QStringLiteral("Ordner \"%1\" kann nicht angelegt werden!").arg(folder));
                return false;
            }
            break;
        case 3: {
            const QString chosen = chooseFolder ? chooseFolder(folder) : QString();
            if (chosen.isEmpty())
                return false;
            folder = chosen;
            break;
        }
        default:
            return false;
        }
    }
    folder = withTrailingSlash(folder);
    return checkFolderWritable(folder, prompter);
}

bool SaveFolderCoverFile(const QByteArray &picture, const QString &path, QString *error) {
    const QByteArray jpeg = CoverJpegBytes(picture, error);
    return !jpeg.isEmpty() && writeWhole(path, jpeg, error);
}
