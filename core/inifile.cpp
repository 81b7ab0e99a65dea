#include "core/inifile.h"

#include "core/boundedread.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
bool sameName(const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString decodeText(const QByteArray &bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE
                                                          : QStringDecoder::Utf16BE);
        return utf16.decode(bytes.mid(2));
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

const QString dateFormat = QStringLiteral("dd.MM.yyyy");
} // namespace

IniFile IniFile::parse(const QByteArray &bytes) {
    IniFile ini;
    QString text = decodeText(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ini.m_sections.push_back(Section{});
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            ini.m_sections.push_back(Section{trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const bool comment = trimmed.startsWith(QLatin1Char(';'));
        if (eq > 0 && !comment && !line.left(eq).trimmed().isEmpty())
            ini.m_sections.back().lines.push_back(
                Line{line.left(eq).trimmed(), line.mid(eq + 1), line});
        else
            ini.m_sections.back().lines.push_back(Line{QString(), line, QString()});
    }
    // split() yields one empty piece after a final line end; it is no line of the file.
    Section &last = ini.m_sections.back();
    if (!last.lines.empty() && last.lines.back().key.isEmpty() && last.lines.back().value.isEmpty())
        last.lines.pop_back();
    if (ini.m_sections.front().lines.empty())
        ini.m_sections.erase(ini.m_sections.begin());
    return ini;
}

QByteArray IniFile::serialize() const {
    QString out;
    for (const Section &s : m_sections) {
        if (!s.name.isEmpty() || &s != &m_sections.front())
            out += QLatin1Char('[') + s.name + QLatin1String("]\n");
        for (const Line &l : s.lines) {
            if (l.key.isEmpty())
                out += l.value;
            else if (!l.original.isEmpty())
                out += l.original;
            else
                out += l.key + QLatin1Char('=') + l.value;
            out += QLatin1Char('\n');
        }
    }
    return out.toUtf8();
}

IniFile::LoadStatus IniFile::load(const QString &path) {
    clear();
    QFile file(path);
    if (!file.exists())
        return LoadStatus::Missing;
    if (!file.open(QIODevice::ReadOnly))
        return LoadStatus::Unreadable;
    const QByteArray bytes = readAtMost(file, MaxBytes);
    if (bytes.size() > MaxBytes)
        return LoadStatus::TooLarge;
    *this = parse(bytes);
    return LoadStatus::Ok;
}

bool IniFile::save(const QString &path, QString *error) const {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray data = serialize();
    if (file.write(data) != data.size()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

const IniFile::Section *IniFile::findSection(const QString &name) const {
    for (const Section &s : m_sections)
        if (!s.name.isEmpty() && sameName(s.name, name))
            return &s;
    return nullptr;
}

IniFile::Section &IniFile::sectionForWrite(const QString &name) {
    for (Section &s : m_sections)
        if (!s.name.isEmpty() && sameName(s.name, name))
            return s;
    m_sections.push_back(Section{name, {}});
    return m_sections.back();
}

const IniFile::Line *IniFile::findLine(const QString &section, const QString &key) const {
    const Section *s = findSection(section);
    if (!s)
        return nullptr;
    for (const Line &l : s->lines)
        if (!l.key.isEmpty() && sameName(l.key, key))
            return &l;
    return nullptr;
}

bool IniFile::hasSection(const QString &section) const {
    return findSection(section) != nullptr;
}

bool IniFile::contains(const QString &section, const QString &key) const {
    return findLine(section, key) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList names;
    for (const Section &s : m_sections)
        if (!s.name.isEmpty())
            names << s.name;
    return names;
}

QStringList IniFile::keys(const QString &section) const {
    QStringList names;
    if (const Section *s = findSection(section))
        for (const Line &l : s->lines)
            if (!l.key.isEmpty())
                names << l.key;
    return names;
}

QString IniFile::readString(const QString &section, const QString &key,
                            const QString &defaultValue) const {
    const Line *l = findLine(section, key);
    return l ? l->value : defaultValue;
}

int IniFile::readInteger(const QString &section, const QString &key, int defaultValue) const {
    const Line *l = findLine(section, key);
    if (!l)
        return defaultValue;
    bool ok = false;
    const QString v = l->value.trimmed();
    int value = v.toInt(&ok, 10);
    if (!ok && (v.startsWith(QLatin1String("0x")) || v.startsWith(QLatin1String("0X")) ||
                v.startsWith(QLatin1Char('$'))))
        value = v.mid(v.startsWith(QLatin1Char('$')) ? 1 : 2).toInt(&ok, 16);
    return ok ? value : defaultValue;
}

bool IniFile::readBool(const QString &section, const QString &key, bool defaultValue) const {
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

QDate IniFile::readDate(const QString &section, const QString &key,
                        const QDate &defaultValue) const {
    const Line *l = findLine(section, key);
    if (!l)
        return defaultValue;
    const QDate d = QDate::fromString(l->value.trimmed(), dateFormat);
    return d.isValid() ? d : defaultValue;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &rawValue) {
    // A line break inside a value would end the entry, and the rest (say, from a file name)
    // would be read back as lines of its own, even as sections.
    QString value = rawValue;
    value.replace(QLatin1Char('\r'), QLatin1Char(' '));
    value.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section &s = sectionForWrite(section);
    for (Line &l : s.lines) {
        if (!l.key.isEmpty() && sameName(l.key, key)) {
            l.value = value;
            l.original.clear();
            return;
        }
    }
    // A new key goes behind the section's last entry, ahead of trailing blank lines.
    auto pos = s.lines.end();
    while (pos != s.lines.begin() && (pos - 1)->key.isEmpty() &&
           (pos - 1)->value.trimmed().isEmpty())
        --pos;
    s.lines.insert(pos, Line{key, value, QString()});
}

void IniFile::writeInteger(const QString &section, const QString &key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString &section, const QString &key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::writeDate(const QString &section, const QString &key, const QDate &value) {
    writeString(section, key, value.toString(dateFormat));
}

void IniFile::deleteKey(const QString &section, const QString &key) {
    for (Section &s : m_sections) {
        if (s.name.isEmpty() || !sameName(s.name, section))
            continue;
        std::erase_if(s.lines,
                      [&](const Line &l) { return !l.key.isEmpty() && sameName(l.key, key); });
    }
}

void IniFile::eraseSection(const QString &section) {
    std::erase_if(m_sections,
                  [&](const Section &s) { return !s.name.isEmpty() && sameName(s.name, section); });
}
