#include "core/helppages.h"

#include "core/prompter.h"

#include <QFileInfo>
#include <QHash>

namespace {

struct TopicPage {
    int topic;
    const char *file;
};

constexpr TopicPage topicPages[] = {
    {HelpPages::Overview, "index.html"},
    {HelpPages::PlaylistManager, "playlistenverwaltung.html"},
    {HelpPages::RenamingTool, "umbenennungstool.html"},
    {HelpPages::TagDialog, "id3-tag.html"},
    {HelpPages::Mp3Repair, "mp3-reparieren.html"},
    {HelpPages::TagSearch, "mp3-suche.html"},
    {HelpPages::DuplicateFinder, "doppelte-dateien.html"},
    {HelpPages::Cover, "cover.html"},
    {HelpPages::Tools, "tools.html"},
    {HelpPages::About, "info.html"},
    {HelpPages::NewVersion, "neue-version.html"},
    {HelpPages::Donate, "spenden.html"},
};

// The options window's pages by caption. Captions are compared without letter case, so a
// page renamed only in case keeps its help.
struct OptionsPage {
    const char *caption;
    const char *file;
};

constexpr OptionsPage optionsPages[] = {
    {"Encoder", "optionen-encoder.html"},
    {"Filter", "optionen-filter.html"},
    {"Schalter", "optionen-schalter.html"},
    {"Normalisieren", "optionen-normalisieren.html"},
    {"Datei speichern", "optionen-datei-speichern.html"},
    {"Profile", "optionen-profile.html"},
    {"CD-ROM", "optionen-cd-rom.html"},
    {"Rippen", "optionen-rippen.html"},
    {"FreeDB", "optionen-freedb.html"},
    {"Tag Editor", "optionen-tag-editor.html"},
    {"Zelvanore", "optionen-zelvanore.html"},
    {"Ordner", "optionen-ordner.html"},
    {"Ansicht", "optionen-ansicht.html"},
    {"Dateiliste", "optionen-dateiliste.html"},
    {"Player", "optionen-player.html"},
    {"Logs", "optionen-logs.html"},
    {"Plugins", "optionen-plugins.html"},
    {"Verknüpfungen", "optionen-verknuepfungen.html"},
};

const char *const optionsOverview = "optionen.html";

} // namespace

HelpPages::HelpPages(QString folder, Opener opener)
    : m_folder(std::move(folder)), m_opener(std::move(opener)) {
    if (!m_folder.isEmpty() && !m_folder.endsWith(QLatin1Char('/')))
        m_folder += QLatin1Char('/');
}

QString HelpPages::folderIn(const QString &programFolder) {
    QString folder = programFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("help/");
}

QString HelpPages::indexFileName() {
    return fileOfTopic(Overview);
}

QList<int> HelpPages::topics() {
    QList<int> list;
    for (const TopicPage &page : topicPages)
        list << page.topic;
    return list;
}

QString HelpPages::fileOfTopic(int topic) {
    for (const TopicPage &page : topicPages)
        if (page.topic == topic)
            return QString::fromLatin1(page.file);
    return QString();
}

QString HelpPages::fileOfOptionsPage(const QString &caption) {
    const QString wanted = caption.trimmed();
    for (const OptionsPage &page : optionsPages)
        if (wanted.compare(QString::fromUtf8(page.caption), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(page.file);
    return QString::fromLatin1(optionsOverview);
}

QStringList HelpPages::optionsPageFiles() {
    QStringList files{QString::fromLatin1(optionsOverview)};
    for (const OptionsPage &page : optionsPages)
        files << QString::fromLatin1(page.file);
    return files;
}

QString HelpPages::missingText(const QString &fileName) {
    return QStringLiteral("Hilfe-Datei \"%1\" nicht gefunden.\n\rDie Hilfe steht nicht zur "
                          "Verfügung!")
        .arg(fileName);
}

bool HelpPages::available() const {
    return QFileInfo(m_folder + indexFileName()).isFile();
}

bool HelpPages::check(Prompter &prompter) const {
    if (available())
        return true;
    prompter.showError(missingText(indexFileName()));
    return false;
}

bool HelpPages::openTopic(int topic, Prompter &prompter) const {
    const QString file = fileOfTopic(topic);
    return openFile(file.isEmpty() ? indexFileName() : file, prompter);
}

bool HelpPages::openOptionsPage(const QString &caption, Prompter &prompter) const {
    return openFile(fileOfOptionsPage(caption), prompter);
}

bool HelpPages::openFile(const QString &fileName, Prompter &prompter) const {
    const QString path = m_folder + fileName;
    if (!QFileInfo(path).isFile()) {
        prompter.showError(missingText(fileName));
        return false;
    }
    return m_opener && m_opener(QUrl::fromLocalFile(path));
}
