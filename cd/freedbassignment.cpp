#include "cd/freedbassignment.h"

#include "core/ordnerverwaltung.h"

#include <QFileInfo>

#include <algorithm>

void TFreeDBAssignment::setFiles(const QStringList &paths) {
    m_files.clear();
    m_titles.clear();
    m_pairs.clear();
    m_autoAllowed = false;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        m_files.append({info.fileName(), withTrailingSlash(info.path())});
    }
}

bool TFreeDBAssignment::setTitles(const QStringList &titles) {
    m_titles.clear();
    for (const QString &title : titles)
        m_titles.append({title});
    m_autoAllowed = m_pairs.isEmpty() && m_titles.size() == m_files.size();
    return m_autoAllowed;
}

QString TFreeDBAssignment::autoDisabledText() {
    return QStringLiteral("Die Anzahl der Songs aus der FreeDB unterscheidet sich\rvon der Anzahl "
                          "der ausgewählten Songs.\rAutomatische Zuordnung wird deaktiviert!");
}

int TFreeDBAssignment::titleNumber(const QString &text) {
    if (!text.startsWith(QLatin1Char('[')))
        return 0;
    const qsizetype close = text.indexOf(QLatin1Char(']'));
    return close < 0 ? 0 : text.mid(1, close - 1).trimmed().toInt();
}

QString TFreeDBAssignment::titleText(const QString &text) {
    const qsizetype close = text.indexOf(QLatin1String("] "));
    return close < 0 ? text : text.mid(close + 2);
}

int TFreeDBAssignment::ticked(const auto &list) {
    return int(std::count_if(list.cbegin(), list.cend(), [](const auto &e) { return e.ticked; }));
}

void TFreeDBAssignment::tickFile(int index, bool on) {
    for (int i = 0; i < m_files.size(); ++i)
        m_files[i].ticked = on && i == index;
}

void TFreeDBAssignment::tickTitle(int index, bool on) {
    for (int i = 0; i < m_titles.size(); ++i)
        m_titles[i].ticked = on && i == index;
}

bool TFreeDBAssignment::canAssign() const {
    return ticked(m_files) == 1 && ticked(m_titles) == 1;
}

bool TFreeDBAssignment::assign() {
    if (!canAssign())
        return false;
    const auto file =
        std::find_if(m_files.begin(), m_files.end(), [](const File &f) { return f.ticked; });
    const auto title =
        std::find_if(m_titles.begin(), m_titles.end(), [](const Title &t) { return t.ticked; });
    m_pairs.append({file->folder + file->name, titleText(title->text),
                    QString::number(titleNumber(title->text))});
    m_files.erase(file);
    m_titles.erase(title);
    m_autoAllowed = false;
    return true;
}

bool TFreeDBAssignment::autoAssign() {
    if (!canAutoAssign())
        return false;
    for (int k = 0; k < m_titles.size() && k < m_files.size(); ++k)
        m_pairs.append({m_files.at(k).folder + m_files.at(k).name, titleText(m_titles.at(k).text),
                        QString::number(k + 1)});
    m_files.clear();
    m_titles.clear();
    m_autoAllowed = false;
    return true;
}

void TFreeDBAssignment::remove(int index) {
    if (index < 0 || index >= m_pairs.size())
        return;
    const TFreeDBPair pair = m_pairs.takeAt(index);
    const QFileInfo info(pair.path);
    m_files.append({info.fileName(), withTrailingSlash(info.path())});
    std::stable_sort(m_files.begin(), m_files.end(),
                     [](const File &a, const File &b) { return a.name < b.name; });
    const int number = pair.track.toInt();
    const auto higher = std::find_if(m_titles.begin(), m_titles.end(), [number](const Title &t) {
        return titleNumber(t.text) > number;
    });
    m_titles.insert(higher, {QLatin1Char('[') + pair.track + QStringLiteral("] ") + pair.title});
}

void TFreeDBAssignment::edit(int index, const QString &title, const QString &track) {
    if (index < 0 || index >= m_pairs.size())
        return;
    m_pairs[index].title = title;
    m_pairs[index].track = track;
}

void TFreeDBAssignment::setPath(int index, const QString &path) {
    if (index >= 0 && index < m_pairs.size())
        m_pairs[index].path = path;
}
