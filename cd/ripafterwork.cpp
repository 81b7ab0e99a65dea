#include "cd/ripafterwork.h"

#include "cd/ripjob.h"
#include "core/cleanfilename.h"
#include "core/filewriteerror.h"
#include "core/prompter.h"
#include "metadata/replacefile.h"
#include "playlists/lastplaylistname.h"

TRipAfterWork PlanRipAfterWork(const TRipAfterWorkInput &in) {
    TRipAfterWork plan;
    plan.jobEncodeFolder = in.encodeFolder;
    if (!in.cancelled && in.listHasRows) {
        plan.eject = in.canOpen && in.ejectAfterRip;
        if (in.kind == RipToMp3 || in.kind == RipToList) {
            plan.leaveCdMode = true;
            if (in.kind == RipToList || !in.direct || in.codeFilesLoad)
                plan.filesToAdd = in.rippedFiles;
            plan.clearDiscArrays = true;
        }
        if (in.kind == RipToMp3) {
            if (in.ripOrdnerSyncToEncode && in.ripSubOrdner)
                plan.jobEncodeFolder = in.ripFolder;
            plan.runEncodeJob = !in.direct;
        }
        plan.writePlaylist = in.autoPlaylist;
        plan.playlistIsCurrent = in.codeFilesLoad || in.kind == RipToList;
    }
    plan.sortByName = in.kind == RipToMp3 && in.fileListResort;
    return plan;
}

QString RipPlaylistName(const QString &artist, const QString &album, const QString &playlistFolder,
                        const std::function<bool(const QString &path)> &taken) {
    const QString base = artist.isEmpty() ? QStringLiteral("Auto-Ripping Playlist")
                                          : artist + QStringLiteral(" - ") + album;
    const QString extension = QStringLiteral(".zvt");
    QString name = base + extension;
    for (int n = 1; taken && taken(playlistFolder + name); ++n)
        name = base + QLatin1Char(' ') + QString::number(n) + extension;
    return CleanFileName(name);
}

QString WriteRipPlaylist(const QString &path, const QStringList &rows, bool current,
                         TLastPlaylistName &lastName, Prompter &prompter) {
    QByteArray bytes;
    for (const QString &row : rows)
        bytes += row.toUtf8() + '\n';
    bytes += "0\n";
    TReplaceFile file(path);
    if (!(file.open() && file.write(bytes) && file.commit())) {
        prompter.showError(QStringLiteral("Playliste kann nicht gespeichert werden!\r\"%1\"\r%2")
                               .arg(path, FileWriteErrorText(file.error(), path)));
        return QString();
    }
    lastName.LastPlaylistName_Add_and_Set(current ? path : QString(), TLastPlaylistName::Keep);
    return path;
}
