/*
 * Flattens the playlist tree into a list of steps and searches it from a given position, by
 * playlist name or by the names and tags of the sound files the playlists list. Both searches
 * share one text match and skip steps that are no playlist. `PlaylistStepAfter` turns the selected
 * node into the start position, so a repeated search goes on behind the last hit.
 */
#include "playlists/playlistnamesearch.h"

#include "core/prompter.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"
#include "playlists/playlistformat.h"

#include <QFileInfo>

bool PlaylistNameMatches(const QString &candidate, const QString &term, bool wholeWords) {
    if (term.isEmpty())
        return false;
    if (!wholeWords)
        return candidate.contains(term, Qt::CaseInsensitive);
    // For "Hardrock Rock.zvt" and "rock" the first occurrence is at 4. The word around it runs
    // from 0 to 8, "Hardrock", which differs from the term, and the later "Rock" is not tried. A
    // term with a blank inside cannot equal a single word.
    const qsizetype at = candidate.indexOf(term, 0, Qt::CaseInsensitive);
    if (at < 0)
        return false;
    QString text = candidate;
    for (const QString &ext : PlaylistKindTable) {
        const qsizetype e = text.indexOf(ext, 0, Qt::CaseInsensitive);
        if (e >= 0)
            text.remove(e, ext.size());
    }
    // The position was measured with the extension still in place. In "Mix.m3u" the term "m3u" is
    // at 4, but only the 3 characters of "Mix" remain, and the loops below would read past the
    // end.
    if (at >= text.size())
        return false;
    qsizetype begin = at;
    while (begin > 0 && !text.at(begin - 1).isSpace())
        --begin;
    qsizetype end = at;
    while (end < text.size() && !text.at(end).isSpace())
        ++end;
    return QStringView(text).mid(begin, end - begin).compare(term, Qt::CaseInsensitive) == 0;
}

namespace {

void appendSteps(const PlaylistTree &nodes, const QStringList &parent,
                 QList<PlaylistTreeStep> &steps) {
    for (const PlaylistTreeNode &node : nodes) {
        const QStringList texts = parent + QStringList{node.text};
        // The node goes in before its children, which gives the depth-first order.
        steps << PlaylistTreeStep{texts, node.playlist};
        appendSteps(node.children, texts, steps);
    }
}

} // namespace

QList<PlaylistTreeStep> PlaylistTreeInOrder(const PlaylistTree &tree) {
    QList<PlaylistTreeStep> steps;
    appendSteps(tree, {}, steps);
    return steps;
}

int PlaylistStepAfter(const QList<PlaylistTreeStep> &steps, const QStringList &selected) {
    if (selected.isEmpty())
        return 0;
    // After the last node this gives `steps.size()`, from which both searches find nothing; they
    // do not wrap around.
    for (int i = 0; i < steps.size(); ++i)
        if (steps.at(i).texts == selected)
            return i + 1;
    return 0;
}

int FindPlaylistByName(const QList<PlaylistTreeStep> &steps, int from, const QString &term,
                       bool wholeWords) {
    for (int i = std::max(from, 0); i < steps.size(); ++i)
        if (steps.at(i).playlist && PlaylistNameMatches(steps.at(i).texts.last(), term, wholeWords))
            return i;
    return -1;
}

QStringList SoundFileCandidates(const QString &path, QString *error) {
    const QFileInfo info(path);
    QStringList candidates{info.fileName()};
    if (info.suffix().compare(QLatin1String("mp3"), Qt::CaseInsensitive) != 0 || !info.isFile())
        return candidates;
    TID3v1 v1;
    TID3v2 v2;
    QString why;
    const TTagRecord tags = ReadTags(path, true, v1, v2, &why);
    // The file name stays a candidate even when the tags cannot be read.
    if (tags.TagKind == 255) {
        if (error)
            *error = why;
        return candidates;
    }
    if (tags.TagKind == 1)
        candidates << tags.V1Title << tags.V1Artist << tags.V1Album << tags.V1Genre << tags.V1Year
                   << tags.V1Comment;
    else
        candidates << tags.V2Title << tags.V2Artist << tags.V2Album << tags.V2Genre << tags.V2Year
                   << tags.V2Comment << tags.V2Composer << tags.V2Encoder << tags.V2Copyright
                   << tags.V2Language << tags.V2Link;
    return candidates;
}

SoundFileHit FindSoundFile(const QList<PlaylistTreeStep> &steps, int from,
                           const QString &playlistFolder, const QString &term, bool wholeWords,
                           Prompter &prompter, const std::function<bool(int done)> &between) {
    SoundFileHit hit;
    int done = 0;
    for (int i = std::max(from, 0); i < steps.size(); ++i) {
        if (!steps.at(i).playlist)
            continue;
        // Asked before the playlist is read, with 0 for the first one; steps that are no playlist
        // are not counted.
        if (between && !between(done)) {
            hit.stopped = true;
            return hit;
        }
        ++done;
        const QStringList entries =
            ReadPlaylistEntries(PlaylistNodePath(playlistFolder, steps.at(i).texts));
        for (int e = 0; e < entries.size(); ++e) {
            QString error;
            const QStringList candidates = SoundFileCandidates(entries.at(e), &error);
            for (const QString &candidate : candidates) {
                if (PlaylistNameMatches(candidate, term, wholeWords)) {
                    hit.step = i;
                    hit.entry = e;
                    return hit;
                }
            }
            // Checked after the candidates, so a match on the file name wins over a tag error in
            // the same file.
            if (!error.isEmpty()) {
                prompter.showError(error);
                hit.stopped = true;
                return hit;
            }
        }
    }
    return hit;
}
