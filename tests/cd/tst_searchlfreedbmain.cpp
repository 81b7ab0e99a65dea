#include "cd/ui/searchlfreedbmain.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "support/audiofixtures.h"
#include "support/freedbfixtures.h"
#include "support/httptestserver.h"
#include "support/id3v2fixtures.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace AudioFixtures;

class TestSearchLFreeDBMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void noFilesNoWindow() {
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TID3v1 v1;
        TID3v2 v2;
        const QList<TFreeDBRename> renames = TSearchLFreeDBMain::act_SearchLocalFreeDBExecute(
            {settings, folders, {}, {}, v1, v2, prompter});
        QVERIFY(renames.isEmpty());
        QCOMPARE(prompter.errors(), QStringList{"Keine MP3-Dateien in der Liste markiert!"});
    }

    // Without a local database the window starts online, and offline cannot be chosen.
    void onlineWithoutDatabase() {
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TID3v1 v1;
        TID3v2 v2;
        TSearchLFreeDBMain window({settings, folders, {}, {"/x/a.mp3"}, v1, v2, prompter});
        QVERIFY(!window.offlineAvailable());
        QVERIFY(window.findChild<QRadioButton *>("btn_OnlineSearch")->isChecked());
        QVERIFY(!window.findChild<QRadioButton *>("btn_OfflineSearch")->isEnabled());
        QCOMPARE(window.findChild<QCheckBox *>("cb_SearchInJahr")->text(), QStringLiteral("Track"));
        QCOMPARE(window.findChild<QCheckBox *>("cb_SearchInDiskID")->text(),
                 QStringLiteral("Rest"));
        QVERIFY(prompter.shown.isEmpty());
    }

    // Online: the words go to the service, a found release is fetched for the preview, and
    // its titles reach the assignment page.
    void onlineSearchToAssignment() {
        HttpTestServer server;
        const QString id = "0f6b2f8c-1b3e-4a4e-9d8b-6f3a5c1e2d4b";
        server.setHandler([&id](const HttpTestServer::Request &r) {
            HttpTestServer::Reply reply;
            if (r.path.endsWith("/release/"))
                reply.body = R"J({"count":1,"releases":[{"id":")J" + id.toLatin1() +
                             R"J(","title":"Platte","date":"1999-05-10",
                    "artist-credit":[{"name":"Die Band","joinphrase":""}],
                    "release-group":{"primary-type":"Album"}}]})J";
            else if (r.path.endsWith("/release/" + id))
                reply.body = R"J({"id":")J" + id.toLatin1() +
                             R"J(","title":"Platte","date":"1999",
                    "artist-credit":[{"name":"Die Band","joinphrase":""}],
                    "media":[{"tracks":[{"title":"Eins"},{"title":"Zwei"}]}]})J";
            else
                reply.status = 404;
            return reply;
        });
        RecordingPrompter prompter;
        TSettingsRecord settings;
        TOrdnerVerwaltung folders;
        TID3v1 v1;
        TID3v2 v2;
        TSearchLFreeDBContext context{settings, folders, {},      {"/x/a.mp3", "/x/b.mp3"},
                                      v1,       v2,      prompter};
        context.onlineBaseUrl = server.url("/ws/2/");
        context.onlineMinIntervalMs = 0;
        TSearchLFreeDBMain window(context);
        window.show();
        // No cover: its address is the real archive's.
        window.findChild<QCheckBox *>("cbx_CoverView")->setChecked(true);
        window.findChild<QLineEdit *>("ed_SearchTitel")->setText("platte band");
        window.findChild<QPushButton *>("Btn_RunSearch")->click();
        auto *found = window.findChild<QListWidget *>("clb_FoundItems");
        QTRY_COMPARE(found->count(), 1);
        QCOMPARE(found->item(0)->text(), QStringLiteral("[album] - Die Band / Platte"));
        QVERIFY(server.requests.first().queryValue("query").contains("platte band"));
        QTRY_VERIFY(found->isEnabled());
        found->setCurrentRow(0);
        auto *preview = window.findChild<QPlainTextEdit *>("FreeDB_Preview");
        QTRY_VERIFY(preview->toPlainText().contains("TTITLE1=Zwei"));
        window.findChild<QPushButton *>("btn_apply")->click();
        QCOMPARE(window.findChild<QLineEdit *>("ed_Interpret")->text(), QStringLiteral("Die Band"));
        QCOMPARE(window.findChild<QLineEdit *>("ed_album")->text(), QStringLiteral("Platte"));
        QCOMPARE(window.findChild<QListWidget *>("clb_FreeDBDatei")->count(), 2);
        QVERIFY(window.findChild<QPushButton *>("btn_autoselect")->isEnabled());
        QCOMPARE(prompter.errors(), QStringList{});
        QVERIFY(server.requests.size() == 2);
    }

    // "Abbrechen" during the search asks, and Yes stops it before the next file.
    void breakAsksAndStops_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("found");
        QTest::newRow("yes") << true << 0;
        QTest::newRow("no") << false << 2;
    }
    void breakAsksAndStops() {
        QFETCH(bool, yes);
        QFETCH(int, found);
        QTemporaryDir dir;
        FreeDBFixtures::Entry entry;
        entry.discId = "a5000002";
        entry.offsets = {150};
        entry.title = "Band / Eins";
        entry.tracks = {"Lied"};
        FreeDBFixtures::Entry other = entry;
        other.category = "blues";
        other.discId = "b5000003";
        QVERIFY(FreeDBFixtures::writeDatabase(dir.path(), {entry, other}, false));
        RecordingPrompter prompter;
        prompter.yesNoAnswers.enqueue(yes);
        TSettingsRecord settings;
        settings.freeDB.useUnixFreeDB = true;
        TOrdnerVerwaltung folders;
        folders.localFreeDBFolder = dir.path() + "/";
        TID3v1 v1;
        TID3v2 v2;
        TSearchLFreeDBMain window({settings, folders, {}, {"/x/a.mp3"}, v1, v2, prompter});
        window.show();
        window.findChild<QLineEdit *>("ed_SearchTitel")->setText("lied");
        auto *breakButton = window.findChild<QPushButton *>("Btn_Break");
        QVERIFY(!breakButton->isEnabled());
        // Pressed while the search lets the window work between files.
        QTimer::singleShot(0, breakButton, &QPushButton::click);
        window.findChild<QPushButton *>("Btn_RunSearch")->click();
        QCOMPARE(prompter.questions(), QStringList{"Suche jetzt abbrechen?"});
        QCOMPARE(window.findChild<QListWidget *>("clb_FoundItems")->count(), found);
        QVERIFY(!breakButton->isEnabled());
        QCOMPARE(window.findChild<QLabel *>("lbl_Status")->text(), QStringLiteral("Fertig."));
    }

    // Offline search, pick, "Übernehmen && Tag", "Auto Zuordnung", "ID3-Tags schreiben".
    void offlineSearchToTags() {
        QTemporaryDir dir;
        FreeDBFixtures::Entry entry;
        entry.category = "jazz";
        entry.discId = "a5000002";
        entry.offsets = {150, 20000};
        entry.seconds = 600;
        entry.title = "Die Band / Die Platte";
        entry.tracks = {"Eins", "Zwei"};
        entry.year = "1999";
        FreeDBFixtures::Entry other = entry;
        other.discId = "a5000003";
        other.title = "Andere / Sachen";
        other.tracks = {"Drei"};
        QVERIFY(FreeDBFixtures::writeDatabase(dir.filePath("db"), {other, entry}, true));
        const QString a = makeMp3(dir.path(), "a.mp3", 0.5);
        const QString b = makeMp3(dir.path(), "b.mp3", 0.5);
        QVERIFY(!a.isEmpty() && !b.isEmpty());

        RecordingPrompter prompter;
        TSettingsRecord settings;
        settings.editWindowExtra.editorWriteTagFormat = 4; // both tags: window mode 0
        TOrdnerVerwaltung folders;
        folders.localFreeDBFolder = dir.filePath("db") + "/";
        TID3v1 v1;
        TID3v2 v2;
        TSearchLFreeDBMain window(
            {settings, folders, {"Rock", "Jazz", "Pop"}, {a, b}, v1, v2, prompter});
        window.show();
        QVERIFY(window.offlineAvailable());
        QCOMPARE(window.findChild<QComboBox *>("cb_ID3Tag_Write")->currentIndex(), 0);

        auto *titleText = window.findChild<QLineEdit *>("ed_SearchTitel");
        titleText->setText("zwei");
        window.findChild<QCheckBox *>("cb_GenreRock")->setChecked(false);
        window.findChild<QPushButton *>("Btn_RunSearch")->click();
        QCOMPARE(titleText->text(), QStringLiteral("ZWEI"));
        auto *found = window.findChild<QListWidget *>("clb_FoundItems");
        QCOMPARE(found->count(), 1);
        QCOMPARE(found->item(0)->text(),
                 QStringLiteral("[jazz] - Die Band / Die Platte = TTITLE1=Zwei"));
        auto *apply = window.findChild<QPushButton *>("btn_apply");
        QVERIFY(!apply->isEnabled());
        found->setCurrentRow(0);
        QVERIFY(apply->isEnabled());
        QCOMPARE(window.findChild<QPlainTextEdit *>("FreeDB_Preview")->toPlainText(),
                 QStringLiteral("DISCID=a5000002\nDTITLE=Die Band / Die Platte\nDYEAR=1999\n"
                                "DGENRE=jazz\nTTITLE0=Eins\nTTITLE1=Zwei"));
        apply->click();
        // The category boxes are kept.
        QCOMPARE(settings.searchLokalFreeDB.inGenre.at(1), false);
        QCOMPARE(settings.searchLokalFreeDB.inGenre.at(8), true);
        QCOMPARE(window.findChild<QLineEdit *>("ed_Interpret")->text(), QStringLiteral("Die Band"));
        QCOMPARE(window.findChild<QComboBox *>("cb_Genre")->currentText(), QStringLiteral("Jazz"));
        auto *autoAssign = window.findChild<QPushButton *>("btn_autoselect");
        QVERIFY(autoAssign->isEnabled());
        autoAssign->click();
        QCOMPARE(window.findChild<QTreeWidget *>("lv_Zuordnung")->topLevelItemCount(), 2);
        window.findChild<QLineEdit *>("ed_commend")->setText("Notiz");
        window.findChild<QPushButton *>("btn_ID3TagWrite")->click();

        QVERIFY(!window.isVisible());
        QCOMPARE(prompter.errors(), QStringList{});
        QCOMPARE(prompter.infos(), QStringList{"Es wurden 2 Dateien geschrieben bzw. umbenannt."});
        const QJsonObject tagA = Id3v2Fixtures::mutagenRead(a);
        const QJsonObject tagB = Id3v2Fixtures::mutagenRead(b);
        QCOMPARE(tagA.value("TIT2").toString(), QStringLiteral("Eins"));
        QCOMPARE(tagB.value("TIT2").toString(), QStringLiteral("Zwei"));
        QCOMPARE(tagB.value("TRCK").toString(), QStringLiteral("2"));
        QCOMPARE(tagB.value("TPE1").toString(), QStringLiteral("Die Band"));
        QCOMPARE(tagB.value("TALB").toString(), QStringLiteral("Die Platte"));
        QCOMPARE(tagB.value("TCON").toString(), QStringLiteral("Jazz"));
        QCOMPARE(tagB.value("COMM").toString(), QStringLiteral("Notiz"));
        QVERIFY(readAll(b).right(128).startsWith("TAG"));
    }
};

QTEST_MAIN(TestSearchLFreeDBMain)
#include "tst_searchlfreedbmain.moc"
