#include "metadata/tagsearch.h"

#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "metadata/readtags.h"

#include <QFileInfo>

namespace {

// The ID3v1 and ID3v2 value of a field.
QPair<QString, QString> fieldValues(const TTagRecord &tags, TagSearchTerm::Field field) {
    switch (field) {
    case TagSearchTerm::Title:
        return {tags.V1Title, tags.V2Title};
    case TagSearchTerm::Album:
        return {tags.V1Album, tags.V2Album};
    case TagSearchTerm::Artist:
        return {tags.V1Artist, tags.V2Artist};
    case TagSearchTerm::Year:
        return {tags.V1Year, tags.V2Year};
    case TagSearchTerm::Genre:
        return {tags.V1Genre, tags.V2Genre};
    case TagSearchTerm::Comment:
        return {tags.V1Comment, tags.V2Comment};
    }
    return {};
}

// The text from the blank before `at` to the blank after the match of `length`.
QString wordAround(const QString &value, qsizetype at, qsizetype length) {
    const qsizetype begin = at > 0 ? value.lastIndexOf(QLatin1Char(' '), at - 1) + 1 : 0;
    qsizetype end = value.indexOf(QLatin1Char(' '), at + length);
    if (end < 0)
        end = value.size();
    return value.mid(begin, end - begin);
}

} // namespace

bool TagTermMatches(const TagSearchOptions &options, const QString &term, const QString &v1,
                    const QString &v2) {
    const Qt::CaseSensitivity cs = options.caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString *value = &v1;
    qsizetype at = v1.indexOf(term, 0, cs);
    if (at < 0) {
        value = &v2;
        at = v2.indexOf(term, 0, cs);
    }
    if (at < 0)
        return options.notText;
    if (!options.wholeWords)
        return !options.notText;
    const bool equal = wordAround(*value, at, term.size()).compare(term, cs) == 0;
    return equal != options.notText;
}

bool TagSearchMatches(const TagSearchOptions &options, const QString &fileName,
                      const TTagRecord &tags) {
    if (options.noTagOnly)
        return tags.TagKind == 0;
    if (options.terms.isEmpty())
        return true;
    if (options.inFileName) {
        for (const TagSearchTerm &term : options.terms)
            if (fileName.contains(term.text, Qt::CaseInsensitive))
                return true;
    }
    if (tags.TagKind == 0)
        return false;
    for (const TagSearchTerm &term : options.terms) {
        const auto values = fieldValues(tags, term.field);
        if (TagTermMatches(options, term.text, values.first, values.second))
            return true;
    }
    return false;
}

bool TagSearchFileMatches(const TagSearchOptions &options, const QString &path, TID3v1 &v1,
                          TID3v2 &v2) {
    if (!options.noTagOnly && options.terms.isEmpty())
        return true;
    const QString fileName = QFileInfo(path).fileName();
    // A name that holds a term decides before the tags are read (an empty record tests
    // only the name).
    if (options.inFileName && !options.noTagOnly &&
        TagSearchMatches(options, fileName, TTagRecord()))
        return true;
    return TagSearchMatches(options, fileName, ReadTags(path, false, v1, v2));
}
