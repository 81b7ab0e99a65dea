#include "metadata/wmatags.h"

#include "core/prompter.h"
#include "metadata/asfheader.h"

namespace {

constexpr int shortTextLength = 255;

enum class Want { String, Bool, DWord, QWord, Track };

struct Mapping {
    const char *name;
    Want want;
    QString TTagsData::*text;
};

// Attribute names compared ignoring case; only the listed types are taken.
const Mapping textMappings[] = {
    {"WM/ENCODEDBY", Want::String, &TTagsData::encodedBy},
    {"WMFSDKVERSION", Want::String, &TTagsData::sdkVersion},
    {"WM/GENRE", Want::String, &TTagsData::genre},
    {"AUTHOR", Want::String, &TTagsData::author},
    {"TITLE", Want::String, &TTagsData::title},
    {"WM/ALBUMTITLE", Want::String, &TTagsData::album},
    {"WM/COMPOSER", Want::String, &TTagsData::composer},
    {"WM/URL", Want::String, &TTagsData::url},
    {"WM/YEAR", Want::String, &TTagsData::year},
    // Many writers store the track as a number; it is taken in either form.
    {"WM/TRACKNUMBER", Want::Track, &TTagsData::trackNumber},
    {"DESCRIPTION", Want::String, &TTagsData::description},
    {"WM/LYRICS", Want::String, &TTagsData::lyrics},
    {"COPYRIGHT", Want::String, &TTagsData::copyright},
};

bool isNumber(TAsfAttribute::Type t) {
    return t == TAsfAttribute::DWord || t == TAsfAttribute::QWord || t == TAsfAttribute::Word;
}

void apply(const TAsfAttribute &a, TTagsData &tags) {
    const auto is = [&](const char *name) {
        return a.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    for (const Mapping &m : textMappings) {
        if (!is(m.name))
            continue;
        QString value;
        if (a.type == TAsfAttribute::String)
            value = a.text;
        else if (m.want == Want::Track && isNumber(a.type))
            value = QString::number(a.number);
        else
            return;
        if (m.text != &TTagsData::description && m.text != &TTagsData::lyrics)
            value.truncate(shortTextLength);
        tags.*m.text = value;
        return;
    }
    if (is("BITRATE") && a.type == TAsfAttribute::DWord)
        tags.bitrate = quint32(a.number);
    else if (is("FILESIZE") && a.type == TAsfAttribute::QWord)
        tags.fileSize = qint64(a.number & 0x7fffffffffffffffULL);
    else if (is("DURATION") && a.type == TAsfAttribute::QWord)
        tags.duration = qint64(a.number / 10000);
}

} // namespace

bool ReadWmaTags(const QString &path, TTagsData &tags, Prompter &prompter) {
    tags = TTagsData();
    TAsfHeader header;
    const TAsfHeader::Status status = header.read(path);
    if (status == TAsfHeader::Status::NotFound)
        return false;
    if (status != TAsfHeader::Status::Ok) {
        prompter.showError(QStringLiteral("Sorry ,Could not load the WMA Tag"));
        return false;
    }
    for (const TAsfAttribute &a : header.attributes)
        apply(a, tags);
    tags.isVBR = header.isVbr();
    return true;
}
