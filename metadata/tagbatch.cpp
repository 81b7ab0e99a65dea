#include "metadata/tagbatch.h"

#include "core/prompter.h"
#include "metadata/genres.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"

#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <algorithm>

namespace {

quint8 v1Track(quint16 track) {
    return track <= 255 ? quint8(track) : quint8(0);
}

// The track field as a number: empty gives 1, text that is no track number reports the
// conversion error and gives 1.
quint16 fieldTrack(const QString &text, Prompter &prompter) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 1;
    bool ok = false;
    const uint n = t.toUInt(&ok);
    if (!ok || n > 0xFFFF) {
        prompter.showError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(t));
        return 1;
    }
    return n < 1 ? 1 : quint16(n);
}

} // namespace

QString TagBatchKeepText() {
    return QStringLiteral("<nicht ändern>");
}

QString TagBatchTitleFromFileName(const QString &path) {
    QString title = QFileInfo(path).completeBaseName().left(255);
    if (!title.isEmpty())
        title[0] = title.at(0).toUpper();
    return title;
}

std::optional<quint16> TagBatchTrackFromFileName(const QString &path) {
    QString digits;
    for (const QChar c : QFileInfo(path).completeBaseName())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    if (digits.isEmpty())
        return std::nullopt;
    bool ok = false;
    const uint n = digits.toUInt(&ok);
    return ok && n >= 1 && n <= 0xFFFF ? quint16(n) : quint16(1);
}

QString TagBatchVersionText(bool v1, bool v2) {
    if (v1 && v2)
        return QStringLiteral("Version 1 & 2");
    return v1 ? QStringLiteral("Version 1") : QStringLiteral("Version 2");
}

QStringList TagBatchLanguageList() {
    QSet<QString> names;
    for (const QLocale &l : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                     QLocale::AnyTerritory)) {
        if (l.language() == QLocale::C)
            continue;
        const QString language = l.nativeLanguageName();
        const QString territory = l.nativeTerritoryName();
        if (!language.isEmpty() && !territory.isEmpty())
            names.insert(language + QStringLiteral(" (") + territory + QLatin1Char(')'));
    }
    QStringList list(names.begin(), names.end());
    std::sort(list.begin(), list.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    return list;
}

QString TagBatchNoMp3Text() {
    return QStringLiteral("Keine MP3-Dateien in der Liste markiert!");
}

QString TagBatchMissingText(const QString &path) {
    return QStringLiteral("Datei existiert nicht: ") + path;
}

QString TagBatchSaveFailedText(const QString &path) {
    return QStringLiteral("Kann ID3-Tag nicht speichern. Datei: ") + path;
}

QString TagBatchWrittenText(int written, int listed) {
    return QStringLiteral("Es wurden %1 von %2 Tags geschrieben.").arg(written).arg(listed);
}

QString TagBatchRemoveQuestion() {
    return QStringLiteral("ID3-Tags wirklich löschen?");
}

QString TagBatchRemoveMissingText(const QString &path) {
    return QStringLiteral("Kann Datei \"%1\" nicht finden!").arg(path);
}

QString TagBatchRemoveFailedText(const QString &versionText, const QString &path) {
    return QStringLiteral("Kann ID3-Tag \"%1\" von der Datei \"%2\" nicht entfernen!")
        .arg(versionText, path);
}

QString TagBatchRemovedText(int removed, int listed) {
    return QStringLiteral("Es wurden %1 von %2 Tags gelöscht.").arg(removed).arg(listed);
}

TTagBatch::TTagBatch(TID3v1 &v1, TID3v2 &v2, TUserGenres &userGenres, Prompter &prompter)
    : m_v1(v1), m_v2(v2), m_userGenres(userGenres), m_prompter(prompter) {}

quint8 TTagBatch::ReadIDTag(const QString &path) {
    QString error;
    m_record = ReadTags(path, true, m_v1, m_v2, &error);
    if (m_record.TagKind == 255)
        m_prompter.showError(error);
    return m_record.TagKind;
}

std::optional<quint16> TTagBatch::trackFor(const QString &path) {
    if (m_options.trackFromFileName)
        return TagBatchTrackFromFileName(path).value_or(m_counter);
    if (m_options.countTrack)
        return m_counter++;
    if (m_fields.track)
        return fieldTrack(*m_fields.track, m_prompter);
    return std::nullopt;
}

TTagBatch::Step TTagBatch::saveStep(const QString &path) {
    m_reason.clear();
    if (ReadIDTag(path) == 255)
        return Step::ReadError;
    const TTagBatchFields &f = m_fields;
    if (m_options.songTitleFromFileName)
        m_v2.SetTitle(TagBatchTitleFromFileName(path));
    else if (f.title)
        m_v2.SetTitle(*f.title);
    if (const std::optional<quint16> track = trackFor(path))
        m_v2.SetTrack(*track);
    const std::pair<const std::optional<QString> &, void (TID3v2::*)(const QString &)> texts[] = {
        {f.artist, &TID3v2::SetArtist},     {f.album, &TID3v2::SetAlbum},
        {f.year, &TID3v2::SetYear},         {f.genre, &TID3v2::SetGenre},
        {f.comment, &TID3v2::SetComment},   {f.composer, &TID3v2::SetComposer},
        {f.encoder, &TID3v2::SetEncoder},   {f.copyright, &TID3v2::SetCopyright},
        {f.language, &TID3v2::SetLanguage}, {f.link, &TID3v2::SetLink}};
    for (const auto &[value, set] : texts)
        if (value)
            (m_v2.*set)(*value);

    // A step that fails ends the file's work, so a refused file is left as it was.
    const auto failed = [this](const QString &reason) {
        m_reason = reason;
        return Step::Failed;
    };
    if (m_options.saveV1) {
        // ID3v1 holds 30 characters; the whole text lives on in ID3v2.
        m_v1.setTitle(m_v2.Title().left(TID3v1::FieldLength));
        m_v1.setArtist(m_v2.Artist().left(TID3v1::FieldLength));
        m_v1.setAlbum(m_v2.Album().left(TID3v1::FieldLength));
        m_v1.setComment(m_v2.Comment().left(TID3v1::FieldLength));
        m_v1.setYear(m_v2.Year());
        m_v1.setTrack(v1Track(m_v2.Track()));
        m_v1.setGenreID(quint8(GenreIndexOf(m_v2.Genre())));
        if (!m_v1.SaveToFile(path))
            return failed(m_v1.lastErrorText());
    } else if (m_v1.exists() && !m_v1.RemoveFromFile(path)) {
        return failed(m_v1.lastErrorText());
    }
    if (m_options.saveV2) {
        if (!m_v2.SaveToFile(path))
            return failed(m_v2.LastErrorText());
    } else if (m_v2.Exists && !m_v2.RemoveFromFile(path)) {
        return failed(m_v2.LastErrorText());
    }
    return Step::Done;
}

bool TTagBatch::SaveIDTag(const QString &path) {
    return saveStep(path) == Step::Done;
}

TTagBatch::Step TTagBatch::removeStep(const QString &path, bool removeV1, bool removeV2) {
    m_reason.clear();
    if (ReadIDTag(path) == 255)
        return Step::ReadError;
    const quint8 kind = m_record.TagKind;
    const bool v1 = removeV1 && (kind == 1 || kind == 3);
    const bool v2 = removeV2 && (kind == 2 || kind == 3);
    if (!v1 && !v2)
        return Step::Nothing;
    bool ok = true;
    if (v1 && !m_v1.RemoveFromFile(path)) {
        ok = false;
        m_reason = m_v1.lastErrorText();
    }
    if (v2 && !m_v2.RemoveFromFile(path)) {
        ok = false;
        m_reason = m_v2.LastErrorText();
    }
    return ok ? Step::Done : Step::Failed;
}

bool TTagBatch::RemoveIDTag(const QString &path, quint8 kind, bool ignoreOptions) {
    if (kind == 0 || kind == 255)
        return true;
    const bool v1 = ignoreOptions || m_options.saveV1;
    const bool v2 = ignoreOptions || m_options.saveV2;
    return removeStep(path, v1, v2) != Step::Failed;
}

TTagBatch::Step TTagBatch::transferStep(const QString &path, bool v1ToV2, bool move) {
    m_reason.clear();
    if (ReadIDTag(path) == 255)
        return Step::ReadError;
    const quint8 kind = m_record.TagKind;
    // Without the source tag there is nothing to carry over: the target keeps its values.
    if (v1ToV2 ? !(kind == 1 || kind == 3) : !(kind == 2 || kind == 3))
        return Step::Nothing;
    if (v1ToV2) {
        m_v2.SetTitle(m_v1.title());
        m_v2.SetArtist(m_v1.artist());
        m_v2.SetAlbum(m_v1.album());
        m_v2.SetYear(m_v1.year());
        m_v2.SetTrack(m_v1.track());
        m_v2.SetComment(m_v1.comment());
        m_v2.SetGenre(m_v1.genre());
        if (!m_v2.SaveToFile(path)) {
            m_reason = m_v2.LastErrorText();
            return Step::Failed;
        }
        if (move && !m_v1.RemoveFromFile(path)) {
            m_reason = m_v1.lastErrorText();
            return Step::Failed;
        }
        return Step::Done;
    }
    m_v1.setTitle(m_v2.Title());
    m_v1.setArtist(m_v2.Artist());
    m_v1.setAlbum(m_v2.Album());
    m_v1.setYear(m_v2.Year());
    m_v1.setTrack(v1Track(m_v2.Track()));
    m_v1.setComment(m_v2.Comment());
    m_v1.setGenreID(quint8(GenreIndexOf(m_v2.Genre())));
    if (!m_v1.SaveToFile(path)) {
        m_reason = m_v1.lastErrorText();
        return Step::Failed;
    }
    if (move && !m_v2.RemoveFromFile(path)) {
        m_reason = m_v2.LastErrorText();
        return Step::Failed;
    }
    return Step::Done;
}

bool TTagBatch::Move_CopyV1zuV2(const QString &path, bool move) {
    return transferStep(path, true, move) != Step::Failed;
}

bool TTagBatch::Move_CopyV2zuV1(const QString &path, bool move) {
    return transferStep(path, false, move) != Step::Failed;
}

TTagBatch::BatchResult
TTagBatch::runBatch(const QStringList &paths,
                    const std::function<QString(const QString &)> &missingText,
                    const std::function<QString(const QString &)> &failedText,
                    const Progress &progress, const std::function<Step(const QString &)> &step) {
    BatchResult result;
    result.listed = int(paths.size());
    for (int i = 0; i < paths.size(); ++i) {
        const QString &path = paths.at(i);
        if (!QFileInfo(path).isFile()) {
            m_prompter.showError(missingText(path));
        } else {
            const Step s = step(path);
            if (s == Step::Done)
                ++result.done;
            if (s == Step::Failed)
                m_prompter.showError(m_reason.isEmpty() ? failedText(path)
                                                        : failedText(path) + u'\r' + m_reason);
            // A failed step may have done its first part; the row follows what is there.
            if (s == Step::Done || s == Step::Failed)
                result.changed << path;
            if (s == Step::ReadError) {
                result.stopped = true;
                break;
            }
        }
        if (progress && !progress(i + 1)) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

TTagBatch::BatchResult TTagBatch::saveAll(const QStringList &paths, const Progress &progress) {
    m_counter = 1;
    const BatchResult result = runBatch(paths, TagBatchMissingText, TagBatchSaveFailedText,
                                        progress, [this](const QString &p) { return saveStep(p); });
    m_prompter.showInfo(TagBatchWrittenText(result.done, result.listed));
    if (m_fields.genre)
        m_userGenres.AddUserGenre(m_fields.genre->trimmed());
    return result;
}

TTagBatch::BatchResult TTagBatch::removeAll(const QStringList &paths, const Progress &progress) {
    if (!m_prompter.askYesNo(TagBatchRemoveQuestion())) {
        BatchResult none;
        none.listed = int(paths.size());
        none.stopped = true;
        return none;
    }
    const QString version = TagBatchVersionText(m_options.saveV1, m_options.saveV2);
    const BatchResult result = runBatch(
        paths, TagBatchRemoveMissingText,
        [&version](const QString &p) { return TagBatchRemoveFailedText(version, p); }, progress,
        [this](const QString &p) { return removeStep(p, m_options.saveV1, m_options.saveV2); });
    m_prompter.showInfo(TagBatchRemovedText(result.done, result.listed));
    return result;
}

TTagBatch::BatchResult TTagBatch::transferAll(const QStringList &paths, Transfer transfer,
                                              const Progress &progress) {
    const bool v1ToV2 = transfer == Transfer::CopyV1ToV2 || transfer == Transfer::MoveV1ToV2;
    const bool move = transfer == Transfer::MoveV1ToV2 || transfer == Transfer::MoveV2ToV1;
    const BatchResult result =
        runBatch(paths, TagBatchMissingText, TagBatchSaveFailedText, progress,
                 [this, v1ToV2, move](const QString &p) { return transferStep(p, v1ToV2, move); });
    m_prompter.showInfo(TagBatchWrittenText(result.done, result.listed));
    return result;
}
