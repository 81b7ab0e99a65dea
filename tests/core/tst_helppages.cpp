// The help pages: the shipped folder has a page for every topic the program opens, and a
// missing page is reported by its name.
#include "core/helppages.h"
#include "support/recordingprompter.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestHelpPages : public QObject {
    Q_OBJECT

    static QString shippedFolder() { return HelpPages::folderIn(QStringLiteral(ZV_BINARY_DIR)); }
    // A file that cannot be opened gives the same empty string as an empty one.
    // shippedFolderHasEveryPage() tests for empty text before it looks at the content, so a
    // missing page fails under its own name.
    static QString read(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    // Every page the program can open is in the build's help folder, is German HTML with the
    // shared style sheet, and the overview links to it.
    void shippedFolderHasEveryPage() {
        const QString folder = shippedFolder();
        QVERIFY2(HelpPages(folder).available(), qPrintable(folder));
        QVERIFY(QFile::exists(folder + QStringLiteral("zelvanore.css")));
        // The list joins the pages reached by topic number with those of the options window. A
        // file named by both is merely checked twice.
        QStringList files;
        for (const int topic : HelpPages::topics())
            files << HelpPages::fileOfTopic(topic);
        files << HelpPages::optionsPageFiles();
        const QString index = read(folder + HelpPages::indexFileName());
        for (const QString &file : files) {
            const QString text = read(folder + file);
            QVERIFY2(!text.isEmpty(), qPrintable(file));
            QVERIFY2(text.contains(QStringLiteral("<html lang=\"de\">")), qPrintable(file));
            QVERIFY2(text.contains(QStringLiteral("href=\"zelvanore.css\"")), qPrintable(file));
            // Topic 10 leads to the overview itself, which need not carry a link to its own page.
            if (file != HelpPages::indexFileName())
                QVERIFY2(index.contains(QStringLiteral("href=\"%1\"").arg(file)), qPrintable(file));
        }
    }

    // No page links to a page that is not shipped.
    void linksStayInsideTheFolder() {
        const QDir folder(shippedFolder());
        // The class shuts out quotes, # and :, and the closing quote must follow at once. So
        // href="cover.html" is captured, while href="#top", href="cover.html#top" and addresses
        // with a scheme do not match and go unchecked.
        const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)\""));
        for (const QString &name : folder.entryList({QStringLiteral("*.html")}, QDir::Files)) {
            const QString text = read(folder.filePath(name));
            for (auto it = href.globalMatch(text); it.hasNext();) {
                const QString target = it.next().captured(1);
                QVERIFY2(folder.exists(target), qPrintable(name + QStringLiteral(" -> ") + target));
            }
        }
    }

    // Number 4711 is a topic without a page: the answer is an empty name, not the overview. An
    // unknown options caption behaves differently and falls back to optionen.html.
    void topicFiles() {
        QCOMPARE(HelpPages::fileOfTopic(10), QStringLiteral("index.html"));
        QCOMPARE(HelpPages::fileOfTopic(1140), QStringLiteral("playlistenverwaltung.html"));
        QVERIFY(HelpPages::fileOfTopic(4711).isEmpty());
        // A topic added to or dropped from the table has to change this count as well.
        QCOMPARE(HelpPages::topics().size(), 12);
    }

    void optionsPageByCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("file");
        QTest::newRow("Rippen") << "Rippen"
                                << "optionen-rippen.html";
        QTest::newRow("Datei speichern") << "Datei speichern"
                                         << "optionen-datei-speichern.html";
        // The caption is written in small letters here and still finds its page, so the lookup
        // ignores case.
        QTest::newRow("letter case") << "tag editor"
                                     << "optionen-tag-editor.html";
        // File names hold no umlaut: the ü of the caption becomes ue.
        QTest::newRow("umlaut") << QStringLiteral("Verknüpfungen")
                                << "optionen-verknuepfungen.html";
        QTest::newRow("own page of the program's options") << "Ansicht"
                                                           << "optionen-ansicht.html";
        QTest::newRow("no page of its own") << "Unbekannte Seite"
                                            << "optionen.html";
    }
    void optionsPageByCaption() {
        QFETCH(QString, caption);
        QFETCH(QString, file);
        QCOMPARE(HelpPages::fileOfOptionsPage(caption), file);
    }

    void openTopicHandsThePageToTheOpener() {
        QList<QUrl> opened;
        // This opener takes the place of the desktop's: it notes the address and reports success,
        // so no browser starts and the order of the calls can be compared.
        const HelpPages help(shippedFolder(), [&opened](const QUrl &url) {
            opened << url;
            return true;
        });
        RecordingPrompter prompter;
        QVERIFY(help.openTopic(HelpPages::Cover, prompter));
        QVERIFY(help.openOptionsPage(QStringLiteral("FreeDB"), prompter));
        QCOMPARE(opened,
                 QList<QUrl>({QUrl::fromLocalFile(shippedFolder() + "cover.html"),
                              QUrl::fromLocalFile(shippedFolder() + "optionen-freedb.html")}));
        QVERIFY(prompter.shown.isEmpty());
    }

    // A folder without the overview: help is not there, and the start says so once.
    void missingIndexAndMissingPage() {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/help/");
        QVERIFY(QDir().mkpath(folder));
        int opens = 0;
        // The count rises before the comparison, so the first call already yields 1 > 0 and the
        // opener reports success whenever it runs.
        const HelpPages help(folder, [&opens](const QUrl &) { return ++opens > 0; });
        RecordingPrompter prompter;
        QVERIFY(!help.available());
        QVERIFY(!help.check(prompter));
        QCOMPARE(prompter.errors(),
                 QStringList({"Hilfe-Datei \"index.html\" nicht gefunden.\n\rDie Hilfe steht "
                              "nicht zur Verfügung!"}));

        // An empty file is enough: check() goes by whether the overview exists, not by what it
        // holds.
        QFile index(folder + QStringLiteral("index.html"));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.close();
        // A fresh prompter keeps the earlier message out of the list compared below.
        RecordingPrompter later;
        QVERIFY(help.check(later));
        QVERIFY(!help.openTopic(HelpPages::TagSearch, later));
        QCOMPARE(later.errors(),
                 QStringList({"Hilfe-Datei \"mp3-suche.html\" nicht gefunden.\n\rDie Hilfe "
                              "steht nicht zur Verfügung!"}));
        // The missing page was refused before the opener was reached; the overview, opened next,
        // is what raises the count.
        QCOMPARE(opens, 0);
        QVERIFY(help.openTopic(HelpPages::Overview, later));
        QCOMPARE(opens, 1);
    }
};

QTEST_GUILESS_MAIN(TestHelpPages)
#include "tst_helppages.moc"
