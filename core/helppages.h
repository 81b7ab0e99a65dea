#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

class Prompter;

// The program's help: HTML pages in the program folder's "help/" folder, one per help topic
// (the numbers the windows give), opened in the desktop's browser.
class HelpPages {
public:
    // Topic numbers the program opens.
    enum Topic {
        Overview = 10,
        PlaylistManager = 1140,
        RenamingTool = 3130,
        TagDialog = 4010,
        Mp3Repair = 4048,
        TagSearch = 4090,
        DuplicateFinder = 4140,
        Cover = 4150,
        Tools = 5000,
        About = 6010,
        NewVersion = 6020,
        Donate = 6050,
    };
    using Opener = std::function<bool(const QUrl &)>;

    // `folder` is the help folder, e.g. HelpPages::folderIn(program folder).
    explicit HelpPages(QString folder, Opener opener = {});

    static QString folderIn(const QString &programFolder);
    static QString indexFileName();
    // Every topic number with a page, and the page of a topic (empty for an unknown one).
    static QList<int> topics();
    static QString fileOfTopic(int topic);
    // The page of an options page, by its caption; the options overview for a caption
    // without a page of its own.
    static QString fileOfOptionsPage(const QString &caption);
    static QStringList optionsPageFiles();
    // "Hilfe-Datei "name" nicht gefunden. ..."
    static QString missingText(const QString &fileName);

    QString folder() const { return m_folder; }
    // The help is there when its overview page is.
    bool available() const;
    // Reports a missing overview page; false when the help is not there.
    bool check(Prompter &prompter) const;

    // Opens a page; a missing one is reported with its name. False when nothing opened.
    bool openTopic(int topic, Prompter &prompter) const;
    bool openOptionsPage(const QString &caption, Prompter &prompter) const;

private:
    bool openFile(const QString &fileName, Prompter &prompter) const;

    QString m_folder;
    Opener m_opener;
};
