/*
 * Drives the rename window without a user: each test builds a Rig, has fill() put three freshly
 * encoded MP3s into its list, and hands its context to the window or to RenamToolExecute. Widgets
 * are found by object name and set from code, and the outcome is read back from window.rows(), the
 * list, the recorded messages or the settings file. fill() has to run before context(), because it
 * creates the settings object whose pointer the context carries, and the Rig that owns this object
 * must outlive the window. One WAV written in initTestCase() is the source of every MP3.
 */
#include "core/inifile.h"
#include "core/settingsfile.h"
#include "core/settingsrecord.h"
#include "filelist/filelist.h"
#include "metadata/id3v1.h"
#include "metadata/id3v2.h"
#include "playlists/ui/renamtoolmain.h"
#include "support/audiofixtures.h"
#include "support/memorysecretstore.h"
#include "support/recordingprompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace AudioFixtures;

// The window "Umbenennungstool" over a main list of tagged MP3 files in two folders.
class TestRenamToolMain : public QObject {
    Q_OBJECT

    QTemporaryDir m_fixtures;
    QString m_wav;

    // Built anew for each test row, so no file, mark or recorded message carries over. Members are
    // constructed in declaration order, so prompter and options have to stand before list, which
    // is built from them.
    struct Rig {
        QTemporaryDir dir;
        RecordingPrompter prompter;
        TSettingsRecord::Options options;
        TFileList list{prompter, options};
        TID3v1 v1;
        TID3v2 v2;
        MemorySecretStore secrets;
        std::unique_ptr<SettingsFile> settings;

        // Until fill() has run, settings is empty and its place in the context is a null pointer.
        // The two folder paths are only named here, not created.
        TRenamToolContext context() {
            return {list,
                    prompter,
                    v1,
                    v2,
                    settings.get(),
                    false,
                    dir.path() + "/Logs/",
                    dir.path() + "/Playlist/"};
        }
    };

    // Band-Eins.mp3 and Band-Zwei.mp3 in a/, Band-Drei.mp3 in b/, tracks 1 to 3, all marked.
    bool fill(Rig &rig) {
        const QList<std::array<QString, 3>> files{{"a", "Band-Eins.mp3", "Eins"},
                                                  {"a", "Band-Zwei.mp3", "Zwei"},
                                                  {"b", "Band-Drei.mp3", "Drei"}};
        QStringList paths;
        int track = 0;
        for (const auto &f : files) {
            const QString folder = rig.dir.filePath(f[0]);
            const QString path = folder + "/" + f[1];
            // The folder must exist before lame can write into it, and a failure of either step
            // ends the fill. track is raised before use, so the files get the numbers 1, 2 and 3,
            // which %N2 later shows as 01, 02 and 03.
            if (!QDir().mkpath(folder) || !run("lame", {"--quiet", "--tt", f[2], "--tn",
                                                        QString::number(++track), m_wav, path})
                                               .ok)
                return false;
            paths << path;
        }
        if (rig.list.AddFilesToFileList(paths) != 0)
            return false;
        rig.list.markAll();
        rig.settings =
            std::make_unique<SettingsFile>(rig.dir.path() + "/", rig.prompter, rig.secrets);
        return true;
    }

    // The names come in the window's row order. An invalid pattern gives empty strings, not a
    // shorter list.
    static QStringList newNames(const TRenamToolMain &window) {
        QStringList names;
        for (const TFileListStr &row : window.rows())
            names << row.newName;
        return names;
    }

private Q_SLOTS:
    void initTestCase() {
        m_wav = m_fixtures.filePath("quelle.wav");
        QVERIFY(writeSineWav(m_wav, 0.3));
    }

    void noMarkedRows() {
        Rig rig;
        QVERIFY(fill(rig));
        // fill() marks every row, so the marks have to go first. The whole error list is compared
        // below, so a second message would fail the test too.
        rig.list.unmarkAll();
        RenamToolExecute(rig.context(), nullptr);
        QCOMPARE(rig.prompter.errors(), QStringList{"Keine Dateien in der Liste markiert!"});
    }

    // Every change of the pattern or an option shows the new names at once; the rename
    // button follows the pattern check.
    void preview_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("tags") << "%N2 - %T"
                              << "" << 0
                              << QStringList{"01 - Eins.mp3", "02 - Zwei.mp3", "03 - Drei.mp3"};
        // Band-Drei.mp3 is the only file in b/, so with the option on its counter begins again at
        // 01 instead of going on to 03.
        QTest::newRow("counter restarts in b")
            << "%C"
            << "cb_NewCountwithOrdner" << 1 << QStringList{"01.mp3", "02.mp3", "01.mp3"};
        QTest::newRow("counter width")
            << "%C"
            << "ed_CountWith" << 4 << QStringList{"0001.mp3", "0002.mp3", "0003.mp3"};
        // Band-Eins splits at the hyphen given in the pattern: offset 1 starts the text after it
        // and leaves Eins, while -1 in the next row ends it before the hyphen and leaves Band.
        QTest::newRow("%X offset")
            << "%X-"
            << "ed_SchalterX" << 1 << QStringList{"Eins.mp3", "Zwei.mp3", "Drei.mp3"};
        QTest::newRow("%Y offset")
            << "%Y- %T"
            << "ed_SchalterY" << -1
            << QStringList{"Band Eins.mp3", "Band Zwei.mp3", "Band Drei.mp3"};
        // Every n becomes N, not just the first one: Band-Eins turns into BaNd-EiNs.
        QTest::newRow("%R all") << "%Rn=N"
                                << "cb_SchalterR" << 1
                                << QStringList{"BaNd-EiNs.mp3", "BaNd-Zwei.mp3", "BaNd-Drei.mp3"};
        QTest::newRow("invalid") << "%T: %I"
                                 << "" << 0 << QStringList{"", "", ""};
    }

    void preview() {
        QFETCH(QString, pattern);
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(QStringList, expected);
        Rig rig;
        QVERIFY(fill(rig));
        TRenamToolMain window(rig.context(), RenameRowsOfMarked(rig.list));
        auto *edit = window.findChild<QComboBox *>("FormatEdit");
        auto *button = window.findChild<QPushButton *>("RenameButton");
        QVERIFY(edit && button);
        // Checked before any input, so an enabled button further down can only come from the
        // pattern.
        QVERIFY(!button->isEnabled());
        edit->setEditText(pattern);
        // The row gives only a name, so the widget class is found by trying: a number for a spin
        // box, on or off for a check box, an index for a combo box. A misspelt name ends in the
        // failing QVERIFY.
        if (auto *spin = window.findChild<QSpinBox *>(control))
            spin->setValue(value);
        else if (auto *check = window.findChild<QCheckBox *>(control))
            check->setChecked(value != 0);
        else if (auto *choice = window.findChild<QComboBox *>(control))
            choice->setCurrentIndex(value);
        else
            QVERIFY(control.isEmpty());
        QCOMPARE(newNames(window), expected);
        QCOMPARE(button->isEnabled(), !expected.first().isEmpty());
    }

    // Moving a row changes the counter order, as a drag does.
    void rowOrderDecidesTheCounter() {
        Rig rig;
        QVERIFY(fill(rig));
        TRenamToolMain window(rig.context(), RenameRowsOfMarked(rig.list));
        window.findChild<QComboBox *>("FormatEdit")->setEditText("%C %T");
        auto *tree = window.findChild<QTreeWidget *>();
        tree->insertTopLevelItem(0, tree->takeTopLevelItem(2));
        // The names may be renewed only once the event loop runs, so the comparison is retried.
        // The parentheses keep the macro from splitting the list at its commas.
        QTRY_COMPARE(newNames(window), (QStringList{"01 Drei.mp3", "02 Eins.mp3", "03 Zwei.mp3"}));
        QCOMPARE(window.rows().first().oldName, QStringLiteral("Band-Drei.mp3"));
    }

    // The rename renames the files and the list's rows, the window closes, and the saved
    // patterns (with the one added by "String speichern") go to the settings file.
    void renamesAndSavesPatterns() {
        Rig rig;
        QVERIFY(fill(rig));
        // The INI file has to be on disk before the window is built, because the pattern field is
        // expected to hold the saved entry straight away.
        IniFile ini;
        ini.writeInteger("Rename", "Count", 1);
        ini.writeString("Rename", "String0", "zz %D");
        QVERIFY(ini.save(rig.settings->path()));

        TRenamToolMain window(rig.context(), RenameRowsOfMarked(rig.list));
        auto *edit = window.findChild<QComboBox *>("FormatEdit");
        QCOMPARE(edit->count(), 1);
        edit->setEditText("%N2 %T");
        window.findChild<QPushButton *>("SaveRenStringButton")->click();
        // A newly saved pattern goes to the front and moves the older one down; the settings file
        // must keep this order.
        QCOMPARE(edit->itemText(0), QStringLiteral("%N2 %T"));
        QCOMPARE(edit->itemText(1), QStringLiteral("zz %D"));
        window.findChild<QPushButton *>("RenameButton")->click();

        QCOMPARE(window.result(), int(QDialog::Accepted));
        QCOMPARE(rig.prompter.infos(), QStringList{"Es wurden 3 von 3 Dateien umbenannt."});
        QCOMPARE(rig.list.fullPath(0), rig.dir.filePath("a/01 Eins.mp3"));
        QCOMPARE(rig.list.fullPath(2), rig.dir.filePath("b/03 Drei.mp3"));
        QVERIFY(QFileInfo::exists(rig.dir.filePath("a/02 Zwei.mp3")));
        QCOMPARE(rig.settings->readRenamePatterns(), (QStringList{"%N2 %T", "zz %D"}));
    }
};

QTEST_MAIN(TestRenamToolMain)
#include "tst_renamtoolmain.moc"
